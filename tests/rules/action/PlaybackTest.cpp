// Playback of executed actions: the sequencer that plays one action at a
// time and its sub-actions in order, and each kind of action's visuals, read
// from the driver stand-in's lines, the views' and the scene's calls on the
// hand clock.

#include "PlaybackTestSupport.h"

#include "rules/game/Player.h"

#include "content/protos/ProjectileInfo.h"
#include "content/protos/ProtoAttackInfo.h"
#include "content/protos/ProtoEntity.h"

#include "puppet/PuppetInstance.h"

#include "platform/engine/CCNode.h"

#include <cmath>

namespace {

// Delays are float sums such as three times 0.3, so exact equality could fail.
bool near(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}

} // namespace

// The sequencer, driven by direct step reports.
class SequencerTest : public PlaybackTest {
protected:
    // A Move of a fresh unit of player 0 from (x, 0) one square down,
    // executed and recorded in the game, not played.
    CandidateAction* recordedMove(int32_t x) {
        Entity* walker = unit("soldier", 0, x, 0);
        CandidateAction* move = run(cActionMove, walker, GridSlot(x, 1));
        // The Move is executed and then handed to record, which the sequencer reads from; nothing
        // plays yet.
        return record(move);
    }
    // The same as a sub-action of parent.
    CandidateAction* subMove(CandidateAction* parent, int32_t x) {
        Entity* walker = unit("soldier", 0, x, 0);
        CandidateAction* move = run(cActionMove, walker, GridSlot(x, 1));
        // The parent's list takes its own reference, and the flag marks the move as played through
        // its parent.
        move->retain();
        move->mIsSubAction = true;
        parent->mSubActions.push_back(move);
        return move;
    }
    // onVisualStepDone takes an Entity, while actions store only the source id.
    Entity* sourceOf(const CandidateAction* action) const { return entity(action->mSourceEntity); }
};

// Traces the chain: processNextVisual starts only the parent; each report from the current source
// marks it Done and starts the next sub-action, which stays Executed until then.
TEST_F(SequencerTest, AnActionThenEachSubActionWhenThePreviousSourceReports) {
    showGame();
    CandidateAction* action = recordedMove(2);
    CandidateAction* first = subMove(action, 3);
    CandidateAction* second = subMove(action, 4);
    Entity* bystander = unit("soldier", 1, 5, 4);
    mGame->processNextVisual();
    EXPECT_EQ(action->mPlaybackState, cPlaybackPlaying);
    EXPECT_EQ(first->mPlaybackState, cPlaybackExecuted);

    // Not a source of the action: ignored.
    EXPECT_FALSE(action->onEntityVisualDone(bystander));
    // The bystander is player 1's unit, the source of no action here, so its report changes
    // nothing.
    mGame->onVisualStepDone(bystander);
    EXPECT_EQ(action->mPlaybackState, cPlaybackPlaying);

    mGame->onVisualStepDone(sourceOf(action));
    EXPECT_EQ(action->mPlaybackState, cPlaybackDone);
    EXPECT_EQ(first->mPlaybackState, cPlaybackPlaying);
    EXPECT_EQ(second->mPlaybackState, cPlaybackExecuted);

    mGame->onVisualStepDone(sourceOf(first));
    EXPECT_EQ(first->mPlaybackState, cPlaybackDone);
    EXPECT_EQ(second->mPlaybackState, cPlaybackPlaying);
    mGame->onVisualStepDone(sourceOf(second));
    EXPECT_TRUE(action->isDone());

    // finish gives every sub-action the same state.
    action->finish(false);
    for (const CandidateAction* each : {action, first, second})
        EXPECT_EQ(each->mPlaybackState, cPlaybackExecuted);
    action->finish(true);
    for (const CandidateAction* each : {action, first, second})
        EXPECT_EQ(each->mPlaybackState, cPlaybackDone);
    // The playing-action slot is held only while the visuals start.
    EXPECT_EQ(mGame->mPlayingAction, nullptr);
}

// Starting next while playing is still Playing forces playing to Done first, so two actions never
// play at once.
TEST_F(SequencerTest, StartingAnActionFinishesTheOneStillPlaying) {
    showGame();
    CandidateAction* playing = recordedMove(2);
    CandidateAction* next = recordedMove(3);
    playing->processVisuals();
    ASSERT_EQ(playing->mPlaybackState, cPlaybackPlaying);
    next->processVisuals();
    EXPECT_EQ(playing->mPlaybackState, cPlaybackDone);
    EXPECT_EQ(next->mPlaybackState, cPlaybackPlaying);
    // A playing action blocks the sequencer.
    mGame->processNextVisual();
    EXPECT_EQ(next->mPlaybackState, cPlaybackPlaying);
}

