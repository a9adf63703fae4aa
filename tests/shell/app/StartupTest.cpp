#include "../ShellTestSupport.h"

#include "shell/app/MainLoop.h"
#include "shell/app/Startup.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/MessageBoxes.h"
#include "shell/desktop/Popup.h"
#include "shell/desktop/ShellWindows.h"
#include "shell/desktop/SingleInstance.h"
#include "shell/page/GamesPageHooks.h"
#include "shell/page/PageHost.h"

#include "platform/browser/BridgeDispatcher.h"

#include "platform/engine/CCApplication.h"
#include "platform/engine/CCDirector.h"
#include "scene/GameScene.h"
#include "service/BSecureStorage.h"
#include "service/ListNotifications.h"
#include "service/ServiceWorkers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

// Each run ends with the program's shutdown, which closes the process-wide
// workers, and the bridge's seams stay as a case installed them: the tests
// that follow get the workers back and the recording seams and hooks.
class StartupTest : public ShellTest {
protected:
    void TearDown() override {
        setBridgeDispatcher({});
        resetShellSeams();
        resetGamesPageHooks();
        setListNotificationHook({});
        setGamePurgeHook({});
        serviceWorkers().reopen();
        ShellTest::TearDown();
    }
};

// Runs the test driver with the environment of this test; its exit code and
// everything it wrote.
int runDemo(const std::string& arguments, std::string& output,
            const std::string& root = TARNWICK_SOURCE_DIR) {
    const std::string command =
        std::string(TARNWICK_DEMO) + " --root '" + root + "' " + arguments + " 2>&1";
    return runCommandLine(command, output);
}

} // namespace

TEST_F(StartupTest, StepsRunInOrderAndTheLoopEndsAfterTheQuittingPass) {
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    RecordingPageHost page;
    page.setClientAfterWork(2);
    int passes = 0;
    bool highDefinition = false;
    float scale = 0.0f;
    page.setWorkHandler([&] {
        // Passes of the loop only (the application stays started after an
        // earlier run in this process).
        if (!mainLoopRunning() || cocos2d::CCApplication::sharedApplication() == nullptr ||
            !cocos2d::CCApplication::sharedApplication()->isStarted() || ++passes != 3)
            return;
        highDefinition = cocos2d::CCDirector::sharedDirector()->getIsHighDefinition();
        scale = cocos2d::CCDirector::sharedDirector()->getContentScaleFactor();
        quitApplication();
    });
    std::atomic<bool> workerDone{false};
    serviceWorkers().start([&](const std::atomic<bool>&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        workerDone = true;
    });

    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    options.page = &page;
    EXPECT_EQ(runShell(options), 0);

    const std::vector<std::string> expected = {
        "SteamClient::init", "seam:requestStatsAndLeaderboards", "setupLanguageAndPaths",
        "loadLocalizableStrings", "isOnlyInstance", "openSecureStorage", "chooseLayoutMode",
        "setResourcePath", "setContentScaleFactor", "loadPrivateFonts", "page:initialize",
        "seam:registerBridge", "createMainWindow", "showSplashScreen", "waitForPageClient",
        "checkDesktopColorDepth", "setSceneDims", "runStart", "createViewAsChild",
        "applicationDidFinishLaunching", "page:attachView", "checkScreenResolution", "mainLoop",
        // The quit, inside the third pass's page work.
        "quitApplication", "saveSecureStorage", "page:parentWindowWillClose",
        "page:quitMessageLoop", "removeTrayIcon",
        // Shutdown.
        "SteamClient::shutdown", "page:shutdown", "purgeDirector", "destroySplashWindow"};
    EXPECT_EQ(callsWithoutPasses(), expected);
    EXPECT_EQ(passes, 3) << "no pass after the quitting one";
    EXPECT_EQ(page.workCount(), 2 + 3) << "two units of work while waiting for the client";
    EXPECT_TRUE(workerDone) << "workers are waited for";
    EXPECT_EQ(GameScene::layoutMode(), 2);
    EXPECT_TRUE(highDefinition);
    EXPECT_FLOAT_EQ(scale, 2.0f);
    EXPECT_TRUE(std::filesystem::exists(instanceLockFolder() / "tarnwick.lock"));
}

