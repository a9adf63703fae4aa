// Opening a listed game on the board, and the bridge rows of the game view,
// with the sample content loaded, a small view of the application's own and
// the loopback server behind the client.

#include "../GameOpeningTestSupport.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/GameDataLoad.h"
#include "shell/bridge/BridgeLogin.h"
#include "shell/games/GameOpening.h"
#include "shell/page/GamesPageHooks.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/RegisteredOptions.h"
#include "content/StartupOptions.h"
#include "content/settings/SettingsManager.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/browser/PageText.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCScheduler.h"
#include "platform/render/CCSpriteFrameCache.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/game/Game.h"
#include "rules/seams/GamesList.h"
#include "rules/core/EntityState.h"
#include "rules/entity/Entity.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/GameBoard.h"
#include "scene/GameScene.h"
#include "scene/widgets/ConfirmLayer.h"
#include "scene/sound/SoundPlayback.h"
#include "service/ServiceWorkers.h"

#include <cstring>

namespace {

const char* const cBattleSound = "sound/UI_Front_End_Begin_Battle.mp3";

// The bridge rows that need no game: the sounds go to a recording back end.
class GameRowsTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        mHandler->setWorkers(mWorkers);
        auto backend = std::make_unique<CocosDenshion::RecordingAudioBackend>();
        mAudio = backend.get();
        CocosDenshion::SimpleAudioEngine::sharedEngine()->setBackend(std::move(backend));
        BConfig::instance().defineById(cOptSound);
        gSoundsEnabled = true;
    }
    void TearDown() override {
        mWorkers.quit();
        CocosDenshion::SimpleAudioEngine::end();
        BConfig::instance().reset();
        BridgeTest::TearDown();
    }

    size_t soundsPlayed(const std::string& file) const {
        return size_t(std::count_if(
            mAudio->calls().begin(), mAudio->calls().end(), [&](const std::string& made) {
                return made.starts_with("playEffect") && made.find(file) != std::string::npos;
            }));
    }
    // The chat lines the server received.
    std::vector<std::string> postedLines() {
        mWorkers.quit();
        std::vector<std::string> lines;
        for (const ReceivedRequest& request : mServer.requests())
            if (request.path.substr(1) == pathOf(Endpoint::AddGameChat)) {
                const std::string* line = request.field("chat");
                lines.push_back(line != nullptr ? *line : "?");
            }
        return lines;
    }

    ServiceWorkers mWorkers;
    CocosDenshion::RecordingAudioBackend* mAudio = nullptr;
};

const std::string cTimeOut = "locAlert('ProgressHUDTimeout'); navigateTo('Home');";

// A scene that counts its view's appearances.
class AppearingScene : public cocos2d::CCScene {
public:
    void onViewDidAppear(bool animated) override {
        ++mAppeared;
        cocos2d::CCScene::onViewDidAppear(animated);
    }
    int mAppeared = 0;
};

} // namespace

