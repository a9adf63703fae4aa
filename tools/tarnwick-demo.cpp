// The shell's test driver: the program's start-up with the menu page when a
// display is there (else the recording page host stands in for it). The
// page's first unit of work asks for the game data (prepLaunch) and shows
// the game view with a new game's board; the driver's switches stop the run
// after a number of frames (counted once the page showed), write the last
// frame as a PNG and pretend another desktop, keep the menus in place of the
// game view, show a message box or make the last frame the progress
// overlay's; --shots DIR logs in as demo through the page's login form
// instead (the README's main job without a display) and sees the games
// list, and with --new-games then accepts Ann's invitation, chats in its
// game, creates and matchmakes games against the bot through the page,
// logs out and in as Ann (who changes her avatar's colour and her password
// through the page), and back in as demo; --tutorial DIR plays the
// first tutorial, or the puzzle --puzzle NAME names, from the page's puzzle
// menu (needs a display), a screenshot at each of its dialog steps.
// --two-players demo|ann --db FILE --shots DIR: one side of two people
// playing each other, each side a run of its own against one server whose
// database is FILE (TwoPlayersSteps; needs a display).
// --measure SECONDS runs that long once the page showed (the menu with
// --menu, else the board; --replay plays the bot's last turn over and over
// on it; --unfocused without the focus, --minimised minimised; --popup TEXT
// with a message box up) and prints the processor time of the
// program and its processes and the gaps between its frames (RestMeasure).
#include "demo/BrowserDemoPage.h"
#include "demo/DemoGameRoad.h"
#include "demo/DemoScript.h"
#include "demo/LoginSteps.h"
#include "demo/NewGameSteps.h"
#include "demo/OnlineSteps.h"
#include "demo/TutorialSteps.h"
#include "demo/TwoPlayersSteps.h"
#include "demo/RestMeasure.h"

#include "shell/app/GameDataLoad.h"
#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/app/Startup.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/Popup.h"
#include "shell/desktop/ShellWindows.h"
#include "shell/page/BrowserPageHost.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/settings/SettingsManager.h"
#include "platform/browser/OffscreenPage.h"
#include "platform/engine/CCApplication.h"
#include "platform/engine/CCDirector.h"
#include "platform/render/CCEGLView.h"
#include "rules/game/Game.h"
#include "rules/seams/GamesList.h"
#include "rules/game/SelfPlay.h"
#include "scene/GameScene.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

using namespace cocos2d;

