// The games list and the chat panel on the real menu page (run under
// xvfb-run): the client logs in to the in-process loopback server seeded
// with a game in each state a listed game can have, the list is rebuilt
// and a game's chat refreshed into the page, and the page's DOM is read
// back through its native call road.

#include "../../tools/server/ServiceClientSupport.h"

#include "shell/app/ShellState.h"
#include "shell/bridge/BridgeUpdate.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/page/BrowserPageHost.h"
#include "shell/page/ChatPage.h"
#include "shell/page/GamesPageHooks.h"
#include "shell/page/GamesListPage.h"
#include "shell/page/PageHost.h"

#include "content/Preferences.h"
#include "platform/engine/CCDirector.h"
#include "puzzle/PuzzleSceneSupport.h"
#include "puzzle/PuzzleScriptLoader.h"
#include "rules/game/Game.h"
#include "rules/seams/PuzzleScript.h"
#include "rules/seams/SceneServices.h"
#include "scene/GameScene.h"
#include "scene/GameSceneServices.h"
#include "scene/sound/SoundPlayback.h"
#include "shell/desktop/Tray.h"
#include "shell/games/GameOpening.h"
#include "shell/page/PuzzleMenus.h"

#include "content/AvatarPack.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "content/protos/Database.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/SettingsManager.h"
#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/ClientOSRHandler.h"
#include "platform/browser/OffscreenPage.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/render/CCLabelTTF.h"
#include "service/BSecureStorage.h"
#include "service/GameRecordReader.h"
#include "service/ServiceWorkers.h"
#include "service/WebService.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <thread>

namespace {

// demo waits in games 1 and 2 (2 the older), Ann in game 3; demo has won
// game 4.
constexpr const char* cSeed = R"(<ServerSeed>
  <Account login="demo" password="demo" nickname="demo"/>
  <Account login="ann" password="ann" nickname="Ann"/>
  <Account login="bo" password="bo" nickname="Bo"/>
  <Account login="cy" password="cy" nickname="Cy"/>
  <Account login="dee" password="plover-1" nickname="Dee"/>
  <Game id="1" created="2026-03-01 10:00:00" lastTurn="2026-03-02 10:00:00" creator="demo" turnPlayer="demo">
    <Player name="demo" civ="humans"/><Player name="Ann" civ="orcs" chats="0"/>
  </Game>
  <Game id="2" created="2026-03-01 10:00:00" lastTurn="2026-03-02 09:00:00" creator="Bo" turnPlayer="demo">
    <Player name="Bo" civ="orcs"/><Player name="demo" civ="humans"/>
  </Game>
  <Game id="3" created="2026-03-01 10:00:00" lastTurn="2026-03-02 08:00:00" creator="Ann" turnPlayer="Ann">
    <Player name="Ann" civ="orcs"/><Player name="demo" civ="humans"/>
  </Game>
  <Game id="4" created="2026-03-01 10:00:00" lastTurn="2026-03-02 07:00:00" creator="demo" turnPlayer="Cy" complete="1">
    <Player name="demo" civ="humans" status="inactive" substatus="won"/><Player name="Cy" civ="orcs" status="inactive" substatus="lost"/>
  </Game>
</ServerSeed>)";

class ListAndChatPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        // No session bus: with a display set, D-Bus would try to start one
        // through X and keep what it allocated for that.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        char pattern[] = "/tmp/list-chat-page-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        sFolder = pattern;
        setenv("XDG_DATA_HOME", sFolder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", sFolder.c_str(), 1);
        sOldFolder = std::filesystem::current_path();

        setBaseFolder(TARNWICK_SOURCE_DIR);
        cocos2d::CCFileUtils::setResourcePath(TARNWICK_SOURCE_DIR "/data");
        setupLanguageAndPaths("english");
        loadLocalizableStrings();
        ASSERT_TRUE(Database::init());
        ASSERT_TRUE(SettingsManager::instance().init());
        ASSERT_TRUE(AvatarPack::loadAll());

        std::ofstream(sFolder / "seed.xml") << cSeed;
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.seed = sFolder / "seed.xml";
        sServer = new LoopbackServer(options);
        ASSERT_TRUE(sServer->start()) << sServer->error();

        ASSERT_TRUE(OffscreenPage::initToolkit()) << "needs an X display (xvfb-run -a)";
        setBridgeDispatcher(recordCall);
        sHost = new BrowserPageHost(TARNWICK_SOURCE_DIR);
        setPageHost(sHost);
        // The first load starts the web process: on a busy machine, in the
        // sanitizer tree, that alone can take longer than a page's answer.
        ASSERT_TRUE(pumpUntil(
            [] {
                return getOSRBrowser() != nullptr && !getOSRBrowser()->isLoading() &&
                       read("typeof addGameEntry + typeof prepChat") == "functionfunction";
            },
            std::chrono::seconds(90)));
    }
    static void TearDownTestSuite() {
        setPageHost(nullptr);
        delete sHost;
        sHost = nullptr;
        setBridgeDispatcher({});
        delete sServer;
        sServer = nullptr;
        AvatarPack::clear();
        SettingsManager::instance().clear();
        Database::clear();
        std::filesystem::current_path(sOldFolder);
        std::filesystem::remove_all(sFolder);
    }

    // The page's native calls are only recorded.
    static std::optional<nlohmann::json> recordCall(const std::string& function,
                                                    const nlohmann::json& arguments) {
        sCalls.push_back(function + arguments.dump());
        return std::nullopt;
    }

    // Pumps the page until the condition holds (false after the bound).
    static bool pumpUntil(const std::function<bool()>& condition,
                          std::chrono::seconds bound = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            sHost->doWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The text of an expression of the page, which reports it through its
    // native call road once the statements before it ran.
    static std::string read(const std::string& expression) {
        sCalls.clear();
        runInPage("cef.uiapp.report(String(" + expression + "));");
        std::string value = "<no report>";
        pumpUntil([&] {
            for (const std::string& call : sCalls)
                if (call.starts_with("report")) {
                    value = nlohmann::json::parse(call.substr(6))[0].get<std::string>();
                    return true;
                }
            return false;
        });
        return value;
    }

    // Statements the program ran inside a call of the page run once that
    // call returned: the page is pumped a while for them.
    static void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end) {
            sHost->doWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The client on the server, logged in as demo.
    static void logInAsDemo(WebService& client, BSecureStorage& store) {
        client.setSecureStorage(&store);
        const std::string base = sServer->baseUrl();
        client.setBaseUrls(base, base, base, base);
        client.setStoredUsername("demo");
        client.setStoredPassword("demo");
        ASSERT_EQ(client.login(), 0);
    }

public:
    static std::string serverBaseUrl() { return sServer->baseUrl(); }
    // Logs in through the page's form and waits (10 s at most) until the
    // page shows the name: what it then shows.
    static std::string logInThroughTheFormFor(const std::string& user, const std::string& password) {
        runInPage("$('#account').val(" + nlohmann::json(user).dump() + "); $('#password').val(" +
                  nlohmann::json(password).dump() + "); doLogin();");
        std::string shown;
        pumpUntil([&shown] {
            shown = read("$('#LoggedInName').text() + '|' + $('#LoginMessage').text()");
            return shown != "|";
        });
        return shown;
    }

protected:
    // The window takes the focus, as when the player brings it forward.
    static void focusWindow() {
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        sHost->handleEvent(focus);
    }
    // A left click at the centre of the element of the id, through the
    // program's input road.
    static void clickElement(const std::string& id) {
        const std::string where = read("(function (r) { return Math.round(r.left + r.width / 2) + "
                                       "' ' + Math.round(r.top + r.height / 2); })($('#" +
                                       id + "')[0].getBoundingClientRect())");
        int x = 0;
        int y = 0;
        ASSERT_EQ(std::sscanf(where.c_str(), "%d %d", &x, &y), 2) << id << ": " << where;
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        sHost->handleEvent(event);
        event.type = SDL_MOUSEBUTTONUP;
        sHost->handleEvent(event);
        settle();
    }

    // Logs in through the page's form: the name the page then shows and the
    // form's message.
    static std::string logInThroughTheForm(const std::string& user, const std::string& password) {
        runInPage("$('#account').val(" + nlohmann::json(user).dump() + "); $('#password').val(" +
                  nlohmann::json(password).dump() + "); doLogin();");
        settle();
        return read("$('#LoggedInName').text() + '|' + $('#LoginMessage').text()");
    }

    static inline std::filesystem::path sFolder;
    static inline std::filesystem::path sOldFolder;
    static inline LoopbackServer* sServer = nullptr;
    static inline BrowserPageHost* sHost = nullptr;
    static inline std::vector<std::string> sCalls;
};

TEST_F(ListAndChatPageTest, TheListShowsEachSectionInOrderAndTheChatAGamesLines) {
    BSecureStorage store;
    WebService client;
    ASSERT_NO_FATAL_FAILURE(logInAsDemo(client, store));
    const std::string base = sServer->baseUrl();
    ASSERT_EQ(client.addGameChat(3, "it's \"on\" <b>"), 0);
    ServiceClient ann(base);
    ASSERT_TRUE(ann.login("ann", "ann"));
    ASSERT_EQ(ann.post("Chat/addGameChat", {{"gameid", "3"}, {"chat", "good luck"}}).mRoot,
              "Success");
    ASSERT_EQ(client.getGameList(), 0);
    CocosV8Handler handler(client, store);

    rebuildGamesList(handler);
    runInPage("navigateTo('GamesList');");
    EXPECT_EQ(read("$('#YourTurnText').text()"), "demo's Turn");
    EXPECT_EQ(
        read("$('.GamesSection:visible').map(function () { return $(this).attr('data-state'); "
             "}).get().join(',')"),
        "1,2,3");
    EXPECT_EQ(read("$('.GameEntry').map(function () { return $(this).attr('data-game') + ' ' + "
                   "$(this).find('.EntryName').text() + ' ' + "
                   "$(this).closest('.GamesSection').attr('data-state'); }).get().join(', ')"),
              "2 Bo 1, 1 Ann 1, 3 Ann 2, 4 Cy 3");
    EXPECT_EQ(read("$('.GameEntry[data-game=3] .EntryUnread').text()"), "1");
    EXPECT_EQ(read("$('.GameEntry[data-game=3] .EntryAvatar').attr('src')"),
              "tarnwick://data/UI/Avatars/Council01.png");

    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        prepChat(handler, 3, false);
    }
    // The lines oldest first, newest at the bottom.
    refreshChat(handler, 3, true);
    EXPECT_EQ(
        read("$('#ChatPlayer1 .ChatName').text() + ' / ' + $('#ChatPlayer2 .ChatName').text()"),
        "Ann / demo");
    EXPECT_EQ(read("$('#ChatText .ChatLine').map(function () { return $(this).text(); })"
                   ".get().join(' | ')"),
              "demo: it's \"on\" <b> | Ann: good luck");
    // The entry sent again replaced the first one.
    EXPECT_EQ(read("$('.GameEntry[data-game=3]').length + ' ' + "
                   "$('.GameEntry[data-game=3] .EntryUnread').is(':visible')"),
              "1 false");

    purgeGameFromPage(4);
    EXPECT_EQ(read("$('.GameEntry').length + ' ' + $('#GamesSection3').is(':visible')"), "3 false");

    read("$('.GameEntry[data-game=1]').click()");
    EXPECT_EQ(sCalls.front(), R"(selectGame["1",true])");
}