TEST_F(GameOpeningTest, AListedGameOpensInANewSceneAsTheCurrentGame) {
    listGame(5, firstState(3));
    cocos2d::CCScheduler::sharedScheduler()->setTimeScale(0.25f);
    EXPECT_EQ(call("getCurrentGame"), "0");
    clearShellCalls();
    const std::string printed = open(5);

    ASSERT_NE(gCurrentGame, nullptr);
    EXPECT_EQ(gCurrentGame->mGameID, 5);
    EXPECT_EQ(gCurrentGame->mCurrentPlayer, 0);
    ASSERT_NE(gGameScene, nullptr);
    EXPECT_EQ(gGameScene->getGame(), gCurrentGame);
    EXPECT_EQ(gOpenGameID, 5);
    EXPECT_EQ(appDelegate().mGameId, 5);
    EXPECT_EQ(mHandler->mCurrentGameID, 5);
    EXPECT_TRUE(mHandler->mForceChatRefresh);
    EXPECT_EQ(call("getCurrentGame"), "5");
    EXPECT_EQ(cocos2d::CCScheduler::sharedScheduler()->getTimeScale(), 1.0f);
    EXPECT_EQ(newStatements(), std::vector<std::string>{"showCurrentGameEntryByGameID('5'); "});
    const std::vector<std::string> calls = shellCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "prepChat(5)"), calls.end());
    EXPECT_NE(printed.find("gotoGame in "), std::string::npos) << printed;

    // A second game of the same civs replaces the first one's scene and
    // game; the first scene leaves on the director's next tick without
    // taking the civs' sprite sheets from the second.
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->tick(0);
    listGame(6, firstState(4), {{"bob", "humans"}, {"alice", "orcs"}});
    const GameSceneInterface* first = gGameScene;
    open(6);
    ASSERT_NE(gCurrentGame, nullptr);
    EXPECT_EQ(gCurrentGame->mGameID, 6);
    EXPECT_EQ(gCurrentGame->mCurrentPlayer, 1);
    EXPECT_NE(gGameScene, first);
    EXPECT_EQ(mHandler->mCurrentGameID, 6);
    director->tick(0);
    EXPECT_EQ(gGameScene->getSceneNode()->getParent(), director->getRunningScene());
    for (const char* frame : {"Civ/Humans/Helm.png", "Civ/Orcs/Cleaver.png"})
        EXPECT_NE(cocos2d::CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame),
                  nullptr)
            << frame;
}

// The questions on the shown board.
std::vector<ConfirmLayer*> questionsOnBoard() {
    std::vector<ConfirmLayer*> questions;
    auto* scene = dynamic_cast<GameScene*>(gGameScene);
    if (scene != nullptr && scene->getChildren() != nullptr)
        for (cocos2d::CCNode* child : *scene->getChildren())
            if (auto* question = dynamic_cast<ConfirmLayer*>(child))
                questions.push_back(question);
    return questions;
}

// A chat line the player types stands on the player's own seat of the
// chat's game, as its redraw from the service places it: when that game is
// on the board, when another game (first seat) is, and when none is.
TEST_F(GameOpeningTest, ATypedChatLineStandsOnThePlayersOwnSeatWhateverTheBoardHolds) {
    ServiceWorkers workers;
    mHandler->setWorkers(workers);
    listGame(5, firstState(3));
    listGame(6, firstState(4), {{"bob", "humans"}, {"alice", "orcs"}});
    const struct {
        int64_t chat;
        int64_t board; // 0: none
        const char* side;
    } cases[] = {{5, 5, "1"}, {5, 6, "1"}, {5, 0, "1"}, {6, 6, "0"}, {6, 5, "0"}, {6, 0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("chat of game " + std::to_string(c.chat) + ", board " +
                     std::to_string(c.board));
        if (c.board != 0)
            open(c.board);
        else
            closeShownGame(mClient);
        mHandler->mCurrentGameID = c.chat;
        newStatements();
        call("chatTyped", {"good luck"});
        EXPECT_EQ(newStatements(),
                  (std::vector<std::string>{"showChat(\"" + std::string(c.side) +
                                                "\", \"good luck\");",
                                            "$('#ChatText').scrollTop(10000);"}));
    }
    workers.quit();
}

TEST_F(GameOpeningTest, GamesClickedWhileATurnIsBuiltAskOneQuestionForTheLastOne) {
    listGame(5, firstState(3));
    open(5);
    cocos2d::CCDirector::sharedDirector()->tick(0);
    ASSERT_NE(gCurrentGame, nullptr);
    // A unit of the rack deployed, as the frame's touch handling does it
    // (under the game lock): a turn with an action to reset.
    bool dropped = false;
    const std::unique_lock<boost::recursive_mutex> frame(gameDataMutex());
    for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(*gCurrentGame))
        if (drop.mGridType == cGridGameBoard &&
            gCurrentGame->getEntity(drop.mEntityId)->mState == cStateOnTileRack) {
            dropped = gCurrentGame->dropEntity(drop.mEntityId, drop.mGridType,
                                               GridSlot(drop.mX, drop.mY));
            break;
        }
    ASSERT_TRUE(dropped);

    // Three games clicked in the list: one question, replaced each time.
    for (const char* game : {"6", "7", "8"}) {
        call("selectGame", {game, true});
        EXPECT_EQ(questionsOnBoard().size(), 1u) << game;
    }
    EXPECT_EQ(mHandler->mGameToOpen, 0);
    // Its OK opens the game clicked last.
    questionsOnBoard().front()->onOk();
    EXPECT_EQ(mHandler->mGameToOpen, 8);

    // Asked again: Cancel leaves the turn and opens nothing; a later click
    // asks anew.
    mHandler->mGameToOpen = 0;
    call("selectGame", {"6", true});
    call("reloadGame", {"5"});
    ASSERT_EQ(questionsOnBoard().size(), 1u);
    questionsOnBoard().front()->onCancel();
    cocos2d::CCDirector::sharedDirector()->tick(0.5f);
    EXPECT_TRUE(questionsOnBoard().empty());
    EXPECT_EQ(mHandler->mGameToOpen, 0);
    EXPECT_FALSE(gCurrentGame->mCommands.empty());
}