TEST_F(SequencerTest, TheSearchStartsAtTheUndoStackTopAndSkipsFailedAndDoneActions) {
    showGame();
    struct Case {
        int32_t snapshots;
        bool failSecond;
        bool finishSecond;
        int32_t started; // index of the action that starts
    };
    // Search start by snapshot count: 0 snapshots starts action 0, 2 starts 1, 3 starts 2; with 2
    // snapshots, a failed or finished action 1 is skipped and action 2 starts.
    const Case cases[] = {{0, false, false, 0},
                          {2, false, false, 1},
                          {3, false, false, 2},
                          {2, true, false, 2},
                          {2, false, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshots);
        // Fresh units at (2,0), (3,0) and (4,0) for every case; the cleanup below removes them so
        // the next case can place units on the same squares.
        CandidateAction* actions[3] = {recordedMove(2), recordedMove(3), recordedMove(4)};
        actions[1]->mFailed = c.failSecond;
        if (c.finishSecond)
            actions[1]->finish(true);
        // The stack is emptied before pushing, so its size equals c.snapshots exactly.
        undoStack().clear();
        for (int32_t i = 0; i < c.snapshots; ++i)
            mGame->pushUndoSnapshot();
        mGame->processNextVisual();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(actions[i]->mPlaybackState == cPlaybackPlaying, i == c.started) << i;
        for (CandidateAction* action : actions)
            action->finish(true);
        // Releases the game's references and empties its list, so the next case's search sees only
        // its own three actions.
        for (CandidateAction* action : mGame->mActions)
            action->release();
        mGame->mActions.clear();
        for (const CandidateAction* action : actions)
            board()->removeEntity(action->mSourceEntity);
        undoStack().clear();
    }
}

TEST_F(SequencerTest, ActionsThatShowNothingFinishAtOnceAndPlaybackGoesOn) {
    showGame();
    Entity* source = unit("soldier", 0, 1, 1);
    Entity* next = unit("soldier", 0, 2, 3);
    for (int32_t type : {cActionReturn, cActionPlace, cActionUseItem, cActionAttack, cActionHeal,
                         cActionAllyAbility}) {
        SCOPED_TRACE(type);
        // Aimed at an empty square: the target entity is missing.
        CandidateAction* odd = record(prepare(type, source, GridSlot(4, 4)));
        // Set by hand to Executed so the sequencer treats the unrun action as the next one to
        // play.
        odd->mPlaybackState = cPlaybackExecuted;
        CandidateAction* move =
            record(run(cActionMove, next, GridSlot(next->mSlot.x, 4 - next->mSlot.y)));
        // Captured so the printed notice for unhandled types can be compared exactly.
        testing::internal::CaptureStdout();
        mGame->processNextVisual();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(odd->mPlaybackState, cPlaybackDone);
        // Return, Place and UseItem print a notice; Attack, Heal and AllyAbility with a missing
        // target print nothing; all six still finish at once.
        const bool unhandled =
            type == cActionReturn || type == cActionPlace || type == cActionUseItem;
        EXPECT_EQ(printed, unhandled ? "  CandidateAction::processVisuals() -- action type " +
                                           std::to_string(type) + " not yet handled\n"
                                     : "");
        tick(0.05f);
        EXPECT_EQ(move->mPlaybackState, cPlaybackPlaying);
        // Finished so the next iteration's processNextVisual is not blocked by this Move.
        move->finish(true);
    }
}

// The visuals of each kind of action on the hand clock.
struct MoveCase {
    // The square walked to from (1,1), and the walk's expected length in seconds.
    GridSlot mTo;
    float mDuration;
};