// The page's closeSplashScreen, through the native call road, takes the
// splash window down and shows the main window.
TEST_F(StartupTest, ThePageClosesTheSplashWindow) {
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    installBridgeSeams();
    RecordingPageHost page;
    int passes = 0;
    bool splashAtFirst = false;
    bool splashAfter = true;
    bool mainShownAfter = false;
    page.setWorkHandler([&] {
        if (!mainLoopRunning())
            return;
        if (++passes == 1) {
            splashAtFirst = splashWindow() != nullptr;
            answerBridgeCall("closeSplashScreen", "[]");
            return;
        }
        splashAfter = splashWindow() != nullptr;
        mainShownAfter = (SDL_GetWindowFlags(gMainWindow) & SDL_WINDOW_SHOWN) != 0;
        quitApplication();
    });
    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    options.page = &page;
    EXPECT_EQ(runShell(options), 0);
    setBridgeDispatcher({});
    resetShellSeams();
    EXPECT_TRUE(splashAtFirst);
    EXPECT_FALSE(splashAfter);
    EXPECT_TRUE(mainShownAfter);
}

// A page that never says it loaded ends the run with what is known of the
// failure at once; one that said it loaded runs on past the bound.
TEST_F(StartupTest, APageThatNeverLoadsEndsWithAFatalMessage) {
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    installBridgeSeams();
    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    // Each reading of the clock is five seconds later.
    uint32_t now = 0;
    setShellMillisecondClock([&now] { return now += 5000; });

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RecordingPageHost broken;
            broken.setAwaitsReadiness("tarnwick://UI/html/GameLayoutLarge.html: Not Found");
            options.page = &broken;
            runShell(options);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1),
        "ERROR: THE MENU PAGE DID NOT LOAD: tarnwick://UI/html/GameLayoutLarge.html: Not Found");

    RecordingPageHost ready;
    ready.setAwaitsReadiness("");
    int passes = 0;
    ready.setWorkHandler([&] {
        if (!mainLoopRunning())
            return;
        if (++passes == 1)
            answerBridgeCall("closeSplashScreen", "[]");
        // Passes well past the bound.
        now += 5000;
        if (now > 3 * cPageReadyMs)
            quitApplication();
    });
    options.page = &ready;
    // A quit left queued by an earlier run is not this one's.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(runShell(options), 0);
    EXPECT_GT(now, 3 * cPageReadyMs);
    setShellMillisecondClock({});
    setBridgeDispatcher({});
    resetShellSeams();
}

// A page that has not said it loaded yet is not declared lost by the pass
// that quits after a long stall (a fatal box, say, then the quit), nor for
// the time a message box stood over the loop.
TEST_F(StartupTest, TheReadinessBoundSkipsTheQuittingPassAndTheTimeABoxWasUp) {
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    installBridgeSeams();
    ShellOptions options;
    options.root = TARNWICK_SOURCE_DIR;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        bool boxUp; // the 70 s pass inside a message box, else a stall
        bool quit;  // the program quits at the end of that pass
    };
    for (const Case c : {Case{"a stall, then the quit", false, true},
                         Case{"a box up, the page ready after it", true, false}}) {
        EXPECT_EXIT(
            {
                // The clock stands still but for the long pass's 70 s.
                uint32_t now = 0;
                setShellMillisecondClock([&] { return now; });
                RecordingPageHost page;
                page.setAwaitsReadiness("");
                int passes = 0;
                page.setWorkHandler([&] {
                    if (!mainLoopRunning())
                        return;
                    ++passes;
                    if (passes == 1) {
                        if (c.boxUp) {
                            // Read at the box's start, then at its end.
                            setShellMillisecondClock([&, reads = 0]() mutable {
                                return now + (++reads > 1 ? 70000u : 0u);
                            });
                            showMessageBox("Notice", "a long read");
                            now += 70000;
                            setShellMillisecondClock([&] { return now; });
                        } else {
                            now += 70000;
                        }
                        if (c.quit)
                            quitApplication();
                    } else if (passes == 2) {
                        answerBridgeCall("closeSplashScreen", "[]");
                    } else if (passes == 3) {
                        quitApplication();
                    }
                });
                options.page = &page;
                std::_Exit(runShell(options) == 0 ? 7 : 8);
            },
            ::testing::ExitedWithCode(7), "")
            << c.what;
    }
    setBridgeDispatcher({});
    resetShellSeams();
}