// The menu page started anew (its process ended) while a game shows: its
// refill gives the new page the login with the screen it showed (the one
// the page last named), the game view of that game, chat and entry, and the
// chat's lines are fetched again; without a game, the login alone; logged
// out, the login page alone.
TEST_F(GameOpeningTest, APageStartedAgainGetsTheGameOnTheBoardBack) {
    listGame(5, firstState(3));
    open(5);
    mHandler->mForceChatRefresh = false;
    // As the program installs it, for the test's handler.
    shellSeams().restorePageSession = [this] {
        restoreLoginOnPage(*mHandler);
        showShownGameOnPage(*mHandler);
    };
    call("enableGamesList", {false, "SettingsScreen"});
    newStatements();
    clearShellCalls();
    pageRestarted();
    prepLaunch();
    const std::vector<std::string> sent = newStatements();
    const auto kept = std::find(sent.begin(), sent.end(), "loginKept('SettingsScreen');");
    const auto shown = std::find(sent.begin(), sent.end(), "showCurrentGameEntryByGameID('5'); ");
    EXPECT_NE(shown, sent.end());
    // After the login page's statements, before the game's.
    EXPECT_NE(std::find_if(sent.begin(), kept,
                           [](const std::string& s) { return s.starts_with("loadingFinished("); }),
              kept);
    EXPECT_LT(kept, shown);
    std::vector<std::string> calls = shellCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "prepChat(5)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "prepLaunch:refill"), calls.end());
    EXPECT_TRUE(mHandler->mForceChatRefresh);

    closeShownGame(mClient);
    mHandler->mCurrentGameID = 0;
    clearShellCalls();
    // A screen name that is not one ends the screen's part: the list shows.
    call("enableGamesList", {true, "GamesList'); alert('x"});
    pageRestarted();
    prepLaunch();
    std::vector<std::string> again = newStatements();
    EXPECT_NE(std::find(again.begin(), again.end(), "loginKept('');"), again.end());
    for (const std::string& statement : again)
        EXPECT_EQ(statement.find("showCurrentGameEntryByGameID"), std::string::npos) << statement;
    calls = shellCalls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "prepChat(5)"), calls.end());

    mClient.mLoggedIn = false;
    pageRestarted();
    prepLaunch();
    again = newStatements();
    for (const std::string& statement : again)
        EXPECT_EQ(statement.find("loginKept"), std::string::npos) << statement;
    resetShellSeams();
}

