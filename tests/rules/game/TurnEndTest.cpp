// The end of a turn: once per turn, the knock-out countdown, charges, the
// rack refill (units first, swapped tiles last), taunts; the end of the
// game by victory health and attrition; the turn-start score; the
// statistics of a won game.

#include "TurnTestSupport.h"

#include "rules/achievements/AchievementTable.h"
#include "rules/action/CandidateAction.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileRack.h"
#include "rules/seams/GameRecord.h"

#include <algorithm>

namespace {

// The first finishTurn(0) advances the turn count from 1 to 2, gives player 1 five action points
// from zero, marks player 0 finished and leaves four tiles on its rack. The second call for the
// same player still returns true but advances nothing: the count stays at 2, and player 1 keeps
// the 3 points set just before, which a second reset to 5 would have overwritten.
TEST_F(TurnTest, FinishTurnRunsOncePerTurn) {
    player(1)->mActionPoints = 0;
    ASSERT_TRUE(mGame->finishTurn(0));
    EXPECT_EQ(mGame->mTurnCount, 2);
    EXPECT_EQ(player(1)->mActionPoints, 5);
    EXPECT_TRUE(player(0)->mHasFinishedTurn);
    EXPECT_EQ(rack(0)->getEntityCount(), 4);

    player(1)->mActionPoints = 3;
    EXPECT_TRUE(mGame->finishTurn(0));
    EXPECT_EQ(mGame->mTurnCount, 2);
    EXPECT_EQ(player(1)->mActionPoints, 3);
}

TEST_F(TurnTest, FinishTurnWithoutTheOtherPlayerChangesNothing) {
    // The player is deleted before pop_back, so the vector keeps no pointer to freed memory and
    // only player 0 remains.
    delete mGame->mPlayers[1];
    mGame->mPlayers.pop_back();
    Entity* soldier = unit("soldier", 0, 3, 3, cStateKnockedOut);
    // Two calls show that a refused finish leaves nothing behind. Each call returns false, sets no
    // cGameTurnFinished flag, keeps the turn count at 1 and starts no knock-out countdown on the
    // soldier.
    for (int call = 0; call < 2; ++call) {
        EXPECT_FALSE(mGame->finishTurn(0));
        EXPECT_EQ(mGame->mFlags & cGameTurnFinished, 0);
        EXPECT_EQ(mGame->mTurnCount, 1);
        EXPECT_EQ(soldier->mKnockedOutTurns, 0);
    }
}

// A knocked-out unit's counter rises by one when its owner finishes a turn, and a unit whose
// counter is already at 1 dies instead. Here fresh goes from 0 to 1 and stays knocked out. Due
// becomes dead, moves to player 0's graveyard, frees square (3, 3) so that the board reports -1
// there, and queues a fade holding its id and the square it left.
TEST_F(TurnTest, KnockedOutUnitsCountDownToTheGraveyard) {
    Entity* fresh = unit("soldier", 0, 3, 1, cStateKnockedOut);
    Entity* due = unit("soldier", 0, 3, 3, cStateKnockedOut);
    due->mKnockedOutTurns = 1;
    Entity* enemy = unit("soldier", 1, 4, 3, cStateKnockedOut);
    enemy->mKnockedOutTurns = 1;

    ASSERT_TRUE(mGame->finishTurn(0));
    EXPECT_EQ(fresh->mKnockedOutTurns, 1);
    EXPECT_EQ(fresh->mState, cStateKnockedOut);
    EXPECT_EQ(due->mState, cStateDead);
    EXPECT_EQ(due->mGrid, player(0)->mGraveyard);
    EXPECT_EQ(board()->getEntityIdAt(GridSlot(3, 3)), -1);
    // Exactly one fade is queued, because the unit that only counted down queues none.
    ASSERT_EQ(mGame->mKnockOutFades.size(), 1u);
    EXPECT_EQ(mGame->mKnockOutFades[0]->mEntityId, due->mId);
    EXPECT_EQ(mGame->mKnockOutFades[0]->mSlot, GridSlot(3, 3));
    // Only the current player's units count down.
    EXPECT_EQ(enemy->mKnockedOutTurns, 1);
    EXPECT_EQ(enemy->mState, cStateKnockedOut);
}

// Recharge reaches only the current player's living units on the board. The spent soldier goes
// from 0 to 2 charge, while the knocked-out soldier, player 1's unit and the rack tile all stay at
// 0.
TEST_F(TurnTest, LivingBoardUnitsOfTheCurrentPlayerRecharge) {
    Entity* spent = unit("soldier", 0, 3, 1);
    Entity* down = unit("soldier", 0, 3, 3, cStateKnockedOut);
    Entity* enemy = unit("soldier", 1, 4, 3);
    Entity* waiting = tile("soldier", 0, 0);
    for (Entity* entity : {spent, down, enemy, waiting})
        entity->mCharge = 0;
    ASSERT_TRUE(mGame->finishTurn(0));
    EXPECT_EQ(spent->mCharge, 2);
    EXPECT_EQ(down->mCharge, 0);
    EXPECT_EQ(enemy->mCharge, 0);
    EXPECT_EQ(waiting->mCharge, 0);
}

TEST_F(TurnTest, RefillDrawsUnitsFirstOnlyForANewGame) {
    // The chest gives its last tiles first: plates, archers, then soldiers.
    const std::vector<std::string> drawOrder = {"plate",  "plate",   "archer",
                                                "archer", "soldier", "soldier"};
    // The reversed chest order equals the draw order, so draws take tiles from the end of the
    // chest.
    std::vector<std::string> chestOrder = namesIn(chest());
    std::reverse(chestOrder.begin(), chestOrder.end());
    ASSERT_EQ(chestOrder, drawOrder);

    // Take the soldiers out of the chest so that units and the rest differ.
    emptyChest();
    // After this loop the chest holds, by index, plate, archer, plate, plate, archer, so the units
    // are not simply the last tiles.
    for (const char* name : {"plate", "archer", "plate", "plate", "archer"}) {
        // Tiles are created with -1 as the second argument; the owner check below shows that
        // drawing gives each tile owner 0.
        const int32_t id = mGame->createEntity(proto(name), -1);
        ASSERT_TRUE(chest()->addEntity(id));
    }
    // Trace from the end: the units-first pass takes the archers at indices 4 and 1, then the
    // plain pass takes the plates at 3 and 2. Four draws fill the rack, which leaves the plate at
    // index 0 as the only tile in the chest.
    mGame->refillRack(0, true, false);
    std::vector<std::string> drawn = namesIn(rack(0));
    std::sort(drawn.begin(), drawn.end());
    // Two units-only draws take both archers, then the last two plates.
    EXPECT_EQ(drawn, (std::vector<std::string>{"archer", "archer", "plate", "plate"}));
    for (int32_t i = 0; i < rack(0)->getSlotCount(); ++i)
        EXPECT_EQ(rack(0)->getEntityAtIndex(i)->mOwner, 0);
    // The racks of a new game are flown in when it is opened, not recorded here.
    EXPECT_TRUE(mGame->mNewRackTileIds.empty());
    EXPECT_EQ(namesIn(chest()), std::vector<std::string>{"plate"});
}

TEST_F(TurnTest, PuzzleRefillDrawsInChestOrder) {
    emptyChest();
    for (const char* name : {"archer", "plate", "plate", "plate", "plate"})
        ASSERT_TRUE(chest()->addEntity(mGame->createEntity(proto(name), -1)));
    // With mPuzzleIndex set, the same call skips the units-first pass. It takes the last four
    // entries in chest order, four plates, and the archer at index 0 stays even though it is a
    // unit.
    mGame->mPuzzleIndex = 0;
    mGame->refillRack(0, true, false);
    EXPECT_EQ(namesIn(rack(0)), (std::vector<std::string>{"plate", "plate", "plate", "plate"}));
}

// By index the chest holds plate, archer, soldier, so an end-first draw would take the soldier
// first unless something marks it.
TEST_F(TurnTest, RefillDrawsSwappedTilesLast) {
    emptyChest();
    std::vector<int32_t> ids;
    for (const char* name : {"plate", "archer", "soldier"}) {
        ids.push_back(mGame->createEntity(proto(name), -1));
        ASSERT_TRUE(chest()->addEntity(ids.back()));
    }
    // The soldier was swapped into the chest this turn.
    auto* swap = new CandidateAction(mGame, 1);
    swap->mActionType = cActionSwap;
    swap->mSourceEntity = ids[2];
    mGame->mActions.push_back(swap);
    // Two slots leave room for only two draws, so the swapped soldier is left over.
    rack(0)->setSize(2, 1);
    mGame->refillRack(0, false, true);
    EXPECT_EQ(namesIn(rack(0)), (std::vector<std::string>{"archer", "plate"}));
    // The soldier is skipped, so the draw goes archer then plate, and mNewRackTileIds records the
    // ids in that same draw order.
    EXPECT_EQ(mGame->mNewRackTileIds, (std::vector<int32_t>{ids[1], ids[0]}));

    // With only the swapped tile left, it is drawn.
    rack(0)->removeEntity(ids[0]);
    mGame->refillRack(0, false, false);
    EXPECT_EQ(namesIn(rack(0)), (std::vector<std::string>{"archer", "soldier"}));
    EXPECT_EQ(chest()->getEntityCount(), 0);
}

// One row of the winner table holds the inputs and the expected result. The inputs are whether
// each crystal's health is zeroed, the turn count, whether cGameTurnFinished is set, whether the
// chest is emptied, and whether each side gets a soldier. The expected getWinner result and reason
// follow. Reason is 1 in each pool row here, 2 for attrition below, and 0 when nobody wins.
struct WinnerCase {
    const char* name;
    bool poolZero0;
    bool poolZero1;
    int32_t turn;
    bool turnFinished;
    bool chestEmpty;
    bool units0;
    bool units1;
    int32_t winner;
    int32_t reason;
};

class WinnerTest : public TurnTest, public ::testing::WithParamInterface<WinnerCase> {};

// Crystal health decides first. Both crystals at zero gives player 0, and one at zero gives the
// other player. With both standing, nobody wins on turn 1, on turn 2 with cGameTurnFinished set,
// or when both sides have soldiers.
TEST_P(WinnerTest, DecidesByVictoryHealthThenAttrition) {
    const WinnerCase& c = GetParam();
    // The crystals stand at (0, 2) for player 0 and (6, 2) for player 1; the asserts stop a
    // changed layout from dereferencing null.
    Entity* crystals[2] = {at(0, 2), at(6, 2)};
    ASSERT_NE(crystals[0], nullptr);
    ASSERT_NE(crystals[1], nullptr);
    if (c.poolZero0)
        crystals[0]->mHealth = 0;
    if (c.poolZero1)
        crystals[1]->mHealth = 0;
    mGame->mTurnCount = c.turn;
    if (c.turnFinished)
        mGame->mFlags |= cGameTurnFinished;
    if (c.chestEmpty)
        emptyChest();
    if (c.units0)
        unit("soldier", 0, 3, 1);
    if (c.units1)
        unit("soldier", 1, 4, 1);
    // Starting at -1 shows that getWinner writes the reason even when it returns -1, as the 0
    // expected in the no-winner rows requires.
    int32_t reason = -1;
    EXPECT_EQ(mGame->getWinner(&reason), c.winner);
    EXPECT_EQ(reason, c.reason);
}

// Crystals keep no player in the game here: their proto has KeepsPlayerInGame,
// so a side with its crystal standing still has units.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinnerTest,
    ::testing::Values(
        WinnerCase{"BothPoolsEmpty", true, true, 5, false, true, true, true, 0, 1},
        WinnerCase{"Pool0Empty", true, false, 1, false, false, true, true, 1, 1},
        WinnerCase{"Pool1Empty", false, true, 1, false, false, true, true, 0, 1},
        WinnerCase{"NobodyOnTurn1", false, false, 1, false, true, false, false, -1, 0},
        WinnerCase{"FirstTurnEndNotJudged", false, false, 2, true, true, false, false, -1, 0},
        WinnerCase{"BothHaveUnits", false, false, 2, false, true, true, true, -1, 0}),
    [](const ::testing::TestParamInfo<WinnerCase>& info) { return std::string(info.param.name); });

