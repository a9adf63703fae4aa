// Two people on one game, each acting in an order the other does not see:
// alice through the program (the bridge, the board's submit, the list's
// rebuild and the per-frame update), bob through a client of his own, both
// on one loopback server. Neither an acceptance nor a turn is lost, and the
// board always comes to show the newest state the server holds.

#include "GameOpeningTestSupport.h"

#include "shell/bridge/BridgeUpdate.h"
#include "shell/games/GameCreation.h"
#include "shell/games/KeptTurn.h"
#include "shell/page/GamesListPage.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"
#include "rules/entity/Entity.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/TileRack.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "scene/GameScene.h"
#include "scene/ShellServices.h"
#include "scene/widgets/MessageLayer.h"
#include "scene/widgets/Button.h"
#include "service/ListNotifications.h"
#include "service/ServiceWorkers.h"
#include "tools/server/ServerGames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* cSeed = "<ServerSeed>"
                              "<Account login='alice' password='pw-a' nickname='alice'/>"
                              "<Account login='bob' password='pw-b' nickname='bob'/>"
                              "</ServerSeed>";

// The board's navigation as the shell answers it, on the test's client.
class TestShellServices : public ShellServices {
public:
    TestShellServices(WebService& client, CocosV8Handler& handler)
        : mClient(client), mHandler(handler) {}
    void gotoGame(int64_t gameId, bool followUp) override {
        ::gotoGame(mClient, &mHandler, gameId, followUp);
    }
    void shownStateReplaced(int64_t gameId, int64_t version) override {
        if (mHandler.mCurrentGameID == gameId)
            mHandler.mShownStateVersion = version;
    }
    bool keepTurnForNextLogin(RefusedTurn turn) override {
        mKeptState = turn.state;
        return ::keepTurnForNextLogin(mClient, std::move(turn));
    }
    // The state of the last turn handed over to be kept.
    std::vector<uint8_t> mKeptState;

private:
    WebService& mClient;
    CocosV8Handler& mHandler;
};

class TwoSeatsTest : public GameOpeningTest {
protected:
    void SetUp() override {
        GameOpeningTest::SetUp();
        // Tests of other pages may have let the content go since the data
        // were loaded for the run.
        if (civId("orcs") < 0) {
            ASSERT_TRUE(Database::init());
            ASSERT_TRUE(SettingsManager::instance().init());
        }
        mFolder = std::filesystem::temp_directory_path() /
                  ("tarnwick-two-seats-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        std::ofstream(mFolder / "seed.xml") << cSeed;
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.seed = mFolder / "seed.xml";
        mSeats = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mSeats->start()) << mSeats->error();
        const std::string base = mSeats->baseUrl();
        mBob.setSecureStorage(&mBobStore);
        mBob.setBaseUrls(base, base, base, base);
        mBob.setStoredUsername("bob");
        mBob.setStoredPassword("pw-b");
        ASSERT_EQ(mBob.login(), 0);
        // alice's client last: the program's games list is hers.
        mClient.setBaseUrls(base, base, base, base);
        mClient.mLoggedIn = false;
        mStore.setStoredUsername("alice");
        mStore.setStoredPassword("pw-a");
        ASSERT_EQ(mClient.login(), 0);
        mHandler->setWorkers(mWorkers);
        mServices = std::make_unique<TestShellServices>(mClient, *mHandler);
        setShellServices(mServices.get());
        setShellMillisecondClock([this] { return mNow; });
    }
    void TearDown() override {
        mWorkers.quit();
        setShellMillisecondClock({});
        setShellServices(nullptr);
        setGamesList(&mClient);
        GameOpeningTest::TearDown();
        mSeats.reset();
        std::filesystem::remove_all(mFolder);
    }

