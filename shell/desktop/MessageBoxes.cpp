#include "shell/desktop/MessageBoxes.h"

#include "shell/app/ShellState.h"
#include "shell/desktop/ShellWindows.h"

#include "platform/browser/OffscreenPage.h"

#include <SDL.h>
#include <gtk/gtk.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

std::atomic<uint32_t> gMessageBoxMs{0};

// Adds the time from its making to its end to the boxes' time.
class BoxTime {
public:
    BoxTime() : mShown(shellMilliseconds()) {}
    ~BoxTime() { gMessageBoxMs += shellMilliseconds() - mShown; }
    BoxTime(const BoxTime&) = delete;
    BoxTime& operator=(const BoxTime&) = delete;

private:
    uint32_t mShown;
};

// SDL shows its box from a forked child: one that draws the box itself on
// X, or, where it cannot (an X server without the fonts it wants), one that
// runs a helper program (zenity). Either would outlive a program ended
// (SIGTERM) while its box is up. A child forked by this thread while it
// shows the box asks to end with its parent: the forking thread, which
// waits for the box as long as the program lives.
thread_local bool tShowingSdlBox = false;
pid_t gBoxParent = 0;

void boxChildEndsWithItsProgram() {
    if (!tShowingSdlBox)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the request took.
    if (getppid() != gBoxParent)
        _exit(0);
}

int showSdlMessageBox(const std::string& caption, const std::string& text) {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, boxChildEndsWithItsProgram); });
    gBoxParent = getpid();
    tShowingSdlBox = true;
    const int shown =
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
    tShowingSdlBox = false;
    return shown;
}

// The toolkit's own modal box, kept above other windows; false when the
// toolkit cannot start.
bool showToolkitMessageBox(const std::string& caption, const std::string& text) {
    if (!OffscreenPage::initToolkit())
        return false;
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                            GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending() != FALSE)
        gtk_main_iteration();
    return true;
}

} // namespace

bool isHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0');
}

uint32_t messageBoxMilliseconds() {
    return gMessageBoxMs.load();
}

void showMessageBox(const std::string& caption, const std::string& text) {
    const BoxTime time;
    recordShellCall("messageBox:" + caption);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (isHeadless())
        return;
    // SDL's box needs a helper program on some desktops and fails at once
    // without it: the page's toolkit, already in the process, shows it then.
    if (showSdlMessageBox(caption, text) == 0)
        return;
    std::fprintf(stderr, "the message box: %s\n", SDL_GetError());
    if (!showToolkitMessageBox(caption, text))
        std::fprintf(stderr, "no message box could be shown\n");
}

void fatalExit(const std::string& text) {
    destroySplashWindow();
    showMessageBox("ERROR", text);
    std::fflush(stdout);
    std::exit(1);
}
