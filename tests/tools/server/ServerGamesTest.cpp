// The loopback server's games: the seed's games, Game/getGameList with its
// hash kept across a restart, and the hash over the stored rows.

#include "ServerTestSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include "service/BSecureStorage.h"
#include "service/WebService.h"

namespace {

// Three accounts and three games: alice plays in games 11 and 12 but not 13, which only Carol and
// Bob play. Game 12 has no lastTurn and no state, and game 11 sets no method.
const std::string cSeed =
    "<ServerSeed>"
    "<Account login='alice@example.org' password='pw' nickname='Alice' home='2' avatar='P|1'/>"
    "<Account login='bob@example.org' password='pw' nickname='Bob'/>"
    "<Account login='carol@example.org' password='pw' nickname='Carol'/>"
    "<Game id='11' created='2026-03-01 10:00:00' lastTurn='2026-03-02 08:30:00' "
    "creator='Alice' turnPlayer='Bob' turns='6' state='AAECAw=='>"
    "<Player name='Alice' civ='orcs' avatar='P|1' home='2' away='3' build='1039'/>"
    "<Player name='Bob' civ='dwarves' home='1' away='5' chats='2' taunt='1'/></Game>"
    "<Game id='12' created='2026-03-03 09:00:00' creator='Bob' method='MATCHMADE' "
    "turnPlayer='Alice' matchmade='1'>"
    "<Player name='Bob' civ='humans'/><Player name='Alice' civ='kx4a'/></Game>"
    "<Game id='13' created='2026-03-03 09:00:00' creator='Carol' complete='1'>"
    "<Player name='Carol' status='inactive' substatus='won'/>"
    "<Player name='Bob' substatus='lost'/></Game>"
    "</ServerSeed>";

class ServerGamesTest : public ServerFolderTest {
protected:
    // A server on the test folder's database and a fresh client logged in
    // as alice.
    void start(WebService& client) {
        // The database file lives in the test folder, so a second call to start after the server
        // is reset opens the rows the first run stored.
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed = writeSeed("seed.xml", cSeed);
        mServer = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mServer->start()) << mServer->error();
        client.setSecureStorage(&mStore);
        client.setDeviceIdProvider([] { return std::string("device-01"); });
        const std::string base = mServer->baseUrl();
        // All four base URLs point at the one loopback server.
        client.setBaseUrls(base, base, base, base);
        // Login on the next lines reads these stored credentials from mStore, so they must be set
        // before it runs.
        mStore.setStoredUsername("alice@example.org");
        mStore.setStoredPassword("pw");
        ASSERT_EQ(client.login(), 0);
    }

    static std::vector<int64_t> ids(WebService& client) {
        // mGames is read under the shared game-data mutex so that it is not walked while the
        // client changes it.
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        std::vector<int64_t> out;
        for (const auto& record : client.mGames)
            out.push_back(record->mGameID);
        return out;
    }

    BSecureStorage mStore;
    std::unique_ptr<LoopbackServer> mServer;
};

} // namespace

TEST_F(ServerGamesTest, ThePlayersGamesComeWithoutStateAndTheSameHashAfterARestart) {
    std::string hash;
    {
        WebService client;
        start(client);
        ASSERT_EQ(client.getGameList(), 0);
        // Game 13 is left out because Alice is not one of its players.
        EXPECT_EQ(ids(client), (std::vector<int64_t>{12, 11}));
        hash = client.mGamesHash;
        // The hash is 64 characters long.
        EXPECT_EQ(hash.size(), 64u);
        client.withGame(11, [](GameRecord* game) {
            ASSERT_NE(game, nullptr);
            // The seed gives game 11 a state, but the list reply carries none.
            EXPECT_EQ(game->mStateData, nullptr);
            EXPECT_EQ(game->mTurnCount, 6);
            // 1772440200 is the seed's lastTurn of 2026-03-02 08:30:00 read as UTC, the same pair
            // that formatServerTime checks below.
            EXPECT_EQ(game->mLastTurnTime, 1772440200);
            EXPECT_TRUE(game->mHasLastTurnTime);
            // With no method in the seed, the game comes back as CUSTOM.
            EXPECT_EQ(game->mCreationMethod, "CUSTOM");
            EXPECT_EQ(game->getLocalPlayerGameState("Alice"), cOpponentsTurn);
            ASSERT_EQ(game->mPlayers.size(), 2u);
            EXPECT_TRUE(game->mPlayers[0]->mIsLocal);
            // Alice's colour of 2 matches her home value, and Bob's colour of 5 matches his away
            // value.
            EXPECT_EQ(game->mPlayers[0]->mColor, 2);
            EXPECT_EQ(game->mPlayers[0]->mBuildVersion, 1039);
            EXPECT_EQ(game->mPlayers[1]->mColor, 5);
            EXPECT_EQ(game->mPlayers[1]->mCivName, "dwarves");
            EXPECT_EQ(game->mPlayers[1]->mNewChatCount, 2);
            EXPECT_EQ(game->mPlayers[1]->mPlayTaunt, 1);
        });
        client.withGame(12, [](GameRecord* game) {
            ASSERT_NE(game, nullptr);
            EXPECT_FALSE(game->mHasLastTurnTime);
            EXPECT_EQ(game->mWasMatchmade, 1);
            EXPECT_EQ(game->getLocalPlayerGameState("Alice"), cMyTurn);
        });
        // Unchanged: the reply holds only the hash and the list stays.
        ASSERT_EQ(client.getGameList(), 0);
        EXPECT_EQ(ids(client), (std::vector<int64_t>{12, 11}));
        EXPECT_EQ(client.mGamesHash, hash);
        // The server stops while the client still lives, and the database file stays in the folder
        // for the restart below.
        mServer.reset();
    }
    WebService client;
    start(client);
    ASSERT_EQ(client.getGameList(), 0);
    EXPECT_EQ(client.mGamesHash, hash);
    EXPECT_EQ(ids(client), (std::vector<int64_t>{12, 11}));
    // With an auth key the server did not issue, getGameList returns 1 instead of 0.
    client.setAuthKey("stale");
    EXPECT_EQ(client.getGameList(), 1);
}

