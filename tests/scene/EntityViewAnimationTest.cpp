// The entity animation driver through the rules' entry points: how long a
// state's visual runs before the entity reports its step, where the node
// ends, the hit reactions' timing and what deaths, revivals and taunts do to
// the view's parts.

#include "EntityViewTestSupport.h"

#include "scene/widgets/HealthBar.h"

#include "rules/action/CandidateAction.h"
#include "rules/entity/AnimStateIds.h"

#include <cmath>

using namespace cocos2d;

namespace {

// One row of the step test, with a unit placed at (1, 1). ReplayAddsLeadIn differs from
// MoveThreeSquares only in replaying, so the replay lead-in is 1.195 − 0.995 = 0.2 s.
struct StepCase {
    const char* name;
    const char* proto;
    int32_t state;
    GridSlot toward;
    bool replaying;
    float seconds; // from the call to the step report
};

// The sums of each row's actions: settle, facing turns, travel, the puppet's
// one-second pose, the sprite rows' fixed timings, the replay lead-in.
const StepCase cStepCases[] = {
    {"MoveThreeSquares", "knight", cAnimStateMove, GridSlot(4, 1), false, 0.995f},
    {"DiagonalStepIsOneSquare", "knight", cAnimStateMove, GridSlot(2, 2), false, 0.395f},
    {"ReplayAddsLeadIn", "knight", cAnimStateMove, GridSlot(4, 1), true, 1.195f},
    {"PuppetAttack", "knight", cAnimStateAttack, GridSlot(3, 1), false, 1.08f},
    {"PuppetAbility", "knight", cAnimStateAbility, GridSlot(3, 1), false, 1.07f},
    {"ArcingAttackerWaitsForItsVictim", "ogre", cAnimStateAttack, GridSlot(3, 1), false, 1.47f},
    {"SpriteMove", "archer", cAnimStateMove, GridSlot(4, 1), false, 0.985f},
    {"SpriteAttackKeepsItsTiming", "archer", cAnimStateAttack, GridSlot(3, 1), false, 1.25f},
    {"SpriteAbility", "archer", cAnimStateAbility, GridSlot(3, 1), false, 1.25f},
    {"SpritePlace", "archer", cAnimStatePlace, GridSlot(1, 1), false, 0.5f},
};

// Lets gtest name a failing row by its name rather than by dumping the struct's bytes.
void PrintTo(const StepCase& row, std::ostream* out) {
    *out << row.name;
}

class EntityAnimationStepTest : public EntityViewTest,
                                public ::testing::WithParamInterface<StepCase> {};

// True when the points lie within half a point of each other on both axes.
bool near(const CCPoint& a, const CCPoint& b) {
    return std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f;
}

} // namespace

TEST_P(EntityAnimationStepTest, ReportsTheStepOnceWhenItsActionsEnd) {
    const StepCase& row = GetParam();
    EntityView* unit = view(row.proto, 0, GridSlot(1, 1));
    ASSERT_NE(unit, nullptr);
    mGame->mReplaying = row.replaying;
    unit->entity()->playAnimation(row.state, GridSlot(1, 1), row.toward, 0.0f);
    // The count is 0 at 0.05 s before the row's time, 1 at 0.05 s after it, and still 1 a second
    // later: the step is reported exactly once, within 0.05 s of the expected time.
    run(row.seconds - 0.05f);
    EXPECT_EQ(mGame->mStepsDone, 0);
    run(0.1f);
    EXPECT_EQ(mGame->mStepsDone, 1);
    run(1.0f);
    EXPECT_EQ(mGame->mStepsDone, 1);
    // Only move rows end on another square; every row must end with its rotation back at 0.
    if (row.state == cAnimStateMove) {
        EXPECT_TRUE(near(unit->getMainNode()->getPosition(),
                         mGame->mGameBoard->pointForCoords(row.toward, true)));
    }
    EXPECT_FLOAT_EQ(unit->getMainNode()->getRotation(), 0.0f);
}

