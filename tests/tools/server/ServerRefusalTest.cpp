// What the loopback server refuses from a logged-in player, posted to a
// running server as a hostile client would: the turn record's form, stale
// and repeated submits, turns after the end, requests without
// their signature, a second acceptance, statuses the game does not support,
// another account's platform id and a body over the size limit. Each refusal
// leaves the stored game as it was.

#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include "rules/archive/ServerTurn.h"

#include <curl/curl.h>

namespace {

const std::string cSeed =
    "<ServerSeed>"
    "<Account login='alice' password='pw' nickname='Alice'/>"
    "<Account login='bob' password='pw' nickname='Bob'/>"
    // Alice to move in a running game against Bob.
    "<Game id='30' created='2026-03-01 10:00:00' creator='Alice' turnPlayer='Alice' "
    "state='c3RhcnQ='>"
    "<Player name='Alice' civ='orcs'/><Player name='Bob' civ='humans'/></Game>"
    // Bob invited, still to accept.
    "<Game id='31' created='2026-03-01 10:00:00' creator='Alice' turnPlayer='Bob' "
    "state='c3RhcnQ='>"
    "<Player name='Alice' civ='orcs'/><Player name='Bob'/></Game>"
    "</ServerSeed>";

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

FormFields firstForm(int count) {
    return {{"gameid", "30"},
            {"tauntRequest", "0"},
            {"clientBuildVersion", "1039"},
            {"currentTurnCount", std::to_string(count)}};
}

FormFields stateForm(const std::string& state, const std::string& status = "none",
                     const std::string& substatus = {}) {
    FormFields fields = {{"state", base64(bytesOf(state))}, {"status", status}};
    if (!substatus.empty())
        fields.emplace_back("substatus", substatus);
    fields.emplace_back("iscomplete", "0");
    return fields;
}

FormFields recordForm(const std::string& archive) {
    return {{"gameID", "30"}, {"status", "none"}, {"serverTurn", encodeBase64(archive)}};
}

// A turn record of three commands, the second listed twice.
std::string turnRecord(int32_t count) {
    ServerGameCommand first(4, 2, GridSlot(1, 2));
    ServerGameCommand second(5, 1, GridSlot(0, 3));
    ServerTurn turn;
    turn.mPlayer = 1;
    turn.mTaunt = 1;
    turn.mTurn = count;
    turn.mCommands = {&first, &second, &second};
    return turn.toArchive();
}

class ServerRefusalTest : public ServerFolderTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed = writeSeed("seed.xml", cSeed);
        mServer = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mServer->start()) << mServer->error();
        for (const char* name : {"alice", "bob"}) {
            mClients.emplace(name, ServiceClient(mServer->baseUrl()));
            ASSERT_TRUE(mClients.at(name).login(name, "pw"));
        }
    }
    const ServiceClient& as(const std::string& name) const { return mClients.at(name); }

    ServerGame stored(int64_t id = 30) {
        std::optional<ServerGame> game;
        mServer->database().transaction([&] { game = ServerGames(mServer->database()).find(id); });
        EXPECT_TRUE(game.has_value());
        return game.value_or(ServerGame{});
    }
    std::vector<std::string> turnRecords() {
        std::vector<std::string> records;
        mServer->database().transaction(
            [&] { records = ServerGames(mServer->database()).turnRecords(30); });
        return records;
    }
    // "Root/Text" of a reply, e.g. "Error/StaleTurn" or "Game/".
    static std::string outcome(const ServiceReplyText& reply) {
        return reply.mRoot + "/" + reply.mText;
    }

    std::unique_ptr<LoopbackServer> mServer;
    std::map<std::string, ServiceClient> mClients;
};

} // namespace

