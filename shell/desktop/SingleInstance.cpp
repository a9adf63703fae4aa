#include "shell/desktop/SingleInstance.h"

#include "service/BSecureStorage.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The lock's descriptor: never closed, so the lock lasts as long as the
// process; and its file.
int gLockFd = -1;
std::filesystem::path gLockPath;

bool isDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The folder and its missing parents, each one made readable by its owner
// only.
bool makeOwnerFolder(const std::filesystem::path& folder) {
    if (isDirectory(folder))
        return true;
    std::filesystem::path level;
    for (const std::filesystem::path& part : folder) {
        level /= part;
        if (isDirectory(level))
            continue;
        if (::mkdir(level.c_str(), 0700) != 0 && !(errno == EEXIST && isDirectory(level)))
            return false;
    }
    return true;
}

enum class LockResult { Taken, Held, Unusable };

LockResult takeLock(const std::filesystem::path& folder) {
    if (folder.empty() || !makeOwnerFolder(folder)) {
        std::printf("cannot make the folder %s for the instance lock\n", folder.c_str());
        return LockResult::Unusable;
    }
    const std::filesystem::path path = folder / "tarnwick.lock";
    if (gLockFd >= 0 && path == gLockPath)
        return LockResult::Taken;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::printf("cannot open %s (errno %d)\n", path.c_str(), errno);
        return LockResult::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return LockResult::Held;
    }
    // Another folder's lock (a process that asks again elsewhere) is
    // traded for this one.
    if (gLockFd >= 0)
        ::close(gLockFd);
    gLockFd = fd;
    gLockPath = path;
    return LockResult::Taken;
}

} // namespace

std::filesystem::path instanceLockFolder() {
    const std::filesystem::path home = BSecureStorage::dataHome();
    return home.empty() ? home : home / BSecureStorage::cFolder;
}

bool isOnlyInstance(const std::filesystem::path& lockFolder) {
    switch (takeLock(lockFolder)) {
    case LockResult::Taken:
        return true;
    case LockResult::Held:
        return false;
    case LockResult::Unusable:
        break;
    }
    std::printf("the instance lock cannot be taken; running as the only instance\n");
    std::fflush(stdout);
    return true;
}
