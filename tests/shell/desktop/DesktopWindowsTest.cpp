// The shell's windows on an X display (run under xvfb-run with no window
// manager, no tray host and no message box helper): what shows on screen is
// read back through X (xwininfo) or through the toolkit, and the pictures
// and window lists are kept beside the test program.

#include "../ShellTestSupport.h"

#include "shell/BrowserPageHost.h"
#include "shell/CocosV8Handler.h"
#include "shell/GameDataLoad.h"
#include "shell/LayoutModes.h"
#include "shell/MainLoop.h"
#include "shell/PageHost.h"
#include "shell/Popup.h"
#include "shell/ShellWindows.h"
#include "shell/Startup.h"
#include "shell/Tray.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/OffscreenPage.h"
#include "platform/engine/CCApplication.h"
#include "platform/engine/CCFileUtils.h"
#include "service/WebService.h"

#include <GLES/gl.h>
#include <SDL.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace {

const std::filesystem::path cKeptFolder = TARNWICK_DESKTOP_SHOTS;

// Everything X says of the windows of the display.
std::string windowList() {
    std::string out;
    runCommandLine("xwininfo -root -tree 2>&1", out);
    return out;
}

// The map state X gives the window of that title ("IsViewable", ...), after
// waiting up to a second for it to become expected.
std::string mapState(const std::string& title, const std::string& expected) {
    std::string state;
    for (int i = 0; i < 20; ++i) {
        SDL_PumpEvents();
        std::string out;
        runCommandLine("xwininfo -name '" + title + "' 2>&1", out);
        const size_t at = out.find("Map State: ");
        state = at == std::string::npos ? out : out.substr(at + 11, out.find('\n', at) - at - 11);
        if (state == expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return state;
}

void keep(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(cKeptFolder);
    std::ofstream(cKeptFolder / name) << text;
}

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

// What a box on screen said.
struct SeenBox {
    std::string title;
    std::string text;
    bool mapped = false;
    int polls = 0;
};

// Polls the toolkit's windows for a message box; once one is on screen,
// reads it, keeps a picture of the screen and presses its OK.
gboolean readMessageBox(gpointer data) {
    auto* seen = static_cast<SeenBox*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* box = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next)
        if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
            box = GTK_WIDGET(item->data);
    g_list_free(windows);
    if (box == nullptr)
        return ++seen->polls < 500 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    // Let it draw before the picture.
    while (gtk_events_pending() != FALSE)
        gtk_main_iteration();
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    seen->text = text != nullptr ? text : "";
    g_free(text);
    seen->title = gtk_window_get_title(GTK_WINDOW(box));
    seen->mapped = true;
    GdkWindow* root = gdk_get_default_root_window();
    if (GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                        gdk_window_get_height(root))) {
        std::filesystem::create_directories(cKeptFolder);
        gdk_pixbuf_save(picture, (cKeptFolder / "fatal-box.png").c_str(), "png", nullptr,
                        nullptr);
        g_object_unref(picture);
    }
    keep("fatal-box-windows.txt", windowList());
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
}

} // namespace

// Damaged game data on a desktop where SDL's box cannot show: the
// localised "Game Data Corrupt" text is on screen in a box all the same.
TEST_F(DesktopTest, DamagedGameDataPutTheFatalTextOnScreen) {
    startFrom(brokenDatabaseContent());
    // No helper program for SDL's box.
    setenv("PATH", "/nonexistent", 1);
    SeenBox seen;
    g_timeout_add(20, readMessageBox, &seen);
    initGame();
    setenv("PATH", mPath.c_str(), 1);
    gGameInitFailed = false;
    EXPECT_TRUE(seen.mapped) << "no box came up";
    EXPECT_EQ(seen.title, "Fatal Error");
    EXPECT_EQ(seen.text, localizedString("Game Data Corrupt") + ". " +
                             localizedString("Please delete the app and re-install."));
    EXPECT_FALSE(gAppRunning);
}

