#include "../ShellTestSupport.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/MainLoop.h"
#include "shell/desktop/Popup.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "platform/browser/ClientOSRHandler.h"
#include "platform/browser/PagePixels.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/render/CCEGLView.h"
#include "content/RegisteredOptions.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCScheduler.h"
#include "rules/seams/GamesList.h"
#include "scene/sound/SoundPlayback.h"
#include "service/BSecureStorage.h"

#include <GLES/gl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// The application started on a clock stepped by hand, with a small view of
// its own and an empty scene running.
class MainLoopTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppDelegate& app = appDelegate();
        app.setClock([this] { return mNow; });
        ASSERT_TRUE(app.runStart(nullptr, 64, 48));
        cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::node());
        setPageHost(&mPage);
        page().attachView(app.view(), 64, 48);
        // As start-up does: the first frame after the view came is drawn.
        requestRedraw();
        // The window events of an earlier test's view (its hiding) are not
        // this one's.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        gAppMinimized = false;
        gAppRunning = true;
        clearShellCalls();
    }

    void TearDown() override {
        // The clock reads this test's time: later tests get the real one.
        appDelegate().setClock({});
        resetPopups();
        setPageHost(nullptr);
        setBeforeSwapHandler({});
        ShellTest::TearDown();
    }

    RecordingPageHost& page() { return mPage; }

    // One pass after moving the clock on.
    std::vector<std::string> pass(double advance) {
        mNow += advance;
        clearShellCalls();
        runFrameTick();
        return shellCalls();
    }

    double mNow = 100.0;
    RecordingPageHost mPage;
};

const std::vector<std::string> cPerPass = {"platformCallbacks", "audioUpdate", "seam:bridgeUpdate",
                                           "page:doWork"};

std::vector<std::string> withPerPass(std::vector<std::string> frame) {
    frame.insert(frame.end(), cPerPass.begin(), cPerPass.end());
    return frame;
}

} // namespace

TEST_F(MainLoopTest, APassDrawsOnlyDueFramesAndTicksOnlyWithTheGameView) {
    struct Case {
        double advance;
        bool gameView;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0.001, false, cPerPass},
        {1.0 / 60.0, false, withPerPass({"frame", "page:drawPage", "swapBuffers"})},
        {0.001, true, cPerPass},
        // The tick first (its scene kept, not drawn), then the page and the
        // board over it; a still scene after that is not drawn again.
        {1.0 / 60.0, true, withPerPass({"frame", "runTick", "page:drawPage", "swapBuffers"})},
        {0.5, true, withPerPass({"frame", "runTick"})},
    };
    for (const Case& c : cases) {
        page().setGameViewShown(c.gameView);
        EXPECT_EQ(pass(c.advance), c.calls) << c.advance << " " << c.gameView;
    }
}