TEST_F(GameOpeningTest, TwoOpeningsBeforeTheDirectorsTickShowTheSecondGame) {
    // The first game of the run: no scene runs until the director's tick.
    listGame(5, firstState(3));
    listGame(6, firstState(4), {{"bob", "humans"}, {"alice", "orcs"}});
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    ASSERT_EQ(director->getRunningScene(), nullptr);
    open(5);
    open(6);
    director->tick(0);
    ASSERT_NE(gGameScene, nullptr);
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(gGameScene->getSceneNode()->getParent(), director->getRunningScene());
    EXPECT_EQ(gGameScene->getGame(), gCurrentGame);
    EXPECT_EQ(gCurrentGame->mGameID, 6);
    EXPECT_EQ(mHandler->mCurrentGameID, 6);
}

TEST_F(GameOpeningTest, AnUnloadableStateKeepsThePreviousGameAndScene) {
    listGame(5, firstState(3));
    open(5);
    Game* const previous = gCurrentGame;
    const GameSceneInterface* scene = gGameScene;
    listGame(6, {1, 2, 3, 4, 5, 6, 7, 8});
    newStatements();
    open(6);
    EXPECT_EQ(gCurrentGame, previous);
    EXPECT_EQ(gGameScene, scene);
    EXPECT_EQ(gOpenGameID, 5);
    EXPECT_EQ(mHandler->mCurrentGameID, 5);
    EXPECT_EQ(appDelegate().mGameId, 5);
    EXPECT_EQ(newStatements(), std::vector<std::string>{cTimeOut});
}

TEST_F(GameOpeningTest, AMatchmadeGameWithoutStateGetsItsFirstStateOnceFromItsId) {
    // The id's low 32 bits seed the game.
    const int64_t id = (int64_t(7) << 32) + 1234;
    GameRecord* record = listGame(id, {});
    record->mWasMatchmade = 1;
    script(Endpoint::GetGameState, {200, "<Error>Busy</Error>"});
    open(id);
    const std::vector<uint8_t> built = stateOf(id);
    ASSERT_FALSE(built.empty());
    // The game's own generator (saved with it) matches a game seeded so; the
    // tiles' cosmetic generator is never saved.
    EXPECT_EQ(nextDraw(built), nextDraw(firstState(1234)));
    EXPECT_NE(nextDraw(built), nextDraw(firstState(1235)));
    ASSERT_NE(gCurrentGame, nullptr);
    EXPECT_EQ(gCurrentGame->mGameID, id);

    // A second opening loads the stored state.
    open(id);
    EXPECT_EQ(stateOf(id), built);
    EXPECT_TRUE(requested(Endpoint::GetGameState));
    EXPECT_EQ(mServer.requests().size(), 1u);
}

TEST_F(GameOpeningTest, OpeningsThatShowANoticeOrNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> state;
        std::vector<OpeningSeat> players;
        int32_t wasMatchmade;
        int32_t turnCount;
        bool listed;
        std::vector<std::string> statements;
    };
    const std::vector<uint8_t> state = firstState(3);
    const std::string name = "O'Brien \"the\" Bold";
    std::string resigned;
    formatLocalized(resigned, "%@ resigned!", name);
    const Case cases[] = {
        {"no record: fetched, then the time-out", {}, {}, 0, 1, false, {cTimeOut}},
        {"a custom game without state",
         {},
         {{"alice", "orcs"}, {"bob", "humans"}},
         0,
         1,
         true,
         {cTimeOut}},
        {"turn count -1", {}, {{"alice", "orcs"}, {"bob", "humans"}}, 1, -1, true, {}},
        {"no local player", state, {{"carl", "orcs"}, {"bob", "humans"}}, 0, 1, true, {}},
        {"matchmade without the other player", {}, {{"alice", "orcs"}}, 1, 1, true, {}},
        {"an invitation whose opponent resigned",
         state,
         {{name, "humans", cSubstatusResigned}, {"alice", ""}},
         0,
         1,
         true,
         {"locAlert('" + escapedForPage(resigned) +
          "');  hideBoardElements(); $('#GamesListScreen').show();"}},
        {"an invitation",
         state,
         {{name, "humans"}, {"alice", ""}},
         0,
         1,
         true,
         {"showTeamSelect('5', 'O\\'Brien \\\"the\\\" Bold', false);"}},
    };
    for (const Case& c : cases) {
        mClient.clearGames(0);
        if (c.listed) {
            GameRecord* record = listGame(5, c.state, c.players);
            record->mWasMatchmade = c.wasMatchmade;
            record->mTurnCount = c.turnCount;
        }
        script(Endpoint::GetGameState, {200, "<Error>Busy</Error>"});
        newStatements();
        open(5);
        EXPECT_EQ(newStatements(), c.statements) << c.what;
        EXPECT_EQ(gCurrentGame, nullptr) << c.what;
        EXPECT_EQ(mHandler->mCurrentGameID, 0) << c.what;
    }
}