    // Bob's own client acts; the program's games list stays alice's.
    template <typename Act>
    auto asBob(Act act) {
        setGamesList(nullptr);
        auto result = act();
        setGamesList(&mClient);
        return result;
    }
    std::vector<uint8_t> bobsState(int64_t id) { return stateHeldBy(mBob, id); }
    std::vector<uint8_t> stateHeldBy(WebService& client, int64_t id) {
        return client.withGame(id, [](const GameRecord* record) {
            return record != nullptr && record->mStateData != nullptr
                       ? std::vector<uint8_t>(record->mStateData.get(),
                                              record->mStateData.get() + record->mStateSize)
                       : std::vector<uint8_t>();
        });
    }
    // The state bob accepts an invitation with: the one he holds, with his
    // side set up for the civ; empty when it does not load.
    std::vector<uint8_t> bobsAcceptance(int64_t id, const std::string& civ) {
        return asBob([&] {
            Game* game = new Game();
            game->mCurrentPlayer = 1;
            std::vector<uint8_t> blob;
            const std::vector<uint8_t> held = bobsState(id);
            if (game->loadFromBuffer(held.data(), int32_t(held.size()), id, true) &&
                game->setUpFirstState(1, civId(civ)))
                blob = game->saveToBuffer();
            game->release();
            return blob;
        });
    }
    // Bob fetches alice's invitation and accepts it with the civ.
    void bobAccepts(int64_t id, const std::string& civ) {
        ASSERT_EQ(asBob([&] { return mBob.getGameState(id); }), 0);
        const std::vector<uint8_t> accepted = bobsAcceptance(id, civ);
        ASSERT_FALSE(accepted.empty());
        ASSERT_EQ(asBob([&] {
                      return mBob.matchAccepted(civ, id, accepted.data(),
                                                int32_t(accepted.size()));
                  }),
                  0);
    }
    // Bob plays his side on the state he holds (seat, his turn count).
    int bobPlays(int64_t id, int32_t seat, int32_t turns) { return playsOn(mBob, id, seat, turns); }
    // A client other than the program's plays that seat on the state it holds.
    int playsOn(WebService& client, int64_t id, int32_t seat, int32_t turns) {
        return asBob([&] {
            SelfPlay play{SelfPlayOptions{}};
            SelfPlayTurn turn;
            SelfPlayResult result;
            const std::vector<uint8_t> next =
                play.playTurn(stateHeldBy(client, id), seat, turns, turn, result);
            if (next.empty())
                return -1;
            // The count his client sends: the played game's own.
            Game* played = new Game();
            played->mCurrentPlayer = seat;
            const bool loaded =
                played->loadFromBuffer(next.data(), int32_t(next.size()), id, true);
            const int32_t count = played->mTurnCount;
            played->release();
            int32_t taunt = 0;
            return loaded ? client.submitTurn(id, next.data(), int32_t(next.size()), taunt, count,
                                              -1, -1)
                          : -1;
        });
    }
    ServerGame stored(int64_t id) {
        std::optional<ServerGame> game;
        mSeats->database().transaction([&] { game = ServerGames(mSeats->database()).find(id); });
        return game.value_or(ServerGame{});
    }
    GameScene* board() { return dynamic_cast<GameScene*>(gGameScene); }
    // The board's submit, confirmed without a taunt.
    void submitOnTheBoard() {
        ASSERT_NE(board(), nullptr);
        board()->onSubmitConfirmed(nullptr);
    }
    // The list as the program's poll brings it, drawn by the next update
    // (its notice goes to the test's handler, not the program's).
    void pollTheList() {
        setListNotificationHook(
            [this](const std::string& name) { onGamesListNotification(*mHandler, name); });
        gamesListThreadProc(mHandler.get(), mClient);
        installGamesListHooks();
        pass(1);
    }
    // One update after moving the clock on (no poll starts).
    void pass(uint32_t advance) {
        mNow += advance;
        mHandler->mLastGamesListPollTime = mNow;
        mHandler->update();
    }

    std::filesystem::path mFolder;
    std::unique_ptr<LoopbackServer> mSeats;
    BSecureStorage mBobStore;
    WebService mBob;
    ServiceWorkers mWorkers;
    std::unique_ptr<TestShellServices> mServices;
    uint32_t mNow = 5000000;
};

} // namespace

