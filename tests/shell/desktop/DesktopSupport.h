#pragma once

// What the Xvfb tests of the shell's windows and of the news share: the
// program run on the real menu page, the page asked questions one at a
// time, the player's clicks and keys on the main window's queue, a local
// site that is also the game server, and this program's web processes.

#include "../ShellTestSupport.h"

#include "shell/app/GameDataLoad.h"
#include "shell/app/MainLoop.h"
#include "shell/app/Startup.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/games/GameOpening.h"
#include "shell/page/BrowserPageHost.h"

#include "content/DataPath.h"
#include "content/StartupOptions.h"
#include "platform/browser/BridgeDispatcher.h"
#include "rules/seams/GameSceneInterface.h"
#include "service/WebService.h"
#include "content/LocalizedStrings.h"
#include "platform/engine/CCFileUtils.h"
#include "rules/seams/GamesList.h"

#include <httplib.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// The program's page, for a test that sees the page load again after its web
// process ended: the test takes the page as not ready (gPageReady, which the
// program itself never takes back once the page said it loaded) so as to
// see the new page say so. Start-up's wait for the page (its bound counts
// from the program's start) is over by then, whatever time the test's
// steps before took on a busy machine.
class ReloadingPageHost : public BrowserPageHost {
public:
    using BrowserPageHost::BrowserPageHost;
    // The page is to load again: not ready until it says so.
    void awaitReload() {
        mStartedUp = true;
        gPageReady = false;
    }
    bool awaitsReadiness() const override { return !mStartedUp; }

private:
    bool mStartedUp = false;
};

class DesktopTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        // The X display itself.
        unsetenv("SDL_VIDEODRIVER");
        const char* path = std::getenv("PATH");
        mPath = path != nullptr ? path : "";
        setenv("NO_AT_BRIDGE", "1", 1);
        gGameInitFailed = false;
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        gAppRunning = true;
    }
    void TearDown() override {
        setenv("PATH", mPath.c_str(), 1);
        setBaseFolder({});
        ShellTest::TearDown();
    }

    static void startFrom(const std::filesystem::path& root) {
        setBaseFolder(root.string());
        cocos2d::CCFileUtils::setResourcePath((root / "data").string() + "/");
        setupLanguageAndPaths("english");
        loadLocalizableStrings();
    }

    std::string mPath;
};

// A desktop large enough for layout mode 2, with no server: nothing comes
// back to the page.
inline void prepareLayoutModeTwo() {
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    setenv("TARNWICK_SERVER_URL", "http://127.0.0.1:9/", 1);
    installBridgeSeams();
}

// The program on the page until it quits; the seams and the handler go
// afterwards.
inline int runShellOnPage(BrowserPageHost& page) {
    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    options.page = &page;
    const int code = runShell(options);
    setBeforeSwapHandler({});
    unsetenv("TARNWICK_SERVER_URL");
    setBridgeDispatcher({});
    resetShellSeams();
    return code;
}

// Demo and Ann, and game 3 between them, demo to move.
inline void writeGameSeed(const std::filesystem::path& path) {
    std::ofstream(path) << R"(<ServerSeed>
  <Account login="demo" password="demo" nickname="demo"/>
  <Account login="ann" password="ann" nickname="Ann"/>
  <Game id="3" created="2026-03-01 10:00:00" creator="demo" turnPlayer="demo" matchmade="1">
    <Player name="demo" civ="humans"/><Player name="Ann" civ="orcs"/>
  </Game>
</ServerSeed>)";
}

// Questions to the page, one at a time: seen holds the last answer.
struct PageAsker {
    explicit PageAsker(BrowserPageHost& host) : page(host) {}
    BrowserPageHost& page;
    bool asking = false;
    std::string seen;
    void ask(const std::string& question) {
        if (asking)
            return;
        asking = true;
        page.evaluate(question, [this](const std::string& answer) {
            asking = false;
            seen = answer;
        });
    }
};

// One step a pass of the work handler: demo logs in on the page and opens
// game 3 (step counts from 0); true once the game shows on the board.
inline bool openGameThree(PageAsker& asker, int& step) {
    switch (step) {
    case 0:
        if (!gPageReady || !asker.page.pageShown())
            return false;
        runInPage("$('#account').val('demo'); $('#password').val('demo'); doLogin();");
        step = 1;
        return false;
    case 1:
        asker.ask("String($('.GameEntry[data-game=\"3\"]').length)");
        if (asker.seen != "1")
            return false;
        runInPage("$('.GameEntry[data-game=\"3\"]').click();");
        step = 2;
        return false;
    default:
        return gOpenGameID == 3 && gGameScene != nullptr;
    }
}

// A left click, or a key press and release, on the main window's queue.
inline void pushClick(int x, int y) {
    SDL_Event event{};
    event.button.windowID = SDL_GetWindowID(gMainWindow);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event.type = type;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
}

inline void pushKey(SDL_Keycode sym) {
    SDL_Event event{};
    event.key.windowID = SDL_GetWindowID(gMainWindow);
    event.key.keysym.sym = sym;
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
}

// An event of the main window, as the window system sends it.
inline void pushMainWindowEvent(uint8_t windowEvent) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(gMainWindow);
    event.window.event = windowEvent;
    SDL_PushEvent(&event);
}

// A local site that is also the game server, its routes set by the test
// before it starts, for menus about to start.
struct LocalSite {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Listens on a free port, is named the game server, and readies the
    // bridge and a page to come.
    bool start() {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return false;
        thread = std::thread([this] { server.listen_after_bind(); });
        setenv("TARNWICK_SERVER_URL", ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(),
               1);
        installBridgeSeams();
        gPrepLaunchDone = false;
        gPageReady = false;
        return true;
    }
    void stop() {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    ~LocalSite() { stop(); }
};

// Each of this program's web processes (or of its processes of another
// name, as the kernel shortens it): its id and resident kilobytes.
template <typename Visit> void forEachWebProcess(Visit visit, const char* name = "WebKitWebProces") {
    const std::string parent = std::to_string(getpid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream status(entry.path() / "status");
        std::string line;
        bool web = false;
        bool child = false;
        long resident = 0;
        while (std::getline(status, line)) {
            if (line.starts_with("Name:"))
                web = line.find(name) != std::string::npos;
            else if (line.starts_with("PPid:"))
                child = line.substr(5).find_first_not_of(" \t") != std::string::npos &&
                        std::to_string(std::stol(line.substr(5))) == parent;
            else if (line.starts_with("VmRSS:"))
                resident = std::stol(line.substr(6));
        }
        if (web && child)
            visit(std::stol(entry.path().filename().string()), resident);
    }
}

// The resident megabytes of this program's web processes (0 when none runs).
inline long webProcessMegabytes() {
    long kilobytes = 0;
    forEachWebProcess([&kilobytes](long, long resident) { kilobytes += resident; });
    return kilobytes / 1024;
}
