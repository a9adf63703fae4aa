// Casting powers on scenario boards: area damage and its falloff, friendly
// fire, crystal-only areas, vaporizing and stomping, respawn, gear
// destruction, the farthest-first knockback, transfer to allies and score.

#include "ExecuteTestSupport.h"

#include "rules/grid/Graveyard.h"

// The fireball deals 200 at its centre (1000 to 800) and half of that, 100, one square away (1000
// to 900). The caster's own unit at (2,2) is also one square from the target, yet it keeps 1000
// and gets no result record.
TEST_F(ExecuteTest, AreaDamageFallsOffWithDistanceAndSplashReductionAndSparesTheCaster) {
    Entity* fireball = tile("fireball", 0, 0);
    Entity* centre = unit("soldier", 1, 3, 2);
    Entity* beside = unit("soldier", 1, 4, 2);
    Entity* shielded = unit("soldier", 1, 3, 3);
    // The shielded unit at (3,3) is one step from the target, just as the unit at (4,2) is. Only
    // the carried scatter separates its 950 from that unit's 900.
    carry(shielded, "scatter");
    Entity* own = unit("soldier", 0, 2, 2);
    // run executes the cast and returns the action, and the assertions below read that action's
    // per-entity records. A null from findResult means the entity was never touched.
    CandidateAction* cast = run(cActionCastPower, fireball, GridSlot(3, 2));

    EXPECT_EQ(centre->mHealth, 800);
    EXPECT_EQ(beside->mHealth, 900);
    // 200 x 0.5 falloff x (1 - 0.5 splash reduction).
    EXPECT_EQ(shielded->mHealth, 950);
    EXPECT_EQ(own->mHealth, 1000);
    EXPECT_EQ(cast->findResult(own->mId), nullptr);
    const ActionResultInfo* hit = cast->findResult(beside->mId);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->mHealthChange, -100);
    // The damaged unit keeps its square, so its record's final slot is where it stood.
    EXPECT_EQ(hit->mFinalSlot, GridSlot(4, 2));

    // The cast uses up the power tile: it dies, its rack slot (0,0) reads -1, and it still gets a
    // record. The score on that record is 0 here, while the last test, with a BannerScene and
    // gCurrentGame set, records 10 for the same cast.
    EXPECT_EQ(fireball->mState, cStateDead);
    EXPECT_EQ(rack(0)->getEntityIdAt(GridSlot(0, 0)), -1);
    ASSERT_NE(cast->findResult(fireball->mId), nullptr);
    EXPECT_EQ(cast->findResult(fireball->mId)->mScore, 0);
}

// In the caster's own turn the quake can't take an own unit below 100: 80 stays 80, 350 less 300
// stops at 100, and 1000 falls to 700. In the other player's turn the same 350 drops to 50. The
// enemy beside the target loses 300 in every row.
TEST_F(ExecuteTest, FriendlyFireInOnesOwnTurnNeverLeavesAUnitBelow100) {
    struct Case {
        bool localTurn;
        int32_t health;
        int32_t after;
    };
    for (const Case& c :
         {Case{true, 80, 80}, Case{true, 350, 100}, Case{true, 1000, 700}, Case{false, 350, 50}}) {
        SCOPED_TRACE(testing::Message() << c.health << (c.localTurn ? " local" : " remote"));
        if (!c.localTurn)
            mGame->mFlags &= static_cast<uint8_t>(~cGameLocal);
        Entity* quake = tile("quake", 0, 0);
        Entity* own = unit("soldier", 0, 3, 2);
        own->setHealth(c.health);
        Entity* enemy = unit("soldier", 1, 4, 2);
        run(cActionCastPower, quake, GridSlot(3, 2));
        EXPECT_EQ(own->mHealth, c.after);
        EXPECT_EQ(enemy->mHealth, 700);
        TearDown();
        SetUp();
    }
}

// A crystal-only power aimed at a unit hits only that square: the target goes from 1000 to 800 and
// its neighbour at (4,2) is untouched.
TEST_F(ExecuteTest, ACrystalOnlyPowerAimedAtAnotherUnitHitsOnlyItsSquare) {
    Entity* bolt = tile("crystalBolt", 0, 0);
    Entity* target = unit("soldier", 1, 3, 2);
    Entity* near = unit("soldier", 1, 4, 2);
    run(cActionCastPower, bolt, GridSlot(3, 2));
    EXPECT_EQ(target->mHealth, 800);
    EXPECT_EQ(near->mHealth, 1000);

    // Aimed at the crystal, the area is whole.
    Entity* second = tile("crystalBolt", 0, 1);
    Entity* guard = unit("soldier", 1, 5, 3);
    // Crystals start at 800: at(0,2) reads 800 untouched in the siphon test, and 400 gives a 0.5
    // fraction in the victory-health test. So a value below 800 shows the crystal at (6,2) was
    // hit, and the guard at (5,3) beside it loses 200 as well.
    run(cActionCastPower, second, GridSlot(6, 2));
    EXPECT_LT(at(6, 2)->mHealth, 800);
    EXPECT_EQ(guard->mHealth, 800);
}