class MovePlaybackTest : public PlaybackTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovePlaybackTest, AMoveTakesThreeTenthsOfASecondPerSquare) {
    const MoveCase& c = GetParam();
    Entity* walker = unit("soldier", 0, 1, 1);
    showGame();
    // perform executes and starts the visuals in one call.
    CandidateAction* move = perform(cActionMove, walker, c.mTo);
    const std::vector<Line> lines = linesOf(walker);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].mState, cAnimStateMove);
    EXPECT_EQ(lines[0].mOwn, GridSlot(1, 1));
    EXPECT_EQ(lines[0].mToward, c.mTo);
    // Auras at the end of the walk, the crystal debuffs half-way.
    bool aurasAtEnd = false;
    for (const auto& call : viewOf(walker)->mCalls)
        aurasAtEnd |= call.mName == "hideAura" && near(call.mDelay, c.mDuration);
    EXPECT_TRUE(aurasAtEnd);
    const auto debuffs = sceneCalls("crystalDebuff");
    ASSERT_EQ(debuffs.size(), 2u);
    // The first crystal debuff call comes at half the walk, 0.45 s for the 0.9 s case.
    EXPECT_TRUE(near(debuffs[0].mDelay, c.mDuration * 0.5f));
    tick(cStep + 0.02f);
    EXPECT_EQ(move->mPlaybackState, cPlaybackDone);
}

// Straight over three squares; one square diagonally counts as one.
INSTANTIATE_TEST_SUITE_P(Squares, MovePlaybackTest,
                         ::testing::Values(MoveCase{GridSlot(4, 1), 0.9f},
                                           MoveCase{GridSlot(2, 2), 0.3f}));

TEST_F(PlaybackTest, AMoveBetweenTeleportersTeleportsAndReportsItself) {
    // Only the premium board has the teleporter squares the porter walks between.
    board()->setProtoIndex(cPremiumBoard);
    Entity* walker = unit("porter", 0, 2, 0);
    showGame();
    CandidateAction* move = prepare(cActionMove, walker, GridSlot(4, 4));
    mGame->performAction(move);
    ASSERT_FALSE(move->mFailed);
    // No walk animation is recorded; the teleport replaces it, and the action still finishes
    // within 0.1 s.
    for (const Line& line : linesOf(walker))
        EXPECT_NE(line.mState, cAnimStateMove);
    tick(0.1f);
    EXPECT_EQ(move->mPlaybackState, cPlaybackDone);
}

TEST_F(PlaybackTest, AnAttackWithoutTagsHitsAtFourTenthsAndAHealAtFiftyTwoHundredths) {
    Entity* attacker = unit("soldier", 0, 1, 1);
    Entity* target = unit("soldier", 1, 2, 1);
    Entity* medic = unit("medic", 1, 3, 1);
    showGame();
    perform(cActionAttack, attacker, GridSlot(2, 1));
    // hitDelays lists, one per hit, when hits land; a plain attack has a single hit at 0.4 s.
    EXPECT_EQ(CandidateAction::hitDelays(), std::vector<float>{0.4f});
    std::vector<Line> hit = linesOf(target);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].mState, cAnimStateDamaged);
    EXPECT_TRUE(near(hit[0].mDelay, 0.4f));
    ASSERT_FALSE(sceneCalls("damage").empty());
    EXPECT_TRUE(near(sceneCalls("damage")[0].mDelay, 0.4f));
    tick(cStep + 0.02f);

    // The medic is player 1's unit, so the turn switches to it; clearing the driver's lines leaves
    // only the heal's.
    mGame->mCurrentPlayer = 1;
    mDriver->mAnimations.clear();
    perform(cActionHeal, medic, GridSlot(2, 1));
    EXPECT_EQ(CandidateAction::hitDelays(), std::vector<float>{0.52f});
    ASSERT_EQ(linesOf(medic).size(), 1u);
    EXPECT_EQ(linesOf(medic)[0].mState, cAnimStateAbility);
    hit = linesOf(target);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_TRUE(near(hit[0].mDelay, 0.52f));
}