// A scene popped from the board (a puzzle's Continue) leaves at the next due
// frame even when the page hid the game view first, as its answer to the
// same click can.
TEST_F(MainLoopTest, ABoardPoppedAsTheGameViewHidesLeavesAtTheNextFrame) {
    // A little over a frame, so that each pass below is due whatever the
    // rounding of the clock's sums.
    const double frame = 1.0 / 60.0 + 0.0005;
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    page().setGameViewShown(true);
    pass(frame);
    ASSERT_NE(director->getRunningScene(), nullptr);
    director->popScene();
    page().setGameViewShown(false);
    // The page's frame, without the board's tick.
    EXPECT_EQ(pass(frame), withPerPass({"frame", "page:drawPage", "swapBuffers"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_FALSE(director->isSceneLeaving());
}

// The board's scene is held by its actions and timers, which let go of it
// through the engine's autorelease pool as it leaves; a frame without the
// board's tick frees it all the same, the window seen or minimised, so that
// no left board lives on behind the menus.
TEST_F(MainLoopTest, ABoardPoppedWhileTheGameViewIsHiddenIsFreedAtTheNextFrame) {
    struct Board : cocos2d::CCScene {
        bool* freed = nullptr;
        ~Board() override { *freed = true; }
    };
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // A board kept past its case is freed later: its flag outlives the loop.
    bool freedAt[2] = {false, false};
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "seen");
        bool& freed = freedAt[minimised ? 1 : 0];
        auto* board = new Board();
        board->freed = &freed;
        board->init();
        director->replaceScene(board);
        board->release();
        page().setGameViewShown(true);
        pass(0.1);
        ASSERT_EQ(director->getRunningScene(), board);
        board->runAction(cocos2d::CCDelayTime::actionWithDuration(60.0f));
        pass(0.1);
        director->popScene();
        page().setGameViewShown(false);
        if (minimised)
            handleWindowEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
        pass(cMinimisedFrameSeconds);
        EXPECT_EQ(director->getRunningScene(), nullptr);
        EXPECT_TRUE(freed) << "the left board outlives its frame";
        if (minimised)
            handleWindowEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
        EXPECT_FALSE(gAppMinimized);
        director->runWithScene(cocos2d::CCScene::node());
    }
}

// The menus rest: a due frame with nothing new is neither drawn nor
// swapped. Input and the window system's requests (through the SDL queue,
// which a pass empties after its frame), a popup, the game view and a
// request draw the next due frame; a popup or a still board draw nothing
// more while up, and their going is drawn once.
TEST_F(MainLoopTest, AnIdleMenuDrawsNothingUntilSomethingChanges) {
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // A due frame (a little more than 1/60 s on), drawn or not.
    const auto drawn = [this] {
        const std::vector<std::string> calls = pass(0.02);
        return std::count(calls.begin(), calls.end(), "swapBuffers") == 1;
    };
    // The first frame, and whatever the window system had to say first.
    for (int i = 0; i < 10 && drawn(); ++i) {
    }
    ASSERT_FALSE(drawn()) << "the menu never came to rest";
    const auto push = [](uint32_t type, uint8_t windowEvent) {
        return [type, windowEvent] {
            SDL_Event event{};
            event.type = type;
            event.window.event = windowEvent;
            SDL_PushEvent(&event);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool drawn;      // the due frame after the change
        bool keepsDrawn; // and the one after
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"nothing", [] {}, false, false, {}},
        {"mouse move", push(SDL_MOUSEMOTION, 0), true, false, {}},
        {"key", push(SDL_KEYDOWN, 0), true, false, {}},
        {"text", push(SDL_TEXTINPUT, 0), true, false, {}},
        {"exposed", push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED), true, false, {}},
        {"resized", push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED), true, false, {}},
        {"moved", push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED), false, false, {}},
        {"requested", [] { requestRedraw(); }, true, false, {}},
        {"message box", [] { showErrorPopup("probe"); }, true, false, [] { closePopup(); }},
        {"game view", [this] { page().setGameViewShown(true); }, true, false,
         [this] { page().setGameViewShown(false); }},
    };
    for (const Case& c : cases) {
        c.change();
        // The pass that empties the SDL queue.
        pass(0.001);
        EXPECT_EQ(drawn(), c.drawn) << c.name;
        EXPECT_EQ(drawn(), c.keepsDrawn) << c.name << ": the frame after";
        if (c.undo) {
            c.undo();
            EXPECT_TRUE(drawn()) << c.name << ": its going";
        }
        EXPECT_FALSE(drawn()) << c.name << ": back at rest";
    }
}