// A game over before anybody acted (resigned on its first turn) has no
// turn to replay, whose end would show the result: the board shows it as
// it opens, to the winner and to the one who resigned; a game that goes
// on shows none.
TEST_F(GameOpeningTest, AGameResignedBeforeAnyActionOpensOnItsResult) {
    struct Case {
        const char* what;
        int32_t alice, bob; // substatus; inactive unless none
        bool complete;
        const char* effect; // null: no result shown
    };
    const Case cases[] = {
        {"alice won", cSubstatusWon, cSubstatusResigned, true, "Effects/Victory01"},
        {"alice resigned", cSubstatusResigned, cSubstatusWon, true, "Effects/Defeated01"},
        {"the game goes on", cSubstatusNone, cSubstatusNone, false, nullptr},
    };
    const std::vector<uint8_t> state = firstState(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mClient.clearGames(0);
        GameRecord* record =
            listGame(5, state, {{"alice", "orcs", c.alice}, {"bob", "humans", c.bob}});
        record->mTurnCount = 0;
        record->mIsComplete = c.complete;
        for (const auto& player : record->mPlayers)
            if (player->mSubstatus != cSubstatusNone)
                player->mStatus = cGameInactive;
        open(5);
        cocos2d::CCDirector::sharedDirector()->tick(0);
        auto* scene = dynamic_cast<GameScene*>(gGameScene);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->mGame->mActions.empty());
        EXPECT_FALSE(scene->mGame->isReplaying());
        if (c.effect == nullptr) {
            EXPECT_EQ(scene->mEndEffectPuppet, nullptr);
            continue;
        }
        ASSERT_NE(scene->mEndEffectPuppet, nullptr);
        EXPECT_TRUE(scene->mEndEffectPuppet->getIsVisible());
        EXPECT_EQ(scene->mEndEffectPuppet->getPuppetIndex(), PuppetRegistry::loadPuppet(c.effect));
    }
}

TEST_F(GameOpeningTest, TheGameViewRowsReachTheSceneAndTheFlag) {
    auto* scene = new AppearingScene();
    cocos2d::CCDirector::sharedDirector()->runWithScene(scene);
    cocos2d::CCDirector::sharedDirector()->tick(0);
    scene->release();
    call("showGameView");
    EXPECT_TRUE(mPage.gameViewShown());
    EXPECT_EQ(scene->mAppeared, 1);
    call("hideGameView");
    EXPECT_FALSE(mPage.gameViewShown());

    // Closing with no game scene still clears the flag and the id.
    call("showGameView");
    mHandler->mCurrentGameID = 5;
    call("closeGameView");
    EXPECT_FALSE(mPage.gameViewShown());
    EXPECT_EQ(call("getCurrentGame"), "0");
}

