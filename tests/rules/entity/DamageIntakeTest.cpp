// Health in steps of 5, the damage intake rule by rule, knock-out scoring,
// death, the victory pool's share of corpse damage, and the premium-square
// sums of the score multiplier and the victory damage modifier.

#include "CombatTestSupport.h"

#include "rules/achievements/AchievementTable.h"

#include "content/protos/ProtoEntity.h"

#include <functional>

// Health starts at 95 and goes through takeDamage, setHealth and addHealth. Each expected value is
// a change rounded to a multiple of 5 with health capped at 1000, and any path that reaches 0
// leaves the unit knocked out.
TEST_F(CombatTest, HealthMovesInStepsOfFiveAndKnocksOutAtZero) {
    Entity* dummy = unit("dummy", 1, 3, 1);
    ASSERT_TRUE(dummy->setHealth(95));
    // 95 - 33: the change -33 becomes 5 x floor(-6.6 + 0.5) = -35.
    EXPECT_EQ(dummy->takeDamage(33, cDamagePhysical, 0), 35);
    EXPECT_EQ(dummy->mHealth, 60);
    EXPECT_FALSE(dummy->setHealth(60));   // the present value
    EXPECT_FALSE(dummy->setHealth(1005)); // above the maximum
    EXPECT_EQ(dummy->mHealth, 60);
    // Neither refused setHealth call changed the state, and health is still above 0.
    EXPECT_EQ(dummy->mState, cStateDeployedToGameBoard);
    EXPECT_EQ(dummy->addHealth(2), 0);      // 5 x floor(0.4 + 0.5) = 0
    EXPECT_EQ(dummy->addHealth(3), 5);      // 5 x floor(0.6 + 0.5) = 5
    EXPECT_EQ(dummy->addHealth(5000), 935); // capped at 1000
    // From 1000, a change of -5000 stops at 0, so the reported change is -1000 and the unit
    // becomes knocked out.
    EXPECT_EQ(dummy->addHealth(-5000), -1000);
    EXPECT_EQ(dummy->mState, cStateKnockedOut);
    // setHealth(0) knocks out as well, not only a negative addHealth.
    Entity* other = unit("dummy", 1, 4, 1);
    ASSERT_TRUE(other->setHealth(0));
    EXPECT_EQ(other->mState, cStateKnockedOut);
}

namespace {

// One takeDamage case. amount, type and unmitigated are passed straight to takeDamage. targetLoss
// is both its expected return value and the target's health drop. otherLoss is the drop on the
// second unit, which is non-zero only when damage is redirected to it.
struct IntakeRow {
    const char* name;
    const char* targetProto;
    // Items given to the target (or, with a leading '@', to the other unit),
    // each made by the other unit.
    std::vector<std::string> items;
    int32_t amount;
    int32_t type;
    int32_t unmitigated;
    int32_t targetLoss;
    int32_t otherLoss;
    // What else holds afterwards; may be empty.
    std::function<void(Entity& target, Entity& other)> check;
};

} // namespace