// The second submit form, the turn record, is refused whatever it carries
// and whoever sends it, before anything of it is read: the record the client
// writes for the next turn, one that claims a win, one from the player not
// to move, bytes that are no record and 16 MB of them. None changes the game
// (its state, turn, player to move, state version, last submit) or leaves a
// record; the turn is then taken with its state as before.
TEST_F(ServerRefusalTest, TheTurnRecordFormIsRefusedAndChangesNothing) {
    const ServerGame before = stored();
    const auto refused = [&](const char* who, FormFields fields) {
        return outcome(as(who).post("Game/submitTurn", {}, fields));
    };
    FormFields claimedWin = recordForm(turnRecord(2));
    claimedWin[1] = {"status", "inactive"};
    claimedWin.insert(claimedWin.begin() + 2, {"substatus", "won"});
    const struct {
        const char* name;
        const char* who;
        FormFields fields;
    } rows[] = {
        {"the next turn's record", "alice", recordForm(turnRecord(2))},
        {"a record that claims a win", "alice", claimedWin},
        {"from the player not to move", "bob", recordForm(turnRecord(2))},
        {"no record at all", "alice", recordForm("!!")},
        {"16 MB that are no record", "alice",
         recordForm(turnRecord(2) + std::string(16u << 20, '\x01'))},
        {"with the first form's game id",
         "alice",
         {{"gameid", "30"}, {"status", "none"}, {"serverTurn", encodeBase64(turnRecord(2))}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(refused(row.who, row.fields), "Error/TurnRecordNotAccepted") << row.name;

    const ServerGame after = stored();
    EXPECT_EQ(after.mState, before.mState);
    EXPECT_EQ(after.mTurnCount, before.mTurnCount);
    EXPECT_EQ(after.mCurrentTurnPlayer, "Alice");
    EXPECT_EQ(after.mStateVersion, before.mStateVersion);
    EXPECT_TRUE(turnRecords().empty());
    EXPECT_EQ(outcome(as("alice").post("Game/submitTurn", firstForm(2), stateForm("alice-1"))),
              "Game/");
    EXPECT_EQ(stored().mTurnCount, 1);
}

// A submit carries the client's rising turn count: one whose count is not
// above the last accepted submit's is refused and the stored turn stays; the
// very last submit sent again (a lost reply's retry) is answered as the
// first time and changes nothing, in either form.
TEST_F(ServerRefusalTest, StaleSubmitsAreRefusedAndARepeatIsAnsweredAsBefore) {
    const auto submit = [&](const char* who, int count, const std::string& state) {
        return as(who).post("Game/submitTurn", firstForm(count), stateForm(state));
    };
    const ServiceReplyText first = submit("alice", 2, "alice-1");
    ASSERT_EQ(outcome(first), "Game/") << first.mBody;
    ASSERT_EQ(outcome(submit("bob", 3, "bob-1")), "Game/");

    // Alice's first submit again, and a new state with a count already used.
    EXPECT_EQ(outcome(submit("alice", 2, "alice-1")), "Error/StaleTurn");
    EXPECT_EQ(outcome(submit("alice", 3, "alice-2")), "Error/StaleTurn");
    EXPECT_EQ(stored().mState, "bob-1");
    EXPECT_EQ(stored().mTurnCount, 2);

    const ServiceReplyText accepted = submit("alice", 4, "alice-2");
    ASSERT_EQ(outcome(accepted), "Game/");
    const ServiceReplyText repeated = submit("alice", 4, "alice-2");
    ASSERT_EQ(outcome(repeated), "Game/") << repeated.mBody;
    EXPECT_EQ(repeated.attribute("id"), "30");
    EXPECT_EQ(repeated.attribute("current_turn_player"), "Bob");
    EXPECT_EQ(repeated.attribute("play_taunt"), accepted.attribute("play_taunt"));
    EXPECT_EQ(repeated.attribute("turn_count"), "3");
    // The same count with other contents is no repeat.
    EXPECT_EQ(outcome(submit("alice", 4, "alice-3")), "Error/NotYourTurn");
    EXPECT_EQ(stored().mState, "alice-2");
    EXPECT_EQ(stored().mTurnCount, 3);

    // The turn record's form takes no turn, not even its repeat.
    const std::string record = turnRecord(5);
    EXPECT_EQ(outcome(as("bob").post("Game/submitTurn", {}, recordForm(record))),
              "Error/TurnRecordNotAccepted");
    EXPECT_EQ(outcome(as("bob").post("Game/submitTurn", {}, recordForm(record))),
              "Error/TurnRecordNotAccepted");
    EXPECT_TRUE(turnRecords().empty());
    EXPECT_EQ(stored().mTurnCount, 3);
    EXPECT_EQ(stored().mCurrentTurnPlayer, "Bob");
    ASSERT_EQ(outcome(submit("bob", 5, "bob-2")), "Game/");
    EXPECT_EQ(outcome(submit("bob", 5, "bob-2")), "Game/");
    EXPECT_EQ(outcome(submit("alice", 5, "alice-3")), "Error/StaleTurn");
    EXPECT_EQ(stored().mState, "bob-2");
    EXPECT_EQ(stored().mTurnCount, 4);
}

// No turn is taken once the game is complete; the last submit itself may be
// sent again.
TEST_F(ServerRefusalTest, TurnsAfterTheEndAreRefused) {
    const FormFields turn = stateForm("alice-last");
    ASSERT_EQ(outcome(as("alice").post("Game/submitTurn", firstForm(2), turn)), "Game/");
    ASSERT_EQ(outcome(as("alice").post("Game/updatePlayerStatus",
                                       {{"gameid", "30"}, {"status", "inactive"}},
                                       {{"substatus", "resigned"}, {"iscomplete", "0"}})),
              "Success/");
    EXPECT_EQ(outcome(as("alice").post("Game/submitTurn", firstForm(2), turn)), "Game/");
    EXPECT_EQ(outcome(as("bob").post("Game/submitTurn", firstForm(3), stateForm("bob-late"))),
              "Error/GameComplete");
    EXPECT_EQ(outcome(as("bob").post("Game/submitTurn", {}, recordForm(turnRecord(3)))),
              "Error/TurnRecordNotAccepted");
    EXPECT_EQ(stored().mState, "alice-last");
    EXPECT_TRUE(stored().mIsComplete);
    EXPECT_EQ(stored().mTurnCount, 1);
}

// Every path the client signs refuses a request without "h" or with an
// empty one; the paths the client sends unsigned stay open.
TEST_F(ServerRefusalTest, SignedPathsRefuseARequestWithoutItsSignature) {
    const auto post = [&](const std::string& path, const char* hash) {
        ServerRequest request(mServer->baseUrl() + path);
        request.addFormString("device", "device-01");
        request.addFormString("authKey", as("alice").authKey());
        request.addFormString("gameid", "30");
        request.addFormString("username", "alice");
        request.addFormString("password", "pw");
        request.addFormString("ver", "1");
        request.addFormString("t", "1234");
        if (hash != nullptr)
            request.addFormString("h", hash);
        request();
        return readReply(request.getResponseString());
    };
    for (const char* path :
         {"Accounts/login", "Accounts/loginWithAuthKey", "Accounts/logout",
          "Accounts/registerSteam", "Accounts/getSteamFriends",
          "Accounts/requestPasswordResetByLogin", "Accounts/updatePlayerHomeColorByBrassmoorID",
          "Accounts/updatePlayerAwayColorByBrassmoorID",
          "Accounts/updatePlayerAvatarByBrassmoorID", "Game/createGame",
          "Game/getUserRecordByNickname", "Game/getGameList", "Game/getGameState",
          "Game/submitTurn", "Game/matchAccepted", "Game/updatePlayerStatus",
          "Game/getMyWinStatsByCiv", "Match/matchmake", "Chat/getGameChats",
          "Chat/addGameChat"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(outcome(post(path, nullptr)), "Error/InvalidHash");
        EXPECT_EQ(outcome(post(path, "")), "Error/InvalidHash");
    }
    EXPECT_EQ(stored().mCurrentTurnPlayer, "Alice");
    EXPECT_FALSE(as("alice").authKey().empty());
    EXPECT_EQ(outcome(as("alice").post("Game/getGameState", {}, {}, {{"gameid", "30"}})),
              "Game/");
    for (const char* path :
         {"Accounts/getTime", "Accounts/registerWithNickname", "Accounts/requestPasswordReset",
          "Version/getTarnwickVersions", "News/getTarnwickNewsGetLargeID",
          "News/getTarnwickNews", "News/getTarnwickGameGuide", "Server.cfg"}) {
        SCOPED_TRACE(path);
        ServerRequest request(mServer->baseUrl() + path);
        request.addFormString("key", "0");
        EXPECT_TRUE(request());
        EXPECT_EQ(request.getResponseString().find("InvalidHash"), std::string::npos);
    }
}

// An invitation is accepted once, by the invited player; the creator, and a
// second acceptance, are refused and leave the state and civs alone.
TEST_F(ServerRefusalTest, AnInvitationIsAcceptedOnceByTheInvitedPlayer) {
    const auto accept = [&](const char* who, const char* game, const char* civ) {
        return outcome(as(who).post("Game/matchAccepted", {{"civName", civ}, {"gameid", game}},
                                    {{"state", base64(bytesOf(std::string(who) + "-state"))}}));
    };
    EXPECT_EQ(accept("alice", "31", "humans"), "Error/AlreadyAccepted");
    EXPECT_EQ(accept("bob", "30", "orcs"), "Error/AlreadyAccepted");
    EXPECT_EQ(stored(30).mState, "start");
    EXPECT_EQ(stored(30).mPlayers[1].mCiv, "humans");
    EXPECT_EQ(accept("bob", "31", "humans"), "Success/");
    EXPECT_EQ(accept("bob", "31", "orcs"), "Error/AlreadyAccepted");
    EXPECT_EQ(stored(31).mState, "bob-state");
    EXPECT_EQ(stored(31).mPlayers[0].mCiv, "orcs");
    EXPECT_EQ(stored(31).mPlayers[1].mCiv, "humans");
}

// A player says of itself only what the client sends: a win the game's
// record does not support is refused and is never counted.
TEST_F(ServerRefusalTest, StatusesTheGameDoesNotSupportAreRefused) {
    const auto update = [&](const char* who, const char* game, const char* status,
                            const char* substatus) {
        FormFields after;
        if (substatus != nullptr)
            after.emplace_back("substatus", substatus);
        after.emplace_back("iscomplete", "0");
        return outcome(as(who).post("Game/updatePlayerStatus",
                                    {{"gameid", game}, {"status", status}}, after));
    };
    const struct {
        const char* who;
        const char* game;
        const char* status;
        const char* substatus;
        const char* expected;
    } rows[] = {
        {"alice", "30", "inactive", "won", "Error/StatusNotAllowed"},
        {"alice", "30", "inactive", "lost", "Error/StatusNotAllowed"},
        {"alice", "30", "active", "none", "Error/StatusNotAllowed"},
        {"alice", "30", "inactive", nullptr, "Error/StatusNotAllowed"},
        {"alice", "30", "deleted", "won", "Error/StatusNotAllowed"},
        // Only the invited player, before accepting, declines.
        {"alice", "31", "inactive", "declined", "Error/StatusNotAllowed"},
        {"bob", "30", "inactive", "declined", "Error/StatusNotAllowed"},
        // Bob resigns; then Alice may claim the win, Bob may not.
        {"bob", "30", "inactive", "resigned", "Success/"},
        {"bob", "30", "inactive", "won", "Error/StatusNotAllowed"},
        {"bob", "30", "inactive", "resigned", "Error/StatusNotAllowed"},
        {"alice", "30", "inactive", "won", "Success/"},
        {"bob", "31", "inactive", "declined", "Success/"},
        {"bob", "30", "deleted", "resigned", "Success/"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(update(row.who, row.game, row.status, row.substatus), row.expected)
            << row.who << " " << row.game << " " << row.status << " "
            << (row.substatus ? row.substatus : "-");
    const ServiceReplyText wins = as("bob").post("Game/getMyWinStatsByCiv", {});
    EXPECT_EQ(wins.mBody, "<player><civs></civs></player>");
    EXPECT_NE(as("alice").post("Game/getMyWinStatsByCiv", {}).mBody.find("wins=\"1\""),
              std::string::npos);
}

// A platform id stays with the account that holds it.
TEST_F(ServerRefusalTest, AnotherAccountsPlatformIdIsRefused) {
    const auto bind = [&](const char* who) {
        return outcome(as(who).post("Accounts/registerSteam", {{"steamID", "76561197960287930"}}));
    };
    ASSERT_EQ(bind("alice"), "RegisterSuccess/");
    EXPECT_EQ(bind("bob"), "RegisterError/SteamIDInUse");
    EXPECT_EQ(bind("alice"), "RegisterSuccess/");
    const ServiceReplyText friends =
        as("bob").post("Accounts/getSteamFriends", {{"list", "76561197960287930"}});
    EXPECT_EQ(friends.mBody, "<Success>Alice,</Success>");
}

// A body over the size limit is answered 413 with a text that says so.
TEST_F(ServerRefusalTest, ABodyOverTheSizeLimitIsTooLarge) {
    const std::string body((64u << 20) + 1024, 'x');
    CURL* curl = curl_easy_init();
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: multipart/form-data; boundary=XYZ");
    const std::string url = mServer->baseUrl() + "Game/submitTurn";
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    EXPECT_EQ(status, 413);
    EXPECT_EQ(reply, "<Error>RequestTooLarge</Error>");
    EXPECT_EQ(stored().mState, "start");
}
