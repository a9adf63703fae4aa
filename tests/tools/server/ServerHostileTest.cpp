// What a hostile logged-in player tries against other players' games, posted
// to a running server on 127.0.0.1 as such a client would: texts made to
// bloat a victim's list, game ids and bot memories reused, wins the game's
// record does not hold, an invitation deleted under its invitee, turn counts
// that freeze a game, and more running games than the limit. The server has
// the sample content, as tarnwick-server with --root has.

#include "ServerBotTestSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include "rules/archive/ServerTurn.h"
#include "service/BSecureStorage.h"
#include "service/WebService.h"

namespace {

// The first state of game 30 (Alice's orcs against Bob's humans) and of
// the invitation 31 (Alice's orcs), as the rules set them up.
std::string game30State() {
    const std::vector<uint8_t> state = firstState(7, {{0, "orcs"}, {1, "humans"}});
    return {state.begin(), state.end()};
}
std::string game31State() {
    const std::vector<uint8_t> state = firstState(8, {{0, "orcs"}});
    return {state.begin(), state.end()};
}

// Alice to move in game 30 against Bob; Bob invited to game 31; Carol and
// Dan in 40 running games together; Vic and twelve inviters in none.
std::string seed() {
    std::string text = "<ServerSeed>"
                       "<Account login='alice' password='pw' nickname='Alice'/>"
                       "<Account login='bob' password='pw' nickname='Bob'/>"
                       "<Account login='carol' password='pw' nickname='Carol'/>"
                       "<Account login='dan' password='pw' nickname='Dan'/>"
                       "<Account login='vic' password='pw' nickname='Vic'/>"
                       "<Game id='30' created='2026-03-01 10:00:00' creator='Alice' "
                       "turnPlayer='Alice' state='" +
                       encodeBase64(game30State()) +
                       "'>"
                       "<Player name='Alice' civ='orcs'/><Player name='Bob' civ='humans'/></Game>"
                       "<Game id='31' created='2026-03-01 10:00:00' creator='Alice' "
                       "turnPlayer='Bob' state='" +
                       encodeBase64(game31State()) +
                       "'>"
                       "<Player name='Alice' civ='orcs'/><Player name='Bob'/></Game>";
    for (int i = 0; i < 12; ++i)
        text += "<Account login='inviter" + std::to_string(i) +
                "' password='pw' nickname='Inviter" + std::to_string(i) + "'/>";
    for (int id = 100; id < 140; ++id)
        text += "<Game id='" + std::to_string(id) +
                "' created='2026-03-01 10:00:00' creator='Carol' turnPlayer='Carol' "
                "state='c3RhcnQ='><Player name='Carol' civ='orcs'/>"
                "<Player name='Dan' civ='humans'/></Game>";
    return text + "</ServerSeed>";
}

std::string text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

FormFields turnFields(const std::string& id, const std::string& count) {
    return {{"gameid", id},
            {"tauntRequest", "0"},
            {"clientBuildVersion", "1039"},
            {"currentTurnCount", count}};
}

FormFields stateFields(const std::string& state, const std::string& status = "none",
                       const std::string& substatus = {}) {
    FormFields fields = {{"state", encodeBase64(state)}, {"status", status}};
    if (!substatus.empty())
        fields.emplace_back("substatus", substatus);
    fields.emplace_back("iscomplete", "0");
    return fields;
}

// The second form's fields for game 30 with a record of no commands.
FormFields recordFields(int32_t count, const std::string& status = "none",
                        const std::string& substatus = {}) {
    ServerTurn turn;
    turn.mPlayer = 0;
    turn.mTurn = count;
    FormFields fields = {{"gameID", "30"}, {"status", status}};
    if (!substatus.empty())
        fields.emplace_back("substatus", substatus);
    fields.emplace_back("serverTurn", encodeBase64(turn.toArchive()));
    return fields;
}

class ServerHostileTest : public ServerFolderTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        ASSERT_TRUE(loadSampleContent());
    }
    // A server on the test's database (seeded when new), with the bot Rook
    // when asked, and every account logged in.
    void start(bool withBot = false) {
        mClients.clear();
        mServer.reset();
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed = writeSeed("seed.xml", seed());
        if (withBot)
            options.bot = "Rook";
        mServer = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mServer->start()) << mServer->error();
        for (const char* name : {"alice", "bob", "carol", "dan", "vic"}) {
            mClients.emplace(name, ServiceClient(mServer->baseUrl()));
            ASSERT_TRUE(mClients.at(name).login(name, "pw"));
        }
    }
    const ServiceClient& as(const std::string& name) const { return mClients.at(name); }
    std::string post(const std::string& who, const std::string& path, const FormFields& before,
                     const FormFields& after = {}) const {
        const ServiceReplyText reply = as(who).post(path, before, after);
        return reply.mRoot + "/" + reply.mText;
    }
    std::optional<ServerGame> stored(int64_t id) {
        std::optional<ServerGame> game;
        mServer->database().transaction([&] { game = ServerGames(mServer->database()).find(id); });
        return game;
    }
    // A new game of who against opponent with a first state; its id, or -1.
    int64_t create(const std::string& who, const std::string& opponent) {
        const std::unique_ptr<GameRecord> game =
            as(who)
                .post("Game/createGame", createGameFields(opponent, "orcs"),
                      {{"state", base64(firstState(3, {{0, "orcs"}}))}})
                .game(opponent);
        return game != nullptr ? game->mGameID : -1;
    }
    std::string status(const std::string& who, int64_t id, const std::string& word,
                       const std::string& substatus = {}) const {
        FormFields after;
        if (!substatus.empty())
            after.emplace_back("substatus", substatus);
        after.emplace_back("iscomplete", "0");
        return post(who, "Game/updatePlayerStatus", {{"gameid", std::to_string(id)}, {"status", word}},
                    after);
    }

    std::unique_ptr<LoopbackServer> mServer;
    std::map<std::string, ServiceClient> mClients;
};

} // namespace

