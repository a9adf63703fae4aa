/*
 * Starts the program in a fixed order, runs the main loop and tears everything down again,
 * returning the process's exit code. Start-up sets the base folder and window seams, Steam,
 * language and strings, the single-instance lock, the secure store and the installed services, the
 * layout, the engine's paths and scale, the page engine, the hidden main window, the splash, the
 * page client, the desktop checks and the engine's view. The loop then runs passes until
 * gAppRunning is cleared or the page client goes. Each pass it also tells once of an unwritable
 * data folder and checks that the page said it was ready. The shared state is the page host,
 * gMainWindow, gAppRunning and gPageReady.
 */
#include "shell/app/Startup.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/DebugConsole.h"
#include "shell/app/DesktopShellServices.h"
#include "shell/app/MainLoop.h"
#include "shell/app/ShellSceneServices.h"
#include "shell/app/ShellState.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/MessageBoxes.h"
#include "shell/desktop/Popup.h"
#include "shell/desktop/ShellWindows.h"
#include "shell/desktop/SingleInstance.h"
#include "shell/desktop/Tray.h"
#include "shell/games/GameOpening.h"
#include "shell/page/PageHost.h"
#include "shell/page/PuzzleMenus.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/RegisteredOptions.h"
#include "content/StartupOptions.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/render/CCEGLView.h"
#include "platform/steam/SteamClient.h"
#include "puzzle/PuzzleSceneSupport.h"
#include "puzzle/PuzzleScriptLoader.h"
#include "rules/seams/GamesList.h"
#include "rules/seams/SceneServices.h"
#include "scene/GameScene.h"
#include "service/BSecureStorage.h"
#include "service/ServiceWorkers.h"
#include "service/WebService.h"

#include <cstdio>
#include <memory>

namespace {

// The bound waitForPageClient puts on the page client's creation.
constexpr uint32_t cPageClientWaitMs = 2000;

// The main window, hidden, at the layout's client size, ready for OpenGL
// ES 1.1.
bool createMainWindow(int width, int height) {
    // Video starts before the window is made; either failure prints SDL's error and returns false,
    // and the caller ends the run with 1.
    recordShellCall("createMainWindow");
    if (!cocos2d::CCEGLView::startVideo()) {
        std::printf("no video: %s\n", SDL_GetError());
        return false;
    }
    // The placement, from the desktop mode, gives the position and whether the window is
    // borderless.
    const MainWindowPlacement place = mainWindowPlacement(desktopMode(), width, height);
    gMainWindow = SDL_CreateWindow(
        localizedString("Tarnwick").c_str(), place.x, place.y, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (place.borderless ? SDL_WINDOW_BORDERLESS : 0));
    if (gMainWindow == nullptr) {
        std::printf("the main window failed: %s\n", SDL_GetError());
        return false;
    }
    setWindowIcon(gMainWindow);
    setTrayTip(localizedString("Tarnwick"));
    return true;
}

// The engine's view is destroyed before the window it lives in, and gMainWindow goes back to null
// so later code sees no window.
void shutdown(PageHost& page) {
    recordShellCall("SteamClient::shutdown");
    SteamClient::shutdown();
    page.shutdown();
    recordShellCall("purgeDirector");
    cocos2d::CCDirector::sharedDirector()->purgeDirector();
    releaseOpenedGame();
    appDelegate().destroyView();
    serviceWorkers().quit();
    setPageHost(nullptr);
    destroySplashWindow();
    if (gMainWindow != nullptr) {
        SDL_DestroyWindow(gMainWindow);
        gMainWindow = nullptr;
    }
}

} // namespace

void waitForPageClient(PageHost& page) {
    const uint32_t start = shellMilliseconds();
    while (!page.clientExists()) {
        // The unsigned difference survives a wrap: a start of 4294967000 and a reading of 1000
        // give 1296 ms, not a negative time.
        if (uint32_t(shellMilliseconds() - start) > cPageClientWaitMs)
            fatalExit("UNKNOWN ERROR CREATING OSR HANDLER");
        // One unit of page work per turn, with no rest, until the client exists.
        page.doWork();
    }
}