TEST_F(ExecuteTest, KnockedOutUnitsAreVaporizedOrStompedNotDamaged) {
    Entity* vaporizer = tile("vaporizer", 0, 0);
    Entity* corpse = unit("soldier", 1, 3, 3, cStateKnockedOut);
    Entity* living = unit("soldier", 1, 3, 2);
    // The vaporizer's area covers both the knocked-out unit at (3,3) and the living one at the
    // target (3,2).
    CandidateAction* cast = run(cActionCastPower, vaporizer, GridSlot(3, 2));
    EXPECT_EQ(corpse->mState, cStateDead);
    const ActionResultInfo* gone = cast->findResult(corpse->mId);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(gone->mKilled);
    // The corpse is killed outright rather than damaged, so its record carries mKilled with no
    // health change. The living unit takes a plain 100.
    EXPECT_EQ(gone->mHealthChange, 0);
    EXPECT_EQ(living->mHealth, 900);

    // A stomp kills a corpse it is aimed at, and a unit its hit knocks out.
    Entity* stomp = tile("stomp", 0, 1);
    Entity* body = unit("soldier", 1, 5, 0, cStateKnockedOut);
    // Aimed straight at a knocked-out unit, the stomp's record marks that unit killed.
    EXPECT_TRUE(run(cActionCastPower, stomp, GridSlot(5, 0))->findResult(body->mId)->mKilled);
    EXPECT_EQ(body->mState, cStateDead);
    Entity* again = tile("stomp", 0, 2);
    CandidateAction* crush = run(cActionCastPower, again, GridSlot(3, 2));
    EXPECT_EQ(living->mState, cStateDead);
    EXPECT_TRUE(crush->findResult(living->mId)->mKilled);
    // -900 is all the health the unit had left after the vaporizer's 100, so the record shows the
    // hit emptying it before the kill.
    EXPECT_EQ(crush->findResult(living->mId)->mHealthChange, -900);
}

// Recall acts only on the caster's own knocked-out units. The own unit leaves the board for rack 0
// at full 1000 with an empty inventory, while the knocked-out enemy stays on the board with no
// record.
TEST_F(ExecuteTest, ARespawnPowerSendsOwnUnitsBackToTheRackAtFullHealth) {
    Entity* recall = tile("recall", 0, 0);
    Entity* fallen = unit("soldier", 0, 3, 2, cStateKnockedOut);
    carry(fallen, "plate");
    Entity* enemy = unit("soldier", 1, 4, 2, cStateKnockedOut);
    CandidateAction* cast = run(cActionCastPower, recall, GridSlot(3, 2));

    EXPECT_EQ(fallen->mGrid, rack(0));
    EXPECT_EQ(fallen->mState, cStateOnTileRack);
    EXPECT_EQ(fallen->mHealth, 1000);
    EXPECT_EQ(fallen->mInventory->getEntityCount(), 0);
    const ActionResultInfo* back = cast->findResult(fallen->mId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mDestroyedGearProtoID, proto("plate"));
    // (0,0) is the rack slot the recall tile held, and the cast empties it, as the fireball test
    // shows. The record keeps both ends of the move: board (3,2) to rack (0,0).
    EXPECT_EQ(back->mFinalSlot, GridSlot(0, 0));
    EXPECT_EQ(back->mInitialSlot, GridSlot(3, 2));
    EXPECT_EQ(enemy->mGrid, board());
    EXPECT_EQ(cast->findResult(enemy->mId), nullptr);
}

// The buster deals 100 and destroys only the plate. The plate goes to player 1's graveyard, player
// 1 being the target's owner, while the charm stays in the inventory. The record names the
// destroyed proto.
TEST_F(ExecuteTest, APowerThatDestroysAnInventoryClassTakesThatGearFromItsTarget) {
    Entity* buster = tile("buster", 0, 0);
    Entity* target = unit("soldier", 1, 3, 2);
    Entity* plate = carry(target, "plate");
    Entity* charm = carry(target, "charm");
    CandidateAction* cast = run(cActionCastPower, buster, GridSlot(3, 2));

    EXPECT_EQ(target->mHealth, 900);
    EXPECT_NE(plate->mGrid, target->mInventory);
    EXPECT_EQ(plate->mGrid, player(1)->mGraveyard);
    EXPECT_EQ(charm->mGrid, target->mInventory);
    EXPECT_EQ(cast->findResult(target->mId)->mDestroyedGearProtoID, proto("plate"));
}

