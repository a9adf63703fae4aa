/*
 * Opens web addresses outside the client. openExternalLink lets through only addresses that pass
 * isOpenableLink, then gives them to an installed opener or, if none is installed, to xdg-open
 * started without a shell.
 */
#include "platform/browser/ExternalLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <thread>

extern char** environ;

namespace {

// Empty until setLinkOpener installs one; empty means xdg-open.
LinkOpener gOpener;

// Starts the desktop's opener on the address; the child is reaped by a
// detached thread so no zombie is left behind, and an opener that is
// missing or failed is told to notOpened.
void openWithXdgOpen(const std::string& address, std::function<void()> notOpened) {
    std::string program = "xdg-open";
    std::string argument = address;
    // argv points into the two local strings, which live through the spawn call.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
    if (failed != 0) {
        std::fprintf(stderr, "bridge: xdg-open could not be started\n");
        if (notOpened)
            notOpened();
        return;
    }
    std::thread([child, notOpened = std::move(notOpened)] {
        int status = 0;
        // A waitpid failure reports nothing; a non-zero exit or a death by signal calls notOpened
        // on this thread.
        if (waitpid(child, &status, 0) == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            std::fprintf(stderr, "bridge: xdg-open found nothing to open the address with\n");
            if (notOpened)
                notOpened();
        }
    }).detach();
}

} // namespace

void setLinkOpener(LinkOpener opener) {
    gOpener = std::move(opener);
}

bool isOpenableLink(std::string_view address) {
    if (!address.starts_with("http://") && !address.starts_with("https://"))
        return false;
    // Control bytes such as a newline or DEL make the address unopenable.
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool openExternalLink(const std::string& address, std::function<void()> notOpened) {
    if (!isOpenableLink(address))
        return false;
    // An installed opener is never given notOpened.
    if (gOpener)
        gOpener(address);
    else
        openWithXdgOpen(address, std::move(notOpened));
    return true;
}
