// The opponent's new state for the game on the board is played again from
// the state the board holds: Alice waits on Bob's turn; each edit of it a
// hostile peer would send is refused as a state that does not load is (the
// board keeps its game and state, the page its time-out notice), and Bob's
// real turn opens.

#include "../rules/ForgedTurnSupport.h"
#include "GameOpeningTestSupport.h"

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
