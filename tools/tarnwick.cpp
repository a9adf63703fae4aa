// The desktop client: run from the folder that holds data/ and vellix/, or
// with --root DIR. The menu page needs an X display; without any display the
// recording page host stands in for it, and a display that the page's
// toolkit cannot open ends the run in the fatal message.
#include "shell/app/Startup.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/DesktopTray.h"
#include "shell/desktop/MessageBoxes.h"
#include "shell/page/BrowserPageHost.h"

#include "platform/browser/OffscreenPage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    static constexpr char cUsage[] = "usage: tarnwick [--root DIR]\n";
    ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(cUsage, stdout);
            return 0;
        } else if (arg == "--root" && i + 1 < argc) {
            options.root = argv[++i];
        } else {
            std::fputs(cUsage, stderr);
            return 2;
        }
    }
    installBridgeSeams();
    std::unique_ptr<BrowserPageHost> page;
    if (OffscreenPage::initToolkit()) {
        page = std::make_unique<BrowserPageHost>(shellRootFolder(options).string());
        options.page = page.get();
        if (installDesktopTray(shellRootFolder(options) / "data" / "interface"))
            std::printf("the tray icon is an application indicator\n");
    } else if (!isHeadless()) {
        // A display the toolkit cannot open (GDK_BACKEND naming another
        // kind of display, say): without its page the program would be a
        // splash window and nothing more.
        const char* backend = std::getenv("GDK_BACKEND");
        fatalExit(std::string("THE MENU PAGE COULD NOT BE SHOWN: the page's toolkit cannot open "
                              "the display") +
                  (backend != nullptr && *backend != '\0'
                       ? std::string(" (GDK_BACKEND=") + backend + ")"
                       : std::string()));
    } else {
        std::printf("no display: the menu page is not shown\n");
    }
    return runShell(options);
}
