// Two players acting on one game in either order: every change of a game's
// state carries its version, and a turn or an acceptance built on a state
// the server has since replaced is refused, so that nothing the other
// player did is lost; a declined invitation, or one its creator gave up,
// is over for both seats.

#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include "rules/seams/GameRecord.h"

#include <functional>

namespace {

const std::string cSeed = "<ServerSeed>"
                          "<Account login='alice' password='pw' nickname='Alice'/>"
                          "<Account login='bob' password='pw' nickname='Bob'/>"
                          "</ServerSeed>";

std::string text64(const std::string& text) {
    return base64(std::vector<uint8_t>(text.begin(), text.end()));
}

std::string outcome(const ServiceReplyText& reply) {
    return reply.mRoot + "/" + reply.mText;
}

class ServerStateVersionTest : public ServerFolderTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        mServer = startSeededServer(cSeed);
        ASSERT_NE(mServer, nullptr);
        mAlice = ServiceClient(mServer->baseUrl());
        mBob = ServiceClient(mServer->baseUrl());
        ASSERT_TRUE(mAlice.login("alice", "pw"));
        ASSERT_TRUE(mBob.login("bob", "pw"));
        const ServiceReplyText created = mAlice.post(
            "Game/createGame", createGameFields("Bob", "orcs"), {{"state", text64("created")}});
        ASSERT_EQ(created.mRoot, "Game");
        mId = created.attribute("id");
        ASSERT_EQ(created.attribute("state_version"), "1");
    }

    // Alice's turn, sent as the client sends it (count 2: her first, the
    // count it ends at), built on the state of that version (none: the
    // field left out).
    ServiceReplyText aliceTurn(const std::string& state, const char* version, int count = 2) {
        FormFields before = {{"gameid", mId},
                             {"tauntRequest", "0"},
                             {"clientBuildVersion", "1039"},
                             {"currentTurnCount", std::to_string(count)}};
        if (version != nullptr)
            before.emplace_back("stateVersion", version);
        return mAlice.post("Game/submitTurn", before,
                           {{"state", text64(state)}, {"status", "none"}, {"iscomplete", "0"}});
    }
    ServiceReplyText bobAccepts(const char* version) {
        FormFields before = {{"civName", "humans"}, {"gameid", mId}};
        if (version != nullptr)
            before.emplace_back("stateVersion", version);
        return mBob.post("Game/matchAccepted", before, {{"state", text64("accepted")}});
    }
    ServiceReplyText status(ServiceClient& who, const char* substatus) {
        return who.post("Game/updatePlayerStatus", {{"gameid", mId}, {"status", "inactive"}},
                        {{"substatus", substatus}, {"iscomplete", "0"}});
    }
    ServerGame stored() {
        std::optional<ServerGame> game;
        mServer->database().transaction(
            [&] { game = ServerGames(mServer->database()).find(std::stoll(mId)); });
        EXPECT_TRUE(game.has_value());
        return game.value_or(ServerGame{});
    }
    // The game as a player's client lists it: its state there.
    LocalGameState listedState(ServiceClient& who, const std::string& nickname) {
        const std::unique_ptr<GameRecord> record =
            who.post("Game/getGameState", {}, {}, {{"gameid", mId}}).game(nickname);
        EXPECT_NE(record, nullptr);
        return record != nullptr ? record->getLocalPlayerGameState(nickname) : cNotInGame;
    }

    std::unique_ptr<LoopbackServer> mServer;
    ServiceClient mAlice{""};
    ServiceClient mBob{""};
    std::string mId;
};