// A client that is not logged in, with preferences of its own, whose
// handler answers the page's calls (the page's reports are recorded) while
// it lives.
struct HandledPage {
    using Recorder = std::optional<nlohmann::json> (*)(const std::string&, const nlohmann::json&);
    explicit HandledPage(Recorder record) : record(record) {
        client.setSecureStorage(&store);
        setPreferenceStore(&store);
        setBridgeDispatcher([this](const std::string& function, const nlohmann::json& arguments) {
            return function == "report" ? this->record(function, arguments)
                                        : handler.Execute(function, arguments);
        });
    }
    ~HandledPage() {
        setBridgeDispatcher(record);
        setPreferenceStore(nullptr);
    }
    Recorder record;
    BSecureStorage store;
    WebService client;
    CocosV8Handler handler{client, store};
};

// The board's scene on a hand-stepped director, with the program's puzzle
// scripts, in the large layout, for as long as it lives.
struct BoardScene {
    BoardScene() {
        installPuzzleScriptSupport();
        setSceneServices(&services);
        installPuzzleSceneSupport();
        director->setWinSizeInPixels(cocos2d::CCSize(1024, 768));
        GameScene::setLayoutMode(2);
    }
    ~BoardScene() {
        director->end();
        director->tick(0);
        releaseOpenedGame();
        gCurrentGame = nullptr;
        setSceneServices(nullptr);
        setPuzzleScriptFactory(nullptr);
        GameScene::setDialogManagerFactory(nullptr);
        GameScene::setLayoutMode(0);
    }
    GameSceneServices services;
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
};

// The page's client pointed at the server and logged in as demo through
// the page's form.
void logInAsDemoThroughTheForm(HandledPage& page) {
    const std::string base = ListAndChatPageTest::serverBaseUrl();
    page.client.setBaseUrls(base, base, base, base);
    ASSERT_EQ(ListAndChatPageTest::logInThroughTheFormFor("demo", "demo"), "demo|");
}

using SettingsPageTest = ListAndChatPageTest;

TEST_F(SettingsPageTest, TheSettingsScreenTogglesSoundAndCyclesTheFirstTurnActionPoints) {
    HandledPage page(recordCall);
    const bool sound = isSoundEnabled();
    const auto onOff = [](bool on) { return std::string(on ? "on" : "off"); };

    // Every screen's button is in the nav, the social ones added by their script.
    EXPECT_EQ(read("$('#NavButtons .NavButton').map(function () { return $(this).text(); "
                   "}).get().join('|')"),
              "Games|Tutorials|Challenges|Appearance|Settings|News|Leaderboards|Friends");
    // A board where nobody has won yet, though the player's own 0 stands
    // there, says that it is empty; a win ranks its rows.
    runInPage("$('#NavButtons .NavButton:contains(Leaderboards)').click();");
    runInPage("createLeaderBoardSlots(1); fillLeaderboardSlot(0,1,\"Player\",0, 1);");
    EXPECT_EQ(read("$('#LeaderboardScreen').is(':visible') + ' ' + $('#LeaderboardSlots li').length "
                   "+ ' ' + $('#LeaderboardEmpty').is(':visible')"),
              "true 0 true");
    runInPage("createLeaderBoardSlots(2); fillLeaderboardSlot(0,1,\"Ann\",3, 0); "
              "fillLeaderboardSlot(1,2,\"Player\",0, 1);");
    EXPECT_EQ(read("$('#LeaderboardSlots li').map(function () { return $(this).text(); })"
                   ".get().join('|') + ' ' + $('#LeaderboardEmpty').is(':visible')"),
              "1Ann3|2Player0 false");
    runInPage("$('#SettingsNav').click();");
    EXPECT_EQ(read("$('#SettingsScreen').is(':visible')"), "true");
    EXPECT_EQ(read("$('#SoundSetting').text()"), "Sound: " + onOff(sound));
    EXPECT_EQ(read("$('#FirstTurnAPSetting').text()"), "First turn action points: 5");
    read("$('#SoundSetting').click()");
    EXPECT_EQ(isSoundEnabled(), !sound);
    EXPECT_EQ(read("$('#SoundSetting').text()"), "Sound: " + onOff(!sound));
    for (const char* points : {"1", "2"}) {
        read("$('#FirstTurnAPSetting').click()");
        EXPECT_EQ(read("$('#FirstTurnAPSetting').text()"),
                  std::string("First turn action points: ") + points);
    }
    int32_t stored = 0;
    EXPECT_TRUE(page.store.prefGetInt("Vellix_FirstTurnAP", stored));
    EXPECT_EQ(stored, 2);

    // On a large desktop the medium layout can be chosen; the switch says
    // that the layout in use changes at the next start, and says nothing
    // once it is back where it started.
    setDesktopModeOverride(DesktopMode{1600, 1200, 4});
    GameScene::setLayoutMode(2);
    runInPage("drawSettings();");
    const char* const layout =
        "$('#MediumLayoutSetting').is(':visible') + '|' + $('#MediumLayoutSetting').text() + '|' "
        "+ ($('#MediumLayoutNote').is(':visible') ? $('#MediumLayoutNote').text() : '')";
    EXPECT_EQ(read(layout), "true|Medium layout: off|");
    read("$('#MediumLayoutSetting').click()");
    EXPECT_EQ(read(layout),
              "true|Medium layout: on|" + localizedString("MediumLayoutNextStart"));
    read("$('#MediumLayoutSetting').click()");
    EXPECT_EQ(read(layout), "true|Medium layout: off|");
    setDesktopModeOverride(std::nullopt);
    GameScene::setLayoutMode(0);

    toggleSound();
}

using PuzzlePagesTest = ListAndChatPageTest;

TEST_F(PuzzlePagesTest, TheTutorialsMenuListsTheSampleCategoriesAndStartsTheFirstTutorial) {
    HandledPage page(recordCall);
    BoardScene boardScene;
    cocos2d::CCDirector* director = boardScene.director;

    runInPage("$('#TutorialsNav').click();");
    EXPECT_EQ(read("$('#TutorialsScreen').is(':visible')"), "true");
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t tutorials = settings.mTutorialsCategoryIndex;
    ASSERT_GE(tutorials, 0);
    ASSERT_NE(settings.getPuzzle(tutorials, 0), nullptr);
    const std::string first = puzzleMenuTitle(*settings.getPuzzle(tutorials, 0));
    EXPECT_EQ(read("$('#TutorialsScreen .PuzzleEntry').map(function () { return $(this).text(); "
                   "}).get().join('|')"),
              "Meet the Council|Meet the Dark Elves|Meet the Dwarves|Meet the Tribe|" + first +
                  "|" + puzzleMenuTitle(*settings.getPuzzle(tutorials, 1)));
    // Entries carry the large layout's art.
    EXPECT_NE(read("$('#TutorialsScreen .PuzzleEntry').first().css('background-image')")
                  .find("MenuNav-Incomplete-Up_Lge.png"),
              std::string::npos);

    // Logged in, the chat panel shows beside the menus.
    runInPage("setPageLoggedIn(true);");
    EXPECT_EQ(read("$('#ChatArea').is(':visible')"), "true");
    const std::string entry = "#NavPuzzleButton" + std::to_string(tutorials) + "-0";
    // A completed puzzle's entry changes its art in place.
    updatePuzzleMenuEntry(tutorials, 0);
    EXPECT_NE(
        read("$('" + entry + "').css('background-image')").find("MenuNav-Complete-Up_Lge.png"),
        std::string::npos);
    EXPECT_EQ(read("$('" + entry + "').text() + ' ' + $('.PuzzleEntry').length"), first + " 6");
    read("$('" + entry + "').click()");
    director->tick(0);
    ASSERT_NE(gCurrentGame, nullptr);
    EXPECT_EQ(gCurrentGame->mPuzzleCategory, tutorials);
    EXPECT_EQ(gCurrentGame->mPuzzleIndex, 0);
    ASSERT_NE(gGameScene, nullptr);
    EXPECT_EQ(gGameScene->getGame(), gCurrentGame);
    EXPECT_TRUE(sHost->gameViewShown());
    EXPECT_EQ(read("$('#GameBoard').is(':visible') + ' ' + $('#GameBackButton').is(':visible')"),
              "true true");
    // The puzzle has nobody to chat with: no chat panel, no chat input to
    // take the keys.
    runInPage("$('#ChatInput').focus();");
    EXPECT_EQ(read("$('#ChatArea').is(':visible') + ' ' + (document.activeElement.id === "
                   "'ChatInput')"),
              "false false");
    // A click on the board reaches the board's view once the page said
    // the point is none of its controls; a click on the page's Back button
    // never does, and leaves the board for the games list.
    ClientOSRHandler* client = ClientOSRHandler::instance();
    ASSERT_NE(client, nullptr);
    std::vector<uint32_t> viewEvents;
    client->setViewHandler([&viewEvents](const SDL_Event& event) {
        if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
            viewEvents.push_back(event.type);
    });
    const auto click = [](const std::string& at) {
        const nlohmann::json point = nlohmann::json::parse(at, nullptr, false);
        ASSERT_TRUE(point.is_array() && point.size() == 2) << at;
        SDL_Event event{};
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = point[0].get<int>();
        event.button.y = point[1].get<int>();
        for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            event.type = type;
            sHost->handleEvent(event);
        }
    };
    const auto centre = [](const std::string& selector) {
        return read("JSON.stringify((function (r) { return [Math.round(r.left + r.width / 2), "
                    "Math.round(r.top + r.height / 2)]; })($('" +
                    selector + "')[0].getBoundingClientRect()))");
    };
    // The page here is smaller than the large layout it is styled for: the
    // button is brought inside it.
    runInPage("$('#GameBackButton').css({ position: 'fixed', left: '20px', top: '20px', "
              "right: 'auto', bottom: 'auto', 'z-index': 100 });");
    const std::string board = centre("#GameBoard");
    const std::string back = centre("#GameBackButton");
    click(board);
    EXPECT_TRUE(pumpUntil([&viewEvents] { return viewEvents.size() == 2; }));
    EXPECT_TRUE(sHost->gameViewShown());
    viewEvents.clear();
    click(back);
    EXPECT_TRUE(pumpUntil([] { return !sHost->gameViewShown(); }));
    EXPECT_TRUE(viewEvents.empty());
    EXPECT_EQ(read("$('#GamesListScreen').is(':visible') + ' ' + $('#ChatArea').is(':visible')"),
              "true true");
    runInPage("setPageLoggedIn(false);");
    client->setViewHandler({});

    // The other category's menu: its own list.
    runInPage("$('#ChallengesNav').click();");
    EXPECT_EQ(read("$('#ChallengesScreen').is(':visible')"), "true");
    EXPECT_EQ(read("$('#ChallengesScreen .PuzzleEntry').length > 0"), "true");
    // A civ's tutorial won from its own category's list, whose Continue
    // leads to the challenges: their list is filled as it shows, though
    // the page never opened it before.
    runInPage("$('#ChallengesScreen .PuzzleEntries').empty(); $('#TutorialsNav').click();");
    EXPECT_TRUE(pumpUntil(
        [] { return read("$('#TutorialsScreen .PuzzleEntry').length") == "6"; }));
    DesktopPuzzleMenus().navigateToChallenges();
    EXPECT_TRUE(pumpUntil([] {
        return read("$('#ChallengesScreen').is(':visible') + ' ' + "
                    "$('#ChallengesScreen .PuzzleEntry').length") == "true 1";
    }));
    EXPECT_EQ(read("$('#ChallengesScreen .PuzzleEntry').text()"),
              puzzleMenuTitle(*settings.getPuzzle(settings.mChallengesCategoryIndex, 0)));

    sHost->setGameViewShown(false);
}

