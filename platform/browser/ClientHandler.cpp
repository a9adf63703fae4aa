#include "platform/browser/ClientHandler.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Percent-decoding of a URL part; text that does not decode stays as it is.
std::string unescape(const std::string& text) {
    char* decoded = g_uri_unescape_string(text.c_str(), nullptr);
    if (!decoded)
        return text;
    std::string result(decoded);
    g_free(decoded);
    return result;
}

// A path that could name something outside the served folders.
bool escapesFolder(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos)
        return true;
    std::stringstream segments(path);
    std::string segment;
    while (std::getline(segments, segment, '/'))
        if (segment == "..")
            return true;
    return false;
}

// Whether the file's real path lies inside the folder's, every link of
// either resolved.
bool liesInside(const std::string& file, const std::string& folder) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error)
        return false;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error)
        return false;
    const auto mismatch = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return mismatch.first == root.end() && mismatch.second != real.end();
}

// Files the page is given from outside html/, by their names under "app/".
struct GivenFile {
    const char* path;
    const char* file;
};
constexpr GivenFile cGivenFiles[] = {
    {"app/jquery.min.js", "/usr/share/javascript/jquery/jquery.min.js"},
    {"app/BlambotFXProHeavyLowerCapsBB.ttf", "BlambotFXProHeavyLowerCapsBB.ttf"},
    {"app/BlambotFXProLightBB.ttf", "BlambotFXProLightBB.ttf"},
    {"app/NanumGothic.ttf", "NanumGothic.ttf"},
    {"app/NanumGothicBold.ttf", "NanumGothicBold.ttf"},
};

const char* mimeTypeOf(const std::string& url) {
    if (endsWith(url, ".js"))
        return "application/javascript";
    // A page with a doctype takes a style sheet only of its own type.
    if (endsWith(url, ".css"))
        return "text/css";
    return "text/html";
}

} // namespace

std::string interfacePageAddress(const std::string& page) {
    return std::string(kSchemePrefix) + kPagePath + page;
}

SchemeRequest ClientHandler::OnBeforeResourceLoad(const std::string& url) {
    SchemeRequest request;
    if (!startsWith(url, kSchemePrefix))
        return request;
    request.served = true;
    const std::string path = url.substr(std::char_traits<char>::length(kSchemePrefix));

    if (startsWith(path, kBridgePath)) {
        const std::string call = path.substr(std::char_traits<char>::length(kBridgePath));
        const size_t query = call.find('?');
        request.bridge = true;
        request.function = unescape(call.substr(0, query));
        request.arguments = query == std::string::npos ? "[]" : unescape(call.substr(query + 1));
        request.mimeType = "application/json";
        return request;
    }

    request.mimeType = mimeTypeOf(url);
    for (const GivenFile& given : cGivenFiles)
        if (path == given.path) {
            request.file = given.file;
            return request;
        }
    request.folder = startsWith(path, "data/") ? "data" : "html";
    if (startsWith(path, "data/"))
        request.file = path;
    else if (startsWith(path, kPagePath))
        request.file = "html/" + path.substr(std::char_traits<char>::length(kPagePath));
    else
        request.file = "html/" + path;
    if (escapesFolder(path))
        request.status = 404;
    return request;
}

bool ClientHandler::readSchemeFile(SchemeRequest& request, std::string& body) {
    body.clear();
    std::error_code error;
    if (request.status != 200 || !std::filesystem::is_regular_file(request.file, error) ||
        (!request.folder.empty() && !liesInside(request.file, request.folder))) {
        request.status = 404;
        return false;
    }
    std::ifstream in(request.file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) {
        request.status = 404;
        return false;
    }
    body = std::move(content).str();
    return true;
}

bool ClientHandler::acceptsOrigin(const std::string& origin) {
    return origin.empty() || startsWith(origin, kSchemePrefix);
}

PopupPlacement ClientHandler::OnBeforePopup(int left, int top, int right, int bottom) {
    constexpr int kWidth = 1024;
    constexpr int kHeight = 768;
    return PopupPlacement{left + (right - left - kWidth) / 2, top + (bottom - top - kHeight) / 2,
                          kWidth, kHeight};
}