TEST_F(StartupTest, ASecondProcessEndsWithTheInstanceError) {
    ASSERT_TRUE(isOnlyInstance(instanceLockFolder()));
    std::string output;
    EXPECT_NE(runDemo("--frames 2", output), 0);
    EXPECT_NE(output.find("ERROR: Tarnwick is already running."), std::string::npos) << output;
}

// The lock lies beside the secure store whatever the runtime folder is, in
// a folder made (owner only) when missing; where no folder can be made the
// program runs alone.
TEST_F(StartupTest, TheInstanceLockMakesItsFolder) {
    struct Case {
        const char* runtime; // relative to the test's folder; null: unset
    };
    std::ofstream(mFolder / "a-file") << "x";
    const Case cases[] = {{"run/user"}, {nullptr}, {"a-file/below"}};
    int index = 0;
    for (const Case& c : cases) {
        const std::filesystem::path home = mFolder / ("data" + std::to_string(index++));
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        if (c.runtime != nullptr)
            setenv("XDG_RUNTIME_DIR", (mFolder / c.runtime).c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        const std::filesystem::path folder = home / BSecureStorage::cFolder;
        EXPECT_EQ(instanceLockFolder(), folder);
        EXPECT_TRUE(isOnlyInstance(instanceLockFolder())) << home;
        EXPECT_TRUE(std::filesystem::exists(folder / "tarnwick.lock")) << home;
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << home;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << home;
    }
    setenv("XDG_DATA_HOME", "/proc/self/no/such", 1);
    EXPECT_TRUE(isOnlyInstance(instanceLockFolder()));

    // With no data folder yet, a second start is refused all the same,
    // whether or not it has a runtime folder.
    setenv("XDG_DATA_HOME", (mFolder / "fresh").c_str(), 1);
    ASSERT_TRUE(isOnlyInstance(instanceLockFolder()));
    for (const char* runtime : {"run/other", static_cast<const char*>(nullptr)}) {
        if (runtime != nullptr)
            setenv("XDG_RUNTIME_DIR", (mFolder / runtime).c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::string output;
        EXPECT_NE(runDemo("--frames 2", output), 0);
        EXPECT_NE(output.find("ERROR: Tarnwick is already running."), std::string::npos)
            << output;
    }
}

TEST_F(StartupTest, DesktopChecks) {
    struct Case {
        const char* desktop;
        bool starts;
        const char* text; // in the output
        bool warned;
    };
    const Case cases[] = {
        {"1600x1200x16", false, "ERROR: Tarnwick needs a desktop with 32-bit colour.", false},
        {"1600x1200x24", true, "", false},
        {"1279x680x32", true, "Warning: Your screen is smaller than 1280 x 680 pixels.", true},
        {"1280x679x32", true, "Warning: Your screen is smaller", true},
        {"1280x680x32", true, "", false},
    };
    for (const Case& c : cases) {
        std::string output;
        const int code = runDemo(std::string("--frames 2 --desktop ") + c.desktop, output);
        EXPECT_EQ(code == 0, c.starts) << c.desktop << "\n" << output;
        EXPECT_NE(output.find(c.text), std::string::npos) << c.desktop << "\n" << output;
        EXPECT_EQ(output.find("Warning: Your screen") != std::string::npos, c.warned) << c.desktop;
    }
}

TEST_F(StartupTest, WaitingForThePageClient) {
    RecordingPageHost ready;
    waitForPageClient(ready);
    EXPECT_EQ(ready.workCount(), 0) << "no wait when the client exists";

    // A clock that wraps past 2^32 during the wait: 2000 ms still count.
    uint32_t now = 0xFFFFFC00u;
    setShellMillisecondClock([&now] { return now += 100; });
    RecordingPageHost slow;
    slow.setClientAfterWork(15);
    waitForPageClient(slow);
    EXPECT_EQ(slow.workCount(), 15);

    RecordingPageHost never;
    never.setClientAfterWork(1000000);
    EXPECT_EXIT(waitForPageClient(never), testing::ExitedWithCode(1),
                "ERROR: UNKNOWN ERROR CREATING OSR HANDLER");
    setShellMillisecondClock({});
}

TEST_F(StartupTest, BrokenGameDataEndTheRunWithTheFatalText) {
    std::string output;
    EXPECT_EQ(runDemo("--frames 100", output, brokenDatabaseContent().string()), 1);
    EXPECT_NE(output.find("failed to init database"), std::string::npos) << output;
    EXPECT_NE(output.find("Fatal Error: Game Data Corrupt. Please delete the app and re-install."),
              std::string::npos)
        << output;
}

// A data folder that takes nothing is told once, in the message box, as the
// program starts; a change the player makes later, whose save fails too,
// tells nothing more. The folder lies under a file, which no user (root
// included) can make a folder in; without root, a folder without write
// permission too.
TEST_F(StartupTest, AnUnwritableDataFolderIsToldOnceInTheMessageBox) {
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    const std::filesystem::path file = mFolder / "a-file";
    std::ofstream(file) << "not a folder";
    std::vector<std::filesystem::path> homes = {file / "share"};
    const std::filesystem::path locked = mFolder / "locked";
    if (::geteuid() != 0) {
        std::filesystem::create_directories(locked / BSecureStorage::cFolder);
        ::chmod((locked / BSecureStorage::cFolder).c_str(), 0500);
        homes.push_back(locked);
    }
    // The writable folder of every other case: no box.
    homes.push_back(mFolder / "writable");
    for (const std::filesystem::path& home : homes) {
        SCOPED_TRACE(home.string());
        const bool unwritable = home != mFolder / "writable";
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        clearShellCalls();
        RecordingPageHost page;
        int passes = 0;
        std::string shown;
        bool savedLater = true;
        page.setWorkHandler([&] {
            if (!mainLoopRunning() || cocos2d::CCApplication::sharedApplication() == nullptr ||
                !cocos2d::CCApplication::sharedApplication()->isStarted())
                return;
            ++passes;
            if (passes == 2) {
                shown = messageBoxShown() ? popupState().text : std::string();
                closePopup();
                // The player turns the sound off: saved at once, or not.
                secureStorage().prefSetBool("SoundsEnabled", false);
                savedLater = std::filesystem::exists(secureStorage().filePath());
            }
            if (passes == 4)
                quitApplication();
        });
        ShellOptions options;
        options.root = TARNWICK_SOURCE_DIR;
        options.page = &page;
        EXPECT_EQ(runShell(options), 0);
        const std::vector<std::string> calls = shellCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "showErrorPopup"), unwritable ? 1 : 0);
        EXPECT_EQ(shown, unwritable ? cDataFolderUnwritableText : "");
        EXPECT_EQ(savedLater, !unwritable);
    }
    ::chmod((locked / BSecureStorage::cFolder).c_str(), 0700);
    setenv("XDG_DATA_HOME", mFolder.c_str(), 1);
}
