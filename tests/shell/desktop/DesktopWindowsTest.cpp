// The shell's windows on an X display (run under xvfb-run with no window
// manager, no tray host and no message box helper): what shows on screen is
// read back through X (xwininfo) or through the toolkit, and the pictures
// and window lists are kept beside the test program.

#include "DesktopSupport.h"

#include "shell/app/GameDataLoad.h"
#include "shell/app/MainLoop.h"
#include "shell/app/Startup.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/Popup.h"
#include "shell/desktop/ShellWindows.h"
#include "shell/desktop/Tray.h"
#include "shell/games/GameOpening.h"
#include "shell/page/BrowserPageHost.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/OffscreenPage.h"
#include "content/settings/SettingsManager.h"
#include "platform/engine/CCApplication.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/render/CCEGLView.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/seams/GamesList.h"
#include "scene/GameScene.h"
#include "service/WebService.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerContent.h"

#include "../../tools/server/ServiceClientSupport.h"

#include <GLES/gl.h>
#include <httplib.h>
#include <SDL.h>
#include <gtk/gtk.h>
#include <stb/stb_image_write.h>
#include <webkit2/webkit2.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>
#include <vector>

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

// What a box on screen said.
struct SeenBox {
    std::string title;
    std::string text;
    bool mapped = false;
    int polls = 0;
};

// Polls the toolkit's windows for a message box; once one is on screen,
// reads it, keeps a picture of the screen and presses its OK. Runs only
// while the toolkit's own box runs its loop.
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
        gdk_pixbuf_save(picture, (cKeptFolder / "fatal-box-toolkit.png").c_str(), "png",
                        nullptr, nullptr);
        g_object_unref(picture);
    }
    keep("fatal-box-toolkit-windows.txt", windowList());
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
}

// Watches the display through a connection of its own for a viewable
// top-level window of the given title, whichever library drew it (SDL's
// box shows where the X server has fonts, the toolkit's where it has
// none). Once one shows, it keeps a picture of the screen and then asks the
// window to close, as a window manager's close button does, until it goes.
// Nothing on the test's thread needs to run for this.
class BoxWatcher {
public:
    BoxWatcher(std::string title, std::string display, std::string pictureName)
        : mTitle(std::move(title)), mDisplay(std::move(display)),
          mPictureName(std::move(pictureName)), mThread([this] { run(); }) {}
    ~BoxWatcher() {
        mStop = true;
        mThread.join();
    }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // Whether such a window was seen viewable; read after the box returned.
    bool seen() const { return mSeen; }
    // Whether it went again after it was seen.
    bool closed() const { return mClosed; }

private:
    struct Connection {
        xcb_connection_t* x;
        xcb_screen_t* screen;
    };

    void run() {
        int screenNumber = 0;
        xcb_connection_t* x = xcb_connect(mDisplay.c_str(), &screenNumber);
        if (xcb_connection_has_error(x) != 0) {
            xcb_disconnect(x);
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        const Connection connection{x, screens.data};
        const xcb_atom_t protocols = atom(x, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom(x, "WM_DELETE_WINDOW");
        // Until the box went, or the call that showed it returned: a box
        // that is slow to come (a font cache built on first use) is still
        // closed.
        while (!mStop) {
            const xcb_window_t box = findViewable(connection);
            if (box == XCB_WINDOW_NONE) {
                if (mSeen) {
                    mClosed = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (!mSeen) {
                // Let it draw before the picture.
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                keepPicture(connection);
                keep(mPictureName + "-windows.txt", windowList());
                mSeen = true;
            }
            xcb_client_message_event_t close{};
            close.response_type = XCB_CLIENT_MESSAGE;
            close.format = 32;
            close.window = box;
            close.type = protocols;
            close.data.data32[0] = deleteWindow;
            close.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(x, 0, box, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
            xcb_flush(x);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        xcb_disconnect(x);
    }

    static xcb_atom_t atom(xcb_connection_t* x, const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    }

    // A viewable child of the root whose WM_NAME is the title; errors (a
    // window gone between two requests) come back as empty replies.
    xcb_window_t findViewable(const Connection& connection) const {
        xcb_connection_t* x = connection.x;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(x, xcb_query_tree(x, connection.screen->root), nullptr);
        if (tree == nullptr)
            return XCB_WINDOW_NONE;
        xcb_window_t found = XCB_WINDOW_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE;
             ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                x, xcb_get_window_attributes(x, children[i]), nullptr);
            const bool viewable =
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                x,
                xcb_get_property(x, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                 256),
                nullptr);
            if (name != nullptr &&
                std::string(static_cast<const char*>(xcb_get_property_value(name)),
                            static_cast<size_t>(xcb_get_property_value_length(name))) == mTitle)
                found = children[i];
            std::free(name);
        }
        std::free(tree);
        return found;
    }

    void keepPicture(const Connection& connection) const {
        xcb_connection_t* x = connection.x;
        const xcb_screen_t* screen = connection.screen;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            x,
            xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~0U),
            nullptr);
        if (image == nullptr)
            return;
        const int width = screen->width_in_pixels;
        const int height = screen->height_in_pixels;
        // A 24-bit screen comes as 32 bits a pixel, blue first.
        if (static_cast<size_t>(xcb_get_image_data_length(image)) >=
            static_cast<size_t>(width) * height * 4) {
            const uint8_t* pixels = xcb_get_image_data(image);
            std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
            for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
                rgb[i * 3] = pixels[i * 4 + 2];
                rgb[i * 3 + 1] = pixels[i * 4 + 1];
                rgb[i * 3 + 2] = pixels[i * 4];
            }
            std::filesystem::create_directories(cKeptFolder);
            stbi_write_png((cKeptFolder / (mPictureName + ".png")).c_str(), width, height, 3,
                           rgb.data(), width * 3);
        }
        std::free(image);
    }