namespace {

// How long the frames wait for the menu page to show: its web process
// starts slowly on a busy machine (sanitizers, two cores, other tests).
constexpr std::chrono::seconds cPageWait{90};
// The games list shows this soon after a login: the login fetches it itself,
// where the first poll would come 30 s later at the earliest. The bound
// leaves room for a machine whose every core other programs keep busy (a
// load of three times the cores).
constexpr uint32_t cListShownMs = 60000;
// The seed's accounts: demo, and Ann, who invites demo.
const DemoAccount cFirstAccount{"demo", "demo", "demo"};
const DemoAccount cSecondAccount{"ann", "wren-lantern", "Ann"};
// The whole road after the login: the list, the board, the turn, the bot.
constexpr uint32_t cRoadTimeoutMs = 300000;

// The usage text, on stderr with the exit code 2, or asked for (--help) on
// stdout with 0.
int usage(bool asked = false) {
    std::fprintf(asked ? stdout : stderr,
                 "usage: tarnwick-demo [--root DIR] [--frames N] [--screenshot FILE] "
                 "[--desktop WIDTHxHEIGHTxBITS] [--menu] [--popup TEXT] "
                 "[--progress TEXT] [--shots DIR [--new-games]] [--tutorial DIR [--puzzle NAME]] "
                 "[--two-players demo|ann --db FILE --shots DIR] "
                 "[--measure SECONDS [--replay] [--unfocused] [--minimised]]\n");
    return asked ? 0 : 2;
}

bool readNumber(std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && out >= 0 && end == text.data() + text.size();
}

// "1279x680x32": the desktop's size and colour depth (24 and 32 bits take 4
// bytes a pixel).
bool readDesktop(std::string_view text, DesktopMode& out) {
    const size_t first = text.find('x');
    const size_t second = text.find('x', first + 1);
    int bits = 0;
    if (first == std::string_view::npos || second == std::string_view::npos ||
        !readNumber(text.substr(0, first), out.width) ||
        !readNumber(text.substr(first + 1, second - first - 1), out.height) ||
        !readNumber(text.substr(second + 1), bits))
        return false;
    out.bytesPerPixel = bits > 16 ? 4 : (bits + 7) / 8;
    return true;
}

// A new game of the first two civs; with replay, as its second player
// opens it after the first played a turn, so that the turn replays.
Game* newDemoGame(bool replay) {
    const auto& civs = SettingsManager::instance().mCivs;
    Game* game = new Game();
    if (civs.size() < 2 || !SelfPlay::setUpNewGame(*game, 7, {civs[0]->mId, civs[1]->mId})) {
        game->release();
        return nullptr;
    }
    if (!replay)
        return game;
    SelfPlayOptions options;
    options.mCivs = {civs[0]->mId, civs[1]->mId};
    SelfPlay play(options);
    SelfPlayTurn turn;
    SelfPlayResult result;
    const std::vector<uint8_t> blob = play.playTurn(game->saveToBuffer(), 0, 1, turn, result);
    game->release();
    if (blob.empty())
        return nullptr;
    Game* opened = new Game();
    opened->mCurrentPlayer = 1;
    if (!opened->loadFromBuffer(blob.data(), int32_t(blob.size()), 1, true)) {
        opened->release();
        return nullptr;
    }
    return opened;
}

// What the menu page does once loaded: asks for the game data, then opens
// a new game's board in the game view.
void openDemoGame(const std::function<void(bool)>& setGameViewShown, bool gameView,
                  bool replay = false) {
    prepLaunch();
    if (!gAppRunning)
        return;
    // Setting up and binding the game read the games list, which wants the
    // game lock.
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    Game* game = newDemoGame(replay);
    if (game == nullptr) {
        std::fprintf(stderr, "no demo game\n");
        return;
    }
    gCurrentGame = game;
    CCDirector::sharedDirector()->runWithScene(GameScene::sceneWithGame());
    game->release();
    setGameViewShown(gameView);
}

// --shots DIR: logs in as "demo" through the menu page's login form,
// writing DIR/login.png before and DIR/logged-in.png after, then plays one
// turn against the bot (DemoGameRoad), a screenshot a step; the real page
// when there is a display, else the recording host standing in for it. 0
// only when the page showed its logged-in screen and the bot's turn came
// back. On the real page the games list must show within 2 s of the login.
// newGames: then, on the real page, the online road (OnlineSteps: an
// invitation, chat, the whole list, a second account) around a game against
// the bot by name and one by matchmaking (NewGameSteps).
int runShotsDemo(ShellOptions options, const std::filesystem::path& shots, bool newGames) {
    std::error_code ignored;
    std::filesystem::create_directories(shots, ignored);
    installBridgeSeams();
    RecordingPageHost recordingPage;
    std::unique_ptr<BrowserPageHost> browserPage;
    std::unique_ptr<DemoPage> page;
    if (OffscreenPage::initToolkit()) {
        browserPage = std::make_unique<BrowserPageHost>(shellRootFolder(options).string());
        page = std::make_unique<BrowserDemoPage>(*browserPage);
        options.page = browserPage.get();
    } else {
        page = std::make_unique<RecordingDemoPage>(recordingPage);
        options.page = &recordingPage;
    }
    DemoScript script;
    addLoginSteps(script, *page, shots, cFirstAccount.user, cFirstAccount.password);
    if (browserPage)
        addListShownStep(script, *browserPage, cListShownMs);
    DemoGameRoad road(
        [&shots](const char* name) {
            const std::string path = (shots / name).string();
            if (!saveWindow(path)) {
                std::fprintf(stderr, "could not write %s\n", path.c_str());
                return false;
            }
            std::printf("wrote %s\n", path.c_str());
            return true;
        },
        cRoadTimeoutMs);
    script.add(
        "the turn against the bot",
        [&road] {
            switch (road.step()) {
            case DemoGameRoad::Result::Running:
                return DemoScript::State::Waiting;
            case DemoGameRoad::Result::Done:
                std::printf("played a turn against the bot\n");
                return DemoScript::State::Done;
            case DemoGameRoad::Result::Failed:
                break;
            }
            return DemoScript::State::Failed;
        },
        cRoadTimeoutMs);
    if (newGames && browserPage) {
        addInvitationSteps(script, *browserPage, shots, cSecondAccount.nickname);
        addChatSteps(script, *browserPage, shots);
        addNewGameSteps(script, *browserPage, shots);
        addWholeListStep(script, *browserPage, shots);
        addSecondAccountSteps(script, *browserPage, *page, shots, cFirstAccount, cSecondAccount);
    }
    setBeforeSwapHandler([&script] { script.frame(); });
    const int code = runShell(options);
    const int status = script.finish();
    return code != 0 ? code : status;
}

// A run of steps on the real page (what: the switch, for its message);
// 0 only when every step was done.
int runPageSteps(ShellOptions options, const std::filesystem::path& shots, const char* what,
                 const std::function<void(DemoScript&, BrowserPageHost&)>& addSteps) {
    std::error_code ignored;
    std::filesystem::create_directories(shots, ignored);
    if (!OffscreenPage::initToolkit()) {
        std::fprintf(stderr, "tarnwick-demo: %s needs a display\n", what);
        return 1;
    }
    installBridgeSeams();
    BrowserPageHost page(shellRootFolder(options).string());
    options.page = &page;
    DemoScript script;
    addSteps(script, page);
    setBeforeSwapHandler([&script] { script.frame(); });
    const int code = runShell(options);
    const int status = script.finish();
    return code != 0 ? code : status;
}

// --tutorial DIR: the puzzle played from the real page's puzzle menu
// (TutorialSteps), a screenshot at each dialog step. 0 only when it was
// won.
int runTutorialDemo(ShellOptions options, const std::filesystem::path& shots,
                    const std::string& puzzle) {
    return runPageSteps(std::move(options), shots, "--tutorial",
                        [&shots, &puzzle](DemoScript& script, BrowserPageHost& page) {
                            addTutorialSteps(script, page, shots, puzzle);
                        });
}

// --two-players: one side of the two-person road (TwoPlayersSteps) on the
// real page. 0 only when every step of the side was done.
int runTwoPlayersDemo(ShellOptions options, const std::filesystem::path& shots,
                      TwoPlayersRole role, const std::filesystem::path& database) {
    // Its page notes the native calls from the bridge's registration on.
    std::unique_ptr<BrowserDemoPage> login;
    return runPageSteps(std::move(options), shots, "--two-players",
                        [&](DemoScript& script, BrowserPageHost& page) {
                            login = std::make_unique<BrowserDemoPage>(page);
                            addTwoPlayersSteps(script, page, *login, shots, role, database);
                        });
}

} // namespace

