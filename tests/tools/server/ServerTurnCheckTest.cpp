// The server plays each submitted turn again: Alice and Bob play a game to
// its middle with real turns; the next turn, edited as a hostile peer would
// send it, is refused in every form with nothing stored, and the real one
// stands. A new game's and an acceptance's state are held to what set-up
// makes.

#include "../../rules/ForgedTurnSupport.h"
#include "ServerBotTestSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"
#include "SignedInPlayersSupport.h"

#include "rules/game/GameBounds.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"
#include "tools/server/ServerRulesChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr const char* cSeed = "<ServerSeed>"
                              "<Account login='alice' password='pw' nickname='Alice'/>"
                              "<Account login='bob' password='pw' nickname='Bob'/>"
                              "</ServerSeed>";

FormFields turnFields(int64_t id, int64_t count) {
    return {{"gameid", std::to_string(id)},
            {"tauntRequest", "0"},
            {"clientBuildVersion", "1039"},
            {"currentTurnCount", std::to_string(count)}};
}

FormFields stateFields(const std::vector<uint8_t>& state, const std::string& substatus = {}) {
    FormFields fields = {{"state", base64(state)},
                         {"status", substatus.empty() ? "none" : "inactive"}};
    if (!substatus.empty())
        fields.emplace_back("substatus", substatus);
    fields.emplace_back("iscomplete", "0");
    return fields;
}

class ServerTurnCheckTest : public SignedInPlayersTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        startSignedIn(cSeed, {"alice", "bob"});
    }
    // Alice's game against Bob with these first states; its id, or -1 (an
    // invitation whose acceptance is refused is withdrawn, as Alice may have
    // one open to Bob at a time).
    int64_t startGame(const std::vector<uint8_t>& created, const std::vector<uint8_t>& accepted) {
        const std::unique_ptr<GameRecord> game =
            as("alice")
                .post("Game/createGame", createGameFields("Bob", "orcs"),
                      {{"state", base64(created)}})
                .game("Alice");
        if (game == nullptr)
            return -1;
        const ServiceReplyText reply =
            as("bob").post("Game/matchAccepted",
                           {{"civName", "humans"}, {"gameid", std::to_string(game->mGameID)}},
                           {{"state", base64(accepted)}});
        if (reply.mRoot == "Success")
            return game->mGameID;
        as("alice").post("Game/updatePlayerStatus",
                         {{"gameid", std::to_string(game->mGameID)}, {"status", "inactive"}},
                         {{"substatus", "resigned"}, {"iscomplete", "0"}});
        return -1;
    }
};

} // namespace

TEST_F(ServerTurnCheckTest, EachForgedTurnIsRefusedWithNothingStoredAndTheRealOneStands) {
    const std::vector<uint8_t> created = firstState(11, {{0, "orcs"}});
    const std::vector<uint8_t> accepted = acceptance(created, 1, "humans");
    PlayedTurn turn;
    std::vector<ForgedTurn> forged;
    {
        turn = midGameTurn(accepted);
        forged = forgedTurns(turn);
    }
    ASSERT_FALSE(turn.mSent.empty());
    const int64_t id = startGame(created, accepted);
    ASSERT_GT(id, 0);
    const char* const seats[] = {"alice", "bob"};
    for (size_t k = 0; k < turn.mEarlier.size(); ++k)
        ASSERT_EQ(as(seats[k % 2])
                      .post("Game/submitTurn", turnFields(id, int64_t(k) + 2),
                            stateFields(turn.mEarlier[k]))
                      .mRoot,
                  "Game")
            << "turn " << k + 1;

    const std::string mover = seats[turn.mMover];
    const int64_t count = turn.mTurnsBefore + 2;
    const ServerGame before = *stored(id);
    ASSERT_EQ(before.mState, std::string(turn.mReceived.begin(), turn.mReceived.end()));
    for (const ForgedTurn& row : forged) {
        ASSERT_FALSE(row.mState.empty()) << row.mName;
        ASSERT_NE(row.mState, turn.mSent) << row.mName;
        const ServiceReplyText reply =
            as(mover).post("Game/submitTurn", turnFields(id, count), stateFields(row.mState));
        EXPECT_EQ(reply.mRoot, "Error") << row.mName;
        EXPECT_EQ(reply.mText, "InvalidTurn") << row.mName;
        const ServerGame after = *stored(id);
        EXPECT_EQ(after.mStateVersion, before.mStateVersion) << row.mName;
        EXPECT_EQ(after.mTurnCount, before.mTurnCount) << row.mName;
        EXPECT_EQ(after.mState, before.mState) << row.mName;
    }
    // The forged win, claimed as one, counts no more than unclaimed.
    for (const char* claim : {"won", "lost"})
        EXPECT_EQ(as(mover)
                      .post("Game/submitTurn", turnFields(id, count),
                            stateFields(forged.front().mState, claim))
                      .mRoot,
                  "Error")
            << claim;
    EXPECT_FALSE(stored(id)->mIsComplete);

    const ServiceReplyText real =
        as(mover).post("Game/submitTurn", turnFields(id, count), stateFields(turn.mSent));
    EXPECT_EQ(real.mRoot, "Game") << real.mBody;
    EXPECT_EQ(stored(id)->mState, std::string(turn.mSent.begin(), turn.mSent.end()));
}

