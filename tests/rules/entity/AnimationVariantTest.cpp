// The animation variant a unit plays for a requested state, the outcome
// tests of an attack, and the driver lines an entity hands to the scene.

#include "RulesTestSupport.h"

#include "rules/action/CandidateAction.h"
#include "rules/core/RNG.h"
#include "rules/entity/AnimStateIds.h"

#include "content/DataPath.h"
#include "content/protos/ProtoEntity.h"

#include "tools/scenefakes/HeadlessEntityView.h"
#include "tools/scenefakes/HeadlessSceneServices.h"

namespace {

// Ids: 0 full (every optional variant), 1 plain, 2 crystal (a victory unit
// with a puppet), 3 bare (no puppet).
constexpr const char* cVariantDatabase = R"(<Database>
  <entity name="full"><Type>unit</Type><Hitpoints>100</Hitpoints><Power>100</Power>
    <BigAttackMultiplierThreshold>2</BigAttackMultiplierThreshold><Puppet>Units/Full</Puppet></entity>
  <entity name="plain"><Type>unit</Type><Hitpoints>100</Hitpoints><Power>100</Power>
    <BigAttackMultiplierThreshold>2</BigAttackMultiplierThreshold><Puppet>Units/Plain</Puppet></entity>
  <entity name="crystal"><Type>unit</Type><Hitpoints>100</Hitpoints><VictoryUnit/>
    <Puppet>Units/Plain</Puppet></entity>
  <entity name="bare"><Type>unit</Type><Hitpoints>100</Hitpoints><Power>100</Power></entity>
</Database>)";

// These values are the ids the loader gives the four entities in the order cVariantDatabase lists
// them, so reordering the database breaks every case.
enum : int32_t { cFull = 0, cPlain = 1, cPuppetCrystal = 2, cBare = 3 };

// Each test gets a fresh database holding only the four test entities. Any action made through
// recorded() is released in TearDown.
class AnimationVariantTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        Database::clear();
        // full and plain differ only in their Puppet, so which optional variants each one has
        // comes from the puppet files found under this folder.
        setBaseFolder(TARNWICK_FIXTURES_DIR "/rules/variants");
        ASSERT_TRUE(loadTestDatabase(cVariantDatabase));
    }
    void TearDown() override {
        // The base folder is cleared so later tests do not read these fixtures.
        setBaseFolder({});
        // recorded() pushes raw owning pointers into mActions. They are released and the list is
        // cleared before the base TearDown runs.
        for (CandidateAction* action : mGame->mActions)
            action->release();
        mGame->mActions.clear();
        RulesTest::TearDown();
    }

    // An entity of proto at health percent in state.
    Entity* unit(int32_t proto, int32_t health = 100, int32_t state = cStateDeployedToGameBoard) {
        Entity* made = entity(create(proto));
        // The crystal is made a victory unit of player 0, and its health thresholds depend on
        // that. Idle and execution both treat 50 percent as not low for it.
        if (proto == cPuppetCrystal)
            mGame->mPlayers[0]->mVictoryUnitIds.push_back(made->mId);
        made->mHealth = health;
        made->mState = state;
        return made;
    }
    // A recorded action of source in a playback state.
    CandidateAction* recorded(int32_t source, int32_t playbackState) {
        auto* action = new CandidateAction(mGame, 0);
        action->mSourceEntity = source;
        action->mPlaybackState = playbackState;
        // Pushing the action into mActions is what lets lookups such as getPlayingActionResult and
        // getVisualDelay find it.
        mGame->mActions.push_back(action);
        return action;
    }
};

TEST_F(AnimationVariantTest, IdleOnTheRackAndInTheChest) {
    const struct {
        int32_t proto;
        int32_t state;
        bool localTurn;
        bool turnFinished;
        int32_t expected;
    } cases[] = {
        {cFull, cStateOnTileRack, false, false, cAnimStateSleep},
        {cFull, cStateOnTileRack, true, false, cAnimStateIdleTileRack},
        {cFull, cStateOnTileRack, true, true, cAnimStateSleep},
        {cFull, cStateInTileChest, false, false, cAnimStateSleep},
        // In the chest on one's own turn: the health idle (full health).
        {cFull, cStateInTileChest, true, false, cAnimStateIdleFull},
        // Without the optional states: the health idle.
        {cPlain, cStateOnTileRack, false, false, cAnimStateIdleFull},
        {cFull, cStateDeployedToGameBoard, false, false, cAnimStateIdleFull},
        // No puppet: the request itself.
        {cBare, cStateOnTileRack, false, false, cAnimStateIdle},
    };
    for (const auto& c : cases) {
        // The flags are rebuilt for each case, so only the two flags under test are set.
        mGame->mFlags = static_cast<uint8_t>((c.localTurn ? cGameLocal : 0) |
                                             (c.turnFinished ? cGameTurnFinished : 0));
        const Entity* tile = unit(c.proto, 100, c.state);
        // The results follow the cases. On the rack the unit sleeps unless it is the player's turn
        // and the turn is not yet finished. In the chest on the player's turn it gets the health
        // idle.
        EXPECT_EQ(tile->chooseAnimationVariant(cAnimStateIdle, nullptr, false), c.expected)
            << c.proto << " " << c.state << " " << c.localTurn << " " << c.turnFinished;
    }
}