int main(int argc, char** argv) {
    ShellOptions options;
    int frames = 0;
    std::string screenshot;
    bool gameView = true;
    std::string popup;
    std::string progress;
    std::filesystem::path shots;
    std::filesystem::path tutorial;
    std::string puzzle = "TutorialBasics";
    bool newGames = false;
    int measureSeconds = 0;
    bool replay = false;
    bool unfocused = false;
    std::string twoPlayers;
    std::filesystem::path database;
    bool minimised = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        DesktopMode desktop;
        if (arg == "--help")
            return usage(true);
        else if (arg == "--root" && hasValue)
            options.root = argv[++i];
        else if (arg == "--frames" && hasValue && readNumber(argv[i + 1], frames))
            ++i;
        // Paths are relative to the folder the program was started in: the
        // page's host moves to the root.
        else if (arg == "--screenshot" && hasValue)
            screenshot = std::filesystem::absolute(argv[++i]).string();
        else if (arg == "--menu")
            gameView = false;
        else if (arg == "--popup" && hasValue)
            popup = argv[++i];
        else if (arg == "--progress" && hasValue)
            progress = argv[++i];
        else if (arg == "--shots" && hasValue)
            shots = std::filesystem::absolute(argv[++i]);
        else if (arg == "--new-games")
            newGames = true;
        else if (arg == "--two-players" && hasValue &&
                 (std::string_view(argv[i + 1]) == "demo" || std::string_view(argv[i + 1]) == "ann"))
            twoPlayers = argv[++i];
        else if (arg == "--db" && hasValue)
            database = std::filesystem::absolute(argv[++i]);
        else if (arg == "--tutorial" && hasValue)
            tutorial = std::filesystem::absolute(argv[++i]);
        else if (arg == "--puzzle" && hasValue)
            puzzle = argv[++i];
        else if (arg == "--measure" && hasValue && readNumber(argv[i + 1], measureSeconds))
            ++i;
        else if (arg == "--replay")
            replay = true;
        else if (arg == "--unfocused")
            unfocused = true;
        else if (arg == "--minimised")
            minimised = true;
        else if (arg == "--desktop" && hasValue && readDesktop(argv[i + 1], desktop)) {
            setDesktopModeOverride(desktop);
            ++i;
        } else
            return usage();
    }
    if (!twoPlayers.empty()) {
        if (shots.empty() || database.empty())
            return usage();
        return runTwoPlayersDemo(options, shots,
                                 twoPlayers == "demo" ? TwoPlayersRole::Demo : TwoPlayersRole::Ann,
                                 database);
    }
    if (!shots.empty())
        return runShotsDemo(options, shots, newGames);
    if (!tutorial.empty())
        return runTutorialDemo(options, tutorial, puzzle);
    // With no display a screenshot renders offscreen; with one the window
    // goes to it, whose size picks the layout (SDL_VIDEODRIVER, when set,
    // still holds).
    const bool display = OffscreenPage::initToolkit();
    if (!screenshot.empty() && !display)
        setenv("SDL_VIDEODRIVER", "offscreen", 0);

    RecordingPageHost recordingPage;
    std::unique_ptr<BrowserPageHost> browserPage;
    if (display)
        browserPage = std::make_unique<BrowserPageHost>(shellRootFolder(options).string());
    options.page = browserPage ? static_cast<PageHost*>(browserPage.get()) : &recordingPage;
    bool opened = false;
    int status = 0;
    int drawn = 0;
    std::optional<std::chrono::steady_clock::time_point> waitingSince;
    // The page asks for the game data once loaded.
    const std::function<void()> onWork = [&] {
        CCApplication* app = CCApplication::sharedApplication();
        if (!opened && app != nullptr && app->isStarted() &&
            (!browserPage || browserPage->pageShown())) {
            opened = true;
            // The page's own readiness call does not reach the driver's
            // page (no call road): the driver says it.
            gPageReady = true;
            openDemoGame(
                [&](bool shown) {
                    if (browserPage)
                        browserPage->setGameViewShown(shown);
                    else
                        recordingPage.setGameViewShown(shown);
                },
                gameView, replay);
            if (!popup.empty())
                showErrorPopup(popup);
        }
        // The last frame is the one the job runner draws before its job.
        if (!progress.empty() && frames > 0 && drawn == frames - 1) {
            BConfig::instance().define("useProgressHUD");
            runWithProgressHUD(progress, [] { return 0; }, {});
        }
    };
    recordingPage.setWorkHandler(onWork);
    if (browserPage)
        browserPage->setWorkHandler(onWork);
    RestMeasure measure;
    bool measuring = false;
    int settle = 0;
    int paintsAtStart = 0;
    int replays = 0;
    setBeforeSwapHandler([&] {
        // Frames count once the page loaded and showed (waiting at most
        // cPageWait).
        if (browserPage && !browserPage->pageShown()) {
            if (!waitingSince)
                waitingSince = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *waitingSince < cPageWait)
                return;
        }
        if (measureSeconds > 0) {
            if (!opened)
                return;
            if (replay && gCurrentGame != nullptr && !gCurrentGame->isReplaying() &&
                gCurrentGame->startReplay())
                ++replays;
            if (!measuring) {
                // The window on screen first; the desktop's own focus change
                // for it comes before the one asked for here.
                if (settle++ == 0)
                    closeSplashScreen();
                if (settle < 60)
                    return;
                measuring = true;
                // A minimised window has lost the focus too.
                SDL_Event focus{};
                focus.type = SDL_WINDOWEVENT;
                focus.window.windowID = gMainWindow != nullptr ? SDL_GetWindowID(gMainWindow) : 0;
                focus.window.event = unfocused || minimised ? SDL_WINDOWEVENT_FOCUS_LOST
                                                            : SDL_WINDOWEVENT_FOCUS_GAINED;
                SDL_PushEvent(&focus);
                if (minimised) {
                    SDL_Event minimise = focus;
                    minimise.window.event = SDL_WINDOWEVENT_MINIMIZED;
                    SDL_PushEvent(&minimise);
                }
                paintsAtStart = browserPage ? browserPage->paintCount() : 0;
                measure.start();
                return;
            }
            measure.frame(frameBeingDrawn());
            if (measure.elapsed() < measureSeconds)
                return;
            std::printf("%spage paints %d\n%s", measure.report().c_str(),
                        browserPage ? browserPage->paintCount() - paintsAtStart : 0,
                        replay ? ("replays started " + std::to_string(replays) + "\n").c_str()
                               : "");
            std::fflush(stdout);
            quitApplication();
            return;
        }
        if (frames == 0 || ++drawn < frames)
            return;
        if (browserPage && !browserPage->pageShown()) {
            std::fprintf(stderr, "the menu page did not show\n");
            status = 1;
        }
        if (!screenshot.empty()) {
            if (saveWindow(screenshot)) {
                std::printf("wrote %s\n", screenshot.c_str());
            } else {
                std::fprintf(stderr, "could not write %s\n", screenshot.c_str());
                status = 1;
            }
        }
        quitApplication();
    });
    const int code = runShell(options);
    return code != 0 ? code : status;
}