    const std::string mTitle;
    const std::string mDisplay;
    const std::string mPictureName;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mSeen{false};
    std::atomic<bool> mClosed{false};
    std::thread mThread;
};

std::string fatalText() {
    return localizedString("Game Data Corrupt") + ". " +
           localizedString("Please delete the app and re-install.");
}

} // namespace

// Damaged game data on a desktop: whichever box the display can show (SDL's
// where the X server has fonts, else the toolkit's) comes up titled "Fatal
// Error" with the localised text, and closing it ends the start.
TEST_F(DesktopTest, DamagedGameDataPutTheFatalTextOnScreen) {
    startFrom(brokenDatabaseContent());
    testing::internal::CaptureStderr();
    {
        const BoxWatcher watcher("Fatal Error", std::getenv("DISPLAY"), "fatal-box");
        initGame();
        EXPECT_TRUE(watcher.seen()) << "no box came up";
    }
    const std::string said = testing::internal::GetCapturedStderr();
    gGameInitFailed = false;
    EXPECT_NE(said.find("Fatal Error: " + fatalText() + "\n"), std::string::npos) << said;
    EXPECT_FALSE(gAppRunning);
}

// Where SDL's box cannot reach the display, the page's toolkit (already
// connected) shows the text; it is read back from the toolkit's box itself.
TEST_F(DesktopTest, TheToolkitsBoxShowsTheFatalTextWhereSDLsCannot) {
    startFrom(brokenDatabaseContent());
    ASSERT_TRUE(OffscreenPage::initToolkit());
    const std::string display = std::getenv("DISPLAY");
    SeenBox seen;
    g_timeout_add(20, readMessageBox, &seen);
    {
        // A backstop: whatever happens, no box is left up.
        const BoxWatcher watcher("Fatal Error", display, "fatal-box-backstop");
        // SDL's box opens a connection of its own, which this name refuses.
        setenv("DISPLAY", ":2147483", 1);
        initGame();
        setenv("DISPLAY", display.c_str(), 1);
    }
    gGameInitFailed = false;
    EXPECT_TRUE(seen.mapped) << "no box came up";
    EXPECT_EQ(seen.title, "Fatal Error");
    EXPECT_EQ(seen.text, fatalText());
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
        if (!mainLoopRunning())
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
    ReloadingPageHost page(TARNWICK_SOURCE_DIR);
    const auto start = std::chrono::steady_clock::now();
    bool ended = false;
    bool refilled = false;
    page.setWorkHandler([&] {
        if (!ended && gPageReady && page.pageShown()) {
            ended = true;
            page.awaitReload();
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
    EXPECT_EQ(popupState().text, localizedString(cPageRestartedText));
    const std::vector<std::string> calls = shellCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initGameSystems"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestarted"), 1);
    resetPopups();
}

// The page's web process ends while a game shows on the board with its
// chat, the Settings screen open, the client logged in: the new page shows
// all of it as it was (the screen, the board with its Back and Reload, the
// chat's players and lines, the marked entry, the login) by the program's
// refill alone: the page's own automatic login, made while the login holds,
// redraws nothing.
TEST_F(DesktopTest, AGameShownWhenThePagesProcessEndedIsShownAgainWhole) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    writeGameSeed(mFolder / "seed.xml");
    LoopbackServerOptions options;
    options.seed = mFolder / "seed.xml";
    LoopbackServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    for (const auto& [login, line] :
         {std::pair{"ann", "Good luck!"}, std::pair{"demo", "You too."}}) {
        ServiceClient player(server.baseUrl());
        ASSERT_TRUE(player.login(login, login));
        ASSERT_EQ(player.post("Chat/addGameChat", {{"gameid", "3"}, {"chat", line}}).mRoot,
                  "Success");
    }
    setenv("TARNWICK_SERVER_URL", server.baseUrl().c_str(), 1);
    installBridgeSeams();
    gPrepLaunchDone = false;
    gPageReady = false;

    // What the page shows of the session, as one text.
    const std::string shown =
        "JSON.stringify({screen: $('.Screen:visible').map(function () { return this.id; })"
        ".get().join(','), loggedIn: $('body').hasClass('LoggedIn'), name: "
        "$('#LoggedInName').text(), login: $('#LoginScreen').is(':visible'), board: "
        "$('#GameBoard').is(':visible'), back: $('#GameBackButton').is(':visible'), reload: "
        "$('#GameReloadButton').is(':visible'), entry: $('.GameEntry.Current').attr('data-game') "
        "|| '', players: $('#ChatPlayers .ChatName').map(function () { return $(this).text(); })"
        ".get().join('/'), lines: $('#ChatText .ChatLine').map(function () { return "
        "$(this).text(); }).get().join('|'), input: !$('#ChatInput').prop('disabled')})";
    const std::string expected =
        R"({"screen":"SettingsScreen","loggedIn":true,"name":"demo","login":false,"board":true,)"
        R"("back":true,"reload":true,"entry":"3","players":"demo/Ann",)"
        R"("lines":"Ann: Good luck!|demo: You too.","input":true})";
    enum class Phase { Opening, Settings, Restarting, Done };
    Phase phase = Phase::Opening;
    int opening = 0;
    std::string before;
    ReloadingPageHost page(TARNWICK_SOURCE_DIR);
    PageAsker asker{page};
    std::string& seen = asker.seen;
    const auto ask = [&asker](const std::string& question) { asker.ask(question); };
    const auto start = std::chrono::steady_clock::now();
    page.setWorkHandler([&] {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120))
            quitApplication();
        switch (phase) {
        case Phase::Opening:
            if (!openGameThree(asker, opening))
                return;
            ask("String($('#ChatText .ChatLine').length === 2 && "
                "$('#GameBackButton').is(':visible'))");
            if (seen != "true")
                return;
            runInPage("$('#SettingsNav').click();");
            phase = Phase::Settings;
            return;
        case Phase::Settings:
            ask(shown);
            if (seen.find("\"screen\":\"SettingsScreen\"") == std::string::npos)
                return;
            before = seen;
            page.awaitReload();
            seen.clear();
            webkit_web_view_terminate_web_process(getOSRBrowser()->webView());
            phase = Phase::Restarting;
            return;
        case Phase::Restarting:
            if (!gPageReady)
                return;
            ask(shown);
            if (seen == before) {
                phase = Phase::Done;
                quitApplication();
            }
            return;
        case Phase::Done:
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    webService().forgetGames();
    webService().mLoggedIn = false;
    EXPECT_EQ(before, expected);
    EXPECT_EQ(phase, Phase::Done) << "after the restart the page showed " << seen;
    EXPECT_EQ(popupState().text, localizedString(cPageRestartedText));
    resetPopups();
}

// The News screen opens without waiting for the news service: the count of
// unread items, held back by the server until the screen has opened, comes
// to the page once the reply does.
TEST_F(DesktopTest, TheNewsScreenOpensBeforeTheUnreadCountComes) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    LocalSite site;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    site.server.Get("/News/getTarnwickNews", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_content("<!DOCTYPE html><html><body>News</body></html>", "text/html");
    });
    site.server.Post("/News/getTarnwickNewsGetLargeID",
                     [released](const httplib::Request&, httplib::Response& reply) {
                         released.wait_for(std::chrono::seconds(20));
                         reply.set_content("<root key=\"9\" diff=\"3\"/>", "text/xml");
                     });
    ASSERT_TRUE(site.start());
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::string> opened;
    std::string unread;
    bool asked = false;
    page.setWorkHandler([&] {
        if (!asked && gPageReady && page.pageShown()) {
            asked = true;
            page.evaluate("(function () { drawNews();"
                          " return '[' + document.getElementById('NewsUnread').textContent + ']'; })()",
                          [&](const std::string& value) {
                              opened = value;
                              release.set_value();
                          });
        }
        if (opened)
            page.evaluate("document.getElementById('NewsUnread').textContent",
                          [&unread](const std::string& value) { unread = value; });
        if (unread == "3 unread" || std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            quitApplication();
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    if (!opened)
        release.set_value();
    site.stop();
    EXPECT_EQ(opened.value_or("never"), "[]");
    EXPECT_EQ(unread, "3 unread");
}

// A news page whose script loops without end once the test says so, while a
// game shows on the board: the page's web process is ended once its main
// thread has spent the hang bound (the product's) without answering, and
// the menus come back at once without the news, in the process started
// ahead for that, logged in, with the game on the board; the
// player's click on our page is answered again (the time it took is
// printed).
TEST_F(DesktopTest, ANewsPageThatLoopsWithoutEndIsEndedAndTheMenusComeBackWithTheGame) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    // The server checks states with the game's content.
    startFrom(TARNWICK_SOURCE_DIR);
    std::string contentError;
    ASSERT_TRUE(loadServerContent(contentError)) << contentError;
    writeGameSeed(mFolder / "seed.xml");
    LoopbackServerOptions options;
    options.seed = mFolder / "seed.xml";
    LoopbackServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    setenv("TARNWICK_SERVER_URL", server.baseUrl().c_str(), 1);
    installBridgeSeams();
    gPrepLaunchDone = false;
    gPageReady = false;
    gNewsOff = false;
    resetPopups();
    httplib::Server site;
    site.Get("/loop.html", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_content("<!DOCTYPE html><html><body>News<script>"
                          "window.addEventListener('message', function (e) {"
                          "  if (e.data === 'loop') setTimeout(function () { for (;;) {} }, 0); });"
                          "top.postMessage('looping', '*');"
                          "</script></body></html>",
                          "text/html");
    });
    const int sitePort = site.bind_to_any_port("127.0.0.1");
    ASSERT_GT(sitePort, 0);
    std::thread siteThread([&site] { site.listen_after_bind(); });
    const std::string loop = "http://127.0.0.1:" + std::to_string(sitePort) + "/loop.html";

    enum class Phase { Opening, News, Hanging, Refilled, Clicked, Done };
    Phase phase = Phase::Opening;
    int opening = 0;
    std::string shownAfter;
    ReloadingPageHost page(TARNWICK_SOURCE_DIR);
    PageAsker asker{page};
    std::string& seen = asker.seen;
    const auto ask = [&asker](const std::string& question) { asker.ask(question); };
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point hangStart;
    std::chrono::duration<double> endedAfter{0};
    std::chrono::duration<double> backAfter{0};
    std::chrono::duration<double> answeredAfter{0};
    int sparesTaken = 0;
    page.setWorkHandler([&] {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120))
            quitApplication();
        switch (phase) {
        case Phase::Opening:
            if (!openGameThree(asker, opening))
                return;
            runInPage("window.addEventListener('message', function (e) {"
                      " window.newsReport = String(e.data); });"
                      " navigateTo('News'); $('#NewsFrame').attr('src', '" + loop + "');");
            phase = Phase::News;
            return;
        case Phase::News:
            ask("String(window.newsReport)");
            if (seen != "looping")
                return;
            // The loop begins once the test has seen the news load: an ask
            // still waiting on a hung page would never be answered.
            runInPage("document.getElementById('NewsFrame').contentWindow.postMessage('loop', '*');");
            hangStart = std::chrono::steady_clock::now();
            page.awaitReload();
            phase = Phase::Hanging;
            return;
        case Phase::Hanging:
            if (endedAfter.count() == 0) {
                const std::vector<std::string> calls = shellCalls();
                if (std::count(calls.begin(), calls.end(), "pageRestartedWithoutNews") > 0) {
                    endedAfter = std::chrono::steady_clock::now() - hangStart;
                    sparesTaken = getOSRBrowser()->spareViewsTaken();
                }
            }
            // The refill puts up its notice; Return closes it.
            if (!gPageReady || !messageBoxShown())
                return;
            backAfter = std::chrono::steady_clock::now() - hangStart;
            pushKey(SDLK_RETURN);
            seen.clear();
            phase = Phase::Refilled;
            return;
        case Phase::Refilled:
            if (messageBoxShown())
                return;
            ask("(function () { var r = document.getElementById('SettingsNav')"
                ".getBoundingClientRect(); return Math.round(r.left + r.width / 2) + ' ' +"
                " Math.round(r.top + r.height / 2); })()");
            if (seen.empty() || seen.find(' ') == std::string::npos)
                return;
            pushClick(std::stoi(seen), std::stoi(seen.substr(seen.find(' ') + 1)));
            seen.clear();
            phase = Phase::Clicked;
            return;
        case Phase::Clicked:
            ask("JSON.stringify({screen: $('.Screen:visible').map(function () { return this.id; })"
                ".get().join(','), loggedIn: $('body').hasClass('LoggedIn'), board: "
                "$('#GameBoard').is(':visible'), entry: $('.GameEntry.Current').attr('data-game')"
                " || '', news: /loop/.test($('#NewsFrame').attr('src') || '')})");
            if (seen.find("SettingsScreen") == std::string::npos)
                return;
            answeredAfter = std::chrono::steady_clock::now() - hangStart;
            shownAfter = seen;
            phase = Phase::Done;
            quitApplication();
            return;
        case Phase::Done:
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    siteThread.join();
    webService().forgetGames();
    webService().mLoggedIn = false;
    const std::vector<std::string> calls = shellCalls();
    ASSERT_EQ(phase, Phase::Done) << "the menus did not come back";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestartedWithoutNews"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestarted"), 0);
    EXPECT_EQ(popupState().text, localizedString(cNewsHungText));
    EXPECT_EQ(shownAfter, R"({"screen":"SettingsScreen","loggedIn":true,"board":true,"entry":"3",)"
                          R"("news":false})");
    // The page came back in the process started ahead for that.
    EXPECT_EQ(sparesTaken, 1);
    // Figures, not checks: on a machine with every core busy the page's
    // start takes as long as it takes.
    std::printf("the hung web process was ended %.1f s after the news began its loop, the page "
                "was back with its notice after %.1f s, and the menus answered a click again "
                "after %.1f s (hang bound %u ms)\n",
                endedAfter.count(), backAfter.count(), answeredAfter.count(),
                OffscreenPage::kHangBoundMs);
    gNewsOff = false;
    resetPopups();
}