TEST(ServerGamesHashTest, AnyChangedFieldChangesTheHash) {
    ServerGame game;
    game.mId = 1;
    game.mCreationPlayer = "a";
    game.mPlayers.resize(2);
    game.mPlayers[0].mName = "a";
    game.mPlayers[1].mName = "b";
    // A single game with two named players serves as the reference. Hashing it twice must give the
    // same value.
    const std::string base = gamesHash({game});
    EXPECT_EQ(gamesHash({game}), base);
    const std::vector<std::function<void(ServerGame&)>> changes = {
        [](ServerGame& g) { g.mTurnCount = 1; },
        [](ServerGame& g) { g.mLastTurnTime = 0; },
        [](ServerGame& g) { g.mStateDigest = "x"; },
        [](ServerGame& g) { g.mStateSize = 9; },
        [](ServerGame& g) { g.mCurrentTurnPlayer = "b"; },
        [](ServerGame& g) { g.mPlayers[1].mNewChatCount = 1; },
        [](ServerGame& g) { g.mPlayers[0].mSubstatus = "won"; },
        [](ServerGame& g) { g.mPlayers.pop_back(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Each change works on a fresh copy, so it is tested alone against the untouched game.
        ServerGame changed = game;
        changes[i](changed);
        // The index in the message names the change that left the hash unchanged.
        EXPECT_NE(gamesHash({changed}), base) << i;
    }
    // An empty list must not hash the same as a list of one game.
    EXPECT_NE(gamesHash({}), base);
}

TEST(ServerGamesHashTest, TimesAreWrittenAsTheServiceWritesThem) {
    // Times are written as UTC in year-month-day hour:minute:second form.
    EXPECT_EQ(formatServerTime(0), "1970-01-01 00:00:00");
    EXPECT_EQ(formatServerTime(1772440200), "2026-03-02 08:30:00");
}

TEST_F(ServerGamesTest, ASeedGameThatDoesNotReadStopsTheServer) {
    // The rows are: an id of zero, an unreadable creation time, a missing creator, a non-numeric
    // turn count, an unknown child element, and a repeated id.
    const char* games[] = {
        "<Game id='0' created='2026-03-01 10:00:00' creator='a'/>",
        "<Game id='1' created='soon' creator='a'/>",
        "<Game id='1' created='2026-03-01 10:00:00'/>",
        "<Game id='1' created='2026-03-01 10:00:00' creator='a' turns='x'/>",
        "<Game id='1' created='2026-03-01 10:00:00' creator='a'><Chat/></Game>",
        // two games under one id
        ("<Game id='1' created='2026-03-01 10:00:00' creator='a'/>"
         "<Game id='1' created='2026-03-01 10:00:00' creator='b'/>"),
    };
    for (const char* game : games) {
        SCOPED_TRACE(game);
        // The folder is wiped so that each row starts with no database left by the row before it.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed = writeSeed("seed.xml", std::string("<ServerSeed>") + game + "</ServerSeed>");
        LoopbackServer server(options);
        EXPECT_FALSE(server.start());
        // The error must mention the seed, which shows the failure came from reading it.
        EXPECT_NE(server.error().find("seed"), std::string::npos) << server.error();
    }
}