TEST_F(AnimationVariantTest, IdleByHealth) {
    const struct {
        int32_t proto;
        int32_t health;
        int32_t expected;
    } cases[] = {
        {cPlain, 100, cAnimStateIdleFull},    {cPlain, 95, cAnimStateIdle},
        {cPlain, 55, cAnimStateIdle},         {cPlain, 50, cAnimStateIdleWeak},
        {cPuppetCrystal, 50, cAnimStateIdle}, {cPuppetCrystal, 25, cAnimStateIdleWeak},
        {cBare, 10, cAnimStateIdle},
    };
    // Plain: 100 gives full idle, 95 and 55 give plain idle, 50 gives weak. The victory crystal is
    // still plain idle at 50 and turns weak only by 25. Bare always keeps the request.
    for (const auto& c : cases)
        EXPECT_EQ(unit(c.proto, c.health)->chooseAnimationVariant(cAnimStateIdle, nullptr, true),
                  c.expected)
            << c.proto << " at " << c.health;

    // A record gives the fraction: its final one when asked and captured,
    // else its initial one; the unit's own otherwise.
    const Entity* plain = unit(cPlain, 75);
    ActionResultInfo result(plain->mId);
    result.mInitialHealthFraction = 0.4f;
    result.mFinalHealthFraction = 1.0f;
    // true takes the final fraction (1.0, full) and false takes the initial one (0.4, weak).
    EXPECT_EQ(plain->chooseAnimationVariant(cAnimStateIdle, &result, true), cAnimStateIdleFull);
    EXPECT_EQ(plain->chooseAnimationVariant(cAnimStateIdle, &result, false), cAnimStateIdleWeak);
    result.mFinalHealthFraction = -1.0f;
    // With a final fraction of -1 the result is the plain idle, the same one the unit's own 75
    // percent gives.
    EXPECT_EQ(plain->chooseAnimationVariant(cAnimStateIdle, &result, true), cAnimStateIdle);
}

TEST_F(AnimationVariantTest, BigAndUpgradedAttacks) {
    // Linking an entity below needs scene services to exist, so this object must outlive every
    // link in the loop.
    HeadlessSceneServices services;
    const struct {
        int32_t proto;
        int32_t request;
        int32_t recordedPower; // -1: no record
        int32_t upgradeLevel;
        bool dualWield;
        int32_t expected;
    } cases[] = {
        {cPlain, cAnimStateAttack, -1, 4, false, cAnimStateAttack},
        // Power exactly threshold x Power (2 x 100).
        {cPlain, cAnimStateAttack, 200, 0, false, cAnimStateAttackBig},
        {cPlain, cAnimStateAttack, 199, 0, false, cAnimStateAttack},
        // No recorded power: the unit's own (100 + 50 per upgrade level).
        {cPlain, cAnimStateAttack, 0, 2, false, cAnimStateAttackBig},
        {cPlain, cAnimStateAttack, 0, 1, false, cAnimStateAttack},
        // The recorded power wins over the unit's own when above 0.
        {cPlain, cAnimStateAttack, 150, 4, false, cAnimStateAttack},
        {cFull, cAnimStateAttackMelee, 200, 0, false, cAnimStateAttackBigMelee},
        {cPlain, cAnimStateAttackMelee, 200, 0, false, cAnimStateAttackBig},
        {cFull, cAnimStateAttack, 200, 0, false, cAnimStateAttackBig},
        {cPlain, cAnimStateAttack, 150, 0, true, cAnimStateAttackUpgrade},
        {cPlain, cAnimStateAttackMelee, 150, 0, true, cAnimStateAttackUpgrade},
        {cPlain, cAnimStateAttack, 200, 0, true, cAnimStateAttackBig},
        {cBare, cAnimStateAttack, 500, 0, true, cAnimStateAttack},
    };
    for (const auto& c : cases) {
        Entity* attacker = unit(c.proto);
        attacker->mPuppetUpgradeLevel = c.upgradeLevel;
        // The entity must be linked so its view can carry the dual-wield flag. The cast relies on
        // links made under the headless services being HeadlessEntityViews.
        ASSERT_TRUE(attacker->link(cocos2d::CCPoint(0, 0), cocos2d::CCSize(0, 0)));
        static_cast<HeadlessEntityView*>(attacker->getEntityLink())->mDualWielding = c.dualWield;
        ActionResultInfo result(attacker->mId);
        result.mPower = c.recordedPower;
        // The first case has no record at all and does not go big, even though its own power would
        // be 100 + 4 * 50 = 300. The unit's own power is used only through a record whose power is
        // 0.
        EXPECT_EQ(attacker->chooseAnimationVariant(c.request,
                                                   c.recordedPower < 0 ? nullptr : &result, false),
                  c.expected)
            << c.proto << " " << c.request << " power " << c.recordedPower << " level "
            << c.upgradeLevel << " dual " << c.dualWield;
        // The view is unlinked before the next case makes a new attacker.
        attacker->unlink();
    }
}