// The entries of a category as the menu shows them: its sub-categories'
// names, then its puzzles' titles.
std::string menuEntriesOf(int32_t category) {
    const SettingsManager& settings = SettingsManager::instance();
    std::string out;
    for (int32_t i = 0; i < settings.subcategoryCount(category); ++i) {
        std::string name;
        settings.categoryName(settings.getSubcategory(category, i), name);
        out += (out.empty() ? "" : "|") + name;
    }
    for (int32_t j = 0; j < settings.puzzleCount(category); ++j)
        if (const ProtoPuzzle* puzzle = settings.getPuzzle(category, j))
            out += (out.empty() ? "" : "|") + puzzleMenuTitle(*puzzle);
    return out;
}

TEST_F(PuzzlePagesTest, AListAnsweredAfterThePlayerMovedOnIsDropped) {
    HandledPage page(recordCall);
    // The program's answers to the page's list requests are held back
    // until the test lets them go, in the order they were asked for.
    std::vector<nlohmann::json> held;
    setBridgeDispatcher([&page, &held](const std::string& function, const nlohmann::json& arguments)
                            -> std::optional<nlohmann::json> {
        if (function == "report")
            return recordCall(function, arguments);
        if (function == "requestPuzzleList") {
            held.push_back(arguments);
            return std::nullopt;
        }
        return page.handler.Execute(function, arguments);
    });
    const auto answer = [&page, &held] {
        for (const nlohmann::json& arguments : held)
            page.handler.Execute("requestPuzzleList", arguments);
        held.clear();
    };
    // The catalogue with the program's puzzle scripts, as the page's first
    // menu loads it.
    installPuzzleScriptSupport();
    page.handler.Execute("initPuzzles", nlohmann::json::array());
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t tutorials = settings.mTutorialsCategoryIndex;
    const int32_t challenges = settings.mChallengesCategoryIndex;
    ASSERT_GE(tutorials, 0);
    ASSERT_GE(challenges, 0);
    ASSERT_GT(settings.subcategoryCount(tutorials), 0);
    ASSERT_GT(settings.puzzleCount(challenges), 0);
    const int32_t council = settings.getSubcategory(tutorials, 0);
    std::string councilName;
    ASSERT_TRUE(settings.categoryName(council, councilName));

    const std::string tutorialsNav = "$('#TutorialsNav').click();";
    const std::string challengesNav = "$('#ChallengesNav').click();";
    const std::string openCouncil = "$('#TutorialsScreen #NavCategoryButton0').click();";
    const struct {
        const char* what;
        std::vector<std::string> steps; // statements of the page; "" lets the answers go
        std::string tutorialsList;
        std::string challengesList;
        std::string title; // the tutorials' category name
    } cases[] = {
        {"the tutorials asked for, then the challenges shown",
         {tutorialsNav, challengesNav, ""},
         "",
         menuEntriesOf(challenges),
         ""},
        {"a category opened, then the top shown again",
         {tutorialsNav, "", openCouncil, tutorialsNav, ""},
         menuEntriesOf(tutorials),
         "",
         ""},
        {"a category opened, left and opened again",
         {tutorialsNav, "", openCouncil, tutorialsNav, "", openCouncil, ""},
         menuEntriesOf(council),
         "",
         councilName},
        {"the top shown, a category opened at once",
         {tutorialsNav, "", openCouncil, challengesNav, tutorialsNav, "", openCouncil, ""},
         menuEntriesOf(council),
         "",
         councilName},
        {"both menus, each answered in turn",
         {challengesNav, "", tutorialsNav, ""},
         menuEntriesOf(tutorials),
         menuEntriesOf(challenges),
         ""},
    };
    const std::string listOf =
        "$('#%sScreen .PuzzleEntry').map(function () { return $(this).text(); }).get().join('|')";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runInPage("$('.PuzzleEntries').empty();");
        for (const std::string& step : c.steps) {
            if (step.empty())
                answer();
            else
                runInPage(step);
            // Whatever the step ran in the page has run.
            read("0");
        }
        EXPECT_TRUE(held.empty());
        const auto list = [&listOf](const char* screen) {
            std::string expression = listOf;
            expression.replace(expression.find("%s"), 2, screen);
            return read(expression);
        };
        EXPECT_EQ(list("Tutorials"), c.tutorialsList);
        EXPECT_EQ(list("Challenges"), c.challengesList);
        EXPECT_EQ(read("$('#TutorialsScreen .PuzzleCategoryName').text()"), c.title);
    }
    setPuzzleScriptFactory(nullptr);
}

TEST_F(PuzzlePagesTest, TheAppearanceScreenChangesColourAndAvatar) {
    HandledPage page(recordCall);
    const std::string base = sServer->baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    runInPage("$('#AppearanceNav').click();");
    EXPECT_EQ(read("$('#AppearanceScreen').is(':visible')"), "true");
    const SettingsManager& settings = SettingsManager::instance();
    EXPECT_EQ(read("$('#HomeColors .ColorSwatch').length + ' ' + "
                   "$('#AwayColors .ColorSwatch').length + ' ' + "
                   "$('#HomeColors .ColorSwatch').index($('#HomeColors .Selected'))"),
              std::to_string(settings.mHomeColors.size()) + " " +
                  std::to_string(settings.mAwayColors.size()) + " 0");
    read("$('#HomeColors .ColorSwatch').eq(1).click()");
    EXPECT_EQ(page.client.localHomeColor(), 1);
    EXPECT_EQ(read("$('#HomeColors .ColorSwatch').index($('#HomeColors .Selected'))"), "1");

    // The second pack's second avatar.
    EXPECT_EQ(read("$('#AvatarPacks .AvatarEntry').length"), "11");
    read("$('#AvatarPacks .AvatarEntry').eq(5).click()");
    EXPECT_EQ(page.client.localAvatarPackId(), "AVATAR_TRIBE_FREE");
    EXPECT_EQ(page.client.localAvatarIndex(), 1);
    EXPECT_EQ(read("$('#AvatarPacks .AvatarEntry').index($('#AvatarPacks .Selected'))"), "5");
}

using TeamSelectScreenTest = ListAndChatPageTest;

TEST_F(TeamSelectScreenTest, TheScreenShowsTheRosterAndAPickArmsTheCreateButton) {
    BSecureStorage store;
    WebService client;
    ASSERT_NO_FATAL_FAILURE(logInAsDemo(client, store));
    CocosV8Handler handler(client, store);
    // The page's calls reach the handler, but for the game requests, which
    // are only recorded.
    setBridgeDispatcher([&handler](const std::string& function, const nlohmann::json& arguments) {
        if (function == "report" || function == "createGame" || function == "acceptGame" ||
            function == "matchmake")
            return recordCall(function, arguments);
        return handler.Execute(function, arguments);
    });

    runInPage("showTeamSelect('0', 'Ann', false);");
    EXPECT_EQ(read("$('#TeamSelectScreen').is(':visible')"), "true");
    EXPECT_EQ(read("$('#TeamSelectRoster .RosterEntry').map(function () { return "
                   "$(this).attr('data-team'); }).get().join(',')"),
              "random,humans,orcs,darkelves,dwarves");
    EXPECT_EQ(read("$('#TeamSelectTitle').text()"), "Start game with Ann");
    EXPECT_EQ(read("$('#TeamSelectPlayer1 .TeamSelectName').text() + ' / ' + "
                   "$('#TeamSelectPlayer2 .TeamSelectName').text()"),
              "demo / Ann");
    EXPECT_EQ(read("$('#TeamSelectCreateGame').is(':visible')"), "false");
    read("$('.RosterEntry[data-team=orcs]').click()");
    EXPECT_EQ(read("$('#TeamSelectCreateGame').is(':visible')"), "true");
    read("$('#TeamSelectCreateGame').click()");
    EXPECT_EQ(sCalls.front(), R"(createGame["Ann","orcs"])");

    // The team's details, with the way back to the roster.
    read("$('.RosterEntry[data-team=orcs] .RosterDetails').click()");
    EXPECT_EQ(read("$('#TeamDetailsScreen').is(':visible') + ' ' + "
                   "$('#TeamDetailsHeader .TeamDetailsName').text()"),
              "true " + SettingsManager::instance().civForName("orcs")->mDisplayName);
    EXPECT_NE(read("$('#TeamDetailsTiles .DetailEntry').length"), "0");
    read("$('#TeamDetailsBack').click()");
    EXPECT_EQ(read("$('#TeamSelectScreen').is(':visible')"), "true");
    setBridgeDispatcher(recordCall);
}

using SessionPageTest = ListAndChatPageTest;

// The text of the page's list: "id:section" for each entry, in order.
const char* const cEntries =
    "$('#GamesList .GameEntry').map(function () { return $(this).attr('data-game') + ':' + "
    "$(this).closest('.GamesSection').attr('data-state'); }).get().join(',')";