// On turn 3, checkAttritionWinner returns false while the shared chest still holds tiles. Once the
// chest is emptied, getWinner names player 1 with reason 2.
TEST_F(TurnTest, AttritionWaitsForTheSharedChest) {
    // Player 0's crystal, knocked out with health left, keeps its pool but
    // not its player in the game.
    at(0, 2)->mState = cStateKnockedOut;
    mGame->mTurnCount = 3;
    // No player has id 7; only the return value is checked here.
    int32_t winner = 7;
    EXPECT_FALSE(mGame->checkAttritionWinner(winner));
    emptyChest();
    int32_t reason = 0;
    EXPECT_EQ(mGame->getWinner(&reason), 1);
    EXPECT_EQ(reason, 2);
}

// With mUseVictoryHealthPool off, a crystal at zero health decides nothing. getWinner returns -1
// and resets the reason from 5 to 0, and a finished turn leaves mGameOver false.
TEST_F(TurnTest, WithoutVictoryPoolsNoOneWins) {
    SettingsManager::instance().mUseVictoryHealthPool = false;
    at(0, 2)->mHealth = 0;
    int32_t reason = 5;
    EXPECT_EQ(mGame->getWinner(&reason), -1);
    EXPECT_EQ(reason, 0);
    ASSERT_TRUE(mGame->finishTurn(0));
    EXPECT_FALSE(mGame->mGameOver);
}