TEST_F(AnimationVariantTest, DamagedFallsBackWhenThePuppetLacksTheState) {
    const struct {
        int32_t proto;
        int32_t request;
        int32_t expected;
    } cases[] = {
        {cFull, cAnimStateDamagedMagic, cAnimStateDamagedMagic},
        {cFull, cAnimStateDamagedUpgrade, cAnimStateDamaged},
        {cFull, cAnimStateDamagedMagicBig, cAnimStateDamaged},
        {cPlain, cAnimStateDamagedMagic, cAnimStateDamaged},
        {cBare, cAnimStateDamagedMagic, cAnimStateDamagedMagic},
        // Unlisted states pass through.
        {cFull, cAnimStateDamaged, cAnimStateDamaged},
        {cFull, cAnimStateAbility, cAnimStateAbility},
    };
    // full has the magic hit but not the upgrade or big magic hits, so those fall back to plain
    // Damaged. plain has no magic hit. bare has no puppet, so the request stands.
    for (const auto& c : cases)
        EXPECT_EQ(unit(c.proto)->chooseAnimationVariant(c.request, nullptr, false), c.expected)
            << c.proto << " " << c.request;
}

TEST_F(AnimationVariantTest, TauntsAndDefeatsDrawFromTheCosmeticGenerator) {
    const Entity* plain = unit(cPlain);
    // The seed fixes both sequences. Any change to how many words each choice draws, or in what
    // order, changes the expected lists.
    gRng.seed(1234);
    std::vector<int32_t> taunts;
    std::vector<int32_t> defeats;
    for (int i = 0; i < 8; ++i)
        taunts.push_back(plain->chooseAnimationVariant(cAnimStateTaunt, nullptr, false));
    for (int i = 0; i < 12; ++i)
        defeats.push_back(plain->chooseAnimationVariant(cAnimStateDefeated, nullptr, false));
    EXPECT_EQ(taunts, (std::vector<int32_t>{33, 32, 31, 31, 31, 32, 32, 32}));
    EXPECT_EQ(defeats, (std::vector<int32_t>{42, 42, 45, 45, 46, 42, 45, 42, 43, 42, 43, 43}));
    // Without a puppet nothing is drawn.
    const RNG before = gRng;
    EXPECT_EQ(unit(cBare)->chooseAnimationVariant(cAnimStateTaunt, nullptr, false),
              cAnimStateTaunt);
    RNG after = gRng;
    RNG copy = before;
    // A copy of the generator from before the bare unit's choice gives the same next word as the
    // generator after it, so that choice drew nothing.
    EXPECT_EQ(copy.randInt(), after.randInt());
}