// A new picture of the page (a caret's blink, a clock ticking over) draws
// the next due frame only where the page painted, on the menu as over the
// board, and what lies off the window not at all; the frame after it rests
// again.
TEST_F(MainLoopTest, APagesNewPictureIsDrawnOnlyWhereItChanged) {
    const auto drawn = [this] {
        const std::vector<std::string> calls = pass(0.02);
        return std::count(calls.begin(), calls.end(), "swapBuffers") == 1;
    };
    struct Case {
        const char* name;
        bool gameView;
        SDL_Rect area;     // the page's, from its top-left
        long long pixels;  // drawn when the back buffer is kept
    };
    const Case cases[] = {
        {"caret on the menu", false, {10, 5, 2, 12}, 24},
        {"caret over the board", true, {30, 20, 2, 12}, 24},
        {"half off the window", false, {60, 40, 10, 10}, 4 * 8},
        {"off the window", false, {70, 50, 10, 10}, 0},
    };
    for (const Case& c : cases) {
        page().setGameViewShown(c.gameView);
        for (int i = 0; i < 10 && drawn(); ++i) {
        }
        ASSERT_FALSE(drawn()) << c.name << ": never came to rest";
        const long long before = drawnPixelCount();
        page().setNewPicture(c.area);
        EXPECT_EQ(drawn(), c.pixels > 0) << c.name;
        if (cocos2d::CCEGLView::sharedOpenGLView()->keepsBackBuffer()) {
            EXPECT_EQ(drawnPixelCount() - before, c.pixels) << c.name;
        }
        page().setNewPicture({});
        EXPECT_FALSE(drawn()) << c.name << ": the frame after";
    }
}

// The page hears of every due frame, drawn or not (its input pacing and a
// press waiting for its answer go on while nothing is drawn).
TEST_F(MainLoopTest, ThePageHearsOfEveryDueFrameDrawnOrNot) {
    page().setGameViewShown(true);
    const int before = page().framesDueCount();
    int due = 0;
    int drawn = 0;
    for (int i = 0; i < 6; ++i) {
        std::vector<std::string> calls = pass(0.02);
        const std::vector<std::string> more = pass(0.001);
        calls.insert(calls.end(), more.begin(), more.end());
        due += int(std::count(calls.begin(), calls.end(), "frame"));
        drawn += int(std::count(calls.begin(), calls.end(), "swapBuffers"));
    }
    EXPECT_GE(due, 6);
    EXPECT_EQ(page().framesDueCount() - before, due);
    EXPECT_LT(drawn, due) << "a still board rests";
}

// A message box that is up is drawn again when its look changes (a button
// pressed or lit, another text), once.
TEST_F(MainLoopTest, APopupsNewLookIsDrawnOnce) {
    const auto drawn = [this] {
        const std::vector<std::string> calls = pass(0.02);
        return std::count(calls.begin(), calls.end(), "swapBuffers") == 1;
    };
    showErrorPopup("probe");
    for (int i = 0; i < 10 && drawn(); ++i) {
    }
    ASSERT_FALSE(drawn());
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"OK pressed", [] { popupState().okButtonPressed = true; }},
        {"close lit", [] { popupState().closeButtonHot = true; }},
        {"another text", [] { showErrorPopup("another probe"); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(drawn()) << c.name;
        EXPECT_FALSE(drawn()) << c.name << ": the frame after";
    }
}

TEST_F(MainLoopTest, AWorkerWaitingForTheGameLockGetsItWithinAFrame) {
    std::atomic<bool> locked{false};
    std::thread worker;
    page().setDrawHandler([&] {
        // The frame holds the lock now; the worker asks for it.
        worker = std::thread([&] {
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            locked = true;
        });
    });
    bool lockedDuringWork = false;
    page().setWorkHandler([&] {
        for (int i = 0; i < 200 && !locked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lockedDuringWork = locked;
    });
    pass(1.0);
    worker.join();
    EXPECT_TRUE(lockedDuringWork) << "the lock is free once the frame is drawn";
}

TEST_F(MainLoopTest, ThePageDrawnUnderTheSceneSurvivesTheTick) {
    page().setGameViewShown(true);
    std::array<uint8_t, 4> pixel{};
    setBeforeSwapHandler(
        [&] { glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data()); });
    pass(1.0);
    // The recording page's background (0.10, 0.11, 0.16).
    EXPECT_NEAR(pixel[0], 26, 2);
    EXPECT_NEAR(pixel[1], 28, 2);
    EXPECT_NEAR(pixel[2], 41, 2);
}

