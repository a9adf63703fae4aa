/*
 * Exercises Entity against a small rules game from the RulesTest fixture, whose create() makes an
 * entity from a proto id and returns its id or -1, and whose entity() looks an entity up by id.
 * The tests cover initialisation and proto changes, low-health thresholds, distances within and
 * across grids, and team colours taken from the local rule, the games list or the options. They
 * also cover civ variants, dragging and the game's touch targets, the graveyard, and queries and
 * sounds that go through a linked view. The rest check sound release when the game goes, the count
 * of repeated attacks, and the parsing of state and action-type names. Fakes for scene services,
 * sounds and the games list are declared as locals, and the assertions then read them.
 */
#include "RulesTestSupport.h"

#include "rules/action/CandidateAction.h"
#include "rules/grid/Graveyard.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "content/settings/SettingsManager.h"

#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCDirector.h"

using cocos2d::ccColor3B;
using cocos2d::CCPoint;

namespace {

class EntityTest : public RulesTest {
protected:
    // SettingsManager is a singleton, so it is cleared before the base teardown; otherwise civs
    // and away colours that a test pushed into it would reach later tests.
    void TearDown() override {
        SettingsManager::instance().clear();
        RulesTest::TearDown();
    }
};

} // namespace

TEST_F(EntityTest, InitTakesHealthChargeAndAnEmptyEquipmentGridFromTheProto) {
    const int32_t id = create(cKnight, 1);
    // The first entity of a fresh game gets id 0, and later assertions count on ids following the
    // order of creation.
    ASSERT_EQ(id, 0);
    const Entity* knight = entity(id);
    EXPECT_EQ(knight->mId, 0);
    EXPECT_EQ(knight->mProtoId, cKnight);
    EXPECT_EQ(knight->mOwner, 1);
    EXPECT_EQ(knight->mHealth, 1000);
    EXPECT_EQ(knight->mCharge, 3);
    EXPECT_EQ(knight->mState, -1);
    ASSERT_NE(knight->mInventory, nullptr);
    EXPECT_EQ(knight->mInventory->getWidth(), 20);
    EXPECT_EQ(knight->mInventory->getHeight(), 1);
    EXPECT_EQ(knight->mInventory->getEntityCount(), 0);
    // getOwner looks mOwner up in the game's player list, as the next test shows by changing
    // mOwner and getting another answer.
    EXPECT_EQ(knight->getOwner(), mGame->getPlayer(1));
}

TEST_F(EntityTest, ARefusedProtoTakesNoId) {
    EXPECT_EQ(create(cKnight), 0);
    EXPECT_EQ(create(99), -1);
    EXPECT_EQ(create(-1), -1);
    // Only the knight is stored: the refused creations left no entry and used no id, so the archer
    // gets 1 rather than 3.
    EXPECT_EQ(mGame->mEntities.size(), 1u);
    EXPECT_EQ(create(cArcher), 1);

    // A failed init on a directly built Entity leaves id -1 and no inventory.
    Entity loose(mGame);
    EXPECT_FALSE(loose.init(5, 99, 0));
    EXPECT_EQ(loose.mId, -1);
    EXPECT_EQ(loose.mInventory, nullptr);
    // mOwner starts at 0 here, and an owner index without a player gives nullptr.
    EXPECT_EQ(loose.getOwner(), mGame->getPlayer(0));
    loose.mOwner = 2;
    EXPECT_EQ(loose.getOwner(), nullptr);
}

TEST_F(EntityTest, SetProtoStartsAfreshWithAnEmptyEquipmentGrid) {
    const int32_t id = create(cKnight);
    const int32_t sword = create(cSword);
    Entity* knight = entity(id);
    // The sword in the inventory lets the end of the test show that a proto change empties the
    // equipment grid.
    ASSERT_TRUE(knight->mInventory->addEntity(sword));
    knight->mHealth = 300;
    knight->mShields = 2;
    knight->setProto(cKnight); // the same proto: nothing
    EXPECT_EQ(knight->mHealth, 300);
    knight->setProto(42); // no such proto: nothing
    EXPECT_EQ(knight->mProtoId, cKnight);

    // Only a change to a different, known proto resets the entity, so the health of 300 and the 2
    // shields set above are gone afterwards.
    knight->setProto(cCouncilKnight);
    EXPECT_EQ(knight->mProtoId, cCouncilKnight);
    EXPECT_EQ(knight->mHealth, 1200);
    EXPECT_EQ(knight->mCharge, 1);
    EXPECT_EQ(knight->mShields, 0);
    EXPECT_EQ(knight->mInventory->getEntityCount(), 0);
    EXPECT_EQ(knight->mId, id);
}

