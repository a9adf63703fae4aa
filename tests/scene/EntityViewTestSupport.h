/*
 * Builds the shared fixture for entity view tests. SetUp writes solid-colour textures under the
 * resource root and loads the inline proto database. It reads the board layout from the fixture
 * folder and registers one aura setting per aura type. It then enters a GameScene and assembles a
 * local StepCountingGame with two players, a chest and a board, publishing it as gCurrentGame.
 * Tests create entities with make, attach views with link, or do both with view; each view comes
 * back by downcasting the entity's link. TearDown clears gCurrentGame before releasing the game,
 * then empties settings and the database before the base teardown.
 */
#pragma once

// The fixture of the entity view tests: a running GameScene (its health
// textures and reticle frames written under the resource root), the small
// protos below, the puppets and premium squares of
// tests/fixtures/scene/entityview, one aura overlay puppet for every aura
// type, and a local game of two players with racks, graveyards, a chest and
// a 9 x 5 board. Views are made by the program's scene services.

#include "SceneTestSupport.h"

#include "scene/EntityView.h"

#include "content/XMLHelper.h"
#include "content/protos/Database.h"
#include "content/settings/ProtoGameBoard.h"
#include "puppet/PuppetInstance.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include <string>

// Each entity tag defines one proto by name. The set covers a puppet with two upgrade puppets, a
// unit with two art images, and atlas units, one of which declares a cellsPerRow of 0. It also has
// a victory unit, gear carrying a buff aura, a unit with a ranged ongoing heal and link art, a
// buff, and a respawning unit. The art paths match the images SetUp writes.
inline constexpr const char* cEntityViewDatabase = R"(<Database>
  <entity name="knight"><Type>unit</Type><Hitpoints>800</Hitpoints><Power>100</Power>
    <BigAttackMultiplierThreshold>2</BigAttackMultiplierThreshold><CanDualWield/>
    <AnchorPoint x="0.25" y="0.125"/>
    <Puppet>Units/Knight<Upgrade>Units/KnightUp1</Upgrade><Upgrade>Units/KnightUp2</Upgrade></Puppet></entity>
  <entity name="archer"><Type>unit</Type><Hitpoints>800</Hitpoints><Art>Units/Archer.png</Art>
    <Art2>Units/Archer2.png</Art2><AnchorPoint x="0.25" y="0.125"/></entity>
  <entity name="scout"><Type>unit</Type><Hitpoints>800</Hitpoints><Art>Units/Archer.png</Art></entity>
  <entity name="train"><Type>unit</Type><Hitpoints>800</Hitpoints><AnchorPoint x="0.25" y="0.5"/>
    <Atlas cellDimX="16" cellDimY="8" cellsPerRow="2" cellsPerColumn="3">Units/KnightBlue_Blue.png</Atlas></entity>
  <entity name="cart"><Type>unit</Type><Hitpoints>800</Hitpoints>
    <Atlas cellDimX="16" cellDimY="8" cellsPerRow="0" cellsPerColumn="3">Units/Cart.png</Atlas></entity>
  <entity name="crystal"><Type>unit</Type><Hitpoints>4500</Hitpoints><VictoryUnit/><KeepsPlayerInGame/>
    <Puppet>Units/Knight</Puppet></entity>
  <entity name="sword"><Type>gear</Type><EquipCategory>weapon</EquipCategory><CanDualWield/>
    <EquipAnim>Ability</EquipAnim><BlendAnimFromEquip>Idle</BlendAnimFromEquip>
    <Art>Units/Sword.png</Art><HelperIconInfo offsetX="6" offsetY="-4" scale="0.5"/>
    <BuffInfo><Aura>Shields</Aura></BuffInfo></entity>
  <entity name="witch"><Type>unit</Type><Hitpoints>800</Hitpoints><Puppet>Units/Knight</Puppet>
    <Ongoing Heal="true" Range="2" LinkArt="Effects/Link.png" LinkArt2="Effects/Link2.png"/></entity>
  <entity name="token"><Type>buff</Type><Art>Units/Sword.png</Art></entity>
  <entity name="ogre"><Type>unit</Type><Hitpoints>800</Hitpoints><Puppet>Units/Charger</Puppet>
    <CanRespawn/><AttackInfo arcingKnockback=""/></entity>
