/*
 * Checks names from outside in two stages: isPlainRelativePath looks only at the text, and
 * liesInsideFolder resolves the file and the folder on disk and compares their real paths
 * component by component.
 */
#include "platform/engine/ContainedPath.h"

#include <algorithm>

bool isPlainRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= bound also checks the last segment: "a/../b" fails on its middle one, while "a//b"
    // and "a/" pass, as empty segments are allowed.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool liesInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        return false;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error)
        return false;
    const auto mismatch = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    // Compared by components, root /d does not contain /d2/x, and the folder itself is refused
    // because real must be longer.
    if (mismatch.first != root.end() || mismatch.second == real.end())
        return false;
    const std::filesystem::file_status status = std::filesystem::status(real, error);
    if (error)
        return false;
    return !std::filesystem::is_regular_file(status) ||
           std::filesystem::hard_link_count(real, error) == 1;
}