// A news page that allocates without end (in a worker, its main thread
// free): its web process is ended once it passes the memory bound (lowered
// here), within one of its measures, and the menus come back without the
// news.
TEST_F(DesktopTest, ANewsPageThatAllocatesWithoutEndIsStoppedAndTheMenusComeBack) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    prepareLayoutModeTwo();
    gNewsOff = false;
    resetPopups();
    constexpr unsigned kBoundMB = 768;
    // 32 MB filled every 100 ms: about 320 MB a second; never beyond the
    // bound and a gigabyte, should nothing stop it.
    constexpr long kGrowthPerPollMB = 320;
    httplib::Server site;
    site.Get("/bomb.html", [](const httplib::Request&, httplib::Response& reply) {
        // In a worker: filled on the page's main thread, that memory would
        // keep it from answering our page most of the time, and the news
        // would be taken away before it grew.
        reply.set_content("<!DOCTYPE html><html><body>News<script>"
                          "var source = 'var kept = [];"
                          " var grow = setInterval(function () {"
                          "  if (kept.length * 32 > " + std::to_string(kBoundMB + 1024) + ") {"
                          "    clearInterval(grow); postMessage(\\'grown\\'); return; }"
                          "  kept.push(new Uint8Array(32 << 20).fill(kept.length + 1));"
                          " }, 100);';"
                          "var worker = new Worker(URL.createObjectURL(new Blob([source])));"
                          "worker.onmessage = function (e) { top.postMessage(e.data, '*'); };"
                          "top.postMessage('growing', '*');"
                          "</script></body></html>",
                          "text/html");
    });
    const int sitePort = site.bind_to_any_port("127.0.0.1");
    ASSERT_GT(sitePort, 0);
    std::thread siteThread([&site] { site.listen_after_bind(); });
    const std::string bomb = "http://127.0.0.1:" + std::to_string(sitePort) + "/bomb.html";
    OffscreenPage::setMemoryLimitForNewPages(kBoundMB);
    ReloadingPageHost page(TARNWICK_SOURCE_DIR);
    const auto start = std::chrono::steady_clock::now();
    bool newsSet = false;
    bool back = false;
    long peakMB = 0;
    long pageMB = 0;
    auto lastSample = start;
    page.setWorkHandler([&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - start > std::chrono::seconds(120))
            quitApplication();
        if (now - lastSample > std::chrono::milliseconds(20)) {
            lastSample = now;
            peakMB = std::max(peakMB, webProcessMegabytes());
        }
        if (!newsSet && gPageReady && page.pageShown()) {
            newsSet = true;
            pageMB = webProcessMegabytes();
            page.awaitReload();
            runInPage("navigateTo('News'); $('#NewsFrame').attr('src', '" + bomb + "');");
        }
        if (newsSet && gPageReady && messageBoxShown()) {
            back = true;
            quitApplication();
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    OffscreenPage::setMemoryLimitForNewPages(0);
    site.stop();
    siteThread.join();
    const std::vector<std::string> calls = shellCalls();
    EXPECT_TRUE(back) << "the menus did not come back";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestartedWithoutNews"), 1);
    EXPECT_EQ(popupState().text, localizedString(cNewsMemoryText));
    std::printf("the page's web process: %ld MB with our page, at most %ld MB with the news "
                "that grows (bound %u MB)\n",
                pageMB, peakMB, kBoundMB);
    // The engine measures the process's own memory; what it shares with
    // others (its libraries) comes on top.
    EXPECT_LT(peakMB, long(kBoundMB) + 2 * kGrowthPerPollMB + 256);
    gNewsOff = false;
    resetPopups();
}

// A news page with a hidden frame redirected to a local file, from a
// hostile local server that is also the game server: the redirect is
// refused, the news shows, and the menus go on as they were.
TEST_F(DesktopTest, ANewsFrameRedirectedToALocalFileStopsNothing) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    LocalSite site;
    site.server.Get("/News/getTarnwickNews", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_content("<!DOCTYPE html><html><body>News<iframe style=\"display:none\""
                          " onload=\"top.postMessage('hidden frame loaded', '*')\""
                          " src=\"/redirect\"></iframe></body></html>",
                          "text/html");
    });
    site.server.Get("/redirect", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_redirect("file:///etc/hostname", 302);
    });
    ASSERT_TRUE(site.start());
    gNewsOff = false;
    resetPopups();
    popupState().text.clear();
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    const auto start = std::chrono::steady_clock::now();
    bool asked = false;
    std::string report;
    std::string afterwards;
    page.setWorkHandler([&] {
        if (!asked && gPageReady && page.pageShown()) {
            asked = true;
            page.runStatement("window.addEventListener('message', function (e) {"
                              " window.newsReport = String(e.data); }); drawNews();");
        }
        if (asked && report.empty())
            page.evaluate("String(window.newsReport)", [&report](const std::string& value) {
                if (value != "undefined")
                    report = value;
            });
        // Once the frame has loaded, the page still answers.
        if (!report.empty() && afterwards.empty())
            page.evaluate("document.getElementById('NewsFrame').src",
                          [&afterwards](const std::string& value) { afterwards = value; });
        if (!afterwards.empty() ||
            std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            quitApplication();
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    const std::vector<std::string> calls = shellCalls();
    EXPECT_EQ(report, "hidden frame loaded");
    EXPECT_EQ(afterwards,
              "http://127.0.0.1:" + std::to_string(site.port) + "/News/getTarnwickNews");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestarted"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestartedWithoutNews"), 0);
    EXPECT_EQ(popupState().text, "");
    resetPopups();
}