TEST_F(SessionPageTest, ALoginAsksForTheListAndALogoutLeavesNothingOfTheUserForTheNext) {
    HandledPage page(recordCall);
    const std::string base = sServer->baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    // Before the login: the login form, no chat panel, "Home" is the form.
    runInPage("navigateTo('Home');");
    EXPECT_EQ(read("$('#LoginScreen').is(':visible') + ' ' + $('#ChatArea').is(':visible')"),
              "true false");

    // The medium layout's short menu panel holds the whole form while the
    // chat panel below it is away.
    runInPage("positionElement('navmenu-outer', 6, 58, 302, 299); "
              "positionElement('ChatArea', 7, 364, 300, 288);");
    EXPECT_EQ(read("$('#LoginScreen button').last()[0].getBoundingClientRect().bottom <= "
                   "$('#navmenu-outer')[0].getBoundingClientRect().bottom"),
              "true");
    runInPage("positionElement('navmenu-outer', 14, 54, 370, 922); "
              "positionElement('ChatArea', 395, 795, 1025, 183);");

    // The form's login asks for the list at once and enables it.
    runInPage("$('#account').val('demo'); $('#password').val('demo'); doLogin();");
    settle();
    EXPECT_EQ(read("$('#GamesListScreen').is(':visible') + ' ' + $('#ChatArea').is(':visible')"),
              "true true");
    EXPECT_TRUE(page.handler.mGamesListRequested);
    EXPECT_TRUE(page.handler.mGamesListEnabled);
    // Another screen: the list is no longer enabled; "Home" is the list.
    runInPage("$('#SettingsNav').click();");
    read("''");
    EXPECT_FALSE(page.handler.mGamesListEnabled);
    runInPage("navigateTo('Home');");
    EXPECT_EQ(read("$('#GamesListScreen').is(':visible')"), "true");
    EXPECT_TRUE(page.handler.mGamesListEnabled);
    // A screen the page does not have shows Home, never a blank panel.
    runInPage("navigateTo('NoSuchScreen');");
    EXPECT_EQ(read("$('#GamesListScreen').is(':visible')"), "true");

    ASSERT_EQ(page.client.getGameList(), 0);
    rebuildGamesList(page.handler);
    EXPECT_EQ(read(cEntries), "2:1,1:1,3:2,4:3");
    // Each opponent's colour: the away list's for a game demo opened (1),
    // the home list's where demo is second (2).
    const SettingsManager& settings = SettingsManager::instance();
    for (const auto& [game, home] : {std::pair{"1", false}, std::pair{"2", true}}) {
        const PlayerColor* colour = home ? settings.getHomeColor(0) : settings.getAwayColor(0);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(read(std::string("$('.GameEntry[data-game=") + game +
                       "] .EntryPortrait').css('border-top-color')"),
                  "rgb(" + std::to_string(colour->mRed) + ", " + std::to_string(colour->mGreen) +
                      ", " + std::to_string(colour->mBlue) + ")")
            << game;
    }
    page.handler.mCurrentGameID = 3;
    for (const char* line : {"first", "second"})
        ASSERT_EQ(page.client.addGameChat(3, line), 0);
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        prepChat(page.handler, 3, false);
    }
    refreshChat(page.handler, 3, true);
    runInPage("$('#GameBoard').show(); $('#GameBackButton').show();");
    // Oldest first: the newest line at the bottom.
    EXPECT_EQ(read("$('#ChatText .ChatLine').slice(-2).map(function () { return $(this).text(); "
                   "}).get().join(' | ')"),
              "demo: first | demo: second");

    // The logout: the page and the program forget the list, the chat and
    // the game shown.
    runInPage("$('#LogoutButton').click();");
    settle();
    EXPECT_EQ(read("$('#LoginScreen').is(':visible') + ' ' + $('#GamesList').children().length + "
                   "' ' + $('#ChatText').children().length + ' ' + "
                   "$('#ChatPlayers').is(':visible') + ' ' + $('#ChatArea').is(':visible') + ' ' "
                   "+ $('#GameBoard').is(':visible') + ' ' + $('#LoggedInName').text().length"),
              "true 0 0 false false false 0");
    EXPECT_EQ(page.handler.mCurrentGameID, 0);
    EXPECT_FALSE(page.handler.mGamesListEnabled);
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        EXPECT_TRUE(page.client.mGames.empty());
    }
    runInPage("navigateTo('Home');");
    EXPECT_EQ(read("$('#LoginScreen').is(':visible')"), "true");

    // Ann logs in: her list only, though the hash of demo's was sent before.
    runInPage("$('#account').val('ann'); $('#password').val('ann'); doLogin();");
    settle();
    EXPECT_EQ(read("$('#LoggedInName').text()"), "Ann");
    ASSERT_EQ(page.client.getGameList(), 0);
    rebuildGamesList(page.handler);
    EXPECT_EQ(read(cEntries), "3:1,1:2");
    runInPage("$('#LogoutButton').click();");
    settle();
    EXPECT_EQ(read("$('#LoginScreen').is(':visible')"), "true");
}

TEST_F(SessionPageTest, TheListKeepsItsGamesUntilARebuildEndsAndAnInvitationOpensItsGame) {
    HandledPage page(recordCall);
    const auto entry = [](const char* id, const char* name, int state, const char* emblem,
                          int second) {
        return std::string("addGameEntry('") + id + "', '" + name + "', 'a.png', '', " +
               std::to_string(state) + ", 'No move yet', 'Created: today', '" + emblem + "', '" +
               emblem + "', false, " + std::to_string(second) + ", 0, 0 );";
    };
    runInPage("navigateTo('GamesList');");
    runInPage("addCreateEntry();" + entry("7", "Bo", 1, "Civ/Orcs/Emblem.png", 0) +
              entry("8", "Ann", 2, "UI/Random-Emblem-hd.png", 1) + "overrideStyleByLayoutType();");
    EXPECT_EQ(read(cEntries), "7:1,8:2");
    // A create entry on its own (a matchmaking result) keeps the list.
    runInPage("addCreateEntry();");
    EXPECT_EQ(read(cEntries + std::string(" + ' ' + $('.GamesSection:visible').length + ' ' + "
                                          "$('.CreateEntry').length")),
              "7:1,8:2 2 1");
    // A rebuild without game 7 drops it, and its empty section hides.
    runInPage("addCreateEntry();" + entry("8", "Ann", 2, "UI/Random-Emblem-hd.png", 1) +
              "overrideStyleByLayoutType();");
    EXPECT_EQ(read(cEntries + std::string(" + ' ' + $('#GamesSection1').is(':visible')")),
              "8:2 false");

    // The invitation's Accept opens the game (the program then shows the
    // team choice for it); its buttons are styled as the menu's.
    EXPECT_EQ(read("$('.GameEntry[data-game=8] .EntryLastMove').text()"), "No move yet");
    EXPECT_EQ(read("$('.GameEntry[data-game=8] .InvitationAccept').css('background-color') !== "
                   "$('.GameEntry[data-game=8] .InvitationDecline').css('background-color')"),
              "true");
    read("$('.GameEntry[data-game=8] .InvitationAccept').click()");
    EXPECT_EQ(page.handler.mGameToOpen, 8);
    EXPECT_EQ(read("$('#TeamSelectScreen').is(':visible')"), "false");

    // Once the game opens, the team screen gives way to the list, and the
    // board shows with its Back button.
    runInPage("navigateTo('TeamSelect'); $('#GameBoard, #GameBackButton').hide(); "
              "showCurrentGameEntryByGameID('8');");
    EXPECT_EQ(read("$('#TeamSelectScreen').is(':visible') + ' ' + "
                   "$('#GamesListScreen').is(':visible') + ' ' + $('#GameBoard').is(':visible') + "
                   "' ' + $('#GameBackButton').is(':visible') + ' ' + "
                   "$('.GameEntry.Current').attr('data-game')"),
              "false true true true 8");
    EXPECT_TRUE(sHost->gameViewShown());
    sHost->setGameViewShown(false);

    // A refused acceptance (the game is not listed) is told.
    runInPage("requestGame('12345', 'Ann', 'humans', 0);");
    settle();
    EXPECT_EQ(read("$('#PageNotice').is(':visible') + ' ' + $('#PageNoticeText').text()"),
              "true The invitation could not be accepted. Please try again later.");
    runInPage("$('#PageNotice').hide(); $('#GamesList').empty();");
}