TEST_F(PlaybackTest, TwoAttackTagsLaunchTwoProjectilesAtTheSummedDelays) {
    // The archer's puppet lands hits at 0.3 s and 0.5 s; its projectiles
    // (the same puppet, slow) fly from those times on.
    ProtoEntity* archer = Database::getProto(proto("archer"));
    archer->mPuppetName = "Units/Striker";
    // Reset together with the puppet name just above.
    archer->mPuppetHandle = -1;
    archer->mProjectileInfo = std::make_unique<ProjectileInfo>();
    archer->mProjectileInfo->mMoveType = cProjectileDirect;
    archer->mProjectileInfo->mPuppet = "Units/Striker";
    archer->mProjectileInfo->mSpeed = 10.0f;
    Entity* shooter = unit("archer", 0, 1, 1);
    Entity* target = unit("soldier", 1, 4, 1);
    showGame();
    perform(cActionAttack, shooter, GridSlot(4, 1));
    const std::vector<float>& delays = CandidateAction::hitDelays();
    ASSERT_EQ(delays.size(), 2u);
    EXPECT_TRUE(near(delays[0], 0.3f));
    // The second delay is stored as the gap after the first: hits at 0.3 s and 0.5 s give 0.3 and
    // 0.2.
    EXPECT_TRUE(near(delays[1], 0.2f));
    // A reaction per hit.
    const std::vector<Line> hit = linesOf(target);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].mKind, Line::cHit);

    std::vector<PuppetInstance*> projectiles;
    for (cocos2d::CCNode* node : mScene->effectNodes())
        if (auto* puppet = dynamic_cast<PuppetInstance*>(node); puppet && node->getZOrder() >= 1000)
            projectiles.push_back(puppet);
    ASSERT_EQ(projectiles.size(), 2u);
    auto shown = [&] {
        int32_t count = 0;
        for (PuppetInstance* projectile : projectiles)
            count += projectile->getOpacity() > 0 ? 1 : 0;
        return count;
    };
    // At 0.28 s neither has launched; at 0.33 s the first (from 0.3 s) shows; at 0.53 s the second
    // (from 0.5 s) shows too.
    tick(0.28f);
    EXPECT_EQ(shown(), 0);
    tick(0.05f);
    EXPECT_EQ(shown(), 1);
    tick(0.2f);
    EXPECT_EQ(shown(), 2);
}

struct AttackCase {
    const char* mWhat;
    // Alters the executed attack's record, its attack info, its proto or the target before the
    // visuals are played.
    void (*mChange)(CandidateAction&, ProtoAttackInfo&, ProtoEntity&, Entity& target);
    int32_t mState;
};

class AttackPlaybackTest : public PlaybackTest, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(AttackPlaybackTest, TheAttackAnimationFollowsTheOutcome) {
    const AttackCase& c = GetParam();
    Entity* attacker = unit("soldier", 0, 1, 1);
    Entity* target = unit("soldier", 1, 2, 1);
    showGame();
    // run executes without playing, so the case's change is what processVisuals reads.
    CandidateAction* attack = run(cActionAttack, attacker, GridSlot(2, 1));
    // The fixture's protos are loaded again for every test.
    ProtoEntity* proto = Database::getProto(attacker->mProtoId);
    // Not every proto has attack info; one is made so every case can set a field on it.
    if (proto->mAttackInfo == nullptr)
        proto->mAttackInfo = std::make_unique<ProtoAttackInfo>();
    c.mChange(*attack, *proto->mAttackInfo, *proto, *target);
    attack->processVisuals();
    const std::vector<Line> lines = linesOf(attacker);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].mState, c.mState);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AttackPlaybackTest,
    ::testing::Values(
        AttackCase{"plain", [](CandidateAction&, ProtoAttackInfo&, ProtoEntity&, Entity&) {},
                   cAnimStateAttack},
        AttackCase{"spotted",
                   [](CandidateAction& a, ProtoAttackInfo&, ProtoEntity&, Entity&) {
                       a.findResult(a.mSourceEntity)->mSpotted = true;
                   },
                   cAnimStateAbility},
        AttackCase{"intercept",
                   [](CandidateAction& a, ProtoAttackInfo& info, ProtoEntity&, Entity&) {
                       info.mIntercept = 1;
                       // Intercept with the attacker's final square (1,2) away from its start
                       // (1,1) makes it move while attacking.
                       a.findResult(a.mSourceEntity)->mFinalSlot = GridSlot(1, 2);
                   },
                   cAnimStateAttackMove},
        AttackCase{"magnet",
                   [](CandidateAction& a, ProtoAttackInfo& info, ProtoEntity&, Entity& t) {
                       info.mMagnetRange = 2;
                       // The magnet pulls the target from (2,1) to (3,1), so its final square
                       // differs from its start.
                       a.findResult(t.mId)->mFinalSlot = GridSlot(3, 1);
                   },
                   cAnimStateAbility},
        AttackCase{"soul leech",
                   [](CandidateAction& a, ProtoAttackInfo&, ProtoEntity& p, Entity& t) {
                       p.mSoulLeech = true;
                       a.findResult(t.mId)->mInitialState = cStateKnockedOut;
                   },
                   cAnimStateConsume},
        AttackCase{"cut down",
                   [](CandidateAction&, ProtoAttackInfo& info, ProtoEntity&, Entity&) {
                       info.mCutdownBonus = 10;
                   },
                   cAnimStateAbility},
        AttackCase{"whirlwind",
                   [](CandidateAction& a, ProtoAttackInfo& info, ProtoEntity&, Entity& t) {
                       info.mWhirlwind = true;
                       a.findResult(t.mId)->mHealthChange = -10;
                       // The other side's crystal lost health too.
                       const int32_t crystal = a.mGame->mGameBoard->getEntityIdAt(GridSlot(6, 2));
                       a.getOrCreateResult(crystal)->mHealthChange = -10;
                   },
                   cAnimStateAbility},
        AttackCase{"melee animation",
                   [](CandidateAction&, ProtoAttackInfo& info, ProtoEntity&, Entity&) {
                       info.mMeleeAnim = cAnimStateAttackThrow;
                   },
                   cAnimStateAttackThrow}));