// Player 1's crystal at zero makes player 0 the winner at the turn end. That sets mGameOver and
// leaves both players with 0 action points, including the 2 given to player 0.
TEST_F(TurnTest, TurnEndWithAWinnerEndsTheGame) {
    at(6, 2)->mHealth = 0;
    player(0)->mActionPoints = 2;
    ASSERT_TRUE(mGame->finishTurn(0));
    EXPECT_TRUE(mGame->mGameOver);
    EXPECT_EQ(player(0)->mActionPoints, 0);
    EXPECT_EQ(player(1)->mActionPoints, 0);
}

// Worked score: the soldier at (1, 1) and the archer at (1, 3) each stand on a 5-point square, and
// the soldier at (2, 2) makes the multiplier 2, so the total is 7 + 2 × (5 + 5) = 27. Each scoring
// unit gets one flyout of 2 × 5 = 10 points, the first at scale 1.0 and the second at 1.15.
TEST_F(TurnTest, TurnStartScoreAddsScoreSquaresTimesTheMultiplier) {
    board()->setProtoIndex(cScoreBoard);
    const Entity* first = unit("soldier", 0, 1, 1);
    const Entity* second = unit("archer", 0, 1, 3);
    unit("soldier", 0, 2, 2);                   // the multiplier: 1 + 1
    unit("soldier", 0, 3, 3, cStateKnockedOut); // on no square
    player(0)->mScore = 7;
    mGame->awardTurnStartScore();
    EXPECT_EQ(player(0)->mScore, 7 + 2 * (5 + 5));
    ASSERT_EQ(mGame->mScoreFlyouts.size(), 2u);
    EXPECT_EQ(mGame->mScoreFlyouts[0]->mEntityId, first->mId);
    EXPECT_EQ(mGame->mScoreFlyouts[0]->mPoints, 10);
    EXPECT_FLOAT_EQ(mGame->mScoreFlyouts[0]->mScale, 1.0f);
    EXPECT_EQ(mGame->mScoreFlyouts[1]->mEntityId, second->mId);
    EXPECT_FLOAT_EQ(mGame->mScoreFlyouts[1]->mScale, 1.15f);
    EXPECT_EQ(player(1)->mScore, 0);
}

