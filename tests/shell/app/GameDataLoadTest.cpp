/*
 * Tests the start-up path that loads game data and fills the launch page. The fixture points file
 * lookups and localized strings at a content root. It also resets the process-wide launch flags
 * and the stored credentials, and records every script statement sent to the page through a
 * RecordingPageHost. Tests drive prepLaunch, fillLoginPage, checkEverPlayedGame, initGame and
 * postInitGame. They then check the recorded statements, the popup state and the shell's call log.
 * Recorded statements are also run in a PageScript, so the checks cover what the page's script
 * ends up holding, not just the text sent.
 */
#include "../PageScript.h"
#include "../ShellTestSupport.h"

#include "shell/app/GameDataLoad.h"
#include "shell/desktop/Popup.h"
#include "shell/desktop/ShellWindows.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/StartupOptions.h"
#include "platform/browser/PageText.h"
#include "platform/engine/CCFileUtils.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/seams/GamesList.h"
#include "scene/GameScene.h"
#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include <SDL.h>

namespace {

// Fixture shared by every test here; its SetUp and TearDown keep the globals the functions under
// test read from leaking between tests.
class GameDataLoadTest : public ShellTest {
protected:
    // The flags are globals, so without resetting them a prepLaunch from an earlier test would
    // make this test's first call do nothing.
    void SetUp() override {
        ShellTest::SetUp();
        startFrom(TARNWICK_SOURCE_DIR);
        setPageHost(&mPage);
        gAppRunning = true;
        gGameInitFailed = false;
        gPrepLaunchDone = false;
        secureStorage().setStoredUsername("");
        secureStorage().setStoredPassword("");
    }

    // Clears the pointers to mPage and any test-local games list before those objects die, then
    // restores the base folder.
    void TearDown() override {
        setPageHost(nullptr);
        setGamesList(nullptr);
        setBaseFolder({});
        ShellTest::TearDown();
    }

    // Can be called again mid-test with another root, as the broken-database test does, to repoint
    // every lookup at once.
    static void startFrom(const std::filesystem::path& root) {
        setBaseFolder(root.string());
        // The resource path is given a trailing slash.
        cocos2d::CCFileUtils::setResourcePath((root / "data").string() + "/");
        setupLanguageAndPaths("english");
        loadLocalizableStrings();
    }

    RecordingPageHost mPage;
};

// A games list holding a number of games the local player no longer plays.
class FinishedGames : public GamesList {
public:
    explicit FinishedGames(int32_t count) : mCount(count) {}
    GameRecord* findGame(int64_t) override { return nullptr; }
    std::string getNickname() const override { return "me"; }
    // Every state but cNotActive reports zero, so mCount is the only number of games a caller can
    // read from this list.
    int32_t countGamesInState(LocalGameState state) override {
        return state == cNotActive ? mCount : 0;
    }

private:
    int32_t mCount;
};

} // namespace

TEST_F(GameDataLoadTest, PrepLaunchLoadsOnceAndTheCredentialsArriveUnchanged) {
    // The name and password hold quotes, backslashes and a closing script tag; a statement that
    // quoted them badly would fail to run or alter the text PageScript reads back.
    const std::string user = "O'Brien \"the\" \\great\\";
    const std::string password = "p'a\"s\\s</script>";
    secureStorage().setStoredUsername(user);
    secureStorage().setStoredPassword(password);
    GameScene::setLayoutMode(1);

    prepLaunch();
    EXPECT_FALSE(gGameInitFailed);
    EXPECT_TRUE(gAppRunning);
    const std::vector<std::string> statements = mPage.statements();
    // The second call must add no statements, and initGameSystems must appear once in the shell
    // log.
    prepLaunch();
    EXPECT_EQ(mPage.statements(), statements) << "the second call does nothing";
    const std::vector<std::string> calls = shellCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initGameSystems"), 1);

    // Each recorded statement must run in the script engine; the checks below then read the
    // received array the statements built.
    PageScript page;
    for (const std::string& statement : statements)
        EXPECT_TRUE(page.run(statement)) << statement;
    ASSERT_TRUE(page.run("var wanted = '" + escapedForPage(user) + "';"));
    EXPECT_EQ(page.text("received.indexOf(wanted) >= 0"), "true");
    // The last two entries of received are the password, then the first-time flag; the user name
    // only has to appear somewhere.
    EXPECT_EQ(page.text("received[received.length - 2]"), password);
    EXPECT_EQ(page.text("received[received.length - 1]"), "1") << "a first-time player";
}