TEST_F(TwoSeatsTest, ATurnBuiltBeforeTheAcceptanceIsRefusedAndTheBoardFollowsTheServer) {
    int64_t id = 0;
    ASSERT_EQ(createGameWithCiv(mClient, "orcs", "bob", id), 0);
    open(id);
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(mHandler->mShownStateVersion, 1);

    // Bob accepts while alice's board shows the invitation as she made it.
    ASSERT_EQ(asBob([&] { return mBob.getGameState(id); }), 0);
    const std::vector<uint8_t> accepted = bobsAcceptance(id, "humans");
    ASSERT_FALSE(accepted.empty());
    ASSERT_EQ(asBob([&] {
                  return mBob.matchAccepted("humans", id, accepted.data(), int32_t(accepted.size()));
              }),
              0);

    // Her turn is refused; the board opens again on bob's state.
    const Game* before = gCurrentGame;
    submitOnTheBoard();
    EXPECT_EQ(stored(id).mTurnCount, 0);
    EXPECT_EQ(stored(id).mPlayers.at(1).mCiv, "humans");
    ASSERT_NE(gCurrentGame, nullptr);
    EXPECT_NE(gCurrentGame, before);
    EXPECT_EQ(stateOf(id), accepted);
    EXPECT_EQ(mHandler->mShownStateVersion, 2);

    // Played again there, it stands, and the board keeps its own turn.
    submitOnTheBoard();
    EXPECT_EQ(stored(id).mTurnCount, 1);
    EXPECT_EQ(stored(id).mStateVersion, 3);
    EXPECT_EQ(mHandler->mShownStateVersion, 3);
    rebuildGamesList(*mHandler);
    EXPECT_FALSE(mHandler->mShownGameMovedOn);

    // Bob's answer: the next list the program reads shows the game moved
    // on, and the board opens it again with bob's turn, once.
    ASSERT_EQ(asBob([&] { return mBob.getGameState(id); }), 0);
    ASSERT_EQ(bobPlays(id, 1, 1), 0);
    gamesListThreadProc(mHandler.get(), mClient);
    rebuildGamesList(*mHandler);
    EXPECT_TRUE(mHandler->mShownGameMovedOn);
    const Game* shown = gCurrentGame;
    pass(2001);
    EXPECT_NE(gCurrentGame, shown);
    EXPECT_EQ(mHandler->mShownStateVersion, 4);
    EXPECT_EQ(stateOf(id), [&] {
        const ServerGame game = stored(id);
        return std::vector<uint8_t>(game.mState.begin(), game.mState.end());
    }());
    EXPECT_FALSE(mHandler->mShownGameMovedOn);
    shown = gCurrentGame;
    rebuildGamesList(*mHandler);
    pass(2001);
    EXPECT_EQ(gCurrentGame, shown);
}

TEST_F(TwoSeatsTest, AnAcceptanceAfterTheCreatorsTurnKeepsThatTurn) {
    // Bob invites alice, who reads the invitation (the team screen).
    const std::vector<uint8_t> first = asBob([&] {
        Game* game = new Game();
        std::vector<uint8_t> blob;
        if (game->init(9) && game->setUpFirstState(0, civId("orcs")))
            blob = game->saveToBuffer();
        game->release();
        return blob;
    });
    int64_t id = 0;
    ASSERT_EQ(asBob([&] {
                  return mBob.createGame("alice", "orcs", first.data(), int32_t(first.size()), id);
              }),
              0);
    ASSERT_EQ(mClient.getGameState(id), 0);
    // Within the same poll, bob plays his first turn, then alice accepts.
    ASSERT_EQ(bobPlays(id, 0, 1), 0);
    const std::string bobsTurn = stored(id).mState;
    call("acceptGame", {"humans", std::to_string(id)});

    const ServerGame game = stored(id);
    EXPECT_EQ(game.mPlayers.at(1).mCiv, "humans");
    EXPECT_EQ(game.mTurnCount, 1);
    // The accepted state is bob's turn with alice's team set up.
    Game* loaded = new Game();
    loaded->mCurrentPlayer = 1;
    ASSERT_TRUE(loaded->loadFromBuffer(reinterpret_cast<const uint8_t*>(game.mState.data()),
                                       int32_t(game.mState.size()), id, true));
    Game* turn = new Game();
    turn->mCurrentPlayer = 1;
    ASSERT_TRUE(turn->loadFromBuffer(reinterpret_cast<const uint8_t*>(bobsTurn.data()),
                                     int32_t(bobsTurn.size()), id, true));
    EXPECT_EQ(loaded->mTurnCount, turn->mTurnCount);
    EXPECT_EQ(loaded->getPlayer(0)->mCivId, civId("orcs"));
    EXPECT_EQ(loaded->getPlayer(1)->mCivId, civId("humans"));
    loaded->release();
    turn->release();
    // The accepted game opens on the board.
    ASSERT_NE(gCurrentGame, nullptr);
    EXPECT_EQ(gCurrentGame->mGameID, id);
}