// Both conditions are needed. On the default board, a unit on (1, 1) earns nothing. On the score
// board with mScoreToWin at 0 it still earns nothing and queues no flyout.
TEST_F(TurnTest, TurnStartScoreNeedsScoreToWinAndPremiumSquares) {
    unit("soldier", 0, 1, 1);
    mGame->awardTurnStartScore();
    EXPECT_EQ(player(0)->mScore, 0);
    board()->setProtoIndex(cScoreBoard);
    SettingsManager::instance().mScoreToWin = 0;
    mGame->awardTurnStartScore();
    EXPECT_EQ(player(0)->mScore, 0);
    EXPECT_TRUE(mGame->mScoreFlyouts.empty());
}

TEST_F(TurnTest, TauntsQueueEveryLivingUnitAndDrawOnceEach) {
    // The RNG is copied, so comparing the next integer of the copy and of the game shows whether
    // chooseTaunts drew anything.
    RNG before = mGame->mRng;
    mGame->chooseTaunts();
    EXPECT_TRUE(mGame->mTaunts.empty());
    EXPECT_EQ(mGame->mRng.randInt(), before.randInt()) << "nothing drawn without candidates";

    // Only the living player-0 soldier gets a taunt, not the knocked-out one and not player 1's
    // soldier.
    const Entity* soldier = unit("soldier", 0, 3, 1);
    unit("soldier", 0, 3, 3, cStateKnockedOut);
    unit("soldier", 1, 4, 1);
    before = mGame->mRng;
    mGame->chooseTaunts();
    ASSERT_EQ(mGame->mTaunts.size(), 1u);
    EXPECT_EQ(mGame->mTaunts[0]->mEntityId, soldier->mId);
    EXPECT_EQ(mGame->mTaunts[0]->mAnimType, 31);
    // Advancing the copy by one rand() before comparing shows that exactly one value was drawn for
    // the one taunt.
    before.rand();
    EXPECT_EQ(mGame->mRng.randInt(), before.randInt()) << "one real drawn for one taunt";
    EXPECT_EQ(mGame->countTaunts(0), 1);
    EXPECT_EQ(mGame->countTaunts(1), 0);
}

