// The loopback server's game, matchmaking and chat paths, posted as the
// client posts them: one row per request and reply kind, then what each
// request leaves stored (turns, statuses, the running-games limit, the
// matchmaking queue, chat counts, wins per civ) and how a game ends.

#include "ServerBotTestSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include "rules/archive/ServerTurn.h"

namespace {

// Logins are lowercase and nicknames capitalised; createGame and getUserRecordByNickname take
// nicknames or logins as the rows below show. Only alice has colours and an avatar, which
// TheUserRecordCarriesColoursAndAvatar reads back.
const std::string cAccounts =
    "<Account login='alice' password='pw' nickname='Alice' home='2' away='4' avatar='P|1'/>"
    "<Account login='bob' password='pw' nickname='Bob'/>"
    "<Account login='carol' password='pw' nickname='Carol'/>";

// Alice's finished games: two won with orcs (one written Orcs), one lost.
const std::string cFinishedGames =
    "<Game id='21' created='2026-03-01 10:00:00' creator='Alice' complete='1'>"
    "<Player name='Alice' status='inactive' substatus='won' civ='orcs'/>"
    "<Player name='Bob' status='inactive' substatus='lost' civ='humans'/></Game>"
    "<Game id='22' created='2026-03-01 10:00:00' creator='Bob' complete='1'>"
    "<Player name='Bob' status='inactive' substatus='lost' civ='humans'/>"
    "<Player name='Alice' status='inactive' substatus='won' civ='Orcs'/></Game>"
    "<Game id='23' created='2026-03-01 10:00:00' creator='Bob' complete='1'>"
    "<Player name='Bob' status='inactive' substatus='won' civ='dwarves'/>"
    "<Player name='Alice' status='inactive' substatus='lost' civ='dwarves'/></Game>";

// The id the next created game gets.
const std::string cNewGame = "24";

// The text's bytes with no terminator. The server here starts without content, so these short
// blobs are taken as game states.
std::vector<uint8_t> blobOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Bytes that are no text: every byte value, over several base64 lines.
std::vector<uint8_t> binaryState() {
    // 600 bytes of i * 7 cut to eight bits. Since 7 and 256 share no factor, i = 0..255 already
    // hit each byte value once; for example, i = 37 gives 259, kept as 3.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 600; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7));
    return bytes;
}

// count: the client's own turn count after its turn (it starts at 1).
FormFields submitFields(const std::string& id, int taunt, int count) {
    // The server sets its own turn count: after Alice's first submit with count 2, the stored
    // count is 1.
    return {{"gameid", id},
            {"tauntRequest", std::to_string(taunt)},
            {"clientBuildVersion", "1039"},
            {"currentTurnCount", std::to_string(count)}};
}

// Fields follow the form's order: state, status, then substatus only when one is given, then
// iscomplete, which is always "0".
FormFields stateFields(const std::vector<uint8_t>& state, const std::string& status,
                       const std::string& substatus = {}) {
    FormFields fields = {{"state", base64(state)}, {"status", status}};
    if (!substatus.empty())
        fields.emplace_back("substatus", substatus);
    fields.emplace_back("iscomplete", "0");
    return fields;
}

class ServerGameRoutesTest : public ServerFolderTest {
protected:
    // Each start writes a fresh seed of the three accounts plus games, so the ids of new games
    // follow the seeded ones. The default seed gives 21 to 23, which makes the next one cNewGame.
    void start(const std::string& games = cFinishedGames) {
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed = writeSeed("seed.xml", "<ServerSeed>" + cAccounts + games + "</ServerSeed>");
        mServer = std::make_unique<LoopbackServer>(options);
        // Each client logs in by login name with "pw"; a failed login stops the test here, before
        // any request is posted.
        ASSERT_TRUE(mServer->start()) << mServer->error();
        for (const char* name : {"alice", "bob", "carol"}) {
            mClients.emplace(name, ServiceClient(mServer->baseUrl()));
            ASSERT_TRUE(mClients.at(name).login(name, "pw"));
        }
        // A client holding a key the server never issued, for the NotLoggedIn rows.
        mClients.emplace("nobody", ServiceClient(mServer->baseUrl(), "no-such-key"));
    }
    // An unknown name throws std::out_of_range from map::at and does not make a new client.
    const ServiceClient& as(const std::string& name) const { return mClients.at(name); }