// What a player types while a game shows, through the program's own
// input road (mouse and key events to the page, the keyboard's element
// focused before each): a field clicked keeps what is typed into it, and
// only the chat's input sends lines.
TEST_F(SessionPageTest, WhatIsTypedWhileAGameShowsStaysInTheFieldItWasTypedInto) {
    HandledPage page(recordCall);
    const std::string base = sServer->baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    ASSERT_EQ(logInThroughTheForm("demo", "demo"), "demo|");
    const auto send = [](SDL_Event event) { sHost->handleEvent(event); };
    focusWindow();
    const auto clickOn = [](const std::string& id) { clickElement(id); };
    // The page takes key events in its own time: each typing waits until
    // the document saw the release of every key it sent (its text, then
    // Enter), whichever element had them.
    runInPage("window.keysReleased = 0; document.addEventListener('keyup', "
              "function () { ++window.keysReleased; }, true);");
    size_t keysSent = 0;
    const auto type = [&](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        send(event);
        for (const uint32_t kind : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event enter{};
            enter.type = kind;
            enter.key.keysym.sym = SDLK_RETURN;
            send(enter);
        }
        keysSent += std::strlen(text) + 1;
        const std::string expected = std::to_string(keysSent);
        EXPECT_TRUE(pumpUntil([&] { return read("String(window.keysReleased)") == expected; }))
            << text;
        settle();
    };
    const auto storedLines = [] {
        size_t count = 0;
        sServer->database().transaction(
            [&] { count = ServerGames(sServer->database()).chats(3).size(); });
        return count;
    };
    const size_t linesBefore = storedLines();
    const std::string shownBefore = read("$('#ChatText .ChatLine').length");

    // Game 3 shows on the board, its chat prepared (which lets the chat's
    // input take text).
    page.handler.mCurrentGameID = 3;
    sHost->setGameViewShown(true);
    runInPage("$('#GameBoard').show(); $('#GameBackButton').show(); "
              "$('#ChatInput').prop('disabled', false);");
    const struct {
        const char* screen;
        const char* field;
        const char* text;
    } fields[] = {
        {"Settings", "NewAccountPassword", "heron-7"},
        {"CreateGame", "CreateGameOpponentName", "Bo"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        runInPage(std::string("navigateTo('") + f.screen + "');");
        clickOn(f.field);
        EXPECT_EQ(read("document.activeElement.id + ' ' + keyboardFocusId"),
                  std::string(f.field) + " " + f.field);
        type(f.text);
        EXPECT_EQ(read(std::string("$('#") + f.field + "').val() + '|' + $('#ChatInput').val()"),
                  std::string(f.text) + "|");
        EXPECT_EQ(read("$('#ChatText .ChatLine').length"), shownBefore);
        EXPECT_EQ(storedLines(), linesBefore);
    }
    // The chat's input, once the field's screen closed, sends again.
    runInPage("navigateTo('GamesList');");
    EXPECT_EQ(read("keyboardFocusId"), "ChatInput");
    type("hello there");
    EXPECT_EQ(read("document.activeElement.id + '|' + $('#ChatInput').val()"), "ChatInput|");
    EXPECT_TRUE(pumpUntil([&] { return storedLines() == linesBefore + 1; }));
    EXPECT_EQ(read("$('#ChatText .ChatLine').last().find('.ChatLineText').text()"),
              "hello there");

    // Deleting the game on the board closes it with its chat: what is typed
    // then is neither shown nor sent.
    purgeGameFromPage(3);
    settle();
    EXPECT_EQ(page.handler.mCurrentGameID, 0);
    EXPECT_FALSE(sHost->gameViewShown());
    EXPECT_EQ(read("$('#GamesListScreen').is(':visible') + ' ' + $('#ChatText').children().length "
                   "+ ' ' + $('#GameBackButton').is(':visible') + ' ' + "
                   "$('#ChatPlayers').is(':visible') + ' ' + $('#ChatInput').prop('disabled') + "
                   "' ' + $('#ChatInput').is(':visible')"),
              "true 0 false false true false");
    type("after");
    EXPECT_EQ(read("$('#ChatText').children().length"), "0");
    EXPECT_EQ(storedLines(), linesBefore + 1);

    runInPage("$('#NewAccountPassword, #CreateGameOpponentName').val(''); "
              "$('#LogoutButton').click();");
    settle();
}

// The page never scrolls, whatever the program or a click focuses: the
// test's view is shorter than the large layout, so the chat's input lies
// below its edge, where a focus would scroll a document that could scroll
// and move every panel away from the board and the clicks.
// Enter in the password field logs in; the games list's create entry
// opens its form empty after a game against someone else, and the form
// sent back after a refused name holds that name selected.
TEST_F(SessionPageTest, EnterLogsInAndTheCreateFormStartsEmpty) {
    HandledPage page(recordCall);
    const std::string base = sServer->baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    runInPage("navigateTo('Home'); $('#account').val('demo'); $('#password').val('');");
    focusWindow();
    const auto typeInto = [](const std::string& id, const char* text, bool enter) {
        clickElement(id);
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        sHost->handleEvent(event);
        if (enter)
            for (const uint32_t kind : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event key{};
                key.type = kind;
                key.key.keysym.sym = SDLK_RETURN;
                sHost->handleEvent(key);
            }
        settle();
    };
    typeInto("password", "demo", true);
    EXPECT_TRUE(pumpUntil([] { return read("$('#LoggedInName').text()") == "demo"; }))
        << read("$('#LoginMessage').text()");

    runInPage("showCreateGame();");
    typeInto("CreateGameOpponentName", "Ann", false);
    ASSERT_EQ(read("$('#CreateGameOpponentName').val()"), "Ann");
    runInPage("navigateTo('GamesList'); showCreateGame();");
    EXPECT_EQ(read("$('#CreateGameOpponentName').val()"), "");
    typeInto("CreateGameOpponentName", "Anne", false);
    runInPage("navigateToCreateGame();");
    EXPECT_EQ(read("(function (f) { return f.value + ' ' + f.selectionStart + ' ' + "
                   "f.selectionEnd; })($('#CreateGameOpponentName')[0])"),
              "Anne 0 4");
    runInPage("navigateTo('GamesList'); $('#LogoutButton').click();");
    settle();
}

TEST_F(SessionPageTest, NoFocusScrollsThePage) {
    HandledPage page(recordCall);
    ASSERT_NO_FATAL_FAILURE(logInAsDemoThroughTheForm(page));
    focusWindow();
    page.handler.mCurrentGameID = 3;
    sHost->setGameViewShown(true);
    runInPage("$('#GameBoard').show(); $('#ChatInput').prop('disabled', false);");
    ASSERT_EQ(read("$('#ChatInput')[0].getBoundingClientRect().top > window.innerHeight"), "true");
    const char* const where =
        "window.scrollX + ',' + window.scrollY + ' ' + document.scrollingElement.scrollTop + ' ' + "
        "document.body.scrollTop + ' ' + $('#navmenu-outer')[0].getBoundingClientRect().top";
    const struct {
        const char* screen;
        const char* clicked; // none: a typed key, before which the program
                             // focuses the keyboard's element (the chat's
                             // input once no field has it)
        const char* focused;
    } cases[] = {
        {"Settings", "NewAccountPassword", "NewAccountPassword"},
        {"CreateGame", "CreateGameOpponentName", "CreateGameOpponentName"},
        {"GamesList", nullptr, "ChatInput"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked != nullptr ? c.clicked : "a key");
        runInPage(std::string("navigateTo('") + c.screen + "');");
        settle(); // the keyboard's element the page names
        if (c.clicked != nullptr) {
            clickElement(c.clicked);
        } else {
            SDL_Event key{};
            key.type = SDL_TEXTINPUT;
            std::snprintf(key.text.text, sizeof key.text.text, "%s", "a");
            sHost->handleEvent(key);
            settle();
        }
        EXPECT_EQ(read("document.activeElement.id"), c.focused);
        EXPECT_EQ(read(where), "0,0 0 0 54");
    }
    sHost->setGameViewShown(false);
    runInPage("$('#NewAccountPassword, #CreateGameOpponentName, #ChatInput').val(''); "
              "navigateTo('GamesList'); $('#LogoutButton').click();");
    settle();
}

TEST_F(SessionPageTest, APasswordChangedInTheSettingsIsTheOneTheNextLoginTakes) {
    HandledPage page(recordCall);
    const std::string base = sServer->baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    ASSERT_EQ(logInThroughTheForm("dee", "plover-1"), "Dee|");
    runInPage("$('#SettingsNav').click();");
    EXPECT_EQ(read("$('#SettingsScreen').is(':visible') + ' ' + "
                   "$('#NewAccountPassword').is(':visible')"),
              "true true");
    const char* const notice =
        "$('#PageNotice').is(':visible') + ' ' + $('#PageNoticeText').text() + ' ' + "
        "$('#NewAccountPassword').val().length";
    // Nothing typed: the page asks for the password and sends nothing.
    read("$('#ChangePasswordButton').click()");
    EXPECT_EQ(read(notice), "true Type the new password first. 0");
    // The service takes the new one; the page says so and keeps no copy.
    runInPage("$('#PageNotice').hide(); $('#NewAccountPassword').val('heron \"2\" \u00e9');");
    read("$('#ChangePasswordButton').click()");
    settle();
    EXPECT_EQ(read(notice), "true Your password has been successfully changed. 0");
    runInPage("$('#PageNotice').hide(); $('#LogoutButton').click();");
    settle();
    EXPECT_EQ(read("$('#LoginScreen').is(':visible')"), "true");

    // The old password is refused, the new one logs in.
    EXPECT_EQ(logInThroughTheForm("dee", "plover-1"), "|Wrong user name or password.");
    EXPECT_EQ(logInThroughTheForm("dee", "heron \"2\" \u00e9"), "Dee|");
    runInPage("$('#LogoutButton').click();");
    settle();
    EXPECT_EQ(read("$('#LoginScreen').is(':visible')"), "true");
}

// The chat beside a team selection, through the page as a player uses it
// (clicks and Enter in the chat's input), against a server of its own: demo
// has his game against Bo on the board with its chat when he presses
// Accept on Ann's invitation, and later creates a new game against Ann.
// The board and the chat stay on screen beside the team selection, and
// every line typed there goes to the game whose chat it is, shown as
// demo's: neither Ann's invitation nor the new game gets a line.
TEST_F(SessionPageTest, ALineTypedBesideATeamSelectionGoesToTheGameWhoseChatShows) {
    // First states built by the rules: demo against Bo (both set up, demo to
    // move) and Ann's invitation (her side set up).
    const auto firstState = [](int32_t seed, std::vector<const char*> civs) {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        Game* game = new Game();
        bool built = game->init(seed);
        for (size_t seat = 0; seat < civs.size(); ++seat) {
            int32_t civ = -1;
            SettingsManager::instance().civIDForName(civs[seat], civ);
            built = built && game->setUpFirstState(int32_t(seat), civ);
        }
        std::string text;
        if (built) {
            const std::vector<uint8_t> blob = game->saveToBuffer();
            text = encodeBase64(std::string_view(reinterpret_cast<const char*>(blob.data()),
                                                 blob.size()));
            std::erase(text, '\n');
        }
        game->release();
        return text;
    };
    const std::string boGame = firstState(21, {"humans", "orcs"});
    const std::string invitation = firstState(22, {"orcs"});
    ASSERT_FALSE(boGame.empty());
    ASSERT_FALSE(invitation.empty());
    std::ofstream(sFolder / "chat-seed.xml")
        << "<ServerSeed><Account login='demo' password='demo' nickname='demo'/>"
           "<Account login='ann' password='ann' nickname='Ann'/>"
           "<Account login='bo' password='bo' nickname='Bo'/>"
           "<Game id='21' created='2026-03-01 10:00:00' lastTurn='2026-03-02 10:00:00' "
           "creator='demo' turnPlayer='demo' state='"
        << boGame
        << "'><Player name='demo' civ='humans'/><Player name='Bo' civ='orcs'/></Game>"
           "<Game id='22' created='2026-03-01 10:00:00' creator='Ann' turnPlayer='demo' state='"
        << invitation << "'><Player name='Ann' civ='orcs'/><Player name='demo'/></Game>"
        << "</ServerSeed>";
    LoopbackServerOptions options;
    options.startWithoutContent = true;
    options.seed = sFolder / "chat-seed.xml";
    LoopbackServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    const auto linesOf = [&server](int64_t id) {
        std::vector<std::string> lines;
        server.database().transaction([&] {
            for (const ServerChat& chat : ServerGames(server.database()).chats(id))
                lines.push_back(chat.mFrom + ": " + chat.mText);
        });
        return lines;
    };

    HandledPage page(recordCall);
    // The board's scene, as the program runs it.
    BoardScene boardScene;
    cocos2d::CCDirector* director = boardScene.director;
    // The pages' own list and chat, as the program installs them.
    gamesPageHooks().rebuildGamesList = rebuildGamesList;
    gamesPageHooks().refreshChat = refreshChat;
    gamesPageHooks().refreshTimeTexts = refreshTimeTexts;
    gamesPageHooks().prepChat = prepChat;
    const std::string base = server.baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    ASSERT_EQ(logInThroughTheFormFor("demo", "demo"), "demo|");
    ASSERT_EQ(page.client.getGameList(), 0);
    rebuildGamesList(page.handler);
    runInPage("navigateTo('GamesList');");
    // One pass of the update, the opening interval over.
    const auto update = [&page, director] {
        page.handler.mLastGameOpenTime = shellMilliseconds() - cGameOpenInterval - 1;
        page.handler.mLastGamesListPollTime = shellMilliseconds();
        page.handler.update();
        director->tick(0);
        settle();
    };
    // A line typed into the chat's input and sent with Enter, once its post
    // is answered and the update has told what it must.
    const auto type = [&page, &update](const std::string& text) {
        runInPage("$('#ChatInput').val(" + nlohmann::json(text).dump() +
                  ").trigger($.Event('keydown', {key: 'Enter', keyCode: 13}));");
        read("''");
        for (int i = 0; i < 500 && serviceWorkers().runningCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        update();
    };
    const char* const chatShown = "$('#ChatPlayer1 .ChatName').text() + ' / ' + "
                                  "$('#ChatPlayer2 .ChatName').text() + ' | ' + "
                                  "$('#ChatText .ChatLine').map(function () { return "
                                  "$(this).text(); }).get().join(' | ')";

    // Bo's game on the board, with its chat.
    read("$('.GameEntry[data-game=21]').click()");
    update();
    ASSERT_NE(gCurrentGame, nullptr);
    ASSERT_EQ(gCurrentGame->mGameID, 21);
    EXPECT_EQ(read(chatShown), "demo / Bo | ");

    // Accept on Ann's invitation: its team selection shows beside the
    // board and the chat, which stay Bo's game's.
    read("$('.GameEntry[data-game=22] .InvitationAccept').click()");
    update();
    ASSERT_EQ(read("$('#TeamSelectScreen').is(':visible') + ' ' + $('#GameBoard').is(':visible') "
                   "+ ' ' + $('#ChatArea').is(':visible')"),
              "true true true");
    type("meant for Bo only");
    EXPECT_EQ(read(chatShown), "demo / Bo | demo: meant for Bo only");

    // A new game against Ann: the selection for it, then the game created.
    runInPage("navigateTo('GamesList');");
    read("$('.CreateEntry').first().click()");
    runInPage("$('#CreateGameOpponentName').val('Ann');");
    read("$('#CreateGameChooseTeam').click()");
    ASSERT_EQ(read("$('#TeamSelectScreen').is(':visible') + ' ' + $('#TeamSelectTitle').text()"),
              "true Start game with Ann");
    type("still for Bo");
    read("$('#TeamSelectRoster .RosterEntry').eq(1).click()");
    settle();
    read("$('#TeamSelectCreateGame').click()");
    settle();
    const int64_t created = page.handler.mDeferredGameID;
    EXPECT_GT(created, 22);
    type("and this one too");
    EXPECT_EQ(read(chatShown),
              "demo / Bo | demo: meant for Bo only | demo: still for Bo | demo: and this one too");

    // The service keeps the newest first.
    EXPECT_EQ(linesOf(21), (std::vector<std::string>{"demo: and this one too",
                                                     "demo: still for Bo",
                                                     "demo: meant for Bo only"}));
    EXPECT_TRUE(linesOf(22).empty());
    EXPECT_TRUE(linesOf(created).empty());
    // Ann, on her own client, reads nothing in either of her games.
    ServiceClient ann(base);
    ASSERT_TRUE(ann.login("ann", "ann"));
    for (const int64_t id : {int64_t(22), created}) {
        const std::string read =
            ann.post("Chat/getGameChats", {{"gameid", std::to_string(id)}}).mBody;
        for (const char* line : {"meant for Bo only", "still for Bo", "and this one too"})
            EXPECT_EQ(read.find(line), std::string::npos) << id << ": " << read;
    }

    runInPage("$('#LogoutButton').click();");
    settle();
    sHost->setGameViewShown(false);
    resetGamesPageHooks();
}

// The loading screen's "Loading..." is drawn whole: the header font's size
// is more than its box is high, and the text shrinks until it fits.
TEST_F(SessionPageTest, TheLoadingTextFitsItsBox) {
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        GameScene::setLayoutMode(mode);
        sHost->showLoadingScreen();
        const ClientOSRHandler* client = ClientOSRHandler::instance();
        ASSERT_NE(client, nullptr);
        const cocos2d::CCLabelTTF* label = client->loadingLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFontSize(), 128.0f);
        EXPECT_LE(label->getDrawnFontSize(), 64.0f);
        EXPECT_GE(label->getDrawnFontSize(), ClientOSRHandler::cLoadingLabelSmallestSize);
        sHost->releaseLoadingScreen();
    }
    GameScene::setLayoutMode(0);
}