TEST_F(EntityTest, SetProtoRelinksTheViewWhereItWas) {
    FakeSceneServices services;
    Entity* knight = entity(create(cKnight));
    ASSERT_TRUE(knight->linkAt(CCPoint(40, 50)));
    // The view's node is moved away from the link point, which shows that the relink keeps the
    // view's current position, (41, 52), and not (40, 50).
    knight->getEntityLink()->getMainNode()->setPosition(CCPoint(41, 52));
    knight->setProto(cArcher);
    ASSERT_TRUE(knight->hasLink());
    // Two links were made: one by linkAt, and a second when setProto relinked the view for the
    // archer.
    EXPECT_EQ(services.mLinksMade, 2);
    EXPECT_EQ(knight->getViewPosition(), CCPoint(41, 52));
}

TEST_F(EntityTest, LowHealthHasOneThresholdForVictoryUnitsAndOneForOthers) {
    Entity* crystal = entity(create(cCrystal));
    Entity* knight = entity(create(cKnight));
    mGame->getPlayer(0)->mVictoryUnitIds.push_back(crystal->mId);
    ASSERT_TRUE(crystal->isVictoryUnit());
    EXPECT_FALSE(knight->isVictoryUnit());

    struct Case {
        Entity* entity;
        int32_t health;
        bool low;
    };
    // With -1 passed, the cases fix two limits. The crystal's maximum is 400 (120 is 30 %), and it
    // is low at 25 % but not at 30 %. The knight's maximum is 1000, and it is low at exactly 50 %
    // but not at 50.5 %.
    const Case cases[] = {
        {crystal, 120, false}, // 30 %
        {crystal, 100, true},  // 25 %
        {knight, 500, true},   // exactly 50 %
        {knight, 505, false},
    };
    for (const Case& c : cases) {
        c.entity->mHealth = c.health;
        EXPECT_EQ(c.entity->isLowHealth(-1.0f), c.low) << c.entity->mId << " at " << c.health;
    }
    EXPECT_TRUE(knight->isLowHealth(0.2f));
    EXPECT_FALSE(crystal->isLowHealth(0.3f));
    // The bonus cancels the knight's maximum of 1000, and the fraction then comes out as 0.
    knight->mMaxHealthBonus = -1000;
    EXPECT_EQ(knight->getHealthFraction(), 0.0f);
}

TEST_F(EntityTest, DistanceCountsOnlyWithinOneGrid) {
    EntityGrid board(-1, mGame);
    EntityGrid rack(0, mGame);
    board.setSize(5, 5);
    rack.setSize(5, 1);
    const int32_t a = create(cKnight);
    const int32_t b = create(cKnight);
    const int32_t c = create(cKnight);
    board.addEntityAt(a, GridSlot(1, 1));
    board.addEntityAt(b, GridSlot(4, 3));
    rack.addEntity(c);
    // From (1, 1) to (4, 3): with true the steps are summed, 3 + 2 = 5; with false the larger one
    // wins, max(3, 2) = 3.
    EXPECT_EQ(entity(a)->distanceTo(b, true), 5);
    EXPECT_EQ(entity(a)->distanceTo(b, false), 3);
    // c sits in the rack, a different grid, so there is no distance and cFarAway comes back; an id
    // with no entity gives 10000000.
    EXPECT_EQ(entity(a)->distanceTo(c, true), Entity::cFarAway);
    EXPECT_EQ(entity(a)->distanceTo(77, false), 10000000);
}