    // Alice's game against Bob, accepted by Bob: game cNewGame, Alice to move.
    void startGame() {
        // Alice creates with orcs and Bob accepts with humans, so the game stands at Alice's first
        // move.
        ASSERT_EQ(as("alice")
                      .post("Game/createGame", createGameFields("Bob", "orcs"),
                            {{"state", base64(blobOf("first"))}})
                      .mRoot,
                  "Game");
        ASSERT_EQ(as("bob")
                      .post("Game/matchAccepted", {{"civName", "humans"}, {"gameid", cNewGame}},
                            {{"state", base64(blobOf("accepted"))}})
                      .mRoot,
                  "Success");
    }
    // The game id goes in the leading fields as "gameid"; the rows below show that "gameID" there
    // is refused.
    std::unique_ptr<GameRecord> gameFor(const std::string& name, const std::string& nickname,
                                        const std::string& id = cNewGame) const {
        return as(name).post("Game/getGameState", {}, {}, {{"gameid", id}}).game(nickname);
    }
    // Reads the stored row through ServerGames inside one database transaction, not through a
    // reply.
    std::optional<ServerGame> stored(int64_t id) {
        std::optional<ServerGame> game;
        mServer->database().transaction([&] { game = ServerGames(mServer->database()).find(id); });
        return game;
    }

    std::unique_ptr<LoopbackServer> mServer;
    std::map<std::string, ServiceClient> mClients;
};

// Two pointers to one command, so the archive's command count is 2; the request test checks those
// bytes before it rewrites them.
std::string turnRecordArchive(ServerGameCommand& command) {
    ServerTurn turn;
    turn.mPlayer = 1;
    turn.mTaunt = 1;
    turn.mTurn = 3;
    turn.mCommands = {&command, &command};
    return turn.toArchive();
}

} // namespace