TEST_F(GameRowsTest, OpeningRequestsAreLeftForTheUpdate) {
    struct Case {
        const char* function;
        nlohmann::json arguments;
        int64_t toOpen;
        int64_t deferred;
        bool overlay;
        size_t sounds;
        bool fetch = false; // the opening asks the service for the game first
    };
    const Case cases[] = {
        {"selectGame", {"42", true}, 42, 0, true, 1},
        {"selectGame", {"42"}, 0, 0, true, 1}, // too few: only the sound
        {"selectGame", {"game 42", false}, 0, 0, false, 1},
        {"selectGameDeferred", {"43", false}, 0, 43, false, 1},
        {"reloadGame", {"44"}, 44, 0, false, 0, true},
        {"reloadGame", {"no game"}, 0, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        mHandler->mGameToOpen = 0;
        mHandler->mDeferredGameID = 0;
        mHandler->mShowLoadingOverlay = true;
        mHandler->mFetchGameToOpen = false;
        mAudio->clear();
        EXPECT_EQ(call(c.function, c.arguments), std::nullopt);
        EXPECT_EQ(mHandler->mGameToOpen, c.toOpen) << c.function << c.arguments;
        EXPECT_EQ(mHandler->mDeferredGameID, c.deferred) << c.function << c.arguments;
        EXPECT_EQ(mHandler->mShowLoadingOverlay, c.overlay) << c.function << c.arguments;
        EXPECT_EQ(soundsPlayed(cBattleSound), c.sounds) << c.function << c.arguments;
        EXPECT_EQ(mHandler->mFetchGameToOpen, c.fetch) << c.function << c.arguments;
    }
    EXPECT_TRUE(statements().empty());

    mHandler->mGamesListBuilt = true;
    call("manualRequestGamesList");
    EXPECT_TRUE(mHandler->mGamesListRequested);
    EXPECT_FALSE(mHandler->mGamesListBuilt);
    call("enableGamesList", {true});
    EXPECT_TRUE(mHandler->mGamesListEnabled);
    EXPECT_EQ(pageFocusElement(), "ChatInput");
}

TEST_F(GameRowsTest, ChatTypedPostsAndShowsALineCutAtAWholeCharacter) {
    mClient.setNickname("alice");
    struct Case {
        int64_t current;
        std::string typed;
        std::string line; // posted and shown; empty: neither
    };
    // Without a game whose chat can take it, a line is marked not sent and
    // given back: never posted, never dropped silently.
    const std::string ascii(200, 'a');
    std::string twoByte; // "é" 100 times: the cut falls inside the 71st
    for (int i = 0; i < 100; ++i)
        twoByte += "\xC3\xA9";
    const Case cases[] = {
        {0, "hello", ""},
        {5, "  \t ", ""},
        {5, "", ""},
        {5, ascii, ascii.substr(0, 141)},
        {5, twoByte, twoByte.substr(0, 140)},
        {5, "say \"hi\"", "say \"hi\""},
    };
    std::vector<std::string> expectedPosts;
    for (const Case& c : cases) {
        mHandler->mCurrentGameID = c.current;
        const size_t before = statements().size();
        call("chatTyped", {c.typed});
        const std::vector<std::string> ran(statements().begin() + ptrdiff_t(before),
                                           statements().end());
        if (c.current == 0) {
            EXPECT_EQ(ran, std::vector<std::string>{"chatNotSent(\"" + c.typed + "\");"});
            continue;
        }
        if (c.line.empty()) {
            EXPECT_TRUE(ran.empty()) << c.typed;
            continue;
        }
        expectedPosts.push_back(c.line);
        EXPECT_EQ(ran,
                  (std::vector<std::string>{"showChat(\"0\", \"" + escapedForPage(c.line) + "\");",
                                            "$('#ChatText').scrollTop(10000);"}))
            << c.typed;
    }
    std::vector<std::string> posted = postedLines();
    std::sort(posted.begin(), posted.end());
    std::sort(expectedPosts.begin(), expectedPosts.end());
    EXPECT_EQ(posted, expectedPosts);
}
