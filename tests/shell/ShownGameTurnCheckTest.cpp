// The opponent's new state for the game on the board is played again from
// the state the board holds: Alice waits on Bob's turn; each edit of it a
// hostile peer would send is refused as a state that does not load is (the
// board keeps its game and state, the page its time-out notice), and Bob's
// real turn opens. A state the check does not play again must be the turn
// the service stores.

#include "../rules/ForgedTurnSupport.h"
#include "../rules/SelfPlayedGameSupport.h"
#include "GameOpeningTestSupport.h"

#include "service/GameRecordReader.h"

#include <algorithm>

TEST_F(GameOpeningTest, TheOpponentsForgedTurnIsRefusedAndTheBoardKeepsItsState) {
    PlayedTurn turn;
    std::vector<ForgedTurn> forged;
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        turn = midGameTurn(firstState(21), 1);
        ASSERT_FALSE(turn.mSent.empty());
        forged = forgedTurns(turn);
    }
    GameRecord* record = listGame(40, turn.mReceived);
    record->mCurrentTurnPlayer = "bob";
    record->mTurnCount = turn.mTurnsBefore;
    open(40);
    Game* const shown = gCurrentGame;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->mGameID, 40);
    newStatements();

    for (const ForgedTurn& row : forged) {
        ASSERT_FALSE(row.mState.empty()) << row.mName;
        ASSERT_NE(row.mState, turn.mSent) << row.mName;
        record->setState(row.mState.data(), int32_t(row.mState.size()));
        const std::string printed = open(40);
        EXPECT_EQ(gCurrentGame, shown) << row.mName;
        EXPECT_EQ(undoStack().front()->mBuffer, turn.mReceived) << row.mName;
        EXPECT_NE(printed.find("refused"), std::string::npos) << row.mName << ": " << printed;
        const std::vector<std::string> told = newStatements();
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& statement) {
            return statement.find("ProgressHUDTimeout") != std::string::npos;
        })) << row.mName;
    }

    record->setState(turn.mSent.data(), int32_t(turn.mSent.size()));
    open(40);
    ASSERT_NE(gCurrentGame, nullptr);
    EXPECT_NE(gCurrentGame, shown);
    EXPECT_EQ(undoStack().front()->mBuffer, turn.mSent);
}

// A state the check does not play again (two turns past the one the board
// holds) is the turn the service stores only when it is the record's count
// plus one. Opened from the games list: one that is not is refused as it
// stands when the record's state is the one its count came with, and fetched
// again first when a list refresh put a newer count beside it (refused when
// the fetched state still disagrees). The honest cases open: two turns on at
// the record's count plus one, and an older state kept beside a newer count,
// fetched again and played again.
TEST_F(GameOpeningTest, AStateTwoTurnsOnMustBeTheRecordsTurnFetchedAgainWhenBehind) {
    std::vector<int32_t> openers;
    std::vector<std::vector<uint8_t>> states;
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        states = firstCivsGameStates(5, 24, &openers);
    }
    // A state where Bob moves, Alice waiting on him, with three more after.
    size_t n = 6;
    while (n + 3 < states.size() && openers[n] != 1)
        ++n;
    ASSERT_LT(n + 3, states.size());
    const auto turnOf = [&](size_t k) {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        Game* game = new Game();
        game->mCurrentPlayer = 0;
        const bool loaded = game->loadFromBuffer(states[k].data(), int32_t(states[k].size()), -1,
                                                 false);
        const int32_t turn = loaded ? game->mTurnCount : -1;
        game->release();
        return turn;
    };
    const int32_t held = turnOf(n);
    ASSERT_GT(held, 1);
    ASSERT_EQ(turnOf(n + 2), held + 2);

    // The record as a list or a fetch leaves it: its count, the state kept
    // and whether that state is behind the count.
    const auto keep = [&](size_t k, int32_t count, bool behind) {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        GameRecord* record = mClient.findGame(40);
        ASSERT_NE(record, nullptr);
        record->setState(states[k].data(), int32_t(states[k].size()));
        record->mTurnCount = count;
        record->mCurrentTurnPlayer = openers[k] == 0 ? "alice" : "bob";
        record->mStateDataVersion = 10 * int64_t(k);
        record->mStateVersion = record->mStateDataVersion + (behind ? 1 : 0);
    };
    // The service's reply to the fetch: state k at that count.
    const auto serve = [&](size_t k, int32_t count) {
        script(Endpoint::GetGameState,
               {200, "<Game id='40' turn_count='" + std::to_string(count) + "' state_version='" +
                         std::to_string(10 * k + 1) + "' current_turn_player='" +
                         (openers[k] == 0 ? "alice" : "bob") +
                         "'><players><p name='alice' status='active' civ_name='orcs'/>"
                         "<p name='bob' status='active' civ_name='humans'/></players><state>" +
                         encodeBase64({reinterpret_cast<const char*>(states[k].data()),
                                       states[k].size()}) +
                         "</state></Game>"});
    };
    const auto fetches = [&] {
        const std::vector<std::string> paths = requestedPaths();
        return std::count(paths.begin(), paths.end(), pathOf(Endpoint::GetGameState));
    };
    const auto timedOut = [&] {
        const std::vector<std::string> told = newStatements();
        return std::any_of(told.begin(), told.end(), [](const std::string& statement) {
            return statement.find("ProgressHUDTimeout") != std::string::npos;
        });
    };

    listGame(40, states[n]);
    keep(n, held - 1, false);
    open(40);
    Game* const shown = gCurrentGame;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(undoStack().front()->mBuffer, states[n]);
    newStatements();

    // Two on where the service stores one on (the record's count plus two):
    // refused, nothing fetched.
    keep(n + 2, held, false);
    std::string printed = open(40);
    EXPECT_NE(printed.find("refused"), std::string::npos) << printed;
    EXPECT_EQ(gCurrentGame, shown);
    EXPECT_EQ(undoStack().front()->mBuffer, states[n]);
    EXPECT_TRUE(timedOut());
    EXPECT_EQ(fetches(), 0);

    // The same beside a newer count: fetched again, and the service's state
    // still disagrees with its count.
    keep(n + 2, held, true);
    serve(n + 2, held);
    printed = open(40);
    EXPECT_EQ(fetches(), 1);
    EXPECT_NE(printed.find("refused"), std::string::npos) << printed;
    EXPECT_EQ(gCurrentGame, shown);
    EXPECT_EQ(undoStack().front()->mBuffer, states[n]);
    EXPECT_TRUE(timedOut());

    // Alice's own turn sent from elsewhere and Bob's: two on, the turn after
    // the record's count. It opens.
    keep(n + 2, held + 1, false);
    printed = open(40);
    EXPECT_EQ(printed.find("refused"), std::string::npos) << printed;
    ASSERT_NE(gCurrentGame, shown);
    EXPECT_EQ(undoStack().front()->mBuffer, states[n + 2]);
    EXPECT_FALSE(timedOut());
    EXPECT_EQ(fetches(), 1);

    // A list refresh put a newer count beside an older state kept: fetched
    // again, the state fetched plays again from the board's, and it opens.
    Game* const following = gCurrentGame;
    keep(n, held + 2, true);
    serve(n + 3, held + 2);
    printed = open(40);
    EXPECT_EQ(fetches(), 2);
    EXPECT_EQ(printed.find("refused"), std::string::npos) << printed;
    EXPECT_NE(gCurrentGame, following);
    EXPECT_EQ(undoStack().front()->mBuffer, states[n + 3]);
    EXPECT_FALSE(timedOut());
}