TEST_F(MainLoopTest, LosingTheFocusMutesAndCapsTheFrameRate) {
    struct Case {
        const char* cap; // the option's text, null when unset
        double interval;
    };
    const Case cases[] = {{nullptr, 1.0 / 10.0}, {"30", 1.0 / 30.0}};
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    BConfig& config = BConfig::instance();
    config.parseLine("Sound", nullptr);
    for (const Case& c : cases) {
        if (c.cap != nullptr)
            config.parseLine(std::string("BackgroundFPSCap ") + c.cap, nullptr);
        gSoundsEnabled = true;
        onAppDeactivated();
        EXPECT_FALSE(gSoundsEnabled);
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), c.interval) << (c.cap ? c.cap : "");

        gAppMinimized = true;
        onAppActivated();
        EXPECT_FALSE(gSoundsEnabled) << "activation while minimised changes nothing";
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), c.interval);

        gAppMinimized = false;
        onAppActivated();
        EXPECT_TRUE(gSoundsEnabled);
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    }
}

TEST_F(MainLoopTest, FocusAndCloseEventsReachTheShell) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    handleWindowEvent(event);
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    handleWindowEvent(event);
    const std::vector<std::string> calls = shellCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "onAppDeactivated");
    EXPECT_EQ(calls[1], "quitApplication");
    EXPECT_FALSE(gAppRunning);
}

// The shell keeps minimising and the close request to itself; focus changes
// are both the shell's and the page's; input goes to the page host.
TEST_F(MainLoopTest, WindowEventsReachThePageHostUnlessTheShellKeepsThem) {
    struct Case {
        uint32_t type;
        uint8_t windowEvent;
        bool reachesPage;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, false},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
        {SDL_MOUSEMOTION, 0, true},
        {SDL_KEYDOWN, 0, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, false},
    };
    for (const Case& c : cases) {
        const size_t before = page().events().size();
        SDL_Event event{};
        event.type = c.type;
        event.window.event = c.windowEvent;
        handleWindowEvent(event);
        EXPECT_EQ(page().events().size(), before + (c.reachesPage ? 1 : 0))
            << c.type << " " << int(c.windowEvent);
    }
    gAppMinimized = false;
}