// With "MinimizeToTray" but no icon on the desktop, minimising leaves the
// window to the desktop (still mapped here, with no window manager to
// iconify it); with an icon it hides, and the tray's Open brings it back.
TEST_F(DesktopTest, AMinimisedWindowCanAlwaysComeBack) {
    startFrom(TARNWICK_SOURCE_DIR);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string title = "Tarnwick minimise test";
    gMainWindow = SDL_CreateWindow(title.c_str(), 10, 10, 320, 200, SDL_WINDOW_SHOWN);
    ASSERT_NE(gMainWindow, nullptr);
    ASSERT_EQ(mapState(title, "IsViewable"), "IsViewable");
    BConfig::instance().define("MinimizeToTray");
    LoggingTrayBackend tray;
    setTrayBackend(&tray);
    SDL_Event minimised{};
    minimised.type = SDL_WINDOWEVENT;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    minimised.window.windowID = SDL_GetWindowID(gMainWindow);

    handleWindowEvent(minimised);
    EXPECT_TRUE(gAppMinimized);
    EXPECT_EQ(mapState(title, "IsViewable"), "IsViewable") << "no tray: not hidden";
    keep("minimise-no-tray-windows.txt", windowList());
    trayMenuCommand(cTrayOpen);
    EXPECT_FALSE(gAppMinimized);

    tray.iconShown = true;
    handleWindowEvent(minimised);
    EXPECT_EQ(mapState(title, "IsUnMapped"), "IsUnMapped") << "hidden in the tray";
    trayMenuCommand(cTrayOpen);
    EXPECT_EQ(mapState(title, "IsViewable"), "IsViewable") << "back through the tray";
    EXPECT_FALSE(gAppMinimized);

    setTrayBackend(nullptr);
    BConfig::instance().unset("MinimizeToTray");
    SDL_DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
}

// Start-up on the display: the splash window is up until the page says it
// loaded (closeSplashScreen through the call road), then only the main
// window is left.
TEST_F(DesktopTest, TheSplashWindowGoesOnceThePageLoaded) {
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    installBridgeSeams();
    RecordingPageHost page;
    int passes = 0;
    std::string before;
    std::string after;
    page.setWorkHandler([&] {
        const std::vector<std::string>& calls = shellCalls();
        if (std::find(calls.begin(), calls.end(), "mainLoop") == calls.end())
            return;
        if (++passes == 1) {
            SDL_PumpEvents();
            before = windowList();
            answerBridgeCall("closeSplashScreen", "[]");
        } else if (passes == 5) {
            SDL_PumpEvents();
            after = windowList();
            quitApplication();
        }
    });
    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    options.page = &page;
    EXPECT_EQ(runShell(options), 0);
    setBridgeDispatcher({});
    resetShellSeams();
    keep("splash-before-windows.txt", before);
    keep("splash-after-windows.txt", after);
    // The splash is the only 640 x 400 window.
    EXPECT_NE(before.find("640x400+"), std::string::npos) << before;
    EXPECT_EQ(after.find("640x400+"), std::string::npos) << after;
    EXPECT_NE(after.find("1434x990+"), std::string::npos) << "the main window" << after;
}

// The page's web process ends (as a crash would end it): the page loads
// anew, is filled again and the player is told once; the game data stay.
TEST_F(DesktopTest, APageWhoseProcessEndedIsLoadedAndFilledAgain) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    // No server: the page's automatic login is refused at once.
    setenv("TARNWICK_SERVER_URL", "http://127.0.0.1:9/", 1);
    installBridgeSeams();
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    bool refilled = false;
    page.setWorkHandler([&] {
        if (!ended && gPageReady && page.pageShown()) {
            ended = true;
            gPageReady = false;
            webkit_web_view_terminate_web_process(getOSRBrowser()->webView());
        }
        // The refill tells the player.
        if (ended && gPageReady && messageBoxShown()) {
            refilled = true;
            quitApplication();
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            quitApplication();
    });
    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    options.page = &page;
    EXPECT_EQ(runShell(options), 0);
    unsetenv("TARNWICK_SERVER_URL");
    setBridgeDispatcher({});
    resetShellSeams();
    EXPECT_TRUE(ended) << "the page never loaded";
    EXPECT_TRUE(refilled) << "the page was not loaded and filled again";
    EXPECT_TRUE(messageBoxShown());
    EXPECT_EQ(gPopupText, localizedString(cPageRestartedText));
    const std::vector<std::string> calls = shellCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initGameSystems"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestarted"), 1);
    resetPopups();
}