// Each row runs on a fresh scene: restart() clears the previous row, the target is player 1's unit
// of the row's proto at (3,1), and the other unit is a player 1 "dummy" at (5,1). Both are
// expected to start at 1000 health, so each loss is read as 1000 minus health.
TEST_F(CombatTest, DamageIntakeTable) {
    const int32_t physical = cDamagePhysical;
    const int32_t magic = cDamageMagic;
    // Resolves the proto id by name each call and asks whether the unit has an equipped item of
    // that proto.
    auto carries = [](const Entity& unit, const char* name) {
        return unit.hasEquippedProto(Database::getProtoIdByName(name));
    };
    const std::vector<IntakeRow> rows = {
        {"plain", "dummy", {}, 100, physical, 0, 100, 0, {}},    // 100 x (1 - 0)
        {"defense", "armored", {}, 100, physical, 0, 80, 0, {}}, // 100 x (1 - 0.2)
        {"resist", "armored", {}, 100, magic, 0, 50, 0, {}},     // 100 x (1 - 0.5)
        {"defense above 100 %", "dummy", {"bastion"}, 100, physical, 0, 0, 0, {}}, // 1.5 reads 1.0
        {"negative defense", "dummy", {"sunder"}, 100, physical, 0, 150, 0, {}},   // 100 x 1.5
        {"unmitigated after defense", "armored", {}, 100, physical, 33, 115, 0, {}}, // 80 + 33 =
                                                                                     // 113 -> 115
        {"untyped damage", "armored", {}, 100, -1, 0, 100, 0, {}}, // neither defense nor resist
        {"shield points",
         "dummy",
         {"ward"},
         5000,
         physical,
         0,
         0,
         0,
         [](Entity& target, Entity&) {
             // After the ward's shields absorb the 5000 hit, they are expected to be all gone.
             EXPECT_EQ(target.mShields, 0); // all cleared by one hit
             // With the shields gone, the next 100 reaches health in full.
             EXPECT_EQ(target.takeDamage(100, cDamagePhysical, 0), 100);
         }},
        {"shield item",
         "dummy",
         {"shield"},
         1000000,
         physical,
         0,
         0,
         0,
         [&](Entity& target, Entity&) {
             // The shield item absorbs the hit and is then no longer carried, so the next 100
             // lands in full.
             EXPECT_FALSE(carries(target, "shield"));
             EXPECT_EQ(target.takeDamage(100, cDamagePhysical, 0), 100);
         }},
        {"invincibility",
         "dummy",
         {"kx4-SurgewardInvincibility"},
         500,
         magic,
         0,
         0,
         0,
         [&](Entity& target, Entity&) {
             // Unlike the shield item, the invincibility item is still carried after absorbing the
             // hit.
             EXPECT_TRUE(carries(target, "kx4-SurgewardInvincibility"));
         }},
        {"weakness",
         "dummy",
         {"weakness"},
         100,
         physical,
         0,
         150,
         0, // 100 + trunc(50.7)
         [&](Entity& target, Entity&) { EXPECT_FALSE(carries(target, "weakness")); }},
        {"weakness against magic",
         "dummy",
         {"weakness"},
         100,
         magic,
         0,
         100,
         0,
         [&](Entity& target, Entity&) { EXPECT_TRUE(carries(target, "weakness")); }},
        {"evasion",
         "dummy",
         {"evade"},
         100,
         physical,
         0,
         0,
         0,
         [&](Entity& target, Entity&) { EXPECT_FALSE(carries(target, "evade")); }},
        {"evasion against magic",
         "dummy",
         {"evade"},
         100,
         magic,
         0,
         100,
         0,
         [&](Entity& target, Entity&) { EXPECT_TRUE(carries(target, "evade")); }},
        {"evasion stops the buffs after it",
         "dummy",
         {"evade", "weakness"},
         100,
         physical,
         0,
         0,
         0,
         [&](Entity& target, Entity&) { EXPECT_TRUE(carries(target, "weakness")); }},
        {"redirect to the caster", "dummy", {"link"}, 100, physical, 0, 0, 100, {}},
        {"redirect ring stops at the first",
         "dummy",
         {"link", "@link"},
         100,
         physical,
         0,
         0,
         100,
         {}},
        {"spent when damaged",
         "dummy",
         {"brace"},
         100,
         physical,
         0,
         50,
         0, // 100 x (1 - 0.5)
         [&](Entity& target, Entity&) { EXPECT_FALSE(carries(target, "brace")); }},
        {"kept when the shields took it",
         "dummy",
         {"ward", "brace"},
         100,
         physical,
         0,
         0,
         0,
         [&](Entity& target, Entity&) { EXPECT_TRUE(carries(target, "brace")); }},
        {"spent by physical damage",
         "dummy",
         {"parry"},
         100,
         physical,
         0,
         100,
         0,
         [&](Entity& target, Entity&) { EXPECT_FALSE(carries(target, "parry")); }},
        {"kept against magic",
         "dummy",
         {"parry"},
         100,
         magic,
         0,
         100,
         0,
         [&](Entity& target, Entity&) { EXPECT_TRUE(carries(target, "parry")); }},
        {"spent without shields",
         "dummy",
         {"bubble"},
         100,
         physical,
         0,
         100,
         0,
         [&](Entity& target, Entity&) { EXPECT_FALSE(carries(target, "bubble")); }},
        {"less than 1", "dummy", {}, 0, physical, 500, 0, 0, {}},
    };
    for (const IntakeRow& row : rows) {
        // Labels any failure inside this iteration with the row's name.
        SCOPED_TRACE(row.name);
        restart();
        Entity* target = unit(row.targetProto, 1, 3, 1);
        Entity* other = unit("dummy", 1, 5, 1);
        for (const std::string& name : row.items) {
            // A leading '@' equips the item on the other unit. The proto name is looked up without
            // the '@', and the creator becomes the target instead of the other unit. So "link"
            // plus "@link" forms a ring in which each unit's link points at the other.
            const bool forOther = name[0] == '@';
            Entity* holder = forOther ? other : target;
            const int32_t item = mGame->createEntity(proto(name.c_str() + (forOther ? 1 : 0)), 1);
            entity(item)->mCreatorEntityID = forOther ? target->mId : other->mId;
            holder->equip(item, nullptr);
            // ASSERT inside the loop returns from the whole test, so a refused equip also skips
            // the remaining rows.
            ASSERT_EQ(entity(item)->mState, cStateEquipped) << name;
        }
        // An executing attack action is set up so that damage moved to the other unit leaves a
        // result record, which findResult reads below.
        CandidateAction* action = executing(cActionAttack, nullptr);
        EXPECT_EQ(target->takeDamage(row.amount, row.type, row.unmitigated), row.targetLoss);
        EXPECT_EQ(1000 - target->mHealth, row.targetLoss);
        EXPECT_EQ(1000 - other->mHealth, row.otherLoss);
        // Only rows that redirect damage require a result record for the other unit. Its
        // mHealthChange must be the negated loss, for example -100 for the "link" rows.
        if (row.otherLoss > 0) {
            ASSERT_NE(action->findResult(other->mId), nullptr);
            EXPECT_EQ(action->findResult(other->mId)->mHealthChange, -row.otherLoss);
        }
        // The empty std::function in rows without extra checks is tested before it is called.
        if (row.check)
            row.check(*target, *other);
    }
}