TEST_F(PlaybackTest, ASwapShrinksTheTileOrDuringAReplayShowsTheBanner) {
    for (bool replaying : {false, true}) {
        SCOPED_TRACE(replaying);
        Entity* piece = tile("plate", 0, 5);
        showGame();
        CandidateAction* swap =
            record(run(cActionSwap, piece, GridSlot(0, 0), 1, mGame->mTileChest));
        // Sets or clears only the replay bit, leaving the game's other flags as they were.
        mGame->mFlags = static_cast<uint8_t>(replaying ? mGame->mFlags | cGameReplaying
                                                       : mGame->mFlags & ~cGameReplaying);
        // Cleared so the banner count holds only what this swap's visuals make.
        mScene->mCalls.clear();
        swap->processVisuals();
        const auto banners = sceneCalls("banner");
        if (replaying) {
            ASSERT_EQ(banners.size(), 1u);
            EXPECT_EQ(banners[0].mText, "Swapped an item");
            EXPECT_TRUE(near(banners[0].mDuration, 0.75f));
            tick(0.85f);
            // The 0.75 s banner is over at 0.85 s, yet the swap is still Playing; it is Done by
            // 0.95 s.
            EXPECT_EQ(swap->mPlaybackState, cPlaybackPlaying);
            tick(0.1f);
        } else {
            EXPECT_TRUE(banners.empty());
            // The tile in the chest gets a view where it stood.
            ASSERT_NE(viewOf(piece), nullptr);
            tick(0.21f);
            // Without a replay, the tile's view has shrunk to scale 0 within 0.21 s.
            EXPECT_TRUE(near(viewOf(piece)->getMainNode()->getScale(), 0.0f));
        }
        EXPECT_EQ(swap->mPlaybackState, cPlaybackDone);
        // The replay bit is cleared and the views unlinked so the next iteration starts from a
        // plain game.
        mGame->mFlags &= static_cast<uint8_t>(~cGameReplaying);
        mGame->unlink(false);
    }
}

TEST_F(PlaybackTest, TeleportsPowersAndTrainsDoNotStallPlayback) {
    board()->setProtoIndex(cPremiumBoard);
    Entity* runner = unit("soldier", 0, 1, 1);
    unit("soldier", 1, 4, 3);
    Entity* fireball = tile("fireball", 0, 0);
    unit("soldier", 1, 5, 2);
    showGame();
    // A Move onto the SendTrain square, with its train as a sub-action.
    CandidateAction* move = perform(cActionMove, runner, GridSlot(3, 1));
    ASSERT_EQ(move->mSubActions.size(), 1u);
    EXPECT_EQ(move->mPlaybackState, cPlaybackPlaying);
    // Cast while the Move is still playing; it must queue, not stall.
    CandidateAction* cast = perform(cActionCastPower, fireball, GridSlot(5, 2));
    ASSERT_FALSE(cast->mFailed);
    tick(cStep + 0.02f);
    // The train plays once the Move is done.
    EXPECT_EQ(move->mSubActions[0]->mPlaybackState, cPlaybackPlaying);
    // Five seconds let the train and the cast both run to the end.
    tick(5.0f);
    EXPECT_TRUE(move->isDone());
    EXPECT_TRUE(cast->isDone());
}