// Names each instance after its row, so filters and failures show the case's name.
INSTANTIATE_TEST_SUITE_P(Rows, EntityAnimationStepTest, ::testing::ValuesIn(cStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityViewTest, HitReactionsWaitForEveryHitDelay) {
    struct Case {
        std::vector<float> delays;
        float before; // the node still stands on its square
        float after;  // the node stands on the toward square
    };
    const Case cases[] = {
        {{}, 0.0f, 0.15f},                  // no hits: at once
        {{0.3f}, 0.25f, 0.45f},             // one hit: after its delay
        {{0.2f, 0.2f, 0.2f}, 0.55f, 0.75f}, // three: two flinches first
    };
    // Columns step by 2 so that each case's unit at (column, 1) and its toward square (column, 2)
    // stay clear of the earlier cases.
    int32_t column = 1;
    for (const Case& hit : cases) {
        EntityView* unit = view("knight", 0, GridSlot(column, 1));
        ASSERT_NE(unit, nullptr);
        const CCPoint start = unit->getMainNode()->getPosition();
        const GridSlot toward(column, 2);
        // hitDelays is a shared static list. It is set before each reaction and cleared at the end
        // so that later tests see no delays.
        CandidateAction::hitDelays() = hit.delays;
        unit->entity()->playHitAnimation(cAnimStateDamaged, GridSlot(column, 1), toward);
        // The no-hit case has no before time, since running 0 s would check nothing.
        if (hit.before > 0.0f) {
            run(hit.before);
            EXPECT_TRUE(near(unit->getMainNode()->getPosition(), start)) << hit.delays.size();
        }
        // Runs only the remainder, so the total time from the call is the case's after value.
        run(hit.after - hit.before);
        EXPECT_TRUE(near(unit->getMainNode()->getPosition(),
                         mGame->mGameBoard->pointForCoords(toward, true)))
            << hit.delays.size();
        column += 2;
    }
    CandidateAction::hitDelays().clear();
}

TEST_F(EntityViewTest, DeathHidesTheViewsPartsAndRevivalShowsTheBar) {
    EntityView* unit = view("knight");
    ASSERT_NE(unit, nullptr);
    // The aura is shown first so that its hiding afterwards proves the death hides it.
    unit->showAura(9, false, 0.0f, false);
    unit->entity()->playAnimationInPlace(cAnimStateDeath, GridSlot(1, 1), 0.0f);
    run(0.6f);
    EXPECT_FALSE(unit->getHealthBar()->getIsVisible());
    EXPECT_FALSE(unit->isAuraShown(9));
    EXPECT_EQ(unit->puppet()->getOpacity(), 0);
    unit->entity()->playAnimationInPlace(cAnimStateRevived, GridSlot(1, 1), 0.0f);
    run(0.2f);
    EXPECT_TRUE(unit->getHealthBar()->getIsVisible());
    // Neither the death nor the revival counts as a step.
    EXPECT_EQ(mGame->mStepsDone, 0);
}

TEST_F(EntityViewTest, ATauntsEndRunsTheTauntFinishedStep) {
    EntityView* unit = view("knight");
    ASSERT_NE(unit, nullptr);
    // The count starts at 2, so a drop to 1 shows one decrement rather than a reset.
    mGame->mTauntsRunning = 2;
    unit->entity()->playAnimationInPlace(cAnimStateTaunt, GridSlot(1, 1), 0.3f);
    run(0.2f);
    EXPECT_EQ(mGame->mTauntsRunning, 2);
    // The count drops somewhere between 0.2 s and 0.5 s after the call, and no step is reported.
    run(0.3f);
    EXPECT_EQ(mGame->mTauntsRunning, 1);
    EXPECT_EQ(mGame->mStepsDone, 0);
}

TEST_F(EntityViewTest, AnArcingKnockbackJumpsSixtyHighWithAFullTurn) {
    struct Case {
        const char* attacker;
        float height; // above the straight line halfway
        float turn;   // rotation at the end
    };
    const Case cases[] = {{"ogre", 60.0f, 360.0f}, {"knight", 0.0f, 0.0f}};
    int32_t row = 0;
    for (const Case& hit : cases) {
        Entity* attacker = make(hit.attacker, 1, GridSlot(0, row));
        EntityView* victim = view("knight", 0, GridSlot(1, row));
        ASSERT_NE(victim, nullptr);
        // The two cases differ only in the attacker set as this action's source, so the arc and
        // the full turn depend on who the playing action's attacker is; the reaction's time comes
        // from getVisualDelay.
        auto* action = new CandidateAction(mGame, 0);
        action->mSourceEntity = attacker->mId;
        mGame->mPlayingAction = action;
        const float time = action->getVisualDelay();
        const GridSlot toward(3, row);
        const CCPoint from = victim->getMainNode()->getPosition();
        const CCPoint to = mGame->mGameBoard->pointForCoords(toward, true);
        victim->entity()->playAnimation(cAnimStateDamaged, GridSlot(1, row), toward, 0.0f);
        // At half the time the victim should be at the midpoint, 60 points above the straight line
        // for the ogre and on it for the knight, within 2 points.
        run(time / 2);
        EXPECT_NEAR(victim->getMainNode()->getPosition().y - (from.y + to.y) / 2, hit.height, 2.0f)
            << hit.attacker;
        run(time / 2 + 0.05f);
        EXPECT_TRUE(near(victim->getMainNode()->getPosition(), to)) << hit.attacker;
        EXPECT_FLOAT_EQ(victim->getMainNode()->getRotation(), hit.turn) << hit.attacker;
        // The playing action is cleared before the release, and rows step by 2 to keep each case's
        // units apart.
        mGame->mPlayingAction = nullptr;
        action->release();
        row += 2;
    }
}

TEST_F(EntityViewTest, AnAttackMoveTravelsForItsAttackTagsTime) {
    // Three squares would take 0.45 s; the charge's tag lands at 0.2 s.
    EntityView* charger = view("ogre", 0, GridSlot(1, 1));
    ASSERT_NE(charger, nullptr);
    const GridSlot stand(3, 1);
    // The target is (4, 1), but the charger stops on the stand square (3, 1).
    charger->entity()->playAnimation(cAnimStateAttackMove, GridSlot(1, 1), GridSlot(4, 1), 0.0f,
                                     stand);
    // After 0.21 s it has not yet reached the stand square.
    run(0.06f + 0.15f);
    EXPECT_FALSE(near(charger->getMainNode()->getPosition(),
                      mGame->mGameBoard->pointForCoords(stand, true)));
    // By 0.29 s it stands there, far sooner than the 0.45 s three squares of plain travel would
    // take.
    run(0.08f);
    EXPECT_TRUE(near(charger->getMainNode()->getPosition(),
                     mGame->mGameBoard->pointForCoords(stand, true)));
}