// A game created against Bob with a civ or creation method of 11 MB of
// double quotes would make his list too large to load: every text a game or
// an account stores is the content's or bounded as the client sends it.
TEST_F(ServerHostileTest, StoredTextsAreTheContentsCivsOrBoundedAsTheClientSendsThem) {
    start();
    const std::string quotes(11u << 20, '"');
    const auto creating = [](const std::string& civ, const std::string& method) {
        FormFields fields = createGameFields("Bob", civ);
        fields.back().second = method;
        return fields;
    };
    const std::string state = base64(firstState(3, {{0, "orcs"}}));
    const struct {
        const char* name;
        std::string who;
        std::string path;
        FormFields before;
        FormFields after;
        const char* expected;
    } rows[] = {
        {"civ of quotes",
         "vic",
         "Game/createGame",
         creating(quotes, "CUSTOM"),
         {{"state", state}},
         "Error/InvalidCiv"},
        {"civ the content has not",
         "vic",
         "Game/createGame",
         creating("kx4a", "CUSTOM"),
         {{"state", state}},
         "Error/InvalidCiv"},
        {"method of quotes",
         "vic",
         "Game/createGame",
         creating("orcs", quotes),
         {{"state", state}},
         "Error/InvalidCreationMethod"},
        {"method the client never sends",
         "vic",
         "Game/createGame",
         creating("orcs", "MATCHMADE"),
         {{"state", state}},
         "Error/InvalidCreationMethod"},
        {"matchmade with a civ of quotes",
         "alice",
         "Match/matchmake",
         {{"civName", quotes}},
         {},
         "Error/InvalidCiv"},
        {"accepted with a civ of quotes",
         "bob",
         "Game/matchAccepted",
         {{"civName", quotes}, {"gameid", "31"}},
         {{"state", state}},
         "Error/InvalidCiv"},
        {"chat line over 1024 bytes",
         "alice",
         "Chat/addGameChat",
         {{"gameid", "30"}, {"chat", std::string(1025, 'a')}},
         {},
         "Error/InvalidChat"},
        {"avatar over 128 bytes",
         "alice",
         "Accounts/updatePlayerAvatarByBrassmoorID",
         {{"avatar", std::string(129, 'a')}},
         {},
         "Error/InvalidAvatar"},
        {"nickname over 32 bytes",
         "alice",
         "Accounts/registerWithNickname",
         {{"reqUsername", "eve@example.org"},
          {"password", "pw"},
          {"nickname", std::string(33, 'E')}},
         {},
         "RegisterError/InvalidNickname"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(post(row.who, row.path, row.before, row.after), row.expected) << row.name;

    // The content's civ in any case is stored as the content spells it.
    const ServiceReplyText created =
        as("vic").post("Game/createGame", creating("ORCS", "CUSTOM"), {{"state", state}});
    ASSERT_EQ(created.mRoot, "Game");
    const std::optional<ServerGame> game = stored(std::stoll(created.attribute("id")));
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->mPlayers[0].mCiv, "orcs");
    EXPECT_EQ(game->mCreationMethod, "CUSTOM");
    // Bob's list stays small, and he can decline the invitation.
    const ServiceReplyText list = as("bob").post("Game/getGameList", {{"gameshash", ""}});
    EXPECT_EQ(list.mRoot, "Games");
    EXPECT_LT(list.mBody.size(), 8192u);
    EXPECT_EQ(status("bob", game->mId, "inactive", "declined"), "Success/");
}

// A game id is never given again, not after the game is removed nor after a
// restart.
TEST_F(ServerHostileTest, GameIdsAreNeverGivenAgain) {
    start();
    const int64_t first = create("bob", "Alice");
    ASSERT_GT(first, 31);
    ASSERT_EQ(status("bob", first, "inactive", "resigned"), "Success/");
    ASSERT_EQ(status("bob", first, "deleted"), "Success/");
    ASSERT_EQ(status("alice", first, "deleted"), "Success/");
    ASSERT_FALSE(stored(first).has_value());
    const int64_t second = create("bob", "Alice");
    EXPECT_GT(second, first);
    start();
    EXPECT_GT(create("bob", "Carol"), second);
}

// Alice's state the bot could not play is refused, and she removes the
// game; Bob's next game against the bot is answered after his first turn
// and every later one.
TEST_F(ServerHostileTest, TheBotForgetsARemovedGameAndAnswersTheNextOne) {
    start(true);
    const int64_t spoiled = create("alice", "Rook");
    ASSERT_GT(spoiled, 0);
    ASSERT_EQ(post("alice", "Game/submitTurn", turnFields(std::to_string(spoiled), "2"),
                   stateFields("no game at all")),
              "Error/InvalidTurn");
    ASSERT_EQ(status("alice", spoiled, "inactive", "resigned"), "Success/");
    ASSERT_EQ(status("alice", spoiled, "deleted"), "Success/");
    ASSERT_FALSE(stored(spoiled).has_value());

    const int64_t next = create("bob", "Rook");
    ASSERT_GT(next, spoiled);
    std::unique_ptr<GameRecord> game =
        as("bob").post("Game/getGameState", {}, {}, {{"gameid", std::to_string(next)}})
            .game("Bob");
    ASSERT_NE(game, nullptr);
    std::vector<uint8_t> state = stateOf(*game);
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t> mine = playedTurn(state, 0, 40 + round, 2 * round);
        ASSERT_EQ(post("bob", "Game/submitTurn",
                       turnFields(std::to_string(next), std::to_string(turnCountOf(mine))),
                       stateFields(text(mine))),
                  "Game/");
        const std::unique_ptr<GameRecord> answered = waitForTurn(as("bob"), next, "Bob");
        ASSERT_NE(answered, nullptr) << "round " << round;
        EXPECT_EQ(answered->mTurnCount, 2 * round + 2);
        state = stateOf(*answered);
    }
}