// Three links are equipped, with creator -1, creator 999 and the caster, and the caster is then
// killed. None of the links is expected to redirect, so all 100 lands on the target and the
// caster's health stays at 1000.
TEST_F(CombatTest, RedirectSkipsMissingAndDeadCasters) {
    Entity* target = unit("dummy", 1, 3, 1);
    Entity* caster = unit("dummy", 1, 5, 1);
    for (const int32_t creator : {-1, 999, caster->mId}) {
        const int32_t item = mGame->createEntity(proto("link"), 1);
        entity(item)->mCreatorEntityID = creator;
        target->equip(item, nullptr);
    }
    caster->kill(false, -1);
    EXPECT_EQ(target->takeDamage(100, cDamagePhysical, 0), 100);
    EXPECT_EQ(caster->mHealth, 1000);
}

// A corpse keeps its grid pointer yet takes no damage. A unit's ongoing attack survives a zero hit
// and a shield-absorbed hit, and ends only when health is actually lost.
TEST_F(CombatTest, DeadEntitiesTakeNoDamageAndLinksStopOnDamage) {
    Entity* corpse = unit("dummy", 1, 3, 1);
    corpse->kill(false, -1);
    ASSERT_NE(corpse->mGrid, nullptr); // a killed entity keeps its grid pointer
    EXPECT_EQ(corpse->takeDamage(100, cDamagePhysical, 0), 0);
    EXPECT_EQ(corpse->mHealth, 1000);

    Entity* tethered = unit("tethered", 0, 1, 1);
    Entity* enemy = unit("dummy", 1, 3, 3);
    ASSERT_TRUE(tethered->startOngoingAttack(enemy->mId, nullptr));
    EXPECT_EQ(tethered->takeDamage(0, cDamagePhysical, 0), 0);
    EXPECT_EQ(tethered->mOngoingTargetEntityID, enemy->mId); // no hit, no break
    tethered->equip(mGame->createEntity(proto("ward"), 0), nullptr);
    // The freshly equipped ward absorbs this 100, so the tether stays.
    EXPECT_EQ(tethered->takeDamage(100, cDamagePhysical, 0), 0);
    EXPECT_EQ(tethered->mOngoingTargetEntityID, enemy->mId); // absorbed
    // The ward's shields were spent by the previous hit, so this one reaches health and the
    // ongoing target is cleared to -1.
    EXPECT_EQ(tethered->takeDamage(100, cDamagePhysical, 0), 100);
    EXPECT_EQ(tethered->mOngoingTargetEntityID, -1);
}