uint32_t pageReadinessClock() {
    // Time spent under message boxes is taken off: after a 10 s box the readiness clock reads 10 s
    // behind the millisecond clock.
    return shellMilliseconds() - messageBoxMilliseconds();
}

void checkPageReady(const PageHost& page, uint32_t start) {
    // The pass that quits (after a fatal box, say) has nothing to wait for.
    if (!gAppRunning || !page.awaitsReadiness())
        return;
    // A failure the page host knows of is fatal at once, with no waiting for the bound.
    std::string reason = page.loadFailure();
    if (reason.empty()) {
        if (gPageReady || uint32_t(pageReadinessClock() - start) <= cPageReadyMs)
            return;
        // With cPageReadyMs at 60000 the text reads "it did not say it had loaded within 60 s".
        reason = "it did not say it had loaded within " + std::to_string(cPageReadyMs / 1000) +
                 " s";
    }
    fatalExit("THE MENU PAGE DID NOT LOAD: " + reason);
}

void checkDesktopColorDepth() {
    recordShellCall("checkDesktopColorDepth");
    const DesktopMode desktop = desktopMode();
    // Anything but 4 bytes per pixel ends the run.
    if (desktop.bytesPerPixel != 4)
        fatalExit(localizedString("32BitDesktopRequired"));
}

void checkScreenResolution() {
    recordShellCall("checkScreenResolution");
    const DesktopMode desktop = desktopMode();
    // Either side below its bound warns: 1366 by 768 passes, 1280 by 600 warns; stdout is flushed
    // before the popup shows.
    if (desktop.width < 1280 || desktop.height < 680) {
        std::printf("Warning: %s\n", localizedString("ScreenResTooSmall").c_str());
        std::fflush(stdout);
        showErrorPopup(localizedString("ScreenResTooSmall"));
    }
}

namespace {
// Whether this run told that the data folder cannot be written.
bool gDataFolderTold = false;
} // namespace

void tellUnwritableDataFolder() {
    // Returns while another popup or the progress HUD is up, so a later pass tries again; the flag
    // is set only once the box is shown.
    if (gDataFolderTold || !secureStorage().writeFailed() || messageBoxShown() ||
        progressHudShown())
        return;
    gDataFolderTold = true;
    showErrorPopup(localizedString(cDataFolderUnwritableText));
}

std::filesystem::path shellRootFolder(const ShellOptions& options) {
    // An empty root means the current folder, and either way the result is absolute.
    return std::filesystem::absolute(options.root.empty() ? std::filesystem::current_path()
                                                          : options.root);
}