TEST_F(EntityTest, TeamColoursComeFromTheLocalRuleTheRecordOrTheOptions) {
    FakeGamesList games;
    SettingsManager& settings = SettingsManager::instance();
    auto color = std::make_unique<PlayerColor>();
    color->mRed = 1;
    color->mGreen = 2;
    color->mBlue = 3;
    // This away colour becomes entry 0 of the list, while the home list stays empty, which decides
    // the home colour later.
    settings.mAwayColors.push_back(std::move(color));
    const Entity* home = entity(create(cKnight, 0));
    const Entity* away = entity(create(cKnight, 1));

    // A local game ignores the records.
    games.addRecord(mGame->mGameID, 0, 0);
    // The game starts with cGameLocal set, so owners 0 and 1 take fixed home and away colours even
    // though a record for this game id exists.
    EXPECT_EQ(home->getTeamColor(), (ccColor3B{50, 50, 235}));
    EXPECT_EQ(away->getTeamColor(), (ccColor3B{235, 50, 50}));

    // With the local flag cleared and the id moved to 12, which has no record yet, the lookup
    // finds nothing and gives white.
    mGame->mFlags &= static_cast<uint8_t>(~cGameLocal);
    mGame->mGameID = 12;
    EXPECT_EQ(away->getTeamColor(), cocos2d::ccWHITE); // no record of game 12
    games.addRecord(12, 4, 0);
    // The record for game 12 gives owner 1 away colour 0, which is the {1, 2, 3} entry pushed
    // above.
    EXPECT_EQ(away->getTeamColor(), (ccColor3B{1, 2, 3}));
    // Home colour 4 is outside the (empty) home list: the options decide.
    BConfig::instance().setIntById(cOptPlayer1Green, 77);
    // Only the green option is set, so red and blue keep 50 and 235; unsetting the option brings
    // green back to 50.
    EXPECT_EQ(home->getTeamColor(), (ccColor3B{50, 77, 235}));
    BConfig::instance().unsetById(cOptPlayer1Green);
    EXPECT_EQ(home->getTeamColor(), (ccColor3B{50, 50, 235}));
    // Dropping the last player entry leaves owner 1 without a player record, and that falls back
    // to white, like a missing game record.
    games.mRecords[12]->mPlayers.pop_back(); // no player record for owner 1
    EXPECT_EQ(away->getTeamColor(), cocos2d::ccWHITE);
}

TEST_F(EntityTest, ACivVariantReplacesTheProtoOfTheSameClass) {
    ASSERT_TRUE(loadTestDatabase());
    auto civ = std::make_unique<ProtoCiv>(1);
    civ->mTileAllocation = std::make_unique<TileAllocation>();
    {
        // In this allocation the knight appears only inside the random block and after it. The civ
        // is still treated as having no knight, so a knight gives way to councilKnight, while an
        // archer, which is listed directly, stays.
        XMLHelper holder;
        holder.setText(R"(<tileAllocation><tile name="archer">1</tile>
            <tile name="councilKnight">2</tile><random choose="1"><tile name="knight">1</tile>
            </random><tile name="knight">1</tile></tileAllocation>)");
        XmlNode* root = nullptr;
        ASSERT_TRUE(holder.parse(root));
        ASSERT_TRUE(civ->mTileAllocation->load(root));
    }
    SettingsManager::instance().mCivs.push_back(std::move(civ));
    Entity* knight = entity(create(cKnight));
    Entity* archer = entity(create(cArcher));
    Entity* crystal = entity(create(cCrystal));

    // Category 0 with index 2 makes this a puzzle game.
    mGame->mPuzzleCategory = 0;
    mGame->mPuzzleIndex = 2;
    knight->applyCivVariant(1); // a puzzle keeps every tile
    EXPECT_EQ(knight->mProtoId, cKnight);
    mGame->mPuzzleCategory = mGame->mPuzzleIndex = -1;
    knight->applyCivVariant(1); // a two-seat game on one screen takes the civ's own
    EXPECT_EQ(knight->mProtoId, cCouncilKnight);
    knight->setProto(cKnight);
    // Clearing every game flag shows that the variant is also applied outside the one-screen,
    // two-seat case.
    mGame->mFlags = 0;
    knight->applyCivVariant(7); // no such civ
    EXPECT_EQ(knight->mProtoId, cKnight);
    knight->applyCivVariant(1); // the knight after the random entry does not count
    EXPECT_EQ(knight->mProtoId, cCouncilKnight);
    // The swap goes through the proto change, so health takes the council knight's 1200.
    EXPECT_EQ(knight->mHealth, 1200);
    archer->applyCivVariant(1); // the civ has archers
    EXPECT_EQ(archer->mProtoId, cArcher);
    crystal->applyCivVariant(1); // nothing of its class
    EXPECT_EQ(crystal->mProtoId, cCrystal);
}