// Knocking out a player 1 unit adds 50 to player 0's score, clears the unit's charge and queues
// the knockout-enemy achievement. Knocking out a player 0 unit adds nothing to either score.
TEST_F(CombatTest, KnockingOutAnEnemyScoresForTheLocalPlayer) {
    Entity* enemy = unit("dummy", 1, 3, 1);
    Entity* own = unit("dummy", 0, 2, 1);
    enemy->mCharge = 2;
    enemy->addHealth(-1000);
    EXPECT_EQ(enemy->mState, cStateKnockedOut);
    EXPECT_EQ(enemy->mCharge, 0);
    EXPECT_EQ(mGame->getPlayer(0)->mScore, 50); // "knockout" 50 x multiplier 1
    own->addHealth(-1000);
    EXPECT_EQ(mGame->getPlayer(0)->mScore, 50); // own units score nothing
    EXPECT_EQ(mGame->getPlayer(1)->mScore, 0);
    // Any pending record with the knockout id passes the check; the size of the list is not
    // checked.
    const auto& pending = AchievementTracker::pendingRecords();
    EXPECT_TRUE(
        std::any_of(pending.begin(), pending.end(), [](const AchievementTracker::Record& r) {
            return r.mId == cAchievementKnockoutEnemy;
        }));
}

// Both items are made by the caster and equipped on the ally. When the caster is knocked out, only
// "mark" leaves with it.
TEST_F(CombatTest, KnockOutStripsTheItemsThatDieWithTheUnit) {
    Entity* caster = unit("dummy", 1, 3, 1);
    Entity* ally = unit("dummy", 1, 4, 1);
    for (const char* name : {"mark", "link"}) {
        const int32_t item = mGame->createEntity(proto(name), 1);
        entity(item)->mCreatorEntityID = caster->mId;
        ally->equip(item, nullptr);
    }
    // An attack action is executing during the knockout.
    executing(cActionAttack, nullptr);
    caster->addHealth(-1000);
    EXPECT_FALSE(ally->hasEquippedProto(proto("mark")));
    EXPECT_TRUE(ally->hasEquippedProto(proto("link"))); // does not die with its caster
}

TEST_F(CombatTest, DeathTakesTheUnitOffTheBoard) {
    Entity* victim = unit("dummy", 1, 3, 1);
    CandidateAction* action = executing(cActionAttack, nullptr);
    // With true as the first argument the kill is recorded on the executing action and the unit's
    // board slot is emptied.
    victim->kill(true, -1);
    EXPECT_EQ(victim->mState, cStateDead);
    EXPECT_EQ(board()->getEntityIdAt(GridSlot(3, 1)), -1);
    ASSERT_NE(action->findResult(victim->mId), nullptr);
    EXPECT_TRUE(action->findResult(victim->mId)->mKilled);
    // Not by action: no record.
    Entity* other = unit("dummy", 1, 4, 1);
    // With false as the first argument no result is recorded, even though the attack is still
    // executing.
    other->kill(false, -1);
    EXPECT_EQ(action->findResult(other->mId), nullptr);
}