// After the page's process ended and the page loaded anew, its prepLaunch
// fills the new page as the first did, without loading the data again, and
// the player hears of it once.
TEST_F(GameDataLoadTest, ARestartedPageIsFilledAgainOnce) {
    GameScene::setLayoutMode(2);
    // SetUp already cleared this flag; clearing it again keeps the test independent of SetUp's
    // order.
    gPrepLaunchDone = false;
    prepLaunch();
    const std::vector<std::string> first = mPage.statements();
    ASSERT_FALSE(first.empty());

    // After a restart the launch path does not load the data again; it only re-sends the page's
    // filling statements.
    pageRestarted();
    prepLaunch();
    const std::vector<std::string> all = mPage.statements();
    // The refill is whatever was recorded after the first call's statements.
    const std::vector<std::string> refill(all.begin() + long(first.size()), all.end());
    ASSERT_FALSE(refill.empty());
    // The refill must match the last statements of the first fill, so it can leave out statements
    // that only the first launch sends.
    ASSERT_LE(refill.size(), first.size());
    EXPECT_TRUE(std::equal(refill.begin(), refill.end(), first.end() - long(refill.size())))
        << "the same panels, background, texts and login fields";
    EXPECT_NE(std::find(refill.begin(), refill.end(), backgroundStatement(2)), refill.end());
    EXPECT_TRUE(messageBoxShown());
    EXPECT_EQ(popupState().text, localizedString(cPageRestartedText));
    closePopup();

    // A third call, with no new restart, adds no statements and shows no box.
    prepLaunch();
    EXPECT_EQ(mPage.statements().size(), all.size()) << "once per restart";
    EXPECT_FALSE(messageBoxShown());
    const std::vector<std::string> calls = shellCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initGameSystems"), 1);
    resetPopups();
}

// Mode 0 sends four statements and sets no background image; modes 1 and 2 add a fifth. For
// example, mode 1 places the 960x640 board at 313,14 and the chat area at 7,364. The same four
// statements always follow.
TEST_F(GameDataLoadTest, LoginPageStatementsPerLayoutMode) {
    const std::string tail[] = {"prepLocText();", "setUsername(''); ",
                                "setPassword(''); $(\"#account\").focus();", "loadingFinished(1);"};
    struct Case {
        int mode;
        std::vector<std::string> head;
    };
    const Case cases[] = {
        {0,
         {"positionElement('navmenu-outer', 4, 44, 300, 540);",
          "positionElement('boardContainer', 315, 14, 480, 320);", "setBoardSize(480, 320);",
          "positionElement('ChatArea', 315, 380, 480, 205);"}},
        {1,
         {"positionElement('navmenu-outer', 6, 58, 302, 299);",
          "positionElement('boardContainer', 313, 14, 960, 640);", "setBoardSize(960, 640);",
          "positionElement('ChatArea', 7, 364, 300, 288);",
          "$('#BackgroundFrame').attr(\"src\", \"tarnwick://UI/GameScreen-Nav_Med.png\");"}},
        {2,
         {"positionElement('navmenu-outer', 14, 54, 370, 922);",
          "positionElement('boardContainer', 395, 14, 1024, 768);", "setBoardSize(1024, 768);",
          "positionElement('ChatArea', 395, 795, 1025, 183);",
          "$('#BackgroundFrame').attr(\"src\", \"tarnwick://UI/GameScreen_Lge.png\");"}},
    };
    for (const Case& c : cases) {
        RecordingPageHost page;
        setPageHost(&page);
        fillLoginPage(c.mode);
        std::vector<std::string> expected = c.head;
        expected.insert(expected.end(), std::begin(tail), std::end(tail));
        EXPECT_EQ(page.statements(), expected) << c.mode;
    }
}