using AppearancePageTest = ListAndChatPageTest;

TEST_F(AppearancePageTest, AHomeColourPickedReachesTheServiceAndTintsTheAvatarsColourLayer) {
    HandledPage page(recordCall);
    const std::string base = sServer->baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    ASSERT_EQ(logInThroughTheForm("cy", "cy"), "Cy|");
    runInPage("$('#AppearanceNav').click();");
    const auto shows = [](const std::string& expression, const std::string& want) {
        std::string shown;
        const bool same = pumpUntil([&] { return (shown = read(expression)) == want; });
        EXPECT_TRUE(same) << expression << "\n" << shown;
        return same;
    };
    const std::string layer = "$('#LocalAvatarColor').hasClass('Drawn') + ' ' + "
                              "$('#LocalAvatarColor').is(':visible') + ' ' + "
                              "$('#AvatarColorSetting').text()";
    // The avatar's layer is drawn, and hidden while the switch is off.
    ASSERT_TRUE(shows(layer, "true false Colour layer: off"));
    read("$('#AvatarColorSetting').click()");
    ASSERT_TRUE(shows(layer, "true true Colour layer: on"));
    bool colorize = false;
    EXPECT_TRUE(page.store.prefGetBool("Vellix_AvatarColor", colorize) && colorize);

    // The last home colour: the layer is drawn anew in it, from the layer's
    // own image (the avatar's size). The play road's screenshot shows it.
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t pick = int32_t(settings.mHomeColors.size()) - 1;
    ASSERT_GT(pick, 0);
    const PlayerColor* colour = settings.getHomeColor(pick);
    ASSERT_NE(colour, nullptr);
    read("$('#HomeColors .ColorSwatch').eq(" + std::to_string(pick) + ").click()");
    EXPECT_EQ(read("$('#HomeColors .ColorSwatch').index($('#HomeColors .Selected'))"),
              std::to_string(pick));
    shows("$('#LocalAvatarColor').is(':visible') + ' ' + "
          "$('#LocalAvatarColor').attr('data-color-value') + ' ' + "
          "$('#LocalAvatarColor')[0].width + 'x' + $('#LocalAvatarColor')[0].height",
          "true rgb(" + std::to_string(colour->mRed) + ", " + std::to_string(colour->mGreen) +
              ", " + std::to_string(colour->mBlue) + ") 48x48");

    // The service keeps it: an opponent asking for Cy's record gets it.
    ServiceClient ann(base);
    ASSERT_TRUE(ann.login("ann", "ann"));
    std::string asked;
    EXPECT_TRUE(pumpUntil([&] {
        asked = ann.post("Game/getUserRecordByNickname", {{"invAccount", "Cy"}})
                    .attribute("home_color");
        return asked == std::to_string(pick);
    })) << asked;

    read("$('#AvatarColorSetting').click()");
    shows(layer, "true false Colour layer: off");
    runInPage("$('#LogoutButton').click();");
    settle();
    EXPECT_EQ(read("$('#LoginScreen').is(':visible')"), "true");
}

// The create-account form: a refusal says why in the strings table's words
// and keeps what was typed; an account made, and every logout, leave
// nothing of it for the next person.
TEST_F(SessionPageTest, TheCreateAccountFormSaysWhyAndKeepsNothingForTheNext) {
    HandledPage page(recordCall);
    const std::string base = sServer->baseUrl();
    page.client.setBaseUrls(base, base, base, base);
    runInPage("navigateTo('LoginScreen');");
    const auto create = [](const std::string& email, const std::string& nickname,
                           const std::string& password) {
        runInPage("$('#NewEmail').val(" + nlohmann::json(email).dump() + "); $('#NewNickname').val(" +
                  nlohmann::json(nickname).dump() + "); $('#NewPassword').val(" +
                  nlohmann::json(password).dump() + "); doCreateAccount();");
        settle();
    };
    const char* const form = "$('#NewEmail').val() + '|' + $('#NewNickname').val() + '|' + "
                             "$('#NewPassword').val() + '|' + $('#CreateMessage').text()";
    const struct {
        const char* email;
        const char* nickname;
        const char* key; // of the message shown
    } refusals[] = {
        {"has blank", "Eve", "CreateAccountInvalidEmail"},
        {"eve@example.org", "a<b", "CreateAccountInvalidNickname"},
        {"eve@example.org", "Ann", "CreateAccountNicknameTaken"},
        {"dee", "Eve", "CreateAccountEmailTaken"},
    };
    for (const auto& c : refusals) {
        create(c.email, c.nickname, "pw-1");
        EXPECT_EQ(read(form), std::string(c.email) + "|" + c.nickname + "|pw-1|" +
                                  localizedString(c.key))
            << c.key;
    }
    EXPECT_NE(localizedString("CreateAccountNicknameTaken"), "CreateAccountNicknameTaken");

    // Made: the new account is logged in and the form is empty.
    create("eve@example.org", "Eve", "pw-1");
    pumpUntil([] { return read("$('#LoggedInName').text()") == "Eve"; });
    EXPECT_EQ(read("$('#LoggedInName').text() + '|' + " + std::string(form)), "Eve||||");
    // Typed into again, then a logout: empty for the next person.
    runInPage("$('#NewEmail').val('left@example.org'); $('#NewPassword').val('left');");
    runInPage("$('#LogoutButton').click();");
    pumpUntil([] { return read("$('#LoginScreen').is(':visible')") == "true"; });
    EXPECT_EQ(read("$('#LoginScreen').is(':visible') + '|' + " + std::string(form)), "true||||");
}