// Another window's events (the splash's click, key or close) never reach
// the page or quit the game; the main window's and those of no window do.
TEST_F(MainLoopTest, EventsOfAnotherWindowAreDropped) {
    SDL_Window* main = SDL_CreateWindow("main", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    SDL_Window* splash = SDL_CreateWindow("splash", 0, 0, 32, 24, SDL_WINDOW_HIDDEN);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(splash, nullptr);
    gMainWindow = main;
    const uint32_t splashId = SDL_GetWindowID(splash);
    const uint32_t mainId = SDL_GetWindowID(main);

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = splashId;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 5;
    click.button.y = 5;
    handleWindowEvent(click);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = splashId;
    handleWindowEvent(key);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = splashId;
    handleWindowEvent(close);
    EXPECT_TRUE(page().events().empty());
    EXPECT_TRUE(gAppRunning) << "closing the splash does not quit";

    click.button.windowID = mainId;
    handleWindowEvent(click);
    EXPECT_EQ(page().events().size(), 1u);
    close.window.windowID = mainId;
    handleWindowEvent(close);
    EXPECT_FALSE(gAppRunning);

    gMainWindow = nullptr;
    SDL_DestroyWindow(splash);
    SDL_DestroyWindow(main);
}

TEST_F(MainLoopTest, QuitSavesTheStoreAndStopsTheLoop) {
    ASSERT_TRUE(secureStorage().open());
    secureStorage().setValue("QuitTest", "1");
    quitApplication();
    EXPECT_FALSE(gAppRunning);
    EXPECT_EQ(shellCalls(),
              (std::vector<std::string>{"quitApplication", "saveSecureStorage",
                                        "page:parentWindowWillClose", "page:quitMessageLoop",
                                        "seam:removeTrayIcon"}));
    EXPECT_TRUE(std::filesystem::exists(secureStorage().filePath()));
}

// A window manager that ignores the size hints gives the window another
// size than the page's: the page keeps its size, centred, with a dark
// surround; the board's viewport moves with it; and a click reaches the
// page and the board at the point of the page drawn under it.
TEST_F(MainLoopTest, AWindowOfAnotherSizeDrawsAndTakesClicksThroughOneTransform) {
    SDL_Window* forced = SDL_CreateWindow("forced", 0, 0, 84, 68, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(forced, nullptr) << SDL_GetError();
    AppDelegate& app = appDelegate();
    ASSERT_TRUE(app.runStart(forced, 64, 48));
    page().attachView(app.view(), 64, 48);
    cocos2d::CCEGLView* view = app.view();
    int originX = -1;
    int originY = -1;
    view->contentOrigin(originX, originY);
    EXPECT_EQ(originX, 10);
    EXPECT_EQ(originY, 10);

    // The page: red all over.
    {
        ClientOSRHandler client;
        client.setPageGLView(view);
        client.createBrowserTexture(64, 48);
        const std::vector<uint8_t> red = [] {
            std::vector<uint8_t> bytes(64 * 48 * 4);
            for (size_t i = 0; i < bytes.size(); i += 4) {
                bytes[i + 2] = 255;
                bytes[i + 3] = 255;
            }
            return bytes;
        }();
        ASSERT_TRUE(client.takePaint(PagePaint{red.data(), 64 * 4, PageRect{0, 0, 64, 48}, 64, 48}));
        client.drawBrowserOverlay();
        std::vector<uint8_t> shown(84 * 68 * 4);
        glReadPixels(0, 0, 84, 68, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        // Window points from the top-left: the page's corners inside, the
        // surround outside.
        const auto redAt = [&shown](int x, int y) {
            const uint8_t* pixel = &shown[(size_t(67 - y) * 84 + size_t(x)) * 4];
            return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
        };
        const struct {
            int x, y;
            bool page;
        } points[] = {{10, 10, true}, {73, 57, true}, {9, 10, false}, {10, 9, false},
                      {74, 57, false}, {73, 58, false}, {42, 34, true}};
        for (const auto& p : points)
            EXPECT_EQ(redAt(p.x, p.y), p.page) << p.x << "," << p.y;
    }

    // The board's viewport: the view's place in the page.
    view->applyViewport();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{10, 10, 64, 48}));

    // A click at the window's (30, 25) is the page's (20, 15).
    gMainWindow = forced;
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(forced);
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 30;
    click.button.y = 25;
    handleWindowEvent(click);
    ASSERT_FALSE(page().events().empty());
    EXPECT_EQ(page().events().back().button.x, 20);
    EXPECT_EQ(page().events().back().button.y, 15);

    gMainWindow = nullptr;
    ASSERT_TRUE(app.runStart(nullptr, 64, 48));
    page().attachView(app.view(), 64, 48);
    SDL_DestroyWindow(forced);
}

namespace {

// A node whose timer the board's scheduler runs.
class TimedNode : public cocos2d::CCNode {
public:
    void fire(cocos2d::ccTime) { ++mFired; }
    int mFired = 0;
};

} // namespace

// A window nobody sees draws nothing and has its next frame when the
// board's next timer fires, at least once a second, never more often than
// without the focus; seen again, it takes the focus's frame rate back.
TEST_F(MainLoopTest, AWindowNobodySeesHasAFrameWhenTheBoardsNextTimerFires) {
    BConfig::instance().parseLine("BackgroundFPSCap 10", nullptr);
    page().setGameViewShown(true);
    pass(0.02);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScheduler* scheduler = director->getScheduler();
    handleWindowEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    gAppMinimized = true;
    const int drawn = drawnFrameCount();
    struct Case {
        float timer; // 0: none
        double interval;
    };
    // Each pass ticks the board by 1 s: a timer of 3 s has 2 s left.
    const Case cases[] = {{0.0f, cMinimisedFrameSeconds}, {0.05f, 0.1}, {0.5f, 0.5}, {3.0f, 1.0}};
    for (const Case& c : cases) {
        auto* node = new TimedNode();
        if (c.timer > 0.0f)
            scheduler->scheduleSelector(schedule_selector(TimedNode::fire), node, c.timer, false);
        director->setAnimationInterval(1.0);
        pass(1.0);
        EXPECT_EQ(node->mFired, c.timer > 0.0f && c.timer <= 1.0f ? 1 : 0) << c.timer;
        EXPECT_NEAR(director->getAnimationInterval(), c.interval, 1e-6) << c.timer;
        scheduler->unscheduleAllSelectorsForTarget(node);
        node->release();
    }
    EXPECT_EQ(drawnFrameCount(), drawn);

    handleWindowEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(gAppMinimized);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.1) << "no focus yet";
    handleWindowEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    pass(0.02);
    EXPECT_EQ(drawnFrameCount(), drawn + 1) << "drawn whole once seen again";
}