// Killing a unit with true, with corpse-stomp damage set to 100, takes 100 from the enemy
// crystal's 800. Once mUseVictoryHealthPool is turned off, a second kill leaves the crystal at
// 700.
TEST_F(CombatTest, CorpseDamageGoesToTheVictoryPool) {
    SettingsManager::instance().mVictoryDamageOnCorpseStomp = 100;
    Entity* victim = unit("dummy", 1, 3, 1);
    executing(cActionAttack, nullptr);
    victim->kill(true, -1);
    EXPECT_EQ(enemyCrystal()->mHealth, 700); // 800 - 100 over one crystal
    SettingsManager::instance().mUseVictoryHealthPool = false;
    unit("dummy", 1, 4, 1)->kill(true, -1);
    EXPECT_EQ(enemyCrystal()->mHealth, 700);
}

// The owner's victory units are the enemy crystal plus two more crystals. distributeVictoryDamage
// does nothing without an executing action, and otherwise integer-divides the amount among the
// victory units still standing.
TEST_F(CombatTest, VictoryDamageIsSharedAmongStandingVictoryUnits) {
    Player* owner = mGame->getPlayer(1);
    Entity* second = unit("crystal", 1, 7, 0);
    Entity* third = unit("crystal", 1, 7, 4);
    owner->mVictoryUnitIds.push_back(second->mId);
    owner->mVictoryUnitIds.push_back(third->mId);
    const std::vector<Entity*> crystals = {enemyCrystal(), second, third};

    owner->distributeVictoryDamage(10); // no executing action: nothing
    for (const Entity* crystal : crystals)
        EXPECT_EQ(crystal->mHealth, 800);

    CandidateAction* action = executing(cActionAttack, nullptr);
    // 800 - 5 = 795 on each crystal, and each has a result record showing -5.
    owner->distributeVictoryDamage(10); // 10 / 3 = 3 each; a change of -3 moves health by 5
    for (const Entity* crystal : crystals) {
        EXPECT_EQ(crystal->mHealth, 795);
        ASSERT_NE(action->findResult(crystal->mId), nullptr);
        EXPECT_EQ(action->findResult(crystal->mId)->mHealthChange, -5);
    }
    // Knocks out the third crystal, leaving two standing, so the share of 1 is 1 / 2 = 0.
    third->setHealth(0);
    owner->distributeVictoryDamage(1); // 1 / 2 = 0: nothing
    EXPECT_EQ(enemyCrystal()->mHealth, 795);
    EXPECT_EQ(second->mHealth, 795);
}

// On the bare board both the multiplier and the modifier are 1. On the premium board, player 0's
// multiplier is expected to be 3 and fall to 2 when "second" is knocked out. Player 1's modifier
// is 140, made of its own unit's 100 plus the 40 from player 0's unit on the subtract square;
// killing that unit leaves 100.
TEST_F(CombatTest, PremiumSquaresSetTheScoreMultiplierAndVictoryDamage) {
    Entity* scorer = unit("dummy", 0, 3, 4);
    Entity* second = unit("dummy", 0, 2, 4);
    Entity* onAdd = unit("dummy", 1, 6, 2);
    Entity* onSubtract = unit("dummy", 0, 5, 4);
    // A bare board: 1 for both.
    EXPECT_EQ(mGame->getScoreMultiplier(0), 1);
    EXPECT_EQ(mGame->getVictoryDamageModifier(0), 1);
    board()->setProtoIndex(cPremiumBoard);
    EXPECT_EQ(mGame->getScoreMultiplier(0), 3); // 1 + 1 + 1
    EXPECT_EQ(mGame->getScoreMultiplier(1), 1);
    // Player 1: its own unit on "VictoryDamageAdd" (100) plus player 0's on
    // "VictoryDamageSubtract" (40).
    EXPECT_EQ(mGame->getVictoryDamageModifier(1), 140);
    EXPECT_EQ(mGame->getVictoryDamageModifier(0), 0);
    second->setHealth(0); // knocked-out units count for nothing
    onSubtract->kill(false, -1);
    EXPECT_EQ(mGame->getScoreMultiplier(0), 2);
    EXPECT_EQ(mGame->getVictoryDamageModifier(1), 100);
    (void)scorer;
    (void)onAdd;
}
