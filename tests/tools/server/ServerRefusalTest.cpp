// What the loopback server refuses from a logged-in player, posted to a
// running server as a hostile client would: turn records that are no
// archive, stale and repeated submits, turns after the end, requests without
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

// Crafted records and every single-byte change of a good one: each is
// answered (the server never falls over), each that is no record exactly as
// our writer makes it is "InvalidTurn", and none of those touches the game.
TEST_F(ServerRefusalTest, TurnRecordsThatAreNoRecordAreRefused) {
    // The game's first submit carries 2.
    const std::string good = turnRecord(2);
    const size_t commandsAt = ServerTurn().toArchive().size();
    std::string hugeCount = good;
    hugeCount.replace(commandsAt - 12, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x0f", 8));
    // The last entry refers back to the second command: made to refer
    // ahead, and the first command's class made the record's own.
    std::string forward = good;
    forward[good.size() - 4] = 5;
    std::string otherClass = good;
    otherClass[commandsAt] = 0;
    const std::vector<std::pair<const char*, std::string>> crafted = {
        {"empty", ""},
        {"header only", good.substr(0, 40)},
        {"cut in a command", good.substr(0, good.size() - 3)},
        {"a byte more", good + '\0'},
        {"count beyond the bytes", hugeCount},
        {"a reference ahead", forward},
        {"a command of the record's class", otherClass},
        {"no base64 at all", std::string("!!")},
    };
    const ServerGame before = stored();
    for (const auto& [name, bytes] : crafted) {
        SCOPED_TRACE(name);
        EXPECT_EQ(outcome(as("alice").post("Game/submitTurn", {}, recordForm(bytes))),
                  "Error/InvalidTurn");
    }

    int refused = 0;
    for (size_t at = commandsAt; at < good.size(); ++at) {
        for (const uint8_t value : {0x00, 0x01, 0x02, 0x7f, 0x80, 0xff}) {
            std::string mutated = good;
            mutated[at] = static_cast<char>(value);
            if (mutated == good)
                continue;
            const ServiceReplyText reply =
                as("alice").post("Game/submitTurn", {}, recordForm(mutated));
            ASSERT_FALSE(reply.mRoot.empty()) << "no reply for byte " << at << " = " << +value;
            if (reply.mText == "InvalidTurn")
                ++refused;
            else
                // A change inside a field's value is still a record; the
                // first such one is taken and later ones are out of turn,
                // and a changed count is not the next one.
                EXPECT_TRUE(outcome(reply) == "Success/" || reply.mText == "NotYourTurn" ||
                            reply.mText == "StaleTurn" || reply.mText == "InvalidTurnCount")
                    << outcome(reply);
        }
    }
    EXPECT_GT(refused, 100);
    // The server still answers, and the refused records left no trace.
    EXPECT_LE(turnRecords().size(), 1u);
    EXPECT_EQ(stored().mState, before.mState);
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

    // The second form: the count inside the record.
    const std::string record = turnRecord(5);
    ASSERT_EQ(outcome(as("bob").post("Game/submitTurn", {}, recordForm(record))), "Success/");
    EXPECT_EQ(outcome(as("bob").post("Game/submitTurn", {}, recordForm(record))), "Success/");
    EXPECT_EQ(turnRecords(), std::vector<std::string>{record});
    EXPECT_EQ(stored().mTurnCount, 4);
    EXPECT_EQ(stored().mCurrentTurnPlayer, "Alice");
    EXPECT_EQ(outcome(submit("alice", 5, "alice-3")), "Error/StaleTurn");
    EXPECT_EQ(outcome(as("alice").post("Game/submitTurn", {}, recordForm(turnRecord(4)))),
              "Error/StaleTurn");
    EXPECT_EQ(turnRecords(), std::vector<std::string>{record});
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
              "Error/GameComplete");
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