// The menu page on the display, left alone: once it has loaded and settled,
// due frames go by neither drawn nor swapped unless the page drew itself
// anew. A change of the page is drawn
// on the first due frame after its picture came, and input on the frame
// after it arrived.
TEST_F(DesktopTest, AnIdleMenuRestsAndDrawsWhatChanges) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    // No server: nothing comes back to the page.
    setenv("TARNWICK_SERVER_URL", "http://127.0.0.1:9/", 1);
    installBridgeSeams();
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    enum class Phase { Loading, Settling, Idle, PageChange, Input, Done };
    Phase phase = Phase::Loading;
    const auto start = std::chrono::steady_clock::now();
    int frames = 0; // due frames of the phase (in a row undrawn while settling)
    int drawnAtStart = 0;
    int paintsAtStart = 0;
    int idleFrames = 0;
    int idleDrawn = -1;
    int idlePaints = -1;
    bool changeDrawn = false;
    std::array<uint8_t, 4> corner{};
    bool inputDrawn = false;
    setBeforeSwapHandler([&] {
        ++frames;
        switch (phase) {
        case Phase::Loading:
            if (gPageReady && page.pageShown()) {
                phase = Phase::Settling;
                frames = 0;
            }
            break;
        case Phase::Settling:
            if (frameBeingDrawn())
                frames = 0;
            else if (frames == 30) {
                phase = Phase::Idle;
                frames = 0;
                drawnAtStart = drawnFrameCount();
                paintsAtStart = page.paintCount();
            }
            break;
        case Phase::Idle:
            if (frames < 60)
                break;
            idleFrames = frames;
            idleDrawn = drawnFrameCount() - drawnAtStart;
            idlePaints = page.paintCount() - paintsAtStart;
            paintsAtStart = page.paintCount();
            page.runStatement(
                "var probe = document.createElement('div'); probe.style.cssText = "
                "'position:fixed;left:0;top:0;width:40px;height:40px;background:#ff0000;"
                "z-index:2147483647'; document.body.appendChild(probe);");
            phase = Phase::PageChange;
            break;
        case Phase::PageChange:
            if (page.paintCount() == paintsAtStart)
                break;
            changeDrawn = frameBeingDrawn();
            if (changeDrawn) {
                int board[4];
                int width = 0;
                int height = 0;
                cocos2d::CCApplication::getSceneDims(board[0], board[1], board[2], board[3],
                                                     width, height);
                glReadPixels(20, height - 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
            }
            {
                SDL_Event move{};
                move.type = SDL_MOUSEMOTION;
                move.motion.windowID = SDL_GetWindowID(gMainWindow);
                move.motion.x = 700;
                move.motion.y = 500;
                SDL_PushEvent(&move);
            }
            phase = Phase::Input;
            break;
        case Phase::Input:
            inputDrawn = frameBeingDrawn();
            phase = Phase::Done;
            quitApplication();
            break;
        case Phase::Done:
            break;
        }
        if (phase != Phase::Done &&
            std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            quitApplication();
    });
    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    options.page = &page;
    EXPECT_EQ(runShell(options), 0);
    setBeforeSwapHandler({});
    unsetenv("TARNWICK_SERVER_URL");
    setBridgeDispatcher({});
    resetShellSeams();
    EXPECT_EQ(phase, Phase::Done) << "the menu never came to rest";
    EXPECT_EQ(idleFrames, 60);
    // The login field's caret blinks: only the frames that bring its new
    // picture are drawn.
    EXPECT_LE(idleDrawn, idlePaints) << "idle frames with nothing new were drawn";
    EXPECT_LT(idleDrawn, idleFrames / 4);
    EXPECT_TRUE(changeDrawn) << "the changed page waited";
    EXPECT_GT(corner[0], 200) << "the change is on screen";
    EXPECT_LT(corner[1], 50);
    EXPECT_TRUE(inputDrawn) << "input waited";
}