// Each row one request as the client posts it, in order: the reply's root
// and text (for an "Error", the error's name).
TEST_F(ServerGameRoutesTest, EachRequestAnswersWithItsReplyKinds) {
    start();
    // The command's three values only need to make a well-formed record; each test that uses the
    // record expects the server to refuse it.
    ServerGameCommand command(4, 2, GridSlot(1, 2));
    const std::string archive = turnRecordArchive(command);
    const std::string record = encodeBase64(archive);
    // The two commands' count made one no archive could hold: the count
    // (8 bytes) and the item version (4) end the archive of a record
    // without commands.
    std::string huge = archive;
    // The offset of the count is found from a record without commands, then checked to hold 2 in
    // little-endian order before it is replaced.
    const size_t count = ServerTurn().toArchive().size() - 12;
    ASSERT_EQ(huge.substr(count, 8), std::string("\x02\0\0\0\0\0\0\0", 8));
    // Read the same way, the new bytes give 0x10000000, which is 268,435,456 commands.
    huge.replace(count, 8, std::string("\0\0\0\x10\0\0\0\0", 8));
    const std::string hugeCount = encodeBase64(huge);
    // before and after are the form fields on either side of the state, and leading is posted
    // ahead of both.
    struct Row {
        const char* who;
        const char* path;
        FormFields before;
        FormFields after;
        const char* root;
        const char* text;
        FormFields leading = {};
    };
    // The rows run in order and each builds on the last. Row one creates game 24, so the later
    // invite of Bob gives AlreadyInvited. Carol, not yet invited, makes the empty state the only
    // fault in its row. Bob can read the game before accepting, and Carol never can. After the
    // acceptance, Bob's early submit gives NotYourTurn. Alice's bogus status is refused before her
    // valid submit hands the turn on. Alice's second matchmake finds her queued, and Bob's humans
    // then match her and reply with a Game.
    const std::vector<Row> rows = {
        {"alice",
         "Game/createGame",
         createGameFields("Bob", "orcs"),
         {{"state", base64(blobOf("first"))}},
         "Game",
         ""},
        {"alice",
         "Game/createGame",
         createGameFields("alice", "orcs"),
         {{"state", base64(blobOf("first"))}},
         "Error",
         "DuplicatePlayer"},
        {"alice",
         "Game/createGame",
         createGameFields("Nobody", "orcs"),
         {{"state", base64(blobOf("first"))}},
         "Error",
         "InvalidPlayer"},
        {"alice",
         "Game/createGame",
         createGameFields("Bob", "orcs"),
         {{"state", base64(blobOf("first"))}},
         "Error",
         "AlreadyInvited"},
        {"alice",
         "Game/createGame",
         createGameFields("Carol", "orcs"),
         {{"state", ""}},
         "Error",
         "InvalidState"},
        {"nobody",
         "Game/createGame",
         createGameFields("Bob", "orcs"),
         {{"state", base64(blobOf("first"))}},
         "Error",
         "NotLoggedIn"},
        {"alice", "Game/getUserRecordByNickname", {{"invAccount", "bob"}}, {}, "player", ""},
        {"alice",
         "Game/getUserRecordByNickname",
         {{"invAccount", "Nobody"}},
         {},
         "Error",
         "InvalidPlayer"},
        {"bob", "Game/getGameState", {}, {}, "Game", "", {{"gameid", cNewGame}}},
        {"bob", "Game/getGameState", {}, {}, "Error", "InvalidGameID", {{"gameID", cNewGame}}},
        {"carol", "Game/getGameState", {}, {}, "Error", "InvalidGameID", {{"gameid", cNewGame}}},
        {"bob",
         "Game/matchAccepted",
         {{"civName", "humans"}, {"gameid", cNewGame}},
         {{"state", base64(blobOf("accepted"))}},
         "Success",
         ""},
        {"bob", "Game/submitTurn", submitFields(cNewGame, 0, 2),
         stateFields(blobOf("turn"), "none"), "Error", "NotYourTurn"},
        {"alice", "Game/submitTurn", submitFields(cNewGame, 0, 2),
         stateFields(blobOf("turn"), "bogus"), "Error", "InvalidStatus"},
        {"alice", "Game/submitTurn", submitFields(cNewGame, 0, 2),
         stateFields(blobOf("turn"), "none"), "Game", ""},
        {"bob",
         "Game/submitTurn",
         {},
         {{"gameID", cNewGame}, {"status", "none"}, {"serverTurn", "!!"}},
         "Error",
         "TurnRecordNotAccepted"},
        {"bob",
         "Game/submitTurn",
         {},
         {{"gameID", cNewGame}, {"status", "none"}, {"serverTurn", record}},
         "Error",
         "TurnRecordNotAccepted"},
        {"nobody",
         "Game/submitTurn",
         {},
         {{"gameID", cNewGame}, {"status", "none"}, {"serverTurn", record}},
         "Error",
         "TurnRecordNotAccepted"},
        {"alice",
         "Game/updatePlayerStatus",
         {{"gameid", cNewGame}, {"status", "bogus"}},
         {{"iscomplete", "0"}},
         "Error",
         "InvalidStatus"},
        {"alice",
         "Game/updatePlayerStatus",
         {{"gameid", cNewGame}, {"status", "active"}},
         {{"substatus", "none"}, {"iscomplete", "0"}},
         "Error",
         "StatusNotAllowed"},
        {"alice", "Game/getMyWinStatsByCiv", {}, {}, "player", ""},
        {"alice", "Match/matchmake", {{"civName", "orcs"}}, {}, "Success", "Queued"},
        {"alice", "Match/matchmake", {{"civName", "orcs"}}, {}, "Error", "AlreadyQueued"},
        {"bob", "Match/matchmake", {{"civName", "humans"}}, {}, "Game", ""},
        {"bob", "Chat/addGameChat", {{"gameid", cNewGame}, {"chat", "hello"}}, {}, "Success", ""},
        {"carol",
         "Chat/addGameChat",
         {{"gameid", cNewGame}, {"chat", "hello"}},
         {},
         "Error",
         "InvalidGameID"},
        {"alice", "Chat/getGameChats", {{"gameID", cNewGame}}, {}, "Game", ""},
        {"alice", "Chat/getGameChats", {{"gameid", cNewGame}}, {}, "Error", "InvalidGameID"},
        {"nobody",
         "Chat/addGameChat",
         {{"gameid", cNewGame}, {"chat", "hello"}},
         {},
         "Error",
         "NotLoggedIn"},
    };
    // EXPECT rather than ASSERT, so a wrong reply still lets the later rows run. The body is
    // printed only with a wrong root.
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const ServiceReplyText reply =
            as(row.who).post(row.path, row.before, row.after, row.leading);
        EXPECT_EQ(reply.mRoot, row.root) << "row " << i << " " << row.path << ": " << reply.mBody;
        EXPECT_EQ(reply.mText, row.text) << "row " << i << " " << row.path;
    }
}

