/*
 * Makes the run's folder under the system temporary folder, first removing folders of the same
 * prefix whose process is gone. PageStorage gives that folder its tmp, data and cache parts. The
 * constructor points TMPDIR at the tmp part and saves the earlier value. The destructor puts that
 * value back, or unsets TMPDIR, before removing the whole tree. When no folder could be made, both
 * do nothing and the folder getters return empty strings.
 */
#include "platform/browser/PageStorage.h"

#include <glib.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Removes the folders of that prefix of runs whose process is gone.
void removeStaleFolders(const std::filesystem::path& temporary, std::string_view prefix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        const std::string name = entry.path().filename().string();
        // A link to a folder passes is_directory, so the is_symlink test is what leaves links
        // alone.
        if (!name.starts_with(prefix) || !entry.is_directory(error) || entry.is_symlink(error))
            continue;
        // strtol reads the digits after the prefix and stops at the "-":
        // "tarnwick-page-4321-aB3xYz" gives 4321. A name with no digits there gives 0, so its
        // folder is removed.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only probes the process. ESRCH means there is no such process. Any other
        // failure, such as EPERM for a live process of another user, keeps the folder, as does
        // this process's own pid.
        if (pid <= 0 || (kill(pid_t(pid), 0) != 0 && errno == ESRCH))
            std::filesystem::remove_all(entry.path(), error);
    }
}

} // namespace

std::string makeRunFolder(const std::string& prefix) {
    removeStaleFolders(g_get_tmp_dir(), prefix);
    // The pid ahead of the random part is what later runs read back to decide whether the folder
    // is stale.
    const std::string pattern = prefix + std::to_string(getpid()) + "-XXXXXX";
    GError* error = nullptr;
    char* made = g_dir_make_tmp(pattern.c_str(), &error);
    if (made == nullptr) {
        std::fprintf(stderr, "page: no folder %s... (%s)\n", prefix.c_str(),
                     error != nullptr ? error->message : "?");
        g_clear_error(&error);
        return {};
    }
    std::string folder = made;
    g_free(made);
    return folder;
}

PageStorage::PageStorage() : mFolder(makeRunFolder("tarnwick-page-")) {
    if (mFolder.empty())
        return;
    std::error_code ignored;
    for (const char* part : {"tmp", "data", "cache"})
        std::filesystem::create_directory(std::filesystem::path(mFolder) / part, ignored);
    // Whether TMPDIR was set at all is recorded apart from its value, so the destructor can unset
    // it rather than set it empty.
    if (const char* old = std::getenv("TMPDIR")) {
        mHadTmp = true;
        mOldTmp = old;
    }
    setenv("TMPDIR", (std::filesystem::path(mFolder) / "tmp").c_str(), 1);
}

PageStorage::~PageStorage() {
    if (mFolder.empty())
        return;
    if (mHadTmp)
        setenv("TMPDIR", mOldTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

std::string PageStorage::dataFolder() const {
    return mFolder.empty() ? std::string() : mFolder + "/data";
}

std::string PageStorage::cacheFolder() const {
    return mFolder.empty() ? std::string() : mFolder + "/cache";
}