// The taunt queued by hand for player 1's soldier is gone after player 1 finishes, and each of
// player 0's two living soldiers has one.
TEST_F(TurnTest, FinishTurnReplacesBothPlayersTaunts) {
    unit("soldier", 0, 3, 1);
    unit("soldier", 0, 3, 3);
    const Entity* enemy = unit("soldier", 1, 4, 1);
    mGame->mTaunts.push_back(std::make_unique<TauntInfo>(TauntInfo{enemy->mId, 31}));
    ASSERT_TRUE(mGame->finishTurn(1));
    EXPECT_EQ(mGame->countTaunts(0), 2);
    EXPECT_EQ(mGame->countTaunts(1), 0);
}

TEST_F(TurnTest, TauntsOfMissingEntitiesAreSkipped) {
    const Entity* mine = unit("soldier", 0, 3, 1);
    const Entity* theirs = unit("soldier", 1, 4, 1);
    // The list is player 0's soldier, an id with no entity, player 1's soldier, then player 0's
    // soldier again.
    for (int32_t id : {mine->mId, 999, theirs->mId, mine->mId})
        mGame->mTaunts.push_back(std::make_unique<TauntInfo>(TauntInfo{id, 31}));
    // countTaunts skips id 999 but counts duplicates, so player 0's soldier, listed twice, gives
    // 2.
    EXPECT_EQ(mGame->countTaunts(0), 2);
    EXPECT_EQ(mGame->countTaunts(1), 1);
    // clearTaunts(0) removes only player 0's entries and keeps the unknown id and player 1's entry
    // in their order.
    mGame->clearTaunts(0);
    ASSERT_EQ(mGame->mTaunts.size(), 2u);
    EXPECT_EQ(mGame->mTaunts[0]->mEntityId, 999);
    EXPECT_EQ(mGame->mTaunts[1]->mEntityId, theirs->mId);
}

TEST_F(TurnTest, AWonGameQueuesItsStatistics) {
    FakeGamesList games;
    // Game 42's record is matchmade and names player 0's civ "humans"; player 1's crystal at zero
    // makes player 0 the winner.
    GameRecord& record = games.addRecord(42, 0, 0);
    record.mWasMatchmade = 1;
    record.mPlayers[0]->mCivName = "humans";
    mGame->mGameID = 42;
    at(6, 2)->mHealth = 0;
    mGame->recordEndOfGameStats();
    std::vector<int32_t> ids;
    for (const AchievementTracker::Record& queued : AchievementTracker::queuedRecords())
        ids.push_back(queued.mId);
    EXPECT_EQ(ids,
              (std::vector<int32_t>{cAchievementWin25, cAchievementWin100, cAchievementWinByCrystal,
                                    cAchievementNoDamageTaken, cAchievementWinRandomGame,
                                    cAchievementCouncilWin, cAchievementCouncilWin50}));
    // The second record, cAchievementWin100, carries the value 1.
    EXPECT_EQ(AchievementTracker::queuedRecords()[1].mValue, 1);

    // Another civ name records no civ win.
    AchievementTracker::reset();
    record.mPlayers[0]->mCivName = "Humans";
    record.mWasMatchmade = 0;
    // The second game differs in three ways: the civ name's case, not being matchmade, and 100
    // damage to player 0's crystal. Only three records are queued for it.
    at(0, 2)->mHealth -= 100;
    mGame->recordEndOfGameStats();
    EXPECT_EQ(AchievementTracker::queuedRecords().size(), 3u);
}

} // namespace