TEST_F(ServerGameRoutesTest, ASubmitKeepsTheStateBytesAndHandsTheTurnOn) {
    start();
    startGame();
    const std::vector<uint8_t> state = binaryState();
    // Taunt 1 and client count 2, as the client sends them on its first turn.
    const ServiceReplyText reply =
        as("alice").post("Game/submitTurn", submitFields(cNewGame, 1, 2), stateFields(state, "none"));
    ASSERT_EQ(reply.mRoot, "Game") << reply.mBody;
    // The reply says to play the taunt that the submit asked for.
    EXPECT_EQ(reply.attribute("play_taunt"), "1");
    const std::unique_ptr<GameRecord> submitted = reply.game("Alice");
    ASSERT_NE(submitted, nullptr);
    EXPECT_EQ(submitted->mCurrentTurnPlayer, "Bob");
    EXPECT_EQ(submitted->mTurnCount, 1);
    EXPECT_TRUE(submitted->mHasLastTurnTime);

    const std::unique_ptr<GameRecord> bobs = gameFor("bob", "Bob");
    ASSERT_NE(bobs, nullptr);
    // All 600 bytes come back unchanged, which covers every byte value through base64 and storage.
    ASSERT_EQ(bobs->mStateSize, static_cast<int32_t>(state.size()));
    EXPECT_TRUE(std::equal(state.begin(), state.end(), bobs->mStateData.get()));
    // The taunt is stored on the receiver's player record, so Bob's client sees it.
    EXPECT_EQ(bobs->getLocalPlayer()->mPlayTaunt, 1);
    EXPECT_EQ(bobs->getLocalPlayerGameState("Bob"), cMyTurn);
    EXPECT_EQ(bobs->getLocalPlayer()->mCivName, "humans");

    // The second form, the turn record, is refused: nothing is kept, and the
    // turn stays Bob's.
    ServerGameCommand command(4, 2, GridSlot(1, 2));
    EXPECT_EQ(as("bob")
                  .post("Game/submitTurn", {},
                        {{"gameID", cNewGame},
                         {"status", "none"},
                         {"serverTurn", encodeBase64(turnRecordArchive(command))}})
                  .mText,
              "TurnRecordNotAccepted");
    // 24 is cNewGame; nothing at all is kept from the refused record.
    std::vector<std::string> records;
    mServer->database().transaction(
        [&] { records = ServerGames(mServer->database()).turnRecords(24); });
    EXPECT_TRUE(records.empty());
    const std::unique_ptr<GameRecord> alices = gameFor("alice", "Alice");
    ASSERT_NE(alices, nullptr);
    EXPECT_EQ(alices->mCurrentTurnPlayer, "Bob");
    EXPECT_EQ(alices->mTurnCount, 1);
    // Stored state size unchanged: the refused record did not touch the state either.
    EXPECT_EQ(alices->mStateSize, static_cast<int32_t>(state.size()));
}