// A win counts only when the game's record ends with the opponent beaten:
// a claim of a result mid-game, in the first turn, on a state that is no
// game or without a state is refused, and no one has a win. The state is
// read for its winner only once the rules made it: a state that is no turn
// is refused as a turn, before anything reads it for a result.
TEST_F(ServerHostileTest, AWinCountsOnlyWhenTheStateHoldsIt) {
    start();
    const std::string first = game30State();
    ASSERT_FALSE(first.empty());
    const std::vector<uint8_t> honest = playedTurn({first.begin(), first.end()}, 0, 7, 0);
    const struct {
        const char* name;
        FormFields before;
        FormFields after;
        const char* expected;
    } rows[] = {
        {"active and won", turnFields("30", "2"), stateFields(first, "active", "won"),
         "Error/InvalidStatus"},
        {"no status but won", turnFields("30", "2"), stateFields(first, "none", "won"),
         "Error/InvalidStatus"},
        {"won in the first turn", turnFields("30", "2"), stateFields(first, "inactive", "won"),
         "Error/InvalidTurn"},
        {"lost in the first turn", turnFields("30", "2"), stateFields(first, "inactive", "lost"),
         "Error/InvalidTurn"},
        {"won on no game", turnFields("30", "2"), stateFields("won", "inactive", "won"),
         "Error/InvalidTurn"},
        {"won on a turn that wins nothing", turnFields("30", "2"),
         stateFields(text(honest), "inactive", "won"), "Error/ResultNotInState"},
        {"lost on a turn that loses nothing", turnFields("30", "2"),
         stateFields(text(honest), "inactive", "lost"), "Error/ResultNotInState"},
        {"won in a turn record",
         {},
         recordFields(2, "inactive", "won"),
         "Error/TurnRecordNotAccepted"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(post("alice", "Game/submitTurn", row.before, row.after), row.expected)
            << row.name;
    const std::optional<ServerGame> game = stored(30);
    ASSERT_TRUE(game.has_value());
    EXPECT_FALSE(game->mIsComplete);
    EXPECT_EQ(game->mPlayers[0].mSubstatus, "none");
    for (const char* who : {"alice", "bob"})
        EXPECT_EQ(as(who).post("Game/getMyWinStatsByCiv", {}).mBody,
                  "<player><civs></civs></player>")
            << who;
    EXPECT_EQ(post("alice", "Game/submitTurn", turnFields("30", "2"),
                   stateFields(text(honest))),
              "Game/");
}

// Deleting is for a finished game: an open invitation or a running game
// stays for both players, and the invitee can still accept.
TEST_F(ServerHostileTest, OnlyAFinishedGameIsDeleted) {
    start();
    EXPECT_EQ(status("alice", 31, "deleted"), "Error/StatusNotAllowed");
    EXPECT_EQ(status("bob", 31, "deleted"), "Error/StatusNotAllowed");
    EXPECT_EQ(status("alice", 30, "deleted"), "Error/StatusNotAllowed");
    EXPECT_EQ(post("bob", "Game/matchAccepted", {{"civName", "humans"}, {"gameid", "31"}},
                   {{"state", base64(acceptance(firstState(8, {{0, "orcs"}}), 1, "humans"))}}),
              "Success/");
    const std::optional<ServerGame> invitation = stored(31);
    ASSERT_TRUE(invitation.has_value());
    for (const ServerGamePlayer& player : invitation->mPlayers)
        EXPECT_EQ(player.mStatus, "active") << player.mName;

    ASSERT_EQ(status("alice", 30, "inactive", "resigned"), "Success/");
    EXPECT_EQ(status("alice", 30, "deleted"), "Success/");
    EXPECT_EQ(status("bob", 30, "deleted"), "Success/");
    EXPECT_FALSE(stored(30).has_value());
}

// A submit's count is the one the server expects next (its passed turns
// plus 2): an oversized or skipping count cannot freeze the game, and the
// honest turns go on.
TEST_F(ServerHostileTest, ASubmitsCountIsExactlyTheNextOne) {
    start();
    const struct {
        const char* count;
        const char* expected;
    } rows[] = {
        {"9223372036854775807", "Error/InvalidTurnCount"},
        {"2147483647", "Error/InvalidTurnCount"},
        {"3", "Error/InvalidTurnCount"},
        {"1", "Error/StaleTurn"},
        {"-5", "Error/StaleTurn"},
        {"99999999999999999999", "Error/InvalidTurnCount"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(post("alice", "Game/submitTurn", turnFields("30", row.count), stateFields("x")),
                  row.expected)
            << row.count;
    EXPECT_EQ(post("alice", "Game/submitTurn", {}, recordFields(INT32_MAX)),
              "Error/TurnRecordNotAccepted");
    EXPECT_EQ(stored(30)->mTurnCount, 0);
    const std::string first = game30State();
    const std::vector<uint8_t> alices = playedTurn({first.begin(), first.end()}, 0, 1, 0);
    EXPECT_EQ(post("alice", "Game/submitTurn", turnFields("30", "2"), stateFields(text(alices))),
              "Game/");
    EXPECT_EQ(post("bob", "Game/submitTurn", turnFields("30", "3"),
                   stateFields(text(playedTurn(alices, 1, 2, 1)))),
              "Game/");
    EXPECT_EQ(post("alice", "Game/submitTurn", {}, recordFields(4)), "Error/TurnRecordNotAccepted");
    EXPECT_EQ(stored(30)->mTurnCount, 2);
}

// Matchmaking keeps the limit of 40 running games: Carol and Dan, in 40
// games each, are refused and not queued, and the client's request answers
// that as a failure to queue (code 2); Alice is queued.
TEST_F(ServerHostileTest, MatchmakingKeepsTheRunningGamesLimit) {
    start();
    EXPECT_EQ(post("carol", "Match/matchmake", {{"civName", "orcs"}}),
              "Error/TooManyGamesAlready");
    EXPECT_EQ(post("alice", "Match/matchmake", {{"civName", "orcs"}}), "Success/Queued");
    // Dan would be matched with the waiting Alice.
    EXPECT_EQ(post("dan", "Match/matchmake", {{"civName", "humans"}}),
              "Error/TooManyGamesAlready");

    BSecureStorage store;
    WebService client;
    client.setSecureStorage(&store);
    client.setDeviceIdProvider([] { return std::string("device-01"); });
    client.setBaseUrls(mServer->baseUrl(), mServer->baseUrl(), mServer->baseUrl(),
                       mServer->baseUrl());
    client.setStoredUsername("carol");
    client.setStoredPassword("pw");
    ASSERT_EQ(client.login(), 0);
    int64_t id = 0;
    EXPECT_EQ(client.matchmake("orcs", id), 2);
    EXPECT_EQ(id, -1);
    int64_t queued = 0;
    mServer->database().transaction([&] {
        SqlStatement query = mServer->database().prepare("SELECT COUNT(*) FROM match_queue");
        queued = query.step() ? query.columnInt64(0) : -1;
    });
    EXPECT_EQ(queued, 1);
}

// Invitations cannot lock a player out. One player may have one unanswered
// invitation out to another: Alice's second one to Bob is refused until Bob
// answers the first. A player holds at most 10 from others: of twelve
// players inviting Vic, ten are taken, and the client of the eleventh gets
// its failure to create (code 1, the page's "GeneralGameCreateFailure").
// Vic then still creates his own game through the client's request.
TEST_F(ServerHostileTest, InvitationsCannotLockAPlayerOut) {
    start();
    const std::string state = base64(firstState(3, {{0, "orcs"}}));
    const auto invite = [&](const ServiceClient& who, const std::string& whom) {
        const ServiceReplyText reply =
            who.post("Game/createGame", createGameFields(whom, "orcs"), {{"state", state}});
        return reply.mRoot + "/" + reply.mText;
    };
    EXPECT_EQ(invite(as("alice"), "Bob"), "Error/AlreadyInvited");
    ASSERT_EQ(status("bob", 31, "inactive", "declined"), "Success/");
    EXPECT_EQ(invite(as("alice"), "Bob"), "Game/");
    EXPECT_EQ(invite(as("alice"), "Bob"), "Error/AlreadyInvited");
    EXPECT_EQ(invite(as("bob"), "Alice"), "Game/") << "the other way round is another one";

    const auto clientOf = [&](const std::string& login, BSecureStorage& store, WebService& client) {
        client.setSecureStorage(&store);
        client.setDeviceIdProvider([] { return std::string("device-01"); });
        client.setBaseUrls(mServer->baseUrl(), mServer->baseUrl(), mServer->baseUrl(),
                           mServer->baseUrl());
        client.setStoredUsername(login);
        client.setStoredPassword("pw");
        return client.login();
    };
    const std::vector<uint8_t> first = firstState(3, {{0, "orcs"}});
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        BSecureStorage store;
        WebService client;
        ASSERT_EQ(clientOf("inviter" + std::to_string(i), store, client), 0);
        int64_t id = 0;
        EXPECT_EQ(client.createGame("Vic", "orcs", first.data(), int32_t(first.size()), id),
                  i < 10 ? 0 : 1);
    }
    ServiceClient inviter(mServer->baseUrl());
    ASSERT_TRUE(inviter.login("inviter11", "pw"));
    EXPECT_EQ(invite(inviter, "Vic"), "Error/TooManyInvitations");

    BSecureStorage store;
    WebService vic;
    ASSERT_EQ(clientOf("vic", store, vic), 0);
    int64_t own = 0;
    EXPECT_EQ(vic.createGame("Alice", "orcs", first.data(), int32_t(first.size()), own), 0);
    EXPECT_GT(own, 0);
}