TEST_F(ServerStateVersionTest, AnAcceptanceBeforeTheCreatorsFirstTurnIsNotWipedByIt) {
    // Both read version 1; Bob accepts first.
    const ServiceReplyText accepted = bobAccepts("1");
    ASSERT_EQ(outcome(accepted), "Success/");
    EXPECT_EQ(accepted.attribute("state_version"), "2");
    // Alice's turn, built on the invitation as she created it, is refused:
    // Bob's civ and state stay.
    EXPECT_EQ(outcome(aliceTurn("alice-on-created", "1")), "Error/StaleState");
    EXPECT_EQ(stored().mState, "accepted");
    EXPECT_EQ(stored().mPlayers[1].mCiv, "humans");
    EXPECT_EQ(stored().mTurnCount, 0);
    // Built again on the accepted state, it goes through.
    const ServiceReplyText turn = aliceTurn("alice-on-accepted", "2");
    ASSERT_EQ(turn.mRoot, "Game");
    EXPECT_EQ(turn.attribute("state_version"), "3");
    EXPECT_EQ(stored().mState, "alice-on-accepted");
    EXPECT_EQ(listedState(mBob, "Bob"), cMyTurn);
    // The same submit again (its reply lost) is answered as the first time.
    EXPECT_EQ(aliceTurn("alice-on-accepted", "2").mRoot, "Game");
    EXPECT_EQ(stored().mStateVersion, 3);
}

TEST_F(ServerStateVersionTest, AnAcceptanceBuiltBeforeTheCreatorsTurnIsRefusedAndStandsOnTheNewState) {
    ASSERT_EQ(aliceTurn("alice-first", "1").attribute("state_version"), "2");
    // Bob's acceptance completes the state he read before Alice's turn.
    EXPECT_EQ(outcome(bobAccepts("1")), "Error/StaleState");
    EXPECT_EQ(stored().mState, "alice-first");
    EXPECT_EQ(stored().mPlayers[1].mCiv, "");
    EXPECT_EQ(outcome(bobAccepts("2")), "Success/");
    EXPECT_EQ(stored().mPlayers[1].mCiv, "humans");
    EXPECT_EQ(stored().mStateVersion, 3);
}

TEST_F(ServerStateVersionTest, OnlyTheChangesThatMoveTheGameRaiseItsVersion) {
    const struct {
        const char* what;
        std::function<std::string()> act;
        const char* outcome;
        int64_t version;
    } rows[] = {
        {"a chat line", [&] { return outcome(mBob.post("Chat/addGameChat", {{"gameid", mId}, {"chat", "hi"}})); }, "Success/", 1},
        {"a version that is no number", [&] { return outcome(bobAccepts("one")); }, "Error/InvalidStateVersion", 1},
        {"an acceptance", [&] { return outcome(bobAccepts("1")); }, "Success/", 2},
        {"a turn without a version", [&] { return outcome(aliceTurn("unchecked", nullptr)); }, "Game/", 3},
        {"a turn on an old version", [&] { return outcome(aliceTurn("late", "2", 3)); }, "Error/StaleState", 3},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.act(), row.outcome) << row.what;
        EXPECT_EQ(stored().mStateVersion, row.version) << row.what;
    }
}

TEST_F(ServerStateVersionTest, ADeclinedOrGivenUpInvitationIsOverForBothSeats) {
    EXPECT_EQ(listedState(mAlice, "Alice"), cMyTurn);
    ASSERT_EQ(outcome(status(mBob, "declined")), "Success/");
    EXPECT_EQ(listedState(mAlice, "Alice"), cNotActive);
    EXPECT_EQ(listedState(mBob, "Bob"), cNotActive);
    EXPECT_EQ(stored().mPlayers[0].mSubstatus, "none");
    EXPECT_EQ(outcome(aliceTurn("too-late", "1")), "Error/GameComplete");

    // Another invitation, which Alice gives up before Bob answers: nobody
    // won, and Bob's Accept is refused.
    const ServiceReplyText created = mAlice.post(
        "Game/createGame", createGameFields("Bob", "orcs"), {{"state", text64("created")}});
    ASSERT_EQ(created.mRoot, "Game");
    mId = created.attribute("id");
    ASSERT_EQ(outcome(status(mAlice, "resigned")), "Success/");
    EXPECT_EQ(listedState(mBob, "Bob"), cNotActive);
    EXPECT_EQ(stored().mPlayers[1].mSubstatus, "none");
    EXPECT_EQ(outcome(bobAccepts("1")), "Error/AlreadyAccepted");
}

} // namespace