// The Dark Elves and the Dwarves through both seats: alice leads the Dark
// Elves from the program, bob answers with the Dwarves from his own client,
// and every state the server keeps deals each side only its own civ's tiles.
TEST_F(TwoSeatsTest, TheDarkElvesAndTheDwarvesMeetOnlineEachWithItsOwnTiles) {
    int64_t id = 0;
    ASSERT_EQ(createGameWithCiv(mClient, "darkelves", "bob", id), 0);
    bobAccepts(id, "dwarves");

    // Each seat's rack holds tiles of its own civ only.
    const auto expectOwnTiles = [&](const std::string& state) {
        Game* game = new Game();
        ASSERT_TRUE(game->loadFromBuffer(reinterpret_cast<const uint8_t*>(state.data()),
                                         int32_t(state.size()), id, true));
        for (int32_t seat = 0; seat < 2; ++seat) {
            const Player* player = game->getPlayer(seat);
            const ProtoCiv* civ = SettingsManager::instance().getCiv(player->mCivId);
            ASSERT_NE(civ, nullptr);
            EXPECT_EQ(civ->mName, seat == 0 ? "darkelves" : "dwarves");
            std::set<std::string> own;
            for (const auto& entry : civ->mTileAllocation->mEntries)
                for (const auto& tile : entry->mTiles)
                    own.insert(tile->mName);
            EntityGrid* rack = player->mTileRack;
            for (int32_t i = 0; i < rack->getSlotCount(); ++i)
                if (const Entity* tile = rack->getEntityAtIndex(i)) {
                    EXPECT_EQ(own.count(tile->getProto()->mName), 1u)
                        << civ->mName << " was dealt " << tile->getProto()->mName;
                }
        }
        game->release();
    };
    for (int32_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(mClient.getGameState(id), 0);
        open(id);
        ASSERT_NE(board(), nullptr);
        submitOnTheBoard();
        EXPECT_EQ(stored(id).mTurnCount, 2 * round - 1);
        expectOwnTiles(stored(id).mState);
        ASSERT_EQ(asBob([&] { return mBob.getGameState(id); }), 0);
        ASSERT_EQ(bobPlays(id, 1, round), 0);
        EXPECT_EQ(stored(id).mTurnCount, 2 * round);
        expectOwnTiles(stored(id).mState);
    }
    const ServerGame game = stored(id);
    EXPECT_EQ(game.mPlayers.at(0).mCiv, "darkelves");
    EXPECT_EQ(game.mPlayers.at(1).mCiv, "dwarves");
}