// Between its far-apart frames a window nobody sees rests until woken: a
// service worker's result does not wait for the next frame.
TEST_F(MainLoopTest, AWorkersResultWakesTheLoopAtRest) {
    handleWindowEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    gAppMinimized = true;
    cocos2d::CCDirector::sharedDirector()->setAnimationInterval(cMinimisedFrameSeconds);
    pass(cMinimisedFrameSeconds);
    std::thread worker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wakeMainLoop();
    });
    const auto start = std::chrono::steady_clock::now();
    waitForNextPass();
    const auto waited = std::chrono::steady_clock::now() - start;
    worker.join();
    EXPECT_LT(waited, std::chrono::milliseconds(900));
}

// Muted by the focus's loss, the sound device rests once nothing plays (its
// thread stops waking to mix silence); the next sound opens it again.
TEST_F(MainLoopTest, TheSoundDeviceRestsWhileMutedAndOpensForTheNextSound) {
    CocosDenshion::SimpleAudioEngine* engine = CocosDenshion::SimpleAudioEngine::sharedEngine();
    auto backend = std::make_unique<CocosDenshion::MixerAudioBackend>();
    CocosDenshion::MixerAudioBackend* mixer = backend.get();
    ASSERT_TRUE(mixer->isOpen());
    engine->setBackend(std::move(backend));
    BConfig::instance().parseLine("Sound", nullptr);
    gSoundsEnabled = true;
    const std::string tap =
        (std::filesystem::path(TARNWICK_SOURCE_DIR) / "data/sound/UI_Game_Chest_Tap.mp3").string();
    int32_t id = -1;
    ASSERT_TRUE(playSoundFile(tap, &id, false));
    pass(0.1);
    EXPECT_TRUE(mixer->isDeviceOpen());

    handleWindowEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The tap plays to its end unheard (it could be heard again before);
    // the pass after it ends rests the device.
    const auto start = std::chrono::steady_clock::now();
    while (engine->isEffectPlaying(unsigned(id)) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        EXPECT_TRUE(mixer->isDeviceOpen());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pass(0.1);
    }
    pass(0.1);
    EXPECT_FALSE(mixer->isDeviceOpen());
    EXPECT_FALSE(playSoundFile(tap, &id, false)) << "nothing plays while muted";

    handleWindowEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    pass(0.1);
    EXPECT_FALSE(mixer->isDeviceOpen()) << "nothing to hear yet";
    ASSERT_TRUE(playSoundFile(tap, &id, false));
    EXPECT_TRUE(mixer->isDeviceOpen());
    EXPECT_TRUE(engine->isEffectPlaying(unsigned(id)));
    CocosDenshion::SimpleAudioEngine::end();
}