TEST_F(EntityTest, StateChangesOfAViewedEntityFollowWhetherItCanBeDragged) {
    FakeSceneServices services;
    Entity* knight = entity(create(cKnight));
    knight->changeState(cStateOnTileRack); // no view yet: no touch target
    EXPECT_TRUE(mGame->mTouchTargets.empty());

    ASSERT_TRUE(knight->linkAt(CCPoint(0, 0)));
    // The knight already holds cStateOnTileRack from the call made without a view, so it passes
    // through the chest to make a fresh change onto the rack.
    knight->changeState(cStateInTileChest);
    knight->changeState(cStateOnTileRack);
    // A rack tile of the current player can be dragged, so it becomes the one touch target;
    // deploying keeps that single entry rather than adding another.
    EXPECT_EQ(mGame->mTouchTargets, std::vector<Entity*>{knight});
    knight->changeState(cStateDeployedToGameBoard);
    EXPECT_EQ(mGame->mTouchTargets.size(), 1u);
    knight->changeState(cStateKnockedOut); // no "CanRespawn"
    EXPECT_TRUE(mGame->mTouchTargets.empty());

    // Not the current player's, or a replay: never draggable.
    Entity* theirs = entity(create(cKnight, 1));
    theirs->mState = cStateOnTileRack;
    EXPECT_FALSE(theirs->canBeDragged());
    knight->mState = cStateOnTileRack;
    mGame->mFlags |= cGameReplaying;
    EXPECT_FALSE(knight->canBeDragged());
    mGame->mFlags &= static_cast<uint8_t>(~cGameReplaying);
    EXPECT_TRUE(knight->canBeDragged());
    EXPECT_FALSE(entity(create(cCrystal))->canBeDragged()); // "NotSelectable"
}

TEST_F(EntityTest, AGraveyardKillsWhatArrivesUnlessItIsAlreadyDead) {
    FakeSceneServices services;
    Graveyard graveyard(0, mGame);
    graveyard.setSize(1, 1);
    EXPECT_EQ(graveyard.getGridType(), cGridGraveyard);
    EXPECT_EQ(graveyard.getName(), "\"Graveyard\"");
    EXPECT_TRUE(graveyard.isFlagSet(cGridLinear));
    EXPECT_TRUE(graveyard.isFlagSet(cGridHidden));

    EntityGrid board(-1, mGame);
    board.setSize(2, 1);
    Entity* knight = entity(create(cKnight));
    Entity* ghost = entity(create(cArcher));
    board.addEntity(knight->mId);
    board.addEntity(ghost->mId);
    knight->mState = cStateDeployedToGameBoard;
    ASSERT_TRUE(knight->linkAt(CCPoint(0, 0)));
    // Adding the knight as a touch target lets the test see the graveyard take it off when the
    // knight dies.
    mGame->addTouchTarget(knight);
    ghost->mState = cStateDead;

    ASSERT_TRUE(board.moveEntityToFirstFree(knight->mId, &graveyard));
    EXPECT_EQ(knight->mState, cStateDead);
    EXPECT_TRUE(mGame->mTouchTargets.empty());
    ASSERT_TRUE(board.moveEntityToFirstFree(ghost->mId, &graveyard));
    EXPECT_EQ(ghost->mState, cStateDead);
    graveyard.onEntityAdded(55, &board); // no such entity: nothing
    // The graveyard was sized for one slot but reports two after the two arrivals, and the unknown
    // id added no third.
    EXPECT_EQ(graveyard.getSlotCount(), 2);
}