// Opened from the tray (a game item or the new-turn balloon) while the list
// stays the same: the page asks for the game itself, at once, not after a
// rebuild that an unchanged list never brings.
TEST_F(SessionPageTest, AGameOpenedFromTheTrayOpensWithoutWaitingForTheList) {
    HandledPage page(recordCall);
    ASSERT_NO_FATAL_FAILURE(logInAsDemoThroughTheForm(page));
    ASSERT_EQ(page.client.getGameList(), 0);
    rebuildGamesList(page.handler);
    page.handler.mGameToOpen = 0;
    openGameFromTray(2);
    read("''");
    EXPECT_EQ(page.handler.mGameToOpen, 2);
    EXPECT_EQ(page.handler.mDeferredGameID, 0);
    EXPECT_EQ(read("$('#GamesListScreen').is(':visible') + ' ' + $('#GameBoard').is(':visible')"),
              "true true");
    page.handler.mGameToOpen = 0;
    sHost->setGameViewShown(false);
    runInPage("$('#GameBoard').hide(); $('#LogoutButton').click();");
    settle();
}

// The list's time texts are written again in place: the entries, their
// order and everything else on them stay; each text keeps to one line.
TEST_F(SessionPageTest, TheListsTimeTextsAreWrittenAgainInPlace) {
    HandledPage page(recordCall);
    ASSERT_NO_FATAL_FAILURE(logInAsDemoThroughTheForm(page));
    ASSERT_EQ(page.client.getGameList(), 0);
    rebuildGamesList(page.handler);
    const std::string texts = "$('.GameEntry').map(function () { return $(this).attr('data-game') "
                              "+ ' ' + $(this).find('.EntryLastMove').text() + ' / ' + "
                              "$(this).find('.EntryCreated').text(); }).get().join(', ')";
    const std::string drawn = read(texts);
    ASSERT_NE(drawn.find("Last move: "), std::string::npos) << drawn;
    // As a list drawn a while ago would read.
    runInPage("$('.EntryLastMove').text('Moments ago'); $('.EntryCreated').text('Created: 9:00');"
              "$('.GameEntry').addClass('Marked');");
    refreshTimeTexts(page.handler);
    EXPECT_EQ(read(texts), drawn);
    EXPECT_EQ(read("$('.GameEntry.Marked').length === $('.GameEntry').length"), "true");
    // A narrow menu panel: each time text stays on its line.
    runInPage("positionElement('navmenu-outer', 6, 58, 240, 299);");
    EXPECT_EQ(read("$('.EntryLastMove, .EntryCreated').filter(function () { return "
                   "this.getBoundingClientRect().height > "
                   "parseFloat(getComputedStyle(this).fontSize) * 1.6; }).length"),
              "0");
    // An invitation with unread lines: its badge clears its Accept button.
    runInPage("addGameEntry('9', 'Ann', 'a.png', '', 2, 'No move yet', 'Created: today', "
              "'UI/Random-Emblem-hd.png', 'UI/Random-Emblem-hd.png', false, 1, 0, 3 );");
    EXPECT_EQ(read("(function () { var a = $('.GameEntry[data-game=9] .EntryUnread')[0]"
                   ".getBoundingClientRect(), b = $('.GameEntry[data-game=9] "
                   ".InvitationAccept')[0].getBoundingClientRect(); return b.width > 0 && "
                   "(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || "
                   "b.bottom <= a.top); })()"),
              "true");
    // In the large layout's panel an invitation's time texts stay whole
    // beside its buttons.
    runInPage("positionElement('navmenu-outer', 14, 54, 370, 922); "
              "addGameEntry('10', 'Ann', 'a.png', '', 2, 'Last move: Moments ago', "
              "'Created: 06:59', 'UI/Random-Emblem-hd.png', 'UI/Random-Emblem-hd.png', false, 1, "
              "0, 0 );");
    EXPECT_EQ(read("$('.GameEntry[data-game=10]').find('.EntryLastMove, .EntryCreated')"
                   ".filter(function () { return this.scrollWidth > this.clientWidth; }).length"),
              "0");
    runInPage("$('#LogoutButton').click();");
    settle();
}

// The chat panel holds the shown game's chat only: a long unbroken line
// breaks at the panel's edge; Back leaves it empty, its input hidden and
// taking nothing, as before the first game, until a game's chat is
// prepared again.
TEST_F(SessionPageTest, TheChatPanelHoldsOnlyTheShownGamesChat) {
    HandledPage page(recordCall);
    ASSERT_NO_FATAL_FAILURE(logInAsDemoThroughTheForm(page));
    const char* const input = "$('#ChatInput').prop('disabled') + ' ' + "
                              "$('#ChatInput').is(':visible') + ' ' + "
                              "$('#ChatText').children().length";
    EXPECT_EQ(read(input), "true false 0") << "no game shown yet";
    ASSERT_EQ(page.client.addGameChat(1, std::string(140, 'w')), 0);
    ASSERT_EQ(page.client.getGameList(), 0);
    page.handler.mCurrentGameID = 1;
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        prepChat(page.handler, 1, false);
    }
    refreshChat(page.handler, 1, true);
    runInPage("showGameBoard(); showChat('1', 'x'.repeat(300));");
    EXPECT_EQ(read(input), "false true 2");
    EXPECT_EQ(read("$('#ChatText')[0].scrollWidth <= $('#ChatText')[0].clientWidth && "
                   "$('#ChatText .ChatLine').last()[0].getBoundingClientRect().right <= "
                   "$('#ChatArea')[0].getBoundingClientRect().right"),
              "true");

    read("$('#GameBackButton').click()");
    EXPECT_EQ(page.handler.mCurrentGameID, 0);
    runInPage("$('#ChatInput').focus();");
    EXPECT_EQ(read(std::string(input) + " + ' ' + $('#ChatPlayers').is(':visible') + ' ' + "
                                        "(document.activeElement.id === 'ChatInput')"),
              "true false 0 false false");
    runInPage("$('#LogoutButton').click();");
    settle();
}

// One account on two clients: a login on another device ends nothing here,
// and a chat line typed goes through; a line the service refuses is marked
// "(not sent)" and comes back into the input. A second copy of the program
// on this device logging in ends this page's login: the bridge's update
// sends the page to its login form, which says why, once, keeping nothing
// of the user. The typed lines are the player's own whatever the board
// holds (no game is loaded here), and the copy's device is this client's
// own store's.
TEST_F(SessionPageTest, ALoginEndedOnThisDeviceShowsTheLoginFormOnceAndARefusedLineIsNotSent) {
    HandledPage page(recordCall);
    ASSERT_NO_FATAL_FAILURE(logInAsDemoThroughTheForm(page));
    ASSERT_EQ(page.client.getGameList(), 0);
    page.handler.mCurrentGameID = 1;
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        prepChat(page.handler, 1, false);
    }
    refreshChat(page.handler, 1, true);
    runInPage("showGameBoard();");
    const auto typeLine = [&page](const std::string& text) {
        runInPage("$('#ChatInput').val(" + nlohmann::json(text).dump() +
                  ").trigger($.Event('keydown', {key: 'Enter', keyCode: 13}));");
        read("''");
        for (int i = 0; i < 500 && serviceWorkers().runningCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        page.handler.update();
        settle();
    };
    const auto otherClient = [](const std::string& device) {
        auto store = std::make_unique<BSecureStorage>();
        auto client = std::make_unique<WebService>();
        client->setSecureStorage(store.get());
        client->setDeviceIdProvider([device] { return device; });
        const std::string base = ListAndChatPageTest::serverBaseUrl();
        client->setBaseUrls(base, base, base, base);
        store->setStoredUsername("demo");
        store->setStoredPassword("demo");
        EXPECT_EQ(client->login(), 0);
        return std::make_pair(std::move(store), std::move(client));
    };
    const char* const shown = "$('#ChatText .ChatLine').slice(-1).text() + '|' + "
                              "$('#ChatInput').val() + '|' + $('#LoginScreen').is(':visible') + "
                              "'|' + $('#LoginMessage').text()";

    const auto elsewhere = otherClient("{ANOTHER-MACHINE}");
    typeLine("hello from here");
    EXPECT_EQ(read(shown), "demo: hello from here||false|");
    sServer->script("Chat/addGameChat", {200, "<Error>InvalidChat</Error>"});
    typeLine("refused");
    EXPECT_EQ(read(shown), "demo: refused (not sent)|refused|false|");
    EXPECT_TRUE(page.client.isLoggedIn());

    const auto copy = otherClient(page.store.getStoredUDID());
    typeLine("still there?");
    EXPECT_EQ(read(shown), "||true|Your login has ended. Please log in again.");
    EXPECT_EQ(read("$('#ChatText').children().length + ' ' + $('#LoggedInName').text()"), "0 ");
    EXPECT_FALSE(page.client.isLoggedIn());
    EXPECT_EQ(page.handler.mCurrentGameID, 0);
    // Told once: later updates leave the form as it is.
    runInPage("$('#LoginMessage').text('');");
    page.handler.update();
    settle();
    EXPECT_EQ(read("$('#LoginMessage').text()"), "");
    // The other logins hold.
    EXPECT_EQ(elsewhere.second->getGameList(), 0);
    EXPECT_EQ(copy.second->getGameList(), 0);
}