</Database>)";

// Replaces the proto database with the text's.
inline void loadProtos(const char* text) {
    // Clearing first makes a second call replace the database rather than add to it;
    // EntityViewTooltipTest swaps in its own protos this way after this fixture's SetUp.
    Database::clear();
    XMLHelper protos;
    protos.setText(text);
    XmlNode* root = nullptr;
    // ASSERT_TRUE inside a helper returns only from the helper: the failure is recorded, the test
    // keeps running, and the database stays empty after the clear above.
    ASSERT_TRUE(protos.parse(root));
    ASSERT_TRUE(Database::loadRoot(root));
}

// A game that counts the visual steps its views report and can claim to
// replay.
class StepCountingGame : public Game {
public:
    // Counts before forwarding, so the base handling still runs for every step; tests read
    // mStepsDone to see how many visual steps the views reported.
    void onVisualStepDone(Entity* entity) override {
        ++mStepsDone;
        Game::onVisualStepDone(entity);
    }
    // Setting mReplaying forces replay on without touching the game's flags; while it is false the
    // base answer stands.
    bool isReplaying() const override { return mReplaying || Game::isReplaying(); }

    int32_t mStepsDone = 0;
    bool mReplaying = false;
};

class EntityViewTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        writeSolidPng("HP_Green.png", 40, 6, {0, 255, 0, 255});
        writeSolidPng("HP_Red.png", 40, 6, {255, 0, 0, 255});
        for (const char* reticle : {"AttackReticle.png", "AttackReticle2.png", "NO_Symbol.png",
                                    "HealReticle.png", "AllyReticle01_OutsideRing.png"})
            writeSolidPng(reticle, 20, 20, {255, 255, 255, 255});
        for (const char* indicator : {"UI_Tooltip.png", "UI_Tooltip3.png"})
            writeSolidPng(indicator, 12, 12, {255, 255, 0, 255});
        writeSolidPng("Units/Archer.png", 20, 20, {0, 0, 255, 255});
        writeSolidPng("Units/Archer2.png", 30, 30, {255, 0, 0, 255});
        writeSolidPng("Units/Sword.png", 8, 8, {200, 200, 200, 255});
        // 32 x 24 images cut into the train proto's 16 x 8 cells give 32 / 16 = 2 cells per row
        // and 24 / 8 = 3 per column, the counts that proto declares.
        writeSolidPng("Units/KnightBlue_Blue.png", 32, 24, {0, 0, 255, 255});
        writeSolidPng("Units/KnightRed_Blue.png", 32, 24, {255, 0, 0, 255});
        writeSolidPng("Effects/Link.png", 16, 8, {255, 255, 255, 255});
        writeSolidPng("Effects/Link2.png", 16, 8, {255, 255, 255, 255});

        PuppetRegistry::clear();
        loadProtos(cEntityViewDatabase);
        XmlNode* root = nullptr;
        // loadXmlFile below reads the gameboards file from this folder, so the folder must be set
        // before it.
        setBaseFolder(std::filesystem::path(TARNWICK_FIXTURES_DIR) / "scene" / "entityview");
        SettingsManager& settings = SettingsManager::instance();
        settings.clear();
        XMLHelper boards;
        // Only the first board node is loaded. Because settings were just cleared, it is the sole
        // game board setting.
        ASSERT_TRUE(loadXmlFile("gameboards", root, boards));
        auto layout = std::make_unique<ProtoGameBoard>();
        ASSERT_TRUE(layout->load(root->first_node("board")));
        settings.mGameBoards.push_back(std::move(layout));
        // One aura setting for each type from 0 to cAuraCount - 1, all on the same overlay effect.
        // The z order equals the type (type 2 gets z order 2), so the auras stack in type order.
        for (int32_t type = 0; type < EntityView::cAuraCount; ++type) {
            auto aura = std::make_unique<ProtoAura>();
            aura->mType = type;
            aura->mEffect = "Effects/Auras/Overlay";
            aura->mZOrder = type;
            aura->mOffsetY = 4.0f;
            aura->mOpacity = 0.5f;
            settings.mAuras.push_back(std::move(aura));
        }

        // The scene is entered before the game is built, and the game is not bound to it here;
        // tests that need a binding call setGame themselves.
        mBoardScene = enter();
        ASSERT_NE(mBoardScene, nullptr);
        mGame = new StepCountingGame();
        mGame->mFlags |= cGameLocal;
        mGame->mCurrentPlayer = 0;
        for (int32_t index = 0; index < 2; ++index) {
            // Each player owns a 6 x 1 rack and a 4 x 1 graveyard keyed by its index, while the
            // shared chest and board take owner -1.
            auto* player = new Player(mGame, index);
            player->mTileRack = new TileRack(index, mGame);
            player->mTileRack->setSize(6, 1);
            player->mGraveyard = new Graveyard(index, mGame);
            player->mGraveyard->setSize(4, 1);
            mGame->mPlayers.push_back(player);
        }
        mGame->mTileChest = new TileChest(-1, mGame);
        mGame->mTileChest->setSize(4, 1);
        mGame->mGameBoard = new GameBoard(-1, mGame);
        mGame->mGameBoard->setSize(9, 5);
        // Published only once the game is fully built; TearDown clears it before the release so no
        // global pointer outlives the game.
        gCurrentGame = mGame;
    }
    void TearDown() override {
        gCurrentGame = nullptr;
        // A failed assertion in SetUp can return before the game exists, so the null check keeps
        // TearDown usable in that case.
        if (mGame != nullptr)
            mGame->release();
        mGame = nullptr;
        SettingsManager::instance().clear();
        Database::clear();
        SceneTest::TearDown();
    }

    static int32_t proto(const char* name) { return Database::getProtoIdByName(name); }

    // A new entity of that proto on a grid square (the board when no grid is
    // given) in a state, not yet linked.
    Entity* make(const char* name, int32_t owner, GridSlot slot = GridSlot(1, 1),
                 EntityGrid* grid = nullptr, int32_t state = cStateDeployedToGameBoard) {
        // createEntity returns an id and getEntity turns it into the pointer; an unknown proto
        // name is reported with the name so the failing case is visible.
        Entity* made = mGame->getEntity(mGame->createEntity(proto(name), owner));
        EXPECT_NE(made, nullptr) << name;
        if (made == nullptr)
            return nullptr;
        if (grid == nullptr)
            grid = mGame->mGameBoard;
        // The state is set independently of the grid, so a caller placing on a rack, graveyard or
        // chest passes a matching state itself.
        EXPECT_TRUE(grid->addEntityAt(made->mId, slot)) << name;
        made->mState = state;
        return made;
    }
    // Links the entity's view at a point; its view, or null when none was kept.
    static EntityView* link(Entity* entity, cocos2d::CCPoint at = cocos2d::CCPoint(100, 100)) {
        // linkAt creates the view. The downcast gives null both when no link exists and when the
        // link is not an EntityView.
        entity->linkAt(at);
        return dynamic_cast<EntityView*>(entity->getEntityLink());
    }
    // A new entity linked at once.
    EntityView* view(const char* name, int32_t owner = 0, GridSlot slot = GridSlot(1, 1),
                     EntityGrid* grid = nullptr, int32_t state = cStateDeployedToGameBoard) {
        Entity* made = make(name, owner, slot, grid, state);
        // A failed make yields null here too, so callers need only one null check.
        return made != nullptr ? link(made) : nullptr;
    }
    static bool hasCategory(const EntityView* view, const char* category) {
        // False when the view has no puppet; otherwise it asks the puppet about the category's
        // index in the registry.
        return view->puppet() != nullptr &&
               view->puppet()->hasCategory(PuppetRegistry::categoryIndex(category));
    }

    GameScene* mBoardScene = nullptr;
    // Created in SetUp and owned by the fixture; TearDown releases it.
    StepCountingGame* mGame = nullptr;
};