// A news page shown whenever the page's web process ends (it is ended here
// as a crash would end it, from outside): the menus come back once as before, then,
// stopped again soon after, once more without the news, saying so; the
// news is not asked for again, and when even that page stops, the menus
// are not started again and the player is told once.
TEST_F(DesktopTest, ANewsPageThatStopsTheMenusAtEveryStartIsLeftOut) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    LocalSite site;
    std::atomic<int> newsServed{0};
    site.server.Get(
        "/News/getTarnwickNews", [&newsServed](const httplib::Request&, httplib::Response& reply) {
            ++newsServed;
            reply.set_content("<!DOCTYPE html><html><body>News</body></html>", "text/html");
        });
    ASSERT_TRUE(site.start());
    const std::string news =
        "http://127.0.0.1:" + std::to_string(site.port) + "/News/getTarnwickNews";
    gNewsOff = false;
    resetPopups();
    popupState().text.clear();
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> popups;
    std::string newsFrame;
    int ended = 0;
    int servedBeforeNewsOff = -1;
    bool asking = false;
    bool endNow = false;
    page.setWorkHandler([&] {
        if (endNow) {
            endNow = false;
            ++ended;
            webkit_web_view_terminate_web_process(getOSRBrowser()->webView());
        }
        if (!popupState().text.empty() && (popups.empty() || popups.back() != popupState().text))
            popups.push_back(popupState().text);
        const std::vector<std::string> calls = shellCalls();
        // Each page, once filled (the first, then each refilled after a
        // restart), opens the news and is ended once its frame is set.
        const long refilled = std::count(calls.begin(), calls.end(), "prepLaunch:refill");
        if (ended < 3 && refilled == ended && gPageReady && page.pageShown() && !asking &&
            !endNow) {
            asking = true;
            page.evaluate("(function () { if (typeof drawNews !== 'function') return 'none';"
                          " drawNews(); return document.getElementById('NewsFrame').src; })()",
                          [&](const std::string& value) {
                              asking = false;
                              newsFrame = value;
                              if (value != (ended < 2 ? news : "about:blank"))
                                  return;
                              if (ended == 2)
                                  servedBeforeNewsOff = newsServed;
                              endNow = true;
                          });
        }
        if (popupState().text == localizedString(cPageStoppedText) ||
            std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            quitApplication();
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    const std::vector<std::string> calls = shellCalls();
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestarted"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pageRestartedWithoutNews"), 1);
    EXPECT_EQ(popups, (std::vector<std::string>{localizedString(cPageRestartedText),
                                                localizedString(cNewsOffText),
                                                localizedString(cPageStoppedText)}));
    EXPECT_EQ(newsFrame, "about:blank");
    EXPECT_EQ(newsServed, servedBeforeNewsOff) << "the news was asked for again";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initGameSystems"), 1);
    gNewsOff = false;
    resetPopups();
}