TEST_F(AnimationVariantTest, ResolvingUsesThePlayingActionsRecord) {
    const Entity* plain = unit(cPlain, 100);
    EXPECT_EQ(plain->getPlayingActionResult(), nullptr);
    CandidateAction* playing = recorded(plain->mId, cPlaybackPlaying);
    playing->getOrCreateResult(plain->mId)->mInitialHealthFraction = 0.3f;
    EXPECT_EQ(plain->getPlayingActionResult(), playing->findResult(plain->mId));
    // With only a playing action, the second argument false means the initial 0.3 is used, which
    // is weak.
    EXPECT_EQ(plain->resolveAnimationState(cAnimStateIdle, false), cAnimStateIdleWeak);
    // An action whose views are being set to their final state comes first.
    CandidateAction* applying = recorded(plain->mId, cPlaybackRestoringInitialState);
    applying->getOrCreateResult(plain->mId)->mInitialHealthFraction = 0.8f;
    // Once an action restoring its initial state is also present, its 0.8 is used instead, giving
    // plain idle.
    EXPECT_EQ(plain->resolveAnimationState(cAnimStateIdle, false), cAnimStateIdle);
    // Without a puppet the request stands.
    const Entity* bare = unit(cBare, 10);
    EXPECT_EQ(bare->resolveAnimationState(cAnimStateIdle, false), cAnimStateIdle);
}

TEST_F(AnimationVariantTest, DriverLinesReachTheSceneServices) {
    HeadlessSceneServices services;
    Entity* plain = unit(cPlain);
    plain->mSlot = GridSlot(2, 1);
    plain->playAnimation(cAnimStateAttack, GridSlot(2, 1), GridSlot(4, 1), 0.5f);
    plain->playAnimationInPlace(cAnimStateAbility, GridSlot(3, 1), 0.25f);
    plain->playHitAnimation(cAnimStateDamaged, GridSlot(2, 1), GridSlot(1, 1));
    using A = HeadlessSceneServices::Animation;
    // The headless services record each driver call in the order it is made.
    ASSERT_EQ(services.mAnimations.size(), 3u);
    EXPECT_EQ(services.mAnimations[0].mKind, A::cPlay);
    EXPECT_EQ(services.mAnimations[0].mToward, GridSlot(4, 1));
    EXPECT_FLOAT_EQ(services.mAnimations[0].mDelay, 0.5f);
    EXPECT_TRUE(services.mAnimations[0].mEnd.isNone());
    EXPECT_EQ(services.mAnimations[1].mKind, A::cInPlace);
    EXPECT_EQ(services.mAnimations[1].mState, cAnimStateAbility);
    EXPECT_EQ(services.mAnimations[2].mKind, A::cHit);
    EXPECT_EQ(services.mAnimations[2].mEntity, plain);
}

TEST_F(AnimationVariantTest, VisualDelay) {
    const struct {
        int32_t proto;
        bool arcing;
        int32_t magnet;
        int32_t recordedPower; // -1: no record of the source
        float expected;
    } cases[] = {
        {cBare, false, 0, -1, 0.1f},   {cPlain, true, 0, -1, 0.6f},   {cPlain, true, 2, 500, 0.6f},
        {cPlain, false, 2, 500, 1.0f}, {cPlain, false, 2, 100, 0.3f}, {cPlain, false, 2, -1, 0.3f},
        {cPlain, false, 0, 500, 0.1f},
    };
    for (const auto& c : cases) {
        const Entity* source = unit(c.proto);
        // The attack part belongs to the proto, which every unit of that proto shares. Each case
        // sets both fields, so nothing carries over from the one before.
        ProtoAttackInfo& attack = *source->getProto()->mAttackInfo;
        attack.mArcingKnockback = c.arcing;
        attack.mMagnetRange = c.magnet;
        CandidateAction* action = recorded(source->mId, cPlaybackPlaying);
        if (c.recordedPower >= 0)
            action->getOrCreateResult(source->mId)->mPower = c.recordedPower;
        // Arcing knockback gives 0.6 whatever the power. A magnet range with recorded power 500
        // gives 1.0, with 100 or no record 0.3, and without a magnet 0.1. A unit without a puppet
        // stays at 0.1.
        EXPECT_FLOAT_EQ(action->getVisualDelay(), c.expected)
            << c.proto << " " << c.arcing << " " << c.magnet << " " << c.recordedPower;
    }
    // A source that is gone, or a proto without an attack part.
    CandidateAction* orphan = recorded(99, cPlaybackPlaying);
    EXPECT_FLOAT_EQ(orphan->getVisualDelay(), 0.1f);
    const Entity* source = unit(cPlain);
    // This removes plain's attack part for the rest of this test. SetUp reloads the database for
    // the next test.
    source->getProto()->mAttackInfo.reset();
    EXPECT_FLOAT_EQ(recorded(source->mId, cPlaybackPlaying)->getVisualDelay(), 0.1f);
}