TEST_F(EntityTest, TouchesAndViewQueriesGoThroughTheView) {
    FakeSceneServices services;
    SoundRecorder sounds;
    Entity* knight = entity(create(cKnight));
    Entity* puppet = entity(create(cPuppetKnight));
    EXPECT_FALSE(knight->containsPoint(CCPoint(0, 0))); // no view
    EXPECT_EQ(knight->getPuppet(), nullptr);
    EXPECT_FALSE(knight->ccTouchBegan(nullptr, nullptr));
    knight->playEffectSound("sound/a.mp3");

    knight->linkAt(CCPoint(100, 100));
    puppet->linkAt(CCPoint(100, 100));
    // The fake view's box reaches 20 each way from (100, 100): (120, 80) lies on two edges and
    // counts, while (121, 100) is one past.
    EXPECT_TRUE(knight->containsPoint(CCPoint(120, 80))); // edges belong
    EXPECT_FALSE(knight->containsPoint(CCPoint(121, 100)));
    EXPECT_FALSE(puppet->containsPoint(CCPoint(100, 100))); // the puppet's own test says no
    // Setting the fake's puppet hit makes the puppet report a hit far outside its box, so for a
    // puppet the link's answer replaces the box test.
    static_cast<FakeEntityLink*>(puppet->getEntityLink())->mPuppetHit = true;
    EXPECT_TRUE(puppet->containsPoint(CCPoint(500, 500)));
    EXPECT_EQ(knight->getPuppet(), nullptr); // no puppet in its proto
    knight->playEffectSound("sound/b.mp3");
    // Without a view the first sound played plain; once linked, the second went through the panned
    // path, which the recorder marks with a prefix.
    EXPECT_EQ(sounds.played(), (std::vector<std::string>{"sound/a.mp3", "panned:sound/b.mp3"}));
}

TEST_F(EntityTest, DestructionStopsTheEntitysSounds) {
    FakeSceneServices services;
    SoundRecorder sounds;
    Entity* knight = entity(create(cKnight));
    knight->mLoopSoundId = 5;
    knight->mPonderLoopPlaying = 1;
    mGame->mPonderCount = 1;
    mGame->mPonderSoundId = 9;
    // Releasing the game destroys its entities, and a new Game takes its place so that mGame
    // points at a live game for the rest of the test and the fixture.
    mGame->release();
    mGame = new Game();
    // The entity's loop stops at once; the game's unlink fades the ponder
    // loop out (the count aside), stopping it when the fade has run.
    EXPECT_EQ(sounds.calls(), (std::vector<std::string>{"stopEffect 5"}));
    EXPECT_EQ(CocosDenshion::SimpleAudioEngine::sharedEngine()->runningFadeCount(), 1u);
    // Ticking the director by 0.6 s lets the fade run out, and only then is ponder loop 9 stopped.
    cocos2d::CCDirector::sharedDirector()->tick(0.6f);
    EXPECT_EQ(sounds.calls(), (std::vector<std::string>{"stopEffect 5", "stopEffect 9"}));
}

TEST_F(EntityTest, RepeatedAttacksCountTheUnbrokenRunBeforeTheCurrentAction) {
    const int32_t knight = create(cKnight);
    auto add = [&](int32_t type, int32_t source) {
        auto* action = new CandidateAction(mGame, 1);
        action->mActionType = type;
        action->mSourceEntity = source;
        mGame->mActions.push_back(action);
        return action;
    };
    add(cActionAttack, knight);
    add(cActionMove, knight);
    add(cActionAttack, knight);
    add(cActionAttack, knight);
    CandidateAction* current = add(cActionAttack, knight);
    EXPECT_EQ(entity(knight)->countRepeatedAttacks(), 0); // nothing executing
    mGame->mExecutingAction = current;
    // Counting back from the executing attack gives two attacks, then the move ends the run, so
    // the attack before the move is not counted.
    EXPECT_EQ(entity(knight)->countRepeatedAttacks(), 2);
    mGame->mExecutingAction = mGame->mActions.front();
    // The first action has nothing before it, which gives 0.
    EXPECT_EQ(entity(knight)->countRepeatedAttacks(), 0);
}

TEST_F(EntityTest, StateAndActionTypeNamesParseWithoutRegardToCase) {
    EXPECT_EQ(Entity::stateFromName("knockedout"), cStateKnockedOut);
    // Matching ignores case but not spaces, so the spaced form of either name gives -1.
    EXPECT_EQ(Entity::stateFromName("Knocked Out"), -1);
    EXPECT_EQ(CandidateAction::actionTypeFromName("CASTPOWER"), cActionCastPower);
    EXPECT_EQ(CandidateAction::actionTypeFromName("Cast Power"), -1);
}