// The menu page on the display, left alone: once it has loaded and settled,
// due frames go by neither drawn nor swapped unless the page drew itself
// anew. A change of the page is drawn
// on the first due frame after its picture came, and input on the frame
// after it arrived.
TEST_F(DesktopTest, AnIdleMenuRestsAndDrawsWhatChanges) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    prepareLayoutModeTwo();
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
    EXPECT_EQ(runShellOnPage(page), 0);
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

namespace {

// The window's picture as the back buffer holds it (GL's rows).
std::vector<uint8_t> windowPixels() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(gMainWindow, &width, &height);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A new game of the first two civs on the board, as opening one does.
bool openNewGame(BrowserPageHost& page) {
    prepLaunch();
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    const auto& civs = SettingsManager::instance().mCivs;
    Game* game = new Game();
    if (civs.size() < 2 || !SelfPlay::setUpNewGame(*game, 7, {civs[0]->mId, civs[1]->mId})) {
        game->release();
        return false;
    }
    gCurrentGame = game;
    cocos2d::CCDirector::sharedDirector()->runWithScene(GameScene::sceneWithGame());
    game->release();
    page.setGameViewShown(true);
    return true;
}

} // namespace

// A game on the board, left alone: its units' idle loops go on, and each due
// frame draws only around what moved (a small share of the window), which
// leaves the very picture that drawing the whole frame gives; with the
// board held still a due frame draws nothing new (only the page's caret
// blinks); minimised, nothing at all is drawn while the board goes on, and
// the first frame after it comes back is drawn whole.
TEST_F(DesktopTest, ABoardAtRestDrawsOnlyWhatMovesAndNothingMinimised) {
    ASSERT_TRUE(OffscreenPage::initToolkit());
    prepareLayoutModeTwo();
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    enum class Phase { Loading, Settling, Moving, Still, Minimised, Restored, Done };
    Phase phase = Phase::Loading;
    bool opened = false;
    page.setWorkHandler([&] {
        if (!opened && gPageReady && page.pageShown() && cocos2d::CCApplication::sharedApplication()) {
            opened = true;
            EXPECT_TRUE(openNewGame(page));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    int drawnAtStart = 0;
    long long pixelsAtStart = 0;
    int paintsAtStart = 0;
    long long windowArea = 0;
    bool keepsBackBuffer = false;
    // What the phases saw.
    int movingDrawn = 0;
    long long movingPixels = 0;
    int stillDrawn = -1;
    int stillPaints = -1;
    long long stillPixels = -1;
    bool compared = false;
    bool sameAsWhole = false;
    int minimisedDrawn = -1;
    unsigned minimisedTicks = 0;
    bool restoredWhole = false;
    const auto next = [&](Phase to) {
        phase = to;
        frames = 0;
        drawnAtStart = drawnFrameCount();
        pixelsAtStart = drawnPixelCount();
        paintsAtStart = page.paintCount();
    };
    setBeforeSwapHandler([&] {
        ++frames;
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        switch (phase) {
        case Phase::Loading:
            if (opened && page.gameViewShown())
                next(Phase::Settling);
            break;
        case Phase::Settling:
            // The board's first frames, and those the window system asks for.
            if (frames == 90) {
                int width = 0;
                int height = 0;
                SDL_GL_GetDrawableSize(gMainWindow, &width, &height);
                windowArea = (long long)width * height;
                keepsBackBuffer = cocos2d::CCEGLView::sharedOpenGLView()->keepsBackBuffer();
                next(Phase::Moving);
            }
            break;
        case Phase::Moving:
            if (frames < 120)
                break;
            // A frame drawn in parts: the window as it holds it, against the
            // same frame drawn whole (the board held still, so that the next
            // due frame draws nothing and the picture can be drawn again).
            if (frameBeingDrawn() && drawnPixelCount() - pixelsAtStart > 0 && !compared) {
                movingDrawn = drawnFrameCount() - drawnAtStart;
                movingPixels = drawnPixelCount() - pixelsAtStart;
                director->pause();
                next(Phase::Still);
            }
            break;
        case Phase::Still:
            if (!compared) {
                if (frameBeingDrawn()) {
                    // The page's caret drew the frame whole: try again.
                    director->resume();
                    next(Phase::Moving);
                    frames = 119;
                    break;
                }
                const std::vector<uint8_t> inParts = windowPixels();
                redrawForReadback();
                sameAsWhole = inParts == windowPixels();
                compared = true;
                next(Phase::Still);
                break;
            }
            if (frames < 60)
                break;
            stillDrawn = drawnFrameCount() - drawnAtStart;
            stillPaints = page.paintCount() - paintsAtStart;
            stillPixels = drawnPixelCount() - pixelsAtStart;
            director->resume();
            pushMainWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
            next(Phase::Minimised);
            minimisedTicks = director->getTotalFrames();
            break;
        case Phase::Minimised:
            if (frames < 60)
                break;
            minimisedDrawn = drawnFrameCount() - drawnAtStart;
            minimisedTicks = director->getTotalFrames() - minimisedTicks;
            pushMainWindowEvent(SDL_WINDOWEVENT_RESTORED);
            next(Phase::Restored);
            break;
        case Phase::Restored:
            if (!frameBeingDrawn())
                break;
            restoredWhole = drawnPixelCount() - pixelsAtStart == windowArea;
            next(Phase::Done);
            quitApplication();
            break;
        case Phase::Done:
            break;
        }
        if (phase != Phase::Done &&
            std::chrono::steady_clock::now() - start > std::chrono::seconds(120))
            quitApplication();
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    gAppMinimized = false;
    ASSERT_EQ(phase, Phase::Done) << "the board never came to rest";
    if (keepsBackBuffer) {
        // The idle loops move a few units: far less than a tenth of the
        // window a frame, against the whole window before.
        EXPECT_GT(movingDrawn, 0) << "the idle loops are drawn";
        EXPECT_LT(movingPixels, (long long)movingDrawn * windowArea / 10);
    }
    EXPECT_TRUE(compared);
    EXPECT_TRUE(sameAsWhole) << "frames drawn in parts left the picture a whole frame draws";
    EXPECT_LE(stillDrawn, stillPaints) << "a still board's frames with nothing new were drawn";
    if (keepsBackBuffer) {
        // What the page painted anew (its caret) is drawn, not the window.
        EXPECT_LT(stillPixels, (long long)std::max(stillDrawn, 1) * windowArea / 10);
    }
    EXPECT_EQ(minimisedDrawn, 0) << "a minimised window drew";
    EXPECT_GE(minimisedTicks, 30u) << "the board goes on while minimised";
    EXPECT_TRUE(restoredWhole) << "the window that came back is drawn whole";
}