// A game played to its end by the rules: each turn submitted by its mover,
// the deciding one with Inactive and Won (or Lost, as the rules name the
// winner), ends the game: the winner Won, a loser who has not seen it
// LostNotSeen, which its follow-up settles.
TEST_F(ServerGameRoutesTest, AWinningSubmitEndsTheGameAndTheLoserSettlesIt) {
    // Real rule states are needed here, since playedTurn and acceptance load and play them.
    ASSERT_TRUE(loadSampleContent());
    start();
    const std::vector<uint8_t> created = firstState(5, {{0, "orcs"}});
    const std::vector<uint8_t> accepted = acceptance(created, 1, "humans");
    ASSERT_EQ(as("alice")
                  .post("Game/createGame", createGameFields("Bob", "orcs"),
                        {{"state", base64(created)}})
                  .mRoot,
              "Game");
    ASSERT_EQ(as("bob")
                  .post("Game/matchAccepted", {{"civName", "humans"}, {"gameid", cNewGame}},
                        {{"state", base64(accepted)}})
                  .mRoot,
              "Success");
    // Play starts from the accepted state. Seat round % 2 moves, and Alice holds seat 0.
    std::vector<uint8_t> state = accepted;
    int32_t winner = -1;
    // The loop stops after the deciding round because winner is then 0 or more.
    for (int round = 0; round < 600 && winner < 0; ++round) {
        std::pair<int32_t, int32_t> result;
        state = playedTurn(state, round % 2, round, round, &result);
        ASSERT_FALSE(state.empty());
        const bool decided = result.second != 0 && result.first >= 0;
        if (decided)
            winner = result.first;
        const std::string mover = round % 2 == 0 ? "alice" : "bob";
        // The count starts at 2, as in the first submit above, and rises by one each round. The
        // substatus is from the mover's view, so a mover whose own turn hands the win to the other
        // side sends "lost".
        ASSERT_EQ(as(mover)
                      .post("Game/submitTurn", submitFields(cNewGame, 0, 2 + round),
                            decided ? stateFields(state, "inactive",
                                                  winner == round % 2 ? "won" : "lost")
                                    : stateFields(state, "none"))
                      .mRoot,
                  "Game")
            << "round " << round;
    }
    ASSERT_GE(winner, 0) << "no winner in 600 turns";
    const std::string losing = winner == 0 ? "bob" : "alice";
    std::unique_ptr<GameRecord> losers = gameFor(losing, winner == 0 ? "Bob" : "Alice");
    ASSERT_NE(losers, nullptr);
    EXPECT_TRUE(losers->mIsComplete);
    EXPECT_EQ(losers->getOpponent()->mStatus, cGameInactive);
    EXPECT_EQ(losers->getOpponent()->mSubstatus, cSubstatusWon);
    // Until the follow-up, the loser stays active with LostNotSeen.
    EXPECT_EQ(losers->getLocalPlayer()->mStatus, cGameActive);
    EXPECT_EQ(losers->getLocalPlayer()->mSubstatus, cSubstatusLostNotSeen);
    // The loser's follow-up: inactive, lost, complete, the same one playWholeGame sends.
    ASSERT_EQ(as(losing)
                  .post("Game/updatePlayerStatus", {{"gameid", cNewGame}, {"status", "inactive"}},
                        {{"substatus", "lost"}, {"iscomplete", "1"}})
                  .mRoot,
              "Success");
}

TEST_F(ServerGameRoutesTest, TheUserRecordCarriesColoursAndAvatar) {
    start();
    // Bob looks Alice up by her login and gets back her nickname and the seeded colours and
    // avatar.
    const ServiceReplyText reply =
        as("bob").post("Game/getUserRecordByNickname", {{"invAccount", "alice"}});
    EXPECT_EQ(reply.attribute("nickname"), "Alice");
    EXPECT_EQ(reply.attribute("home_color"), "2");
    EXPECT_EQ(reply.attribute("away_color"), "4");
    EXPECT_EQ(reply.attribute("avatar"), "P|1");
}

// How a decided game leaves the statuses, against a player and the bot.
TEST(ServerGameEnd, TheWinnerWinsAndTheLoserLosesOrHasNotSeenIt) {
    // bot names a seat of endGame's game. The loser is seat 1 unless seat 1 wins, and a game
    // without a winner also reads seat 1.
    struct Row {
        int winner;
        const char* bot;
        const char* loserStatus; // seat 1 loses when seat 0 wins
        const char* loserSubstatus;
    };
    // In these rows, a loss is settled at once (inactive, lost) only when the bot named is the
    // loser, here Bob. Otherwise the loser is left active with lostnotseen. With no winner, seat 1
    // ends inactive with substatus none, and the winner checks are skipped.
    for (const Row& row :
         {Row{0, "", "active", "lostnotseen"}, Row{0, "bob", "inactive", "lost"},
          Row{1, "bob", "active", "lostnotseen"}, Row{-1, "", "inactive", "none"}}) {
        ServerGame game;
        game.mPlayers.resize(2);
        game.mPlayers[0].mName = "Alice";
        game.mPlayers[1].mName = "Bob";
        endGame(game, row.winner, row.bot);
        EXPECT_TRUE(game.mIsComplete);
        const int loser = row.winner == 1 ? 0 : 1;
        EXPECT_EQ(game.mPlayers[loser].mStatus, row.loserStatus) << row.winner << row.bot;
        EXPECT_EQ(game.mPlayers[loser].mSubstatus, row.loserSubstatus) << row.winner << row.bot;
        if (row.winner >= 0) {
            EXPECT_EQ(game.mPlayers[row.winner].mStatus, "inactive");
            EXPECT_EQ(game.mPlayers[row.winner].mSubstatus, "won");
        }
    }
}