// The medium layout (a 1280 x 680 window) with a game shown: every control
// of the menu panel lies inside the panel (once its screen is scrolled to
// it), the navigation buttons without scrolling, and the board's Back and
// Reload below the board's rectangle, which the board covers, inside the
// window.
TEST_F(SessionPageTest, TheMediumLayoutKeepsEveryControlVisible) {
    HandledPage page(recordCall);
    ASSERT_NO_FATAL_FAILURE(logInAsDemoThroughTheForm(page));
    ASSERT_EQ(page.client.getGameList(), 0);
    GameScene::setLayoutMode(1);
    runInPage("positionElement('navmenu-outer', 6, 58, 302, 299); "
              "positionElement('boardContainer', 313, 14, 960, 640); setBoardSize(960, 640); "
              "positionElement('ChatArea', 7, 364, 300, 288);");
    rebuildGamesList(page.handler);
    runInPage("showCurrentGameEntryByGameID('1');");
    // The controls of a selector that lie outside the menu panel once
    // scrolled to: none.
    const auto outside = [](const std::string& selector) {
        return read("(function () { var panel = $('#navmenu-outer')[0].getBoundingClientRect(); "
                    "return $('" + selector + "').filter(':visible').filter(function () { "
                    "this.scrollIntoView({block: 'nearest'}); var r = "
                    "this.getBoundingClientRect(); return r.top < panel.top - 1 || r.bottom > "
                    "panel.bottom + 1 || r.left < panel.left - 1 || r.right > panel.right + 1; "
                    "}).length + ' of ' + $('" + selector + "').filter(':visible').length; })()");
    };
    const std::string entries = read("$('.GameEntry').length");
    EXPECT_EQ(outside("#NavButtons .NavButton"), "0 of 8");
    EXPECT_EQ(outside("#GamesListScreen button, .CreateEntry, .GameEntry"),
              "0 of " + std::to_string(std::stoi(entries) + 2 +
                                       std::stoi(read("$('.GameEntry button').length"))));
    // The navigation stays where it was after the screen scrolled.
    EXPECT_EQ(outside("#NavButtons .NavButton"), "0 of 8");

    // Each entry's texts stand whole, the longest time texts of a recent
    // move included: none is cut short, and in English each stays on one
    // line (as high as the creation time's).
    std::string created;
    formatLocalized(created, "Created: %@", std::string("12/31/26"));
    for (const char* ago : {"Moments ago", "About a minute ago", "About an hour ago"}) {
        SCOPED_TRACE(ago);
        std::string lastMove;
        formatLocalized(lastMove, "Last move: %@", localizedString(ago));
        runInPage("$('.GameEntry').each(function () { setGameEntryTimes($(this).attr('data-game'), " +
                  nlohmann::json(lastMove).dump() + ", " + nlohmann::json(created).dump() + "); });");
        EXPECT_EQ(read("$('.EntryName, .EntryLastMove, .EntryCreated').filter(':visible')"
                       ".filter(function () { return this.scrollWidth > this.clientWidth; }).length + "
                       "' of ' + $('.EntryLastMove').filter(':visible').length"),
                  "0 of " + entries);
        EXPECT_EQ(read("$('.GameEntry').filter(function () { return $(this).find('.EntryLastMove')"
                       ".height() !== $(this).find('.EntryCreated').height(); }).length"),
                  "0");
    }

    // The team screen, a team picked: its roster and its start button.
    runInPage("showTeamSelect('0', 'Ann', false);");
    settle(); // the roster the program sends
    read("$('.RosterEntry[data-team=orcs]').click()");
    EXPECT_EQ(read("$('#TeamSelectCreateGame').is(':visible') + ' ' + "
                   "($('#TeamSelectRoster .RosterEntry').length > 0)"),
              "true true");
    EXPECT_EQ(outside("#TeamSelectScreen .RosterEntry, #TeamSelectCreateGame"),
              "0 of " + std::to_string(std::stoi(read("$('#TeamSelectRoster .RosterEntry').length")) + 1));

    // Back and Reload, as a shown game has them: in the window, under the
    // board's rectangle.
    runInPage("$('#GameBackButton, #GameReloadButton').show();");
    settle();
    EXPECT_EQ(read("$('#GameBackButton, #GameReloadButton').filter(function () { var r = "
                   "this.getBoundingClientRect(); return $(this).is(':visible') && r.top >= 654 "
                   "&& r.bottom <= 680 && r.left >= 313 && r.right <= 1280; }).length"),
              "2");

    GameScene::setLayoutMode(0);
    sHost->setGameViewShown(false);
    runInPage("positionElement('navmenu-outer', 14, 54, 370, 922); "
              "positionElement('boardContainer', 395, 14, 1024, 768); setBoardSize(1024, 768); "
              "positionElement('ChatArea', 395, 795, 1025, 183); navigateTo('GamesList'); "
              "$('#GameBoard').hide(); $('#LogoutButton').click();");
    settle();
    runInPage("overrideStyleByLayoutType();");
}

// The input keeps what a line sends and shows what it refused: the bytes
// left once few remain, and its mark while what was typed did not fit.
TEST_F(SessionPageTest, TheChatInputHoldsNoMoreThanALineSendsCountedInBytes) {
    const struct {
        const char* typed;
        const char* kept;
        const char* shown; // the room shown, "-" for none, and whether marked
    } cases[] = {
        // 141 one-byte characters fit; a 142nd does not.
        {"'a'.repeat(150)", "'a'.repeat(141)", "0 true"},
        {"'a'.repeat(141)", "'a'.repeat(141)", "0 false"},
        {"'a'.repeat(130)", "'a'.repeat(130)", "11 false"},
        {"'a'.repeat(121)", "'a'.repeat(121)", "- false"},
        // Two bytes each: 70 fit (140 bytes).
        {"'\\u00e9'.repeat(100)", "'\\u00e9'.repeat(70)", "1 true"},
        // A four-byte character that would end past 141 goes whole.
        {"'a'.repeat(139) + '\\ud83d\\ude00'", "'a'.repeat(139)", "2 true"},
        {"'a'.repeat(137) + '\\ud83d\\ude00'", "'a'.repeat(137) + '\\ud83d\\ude00'", "0 false"},
        {"''", "''", "- false"},
    };
    runInPage("$('#ChatInput').prop('disabled', false);");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        runInPage(std::string("$('#ChatInput').val(") + c.typed + ").trigger('input');");
        EXPECT_EQ(read(std::string("$('#ChatInput').val() === ") + c.kept), "true");
        EXPECT_EQ(read("($('#ChatRoom').css('display') !== 'none' ? $('#ChatRoom').text() : '-') + ' ' + "
                       "$('#ChatInput').hasClass('ChatFull')"),
                  c.shown);
    }
    // A line sent, or the chat closed, leaves neither.
    runInPage("$('#ChatInput').val('a'.repeat(150)).trigger('input'); clearChat();");
    EXPECT_EQ(read("$('#ChatRoom').css('display') + ' ' + $('#ChatInput').hasClass('ChatFull')"),
              "none false");
}

using GermanPageTest = ListAndChatPageTest;

// The page as a German player's program loads it: every fixed text it
// shows, on every screen (hidden ones too) and in what its screens draw,
// is a text of the German strings table; names, chat lines, dates and news
// are left out. A text with a value in it matches a table text whose
// "%@" or "%d" stands for the value.
TEST_F(GermanPageTest, EveryFixedTextThePageShowsIsInTheGermanTable) {
    setupLanguageAndPaths("german");
    loadLocalizableStrings();
    BSecureStorage store;
    WebService client;
    client.setSecureStorage(&store);
    setPreferenceStore(&store);
    CocosV8Handler handler(client, store);
    // The program answers the page, but neither loads the game data, nor
    // logs in, nor asks for news.
    const std::set<std::string> recorded = {
        "report",      "prepLaunch", "autoLogin", "closeSplashScreen", "getNumUnreadNewsItems",
        "markNewsRead"};
    setBridgeDispatcher([&](const std::string& function,
                            const nlohmann::json& arguments) -> std::optional<nlohmann::json> {
        if (recorded.count(function) != 0)
            return recordCall(function, arguments);
        return handler.Execute(function, arguments);
    });
    const auto reloadPage = [] {
        runInPage("window.beforeReload = true;");
        ASSERT_EQ(read("window.beforeReload"), "true");
        getOSRBrowser()->reload();
        ASSERT_TRUE(pumpUntil([] {
            return !getOSRBrowser()->isLoading() &&
                   read("typeof window.beforeReload + typeof addGameEntry + typeof "
                        "drawSettings") == "undefinedfunctionfunction";
        }));
        settle();
    };
    reloadPage();

    // The screens that draw when shown, as the player opens them, and what
    // the program's statements put in them.
    runInPage("loadingFinished(1); $('#SettingsNav').click(); $('#AppearanceNav').click();"
              "$('#TutorialsNav').click();");
    // The menu's entries come from the program's statements, run once its
    // call returned.
    ASSERT_TRUE(pumpUntil([] { return read("$('#TutorialsScreen .PuzzleEntry').length") == "6"; }));
    runInPage("addCreateEntry(); addGameEntry(5, 'Bo', 'UI/Avatars/Council01.png', '', 1, "
              "'2 Tage', '1. März', 'UI/Random-Emblem-hd.png', 'UI/Random-Emblem-hd.png', 0, 1, "
              "0, 0); overrideStyleByLayoutType(); locAlert('ProgressHUDTimeout');");
    settle();
    const nlohmann::json shown = nlohmann::json::parse(read(R"JS(JSON.stringify((function () {
      var data = '#ChatArea, #LoggedInName, .EntryTexts, .EntryUnread, #BuildVersionText, ' +
                 '#NewsFrame, #YourTurnText, #AvatarPacks, .TeamSelectName, .RosterName';
      var texts = [];
      $('body *').not('script, style').each(function () {
        if ($(this).closest(data).length) return;
        $(this).contents().each(function () {
          var text = this.nodeType === 3 ? $.trim(this.nodeValue) : '';
          if (/[A-Za-z]/.test(text)) texts.push(text);
        });
        var placeholder = $(this).attr('placeholder');
        if (placeholder) texts.push(placeholder);
      });
      return texts;
    })()))JS"),
                                                       nullptr, false);
    ASSERT_TRUE(shown.is_array());

    std::set<std::string> german;
    std::vector<std::regex> withValues;
    for (const auto& [key, text] : localizedStrings()) {
        german.insert(text);
        if (text.find('%') != std::string::npos) {
            std::string pattern;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text.compare(i, 2, "%@") == 0 || text.compare(i, 2, "%d") == 0 ||
                    text.compare(i, 2, "%s") == 0) {
                    pattern += ".+";
                    ++i;
                } else {
                    if (std::strchr(".^$|()[]{}*+?\\", text[i]) != nullptr)
                        pattern += '\\';
                    pattern += text[i];
                }
            }
            withValues.emplace_back(pattern);
        }
    }
    std::set<std::string> texts;
    for (const auto& text : shown)
        texts.insert(text.get<std::string>());
    for (const std::string& text : texts) {
        const bool found = german.count(text) != 0 ||
                           std::ranges::any_of(withValues, [&text](const std::regex& pattern) {
                               return std::regex_match(text, pattern);
                           });
        EXPECT_TRUE(found) << "not a text of the German table: \"" << text << "\"";
    }
    // What the player meets first, the categories' names and the
    // navigation among them.
    for (const char* text :
         {"Zurück", "Einstellungen", "Neu laden", "Bestenlisten",
          "Auf dieser Bestenliste hat noch niemand Punkte.", "Lerne den Rat kennen",
          "Willkommen! Melde dich an oder lege ein Konto an.", "Aktionspunkte im ersten Zug: 5",
          "Benutzername",
          "Der Server hat nicht rechtzeitig geantwortet. Bitte versuche es noch "
          "einmal.",
          "Annehmen", "Eine neue Partie anlegen"})
        EXPECT_TRUE(texts.count(text) != 0) << "the page does not show \"" << text << "\"";
    EXPECT_EQ(read("$('#SoundSetting').text()"), isSoundEnabled() ? "Ton: an" : "Ton: aus");

    setBridgeDispatcher(recordCall);
    setPreferenceStore(nullptr);
    setupLanguageAndPaths("english");
    loadLocalizableStrings();
    reloadPage();
}

} // namespace