// While alice looks at one game's board, bob acts in her other game: the
// program's next poll of the list puts Next Game in place of a disabled GO
// when that game comes to her turn, and takes it away when it leaves it.
TEST_F(TwoSeatsTest, TheBoardsTurnButtonsFollowTheListThePollBrings) {
    int64_t shown = 0;
    int64_t other = 0;
    int64_t third = 0;
    // One invitation at a time: bob accepts each before the next.
    for (int64_t* id : {&shown, &other, &third}) {
        ASSERT_EQ(createGameWithCiv(mClient, "orcs", "bob", *id), 0);
        bobAccepts(*id, "humans");
    }
    for (const int64_t id : {other, third, shown}) {
        ASSERT_EQ(mClient.getGameState(id), 0);
        open(id);
        submitOnTheBoard();
        ASSERT_EQ(stored(id).mTurnCount, 1);
    }
    // The program's own drawing of the list.
    gamesPageHooks().rebuildGamesList = rebuildGamesList;
    pollTheList();
    ASSERT_NE(board(), nullptr);
    ASSERT_EQ(gCurrentGame->mGameID, shown);
    ASSERT_FALSE(gCurrentGame->isReplaying());

    struct Step {
        const char* what;
        std::function<int()> bobActs;
        bool waiting; // the other game is alice's to play
    };
    const Step steps[] = {
        {"nothing yet", [] { return 0; }, false},
        {"bob plays the other game",
         [&] {
             const int fetched = asBob([&] { return mBob.getGameState(other); });
             return fetched != 0 ? fetched : bobPlays(other, 1, 1);
         },
         true},
        {"bob resigns the other game",
         [&] {
             return asBob(
                 [&] { return mBob.updatePlayerStatus(other, cGameInactive, cSubstatusResigned); });
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(step.bobActs(), 0);
        pollTheList();
        GameScene* shownBoard = board();
        ASSERT_NE(shownBoard, nullptr);
        ASSERT_EQ(shownBoard->getGame()->mGameID, shown) << "the board stays on its game";
        EXPECT_EQ(shownBoard->mNextGameButton->getIsVisible(), step.waiting);
        EXPECT_EQ(shownBoard->mSubmitButton->getIsVisible(), !step.waiting);
        EXPECT_TRUE(step.waiting ? !shownBoard->mNextGameButton->mDisabled
                                 : shownBoard->mSubmitButton->mDisabled)
            << "the button shown is the one that can be used: Next Game, or a disabled GO";
    }

    // Bob answers on the board alice looks at: it opens again and replays
    // his turn, and a game that comes to her turn meanwhile (bob plays the
    // third) leaves the turn buttons hidden until the replay ends.
    ASSERT_EQ(asBob([&] { return mBob.getGameState(shown); }), 0);
    ASSERT_EQ(bobPlays(shown, 1, 1), 0);
    pollTheList();
    pass(2001);
    ASSERT_NE(board(), nullptr);
    ASSERT_EQ(gCurrentGame->mGameID, shown);
    ASSERT_TRUE(gCurrentGame->isReplaying());
    ASSERT_EQ(asBob([&] { return mBob.getGameState(third); }), 0);
    ASSERT_EQ(bobPlays(third, 1, 1), 0);
    pollTheList();
    EXPECT_FALSE(board()->mSubmitButton->getIsVisible());
    EXPECT_FALSE(board()->mNextGameButton->getIsVisible());
    {
        // The fast-forward tap runs inside the tick, under the game lock.
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        gCurrentGame->skipReplay();
    }
    EXPECT_TRUE(board()->mSubmitButton->getIsVisible()) << "alice's turn on the board";
    EXPECT_FALSE(board()->mNextGameButton->getIsVisible());
}

// One account in two copies of the program on one device: the second
// copy's login ends the first's while a turn waits on its board. The GO is
// refused for the ended login, which the page's login form then says,
// never the connection's notice; the turn goes with the account's next
// login when the game still stands where it was built; when the other copy
// played the turn meanwhile, the board shows the game as it stands and
// says why; another account's login drops it.
TEST_F(TwoSeatsTest, ATurnRefusedForAnEndedLoginGoesWithTheAccountsNextLogin) {
    enum class Then { NothingElse, TheCopyPlays, AnotherAccountLogsIn };
    for (const Then then : {Then::NothingElse, Then::TheCopyPlays, Then::AnotherAccountLogsIn}) {
        SCOPED_TRACE(int(then));
        int64_t id = 0;
        ASSERT_EQ(createGameWithCiv(mClient, "orcs", "bob", id), 0);
        bobAccepts(id, "humans");
        ASSERT_EQ(mClient.getGameState(id), 0);
        open(id);
        ASSERT_NE(board(), nullptr);
        ASSERT_EQ(stored(id).mTurnCount, 0);

        // The copy on this device logs in as alice.
        BSecureStorage copyStore;
        WebService copy;
        copy.setSecureStorage(&copyStore);
        // The program's client's device (the loopback client's fixed id).
        copy.setDeviceIdProvider([] { return std::string("device-01"); });
        const std::string base = mSeats->baseUrl();
        copy.setBaseUrls(base, base, base, base);
        // The program's client stays the installed games list.
        mClient.setBaseUrls(base, base, base, base);
        copyStore.setStoredUsername("alice");
        copyStore.setStoredPassword("pw-a");
        ASSERT_EQ(asBob([&] { return copy.login(); }), 0);

        newStatements();
        submitOnTheBoard();
        EXPECT_EQ(stored(id).mTurnCount, 0);
        const std::vector<uint8_t> played = mServices->mKeptState;
        EXPECT_FALSE(played.empty());
        // No notice on the board: the page tells it, at the next update.
        std::vector<std::string> notices;
        for (cocos2d::CCNode* child : *board()->getChildren())
            if (auto* notice = dynamic_cast<MessageLayer*>(child)) {
                cocos2d::CCNode* label = notice->getTextLabel();
                if (auto* ttf = dynamic_cast<cocos2d::CCLabelTTF*>(label))
                    notices.push_back(ttf->getString());
                else if (auto* bitmap = dynamic_cast<cocos2d::CCLabelBMFont*>(label))
                    notices.push_back(bitmap->getString());
                else
                    notices.push_back("?");
            }
        EXPECT_TRUE(notices.empty()) << notices.front();
        pass(1);
        const std::vector<std::string> told = newStatements();
        EXPECT_EQ(std::count(told.begin(), told.end(), "loginEnded(true);"), 1);
        EXPECT_EQ(std::count(told.begin(), told.end(), "loginEnded();"), 0);
        EXPECT_FALSE(mClient.isLoggedIn());
        EXPECT_TRUE(hasKeptTurn());

        if (then == Then::TheCopyPlays) {
            ASSERT_EQ(asBob([&] { return copy.getGameState(id); }), 0);
            ASSERT_EQ(playsOn(copy, id, 0, 1), 0);
        }
        if (then == Then::AnotherAccountLogsIn) {
            call("loginButton", {"bob", "pw-b"});
            ASSERT_TRUE(mClient.isLoggedIn());
            EXPECT_FALSE(hasKeptTurn());
            call("logoutButton", {"", ""});
        }
        const std::string copysState = stored(id).mState;
        call("loginButton", {"alice", "pw-a"});
        ASSERT_TRUE(mClient.isLoggedIn());
        EXPECT_FALSE(hasKeptTurn());
        const ServerGame game = stored(id);
        switch (then) {
        case Then::NothingElse:
            EXPECT_EQ(game.mTurnCount, 1);
            EXPECT_EQ(std::vector<uint8_t>(game.mState.begin(), game.mState.end()), played);
            break;
        case Then::TheCopyPlays:
            EXPECT_EQ(game.mTurnCount, 1);
            EXPECT_EQ(game.mState, copysState);
            EXPECT_NE(std::vector<uint8_t>(game.mState.begin(), game.mState.end()), played);
            break;
        case Then::AnotherAccountLogsIn:
            EXPECT_EQ(game.mTurnCount, 0);
            break;
        }
        // The board shows the game as the service holds it, with the
        // reason when the turn was not sent.
        if (then == Then::AnotherAccountLogsIn) {
            EXPECT_EQ(gCurrentGame, nullptr);
        } else {
            ASSERT_NE(board(), nullptr);
            ASSERT_NE(gCurrentGame, nullptr);
            EXPECT_EQ(gCurrentGame->mGameID, id);
            EXPECT_EQ(stateOf(id), std::vector<uint8_t>(game.mState.begin(), game.mState.end()));
            size_t stale = 0;
            for (cocos2d::CCNode* child : *board()->getChildren())
                if (dynamic_cast<MessageLayer*>(child) != nullptr)
                    ++stale;
            EXPECT_EQ(stale, then == Then::TheCopyPlays ? 1u : 0u);
        }
    }
}