TEST_F(AnimationVariantTest, OutcomeTests) {
    const Entity* source = unit(cPlain);
    ProtoEntity& proto = *source->getProto();
    ProtoAttackInfo& attack = *proto.mAttackInfo;
    const Entity* target = unit(cBare);
    const Entity* crystal = unit(cPuppetCrystal);

    struct Record {
        const Entity* entity;
        int32_t initialState;
        int32_t finalState;
        float initialHealth;
    };
    // Makes a playing action by the source with one result per record, each holding the given
    // states and initial health fraction.
    const auto action = [&](std::initializer_list<Record> records) {
        CandidateAction* made = recorded(source->mId, cPlaybackPlaying);
        for (const Record& r : records) {
            ActionResultInfo* result = made->getOrCreateResult(r.entity->mId);
            result->mInitialState = r.initialState;
            result->mFinalState = r.finalState;
            result->mInitialHealthFraction = r.initialHealth;
        }
        return made;
    };
    const int32_t board = cStateDeployedToGameBoard;

    // Raised dead: a record of the RaiseDead proto that started Dead.
    proto.mRaiseDeadProto = cBare;
    // A raise only counts for a record of the raise proto that started Dead. A knocked-out start,
    // another proto, or a raise proto of -1 all give false.
    EXPECT_TRUE(action({{target, cStateDead, board, 1.0f}})->raisedDead());
    EXPECT_FALSE(action({{target, cStateKnockedOut, board, 1.0f}})->raisedDead());
    EXPECT_FALSE(action({{crystal, cStateDead, board, 1.0f}})->raisedDead());
    proto.mRaiseDeadProto = -1;
    EXPECT_FALSE(action({{target, cStateDead, board, 1.0f}})->raisedDead());

    // Executed: from the board to knocked out or dead at low health.
    attack.mExecute = true;
    // An execute counts when a target moves from the board to knocked out or dead at 0.5 or below.
    // 0.55 is too high, ending on the board does not count, and turning mExecute off gives false.
    EXPECT_TRUE(action({{target, board, cStateKnockedOut, 0.5f}})->executedLowHealthTarget());
    EXPECT_TRUE(action({{target, board, cStateDead, 0.2f}})->executedLowHealthTarget());
    EXPECT_FALSE(action({{target, board, cStateDead, 0.55f}})->executedLowHealthTarget());
    EXPECT_FALSE(action({{crystal, board, cStateDead, 0.5f}})->executedLowHealthTarget())
        << "0.5 is not low for a victory unit";
    EXPECT_FALSE(action({{target, board, board, 0.1f}})->executedLowHealthTarget());
    attack.mExecute = false;
    EXPECT_FALSE(action({{target, board, cStateDead, 0.2f}})->executedLowHealthTarget());

    // Cut down: another entity that was not low.
    attack.mCutdownBonus = 20;
    // The source's own 0.1 record is ignored. Cutting down needs another entity that started
    // healthy, and at 0.5 the target already counts as low. A cutdown bonus of 0 gives false.
    EXPECT_TRUE(action({{source, board, board, 0.1f}, {target, board, board, 0.9f}})
                    ->cutDownHealthyTarget());
    EXPECT_FALSE(action({{source, board, board, 1.0f}, {target, board, board, 0.5f}})
                     ->cutDownHealthyTarget());
    attack.mCutdownBonus = 0;
    EXPECT_FALSE(action({{target, board, board, 0.9f}})->cutDownHealthyTarget());

    // Exploded corpse: knocked out to dead.
    attack.mCorpseExplosion = 0.5f;
    // Only a move from knocked out to dead counts as exploding a corpse, and only while
    // mCorpseExplosion is above 0.
    EXPECT_TRUE(action({{target, cStateKnockedOut, cStateDead, 0.0f}})->explodedCorpse());
    EXPECT_FALSE(action({{target, board, cStateDead, 0.0f}})->explodedCorpse());
    attack.mCorpseExplosion = 0.0f;
    EXPECT_FALSE(action({{target, cStateKnockedOut, cStateDead, 0.0f}})->explodedCorpse());

    // A record of an entity that does not exist counts for nothing.
    CandidateAction* ghost = recorded(source->mId, cPlaybackPlaying);
    // This record is added directly, without getOrCreateResult, under an id that belongs to no
    // entity, so explodedCorpse has no entity to count.
    ghost->mResults.push_back(new ActionResultInfo(77));
    ghost->mResults.back()->mInitialState = cStateKnockedOut;
    ghost->mResults.back()->mFinalState = cStateDead;
    attack.mCorpseExplosion = 0.5f;
    EXPECT_FALSE(ghost->explodedCorpse());
}

} // namespace
