/*
 * Redirects standard output and error into a log file in the data folder when they are not a
 * terminal. Otherwise it leaves them as they are.
 */
#include "shell/app/DebugConsole.h"

#include "shell/app/ShellState.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

std::filesystem::path debugConsoleFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "console.log";
}

bool openDebugConsole(const std::filesystem::path& dataFolder) {
    recordShellCall("openDebugConsole");
    if (isatty(STDOUT_FILENO) != 0)
        return true;
    std::error_code error;
    std::filesystem::create_directories(dataFolder, error);
    const std::filesystem::path file = debugConsoleFile(dataFolder);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::printf("the console file %s cannot be made\n", file.c_str());
        return false;
    }
    // Flushed first so text still buffered for the old target is written there, not into the file
    // after the swap.
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    // Unbuffered so each write reaches the file at once, without waiting for a buffer to fill.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}