int runShell(const ShellOptions& options) {
    const std::filesystem::path root = shellRootFolder(options);
    setBaseFolder(root.string());
    installWindowSeams(root);
    RecordingPageHost recordingHost;
    // Without a page host in the options, a recording host on this stack frame stands in for the
    // whole run.
    PageHost& page = options.page != nullptr ? *options.page : recordingHost;
    setPageHost(&page);
    // Reset so a second run in the same process starts with the loop running and the page not yet
    // ready.
    gAppRunning = true;
    gPageReady = false;
    // The shutdown of an earlier run in this process closed the workers.
    serviceWorkers().reopen();

    recordShellCall("SteamClient::init");
    SteamClient::init();
    // The stats and leaderboard seam runs only when Steam offers user stats.
    if (SteamClient::userStats() != nullptr)
        shellSeams().requestStatsAndLeaderboards();

    recordShellCall("setupLanguageAndPaths");
    setupLanguageAndPaths(SteamClient::currentGameLanguage(), SteamClient::isRunning());
    recordShellCall("loadLocalizableStrings");
    loadLocalizableStrings();

    recordShellCall("isOnlyInstance");
    // A second instance is fatal before the secure store is opened.
    if (!isOnlyInstance(instanceLockFolder()))
        fatalExit(localizedString("OnlyOneInstanceError"));
    if (BConfig::instance().isSet("EnableConsole"))
        openDebugConsole(SteamClient::userDataFolder());
    std::printf("CONFIGURATION_Final ENABLED.\n");

    recordShellCall("openSecureStorage");
    // The store's crypto is set up before the store opens, and the opened store then serves as the
    // preference store.
    secureStorage().initCrypto();
    secureStorage().open();
    setPreferenceStore(&secureStorage());
    setGamesList(&webService());
    installPuzzleScriptSupport();
    // The installed services are statics, so they outlive this call and stay installed for a later
    // run in the process.
    static ShellSceneServices sceneServices(webService());
    setSceneServices(&sceneServices);
    static DesktopShellServices desktopServices;
    setShellServices(&desktopServices);
    installPuzzleSceneSupport();
    static DesktopPuzzleMenus puzzleMenus;
    setPuzzleMenuServices(&puzzleMenus);

    recordShellCall("chooseLayoutMode");
    // The chosen layout mode gives both the window size and the board's rectangle below.
    chooseLayoutMode(true);
    const int mode = GameScene::layoutMode();

    recordShellCall("setResourcePath");
    // The resource path is the root's data folder with a trailing slash.
    cocos2d::CCFileUtils::setResourcePath((root / "data").string() + "/");
    recordShellCall("setContentScaleFactor");
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->setIsHighDefinition(true);
    director->setContentScaleFactor(2.0f);

    shellSeams().loadPrivateFonts();
    // A page engine that does not start ends the run with 1 before any window is made.
    if (!page.initialize()) {
        std::printf("the page engine failed to start\n");
        return 1;
    }
    shellSeams().registerBridge();

    int windowWidth = 0;
    int windowHeight = 0;
    LayoutRect board;
    layoutWindowSize(mode, windowWidth, windowHeight);
    layoutBoardRect(mode, board);
    // A main window that cannot be made ends the run as a failure.
    if (!createMainWindow(windowWidth, windowHeight))
        return 1;
    // Without a splash the main window shows once the engine can draw its
    // first picture (below).
    if (!BConfig::instance().isSet("noSplashScreen"))
        shellSeams().showSplashScreen();

    recordShellCall("waitForPageClient");
    // The readiness bound counts from here, after the main window was made, on the clock that
    // leaves out message boxes.
    const uint32_t pageStart = pageReadinessClock();
    waitForPageClient(page);

    checkDesktopColorDepth();

    recordShellCall("setSceneDims");
    // The board's rectangle is given within the window's client size.
    cocos2d::CCApplication::setSceneDims(board.x, board.y, board.width, board.height, windowWidth,
                                         windowHeight);
    recordShellCall("runStart");
    // A view that fails to start shuts everything started so far down and ends the run with 1.
    if (!appDelegate().runStart(gMainWindow, windowWidth, windowHeight)) {
        std::printf("the engine's view failed to start\n");
        shutdown(page);
        return 1;
    }
    page.attachView(appDelegate().view(), windowWidth, windowHeight);
    // The first due frame is drawn whole, and without a splash window the main window is shown
    // only with a picture in it.
    requestRedraw();
    if (splashWindow() == nullptr)
        showMainWindowWithPicture();
    checkScreenResolution();

    recordShellCall("mainLoop");
    // A worker's result wakes the loop at rest.
    ServiceWorkers::setJobEndedHook(wakeMainLoop);
    // Cleared so each run can tell of the unwritable folder once.
    gDataFolderTold = false;
    // The loop also ends when the page client goes away, not only on the quit.
    while (gAppRunning && page.clientExists()) {
        runFrameTick();
        tellUnwritableDataFolder();
        checkPageReady(page, pageStart);
        // While the main window waits for the page's picture the loop
        // looks again soon, whatever else is due.
        if (showMainWindowIfPictured())
            SDL_Delay(4);
        else if (gAppRunning)
            waitForNextPass();
    }
    // The hook is cleared before shutdown, so a worker that ends during it no longer wakes the
    // loop.
    ServiceWorkers::setJobEndedHook({});

    shutdown(page);
    // Game data that failed to load end the run as a failure.
    return gGameInitFailed ? 1 : 0;
}