TEST_F(ExecuteTest, KnockbackPushesTheFarthestColumnFirst) {
    Entity* gust = tile("gust", 0, 0);
    Entity* centre = unit("soldier", 1, 3, 2);
    Entity* right = unit("soldier", 1, 4, 2);
    CandidateAction* cast = run(cActionCastPower, gust, GridSlot(3, 2));

    // The right one makes room before the one in the target column (player
    // 1's, pushed right) follows.
    EXPECT_EQ(right->mSlot, GridSlot(5, 2));
    EXPECT_EQ(centre->mSlot, GridSlot(4, 2));
    EXPECT_EQ(cast->findResult(right->mId)->mFinalSlot, GridSlot(5, 2));
    EXPECT_EQ(cast->findResult(centre->mId)->mFinalSlot, GridSlot(4, 2));
    // Each unit moves one column. mInitialSlot still records (3,2) for the centre unit, which
    // ended in the square its neighbour vacated.
    EXPECT_EQ(cast->findResult(centre->mId)->mInitialSlot, GridSlot(3, 2));
}

TEST_F(ExecuteTest, DamageToNonVictoryUnitsIsSharedAmongTheCastersAllies) {
    struct Case {
        const char* power;
        int32_t enemyHealth; // the damage dealt is at most this
        int32_t allies;
        int32_t share;
    };
    // 100 dealt: a pool of 50 over 2 allies is 50 / 5 = 10; 65 dealt: a
    // pool of 32 over 1 ally is 32 / 4 = 8, which becomes 10.
    for (const Case& c : {Case{"siphon", 1000, 2, 10}, Case{"siphon", 65, 1, 10},
                          Case{"soulSiphon", 1000, 2, 10}}) {
        SCOPED_TRACE(c.power);
        Entity* power = tile(c.power, 0, 0);
        Entity* enemy = unit("soldier", 1, 3, 2);
        enemy->setHealth(c.enemyHealth);
        // The allies stand in column 1, rows 0 up to allies-1, at 500, so each gain shows under
        // the soldier's 1000.
        std::vector<Entity*> allies;
        for (int32_t i = 0; i < c.allies; ++i) {
            allies.push_back(unit("soldier", 0, 1, i));
            allies.back()->setHealth(500);
        }
        CandidateAction* cast = run(cActionCastPower, power, GridSlot(3, 2));
        // Only soulSiphon also raises maximum health, by the same share, through mMaxHealthBonus
        // and mMaxHealthChanged. Plain siphon leaves these at 0 and false.
        const bool soul = std::string(c.power) == "soulSiphon";
        for (const Entity* ally : allies) {
            EXPECT_EQ(ally->mHealth, 500 + c.share);
            EXPECT_EQ(ally->mMaxHealthBonus, soul ? c.share : 0);
            const ActionResultInfo* record = cast->findResult(ally->mId);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->mHealthChange, c.share);
            EXPECT_EQ(record->mMaxHealthChanged, soul);
        }
        EXPECT_EQ(at(0, 2)->mHealth, 800); // the crystal is not an ally here
        TearDown();
        SetUp();
    }
}

TEST_F(ExecuteTest, AKnockedOutAllyIsRevivedByTheTransfer) {
    Entity* siphon = tile("siphon", 0, 0);
    unit("soldier", 1, 3, 2);
    Entity* fallen = unit("soldier", 0, 1, 1);
    // Setting health to 0 alone moves the unit to cStateKnockedOut, as the assert checks.
    fallen->setHealth(0);
    ASSERT_EQ(fallen->mState, cStateKnockedOut);
    CandidateAction* cast = run(cActionCastPower, siphon, GridSlot(3, 2));
    // A pool of 50 over one ally: 50 / 4 = 12, to the nearest 5 is 10.
    EXPECT_EQ(fallen->mHealth, 10);
    // The 10 it receives brings the unit back to cStateDeployedToGameBoard as well as raising its
    // health.
    EXPECT_EQ(fallen->mState, cStateDeployedToGameBoard);
    EXPECT_EQ(cast->findResult(fallen->mId)->mHealthChange, 10);
}

// With a BannerScene and gCurrentGame set, the 200 dealt to the enemy at (3,2) scores 10 for
// player 0. The same 10 appears on the power tile's own record, and both players' health texts are
// refreshed.
TEST_F(ExecuteTest, PowerDamageScoresForTheCurrentPlayerAndRefreshesBothBanners) {
    BannerScene scene;
    gCurrentGame = mGame;
    Entity* fireball = tile("fireball", 0, 0);
    unit("soldier", 1, 3, 2);
    CandidateAction* cast = run(cActionCastPower, fireball, GridSlot(3, 2));
    EXPECT_EQ(player(0)->mScore, 10);
    EXPECT_EQ(cast->findResult(fireball->mId)->mScore, 10);
    std::vector<int32_t> refreshed;
    // Only the keys, the player indices, are gathered; the tests below check that both 0 and 1 are
    // among them.
    for (const auto& [who, value] : scene.mHealthTexts)
        refreshed.push_back(who);
    EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), 0), refreshed.end());
    EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), 1), refreshed.end());

    // Nothing dealt, nothing scored.
    Entity* miss = tile("fireball", 0, 1);
    // (5,4) has no unit on it, so the second cast deals nothing, records a score of 0 and leaves
    // player 0 at 10.
    EXPECT_EQ(run(cActionCastPower, miss, GridSlot(5, 4))->findResult(miss->mId)->mScore, 0);
    EXPECT_EQ(player(0)->mScore, 10);
}