TEST_F(GameDataLoadTest, FirstTimePlayerCases) {
    struct Case {
        bool force;
        const char* stored; // "EverPlayedGame", null when absent
        int32_t finishedGames;
        bool firstTime;
        const char* storedAfter;
    };
    // For example, {false, "false", 1, ...}: a stored "false" with one finished game means the
    // player has played, and "true" is stored. With nothing stored and no finished games, nothing
    // is written.
    const Case cases[] = {
        {true, "true", 0, true, "true"},    {false, "true", 0, false, "true"},
        {false, "false", 1, false, "true"}, {false, nullptr, 2, false, "true"},
        {false, "false", 0, true, "false"}, {false, nullptr, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        BConfig::instance().reset();
        if (c.force)
            BConfig::instance().parseLine("ForceFirstTimeUser", nullptr);
        builtInPreferenceStore().clear();
        if (c.stored != nullptr)
            builtInPreferenceStore().setValue("EverPlayedGame", c.stored);
        FinishedGames list(c.finishedGames);
        setGamesList(&list);
        // A true result means a first-time player.
        EXPECT_EQ(checkEverPlayedGame(), c.firstTime) << c.force << c.finishedGames;
        const auto& values = builtInPreferenceStore().values();
        const auto found = values.find("EverPlayedGame");
        if (c.storedAfter == nullptr)
            EXPECT_EQ(found, values.end());
        else if (found != values.end())
            EXPECT_EQ(found->second, c.storedAfter);
        else
            ADD_FAILURE() << "not stored";
        RecordingPageHost page;
        setPageHost(&page);
        // The login page's last statement carries the same answer: loadingFinished(1) for a
        // first-time player, loadingFinished(0) otherwise.
        fillLoginPage(0);
        EXPECT_EQ(page.statements().back(),
                  std::string("loadingFinished(") + (c.firstTime ? "1" : "0") + ");");
        setGamesList(nullptr);
    }
}

TEST_F(GameDataLoadTest, ABrokenDatabaseStopsTheGameAfterEveryLoaderRan) {
    // The splash is up while the page loads; the fatal box must not sit
    // under it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // A hidden main window is set so the splash and the fatal box have a main window alongside
    // them.
    gMainWindow = SDL_CreateWindow("main", 0, 0, 1280, 680, SDL_WINDOW_HIDDEN);
    showSplashScreen();
    ASSERT_NE(splashWindow(), nullptr);
    const std::filesystem::path root = brokenDatabaseContent();
    startFrom(root);

    // The failure is reported on stdout and stderr, so both are captured around initGame.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    initGame();
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("failed to init database\n"), std::string::npos) << output;
    EXPECT_NE(output.find("GameInitFailure\n"), std::string::npos);
    EXPECT_NE(errors.find("Fatal Error: Game Data Corrupt. Please delete the app and re-install."),
              std::string::npos)
        << errors;
    EXPECT_TRUE(gGameInitFailed);
    EXPECT_FALSE(gAppRunning) << "the program quits";
    const std::vector<std::string> calls = callsWithoutPasses();
    // Every loader and the post-init step must still appear in the log after the database failed,
    // followed by the fatal box and the quit.
    for (const char* loader :
         {"Database::init", "SettingsManager::init", "loadTauntPacks", "AvatarPack::loadAll",
          "postInitGame", "messageBox:Fatal Error", "quitApplication"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), loader), calls.end()) << loader;
    EXPECT_EQ(splashWindow(), nullptr);
    // Comparing the two iterators orders the calls. If destroySplashWindow is absent, find returns
    // the end iterator, and the check fails.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "destroySplashWindow"),
              std::find(calls.begin(), calls.end(), "messageBox:Fatal Error"));
    SDL_DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
    // The quit's event is no later test's.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(GameDataLoadTest, ResetAchievementsQueuesTheResetRecord) {
    // Nothing a game played earlier in this process queued.
    AchievementTracker::reset();
    // Flushing is turned off so the queued records stay to be read.
    AchievementTracker::setFlushEnabled(false);
    postInitGame();
    EXPECT_TRUE(AchievementTracker::queuedRecords().empty());
    // Only after this option is parsed does postInitGame queue a record: one reset-all record with
    // value 0.
    BConfig::instance().parseLine("ResetAchievements", nullptr);
    postInitGame();
    ASSERT_EQ(AchievementTracker::queuedRecords().size(), 1u);
    EXPECT_EQ(AchievementTracker::queuedRecords()[0].mId, AchievementTracker::cResetAllStats);
    EXPECT_EQ(AchievementTracker::queuedRecords()[0].mValue, 0);
    // Clears the queued record so no later test sees it.
    AchievementTracker::reset();
}