// A turn's state larger than the received one and what one turn adds is
// refused before it is inflated, outside the rules' check: 250,000 taunts,
// a 3.5 MB archive on 30 KB. Taunts filling what a turn may add are
// inflated and refused at their count.
TEST_F(ServerTurnCheckTest, AStateLargerThanATurnAddsIsRefusedBeforeItIsInflated) {
    const std::vector<uint8_t> created = firstState(11, {{0, "orcs"}});
    const PlayedTurn turn = midGameTurn(acceptance(created, 1, "humans"));
    ASSERT_FALSE(turn.mSent.empty());
    const auto text = [](const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    };
    const auto taunts = [&](int64_t count) {
        return editedState(turn.mSent, turn.mMover, [&](Game& game) {
            const std::vector<Entity*> units = boardUnitsOf(game, turn.mMover, true);
            ASSERT_FALSE(units.empty());
            for (int64_t i = 0; i < count; ++i)
                game.mTaunts.push_back(
                    std::make_unique<TauntInfo>(TauntInfo{units.front()->mId, 0}));
        });
    };
    EXPECT_EQ(checkSubmittedTurn(text(turn.mReceived), text(turn.mSent), turn.mMover, -1), "");
    EXPECT_EQ(checkSubmittedTurn(text(turn.mReceived), text(taunts(250000)), turn.mMover, -1),
              "the state is larger than a turn makes");
    const std::string filling = checkSubmittedTurn(
        text(turn.mReceived),
        text(taunts((GameBounds::mostTurnBytes() - 1024) / GameBounds::cTauntArchiveBytes)),
        turn.mMover, -1);
    EXPECT_NE(filling, "");
    EXPECT_NE(filling, "the state is larger than a turn makes");
}

// A new game's state is what set-up makes, and an acceptance's the stored
// state with the acceptor's first state added: a crystal moved, a tile
// added to the chest, a count, a score or a forged end is refused; the
// state as the client makes it is taken.
TEST_F(ServerTurnCheckTest, AFirstStateIsWhatSetUpMakes) {
    const std::vector<uint8_t> created = firstState(12, {{0, "orcs"}});
    const std::vector<uint8_t> accepted = acceptance(created, 1, "humans");
    std::vector<ForgedTurn> forged;
    {
        // Edits of the accepted state, as its receiver (seat 0) opens it.
        PlayedTurn first;
        first.mSent = accepted;
        first.mMover = 1;
        for (ForgedTurn& row : forgedTurns(first))
            forged.push_back(std::move(row));
    }
    const std::vector<std::string> refused = {"the crystals swapped",
                                              "a tile beyond the allocation in the chest",
                                              "10,000 extra entities",
                                              "the turn count 1000 on",
                                              "the score at 10,000,000",
                                              "a forged win: the other side's crystals knocked "
                                              "out, the game over"};
    for (const ForgedTurn& row : forged) {
        if (std::find(refused.begin(), refused.end(), row.mName) == refused.end())
            continue;
        EXPECT_EQ(startGame(created, row.mState), -1) << row.mName;
        EXPECT_EQ(as("alice")
                      .post("Game/createGame", createGameFields("Bob", "orcs"),
                            {{"state", base64(row.mState)}})
                      .mText,
                  "InvalidState")
            << row.mName;
    }
    EXPECT_GT(startGame(created, accepted), 0);
}
