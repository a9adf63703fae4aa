#pragma once

// A real game for the drop and targeting tests: the content of
// tests/fixtures/rules/actions (a 7 x 5 board with a crystal per side in the
// middle row, deploy zones in columns 0-1 and 5-6, Teleporters at (2, 0)
// and (4, 4), a distinct cost per action type) loaded as start-up loads it,
// and a game set up from a fixed seed, local, at player 0's turn. Helpers
// put pieces on the board, the racks and into equipment directly.

#include "../content/protos/ProtoTestSupport.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"

#include "content/RegisteredOptions.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"

#include "platform/engine/CCAutoreleasePool.h"
#include "platform/engine/CCDirector.h"

#include <array>
#include <string>
#include <utility>

inline const std::string cActionsFixture = std::string(TARNWICK_FIXTURES_DIR) + "/rules/actions";

class ActionsGameTest : public ::testing::Test {
protected:
    // The game of another fixture folder holding the same five files.
    explicit ActionsGameTest(std::string fixture = cActionsFixture)
        : mFixture(std::move(fixture)) {}

    void SetUp() override {
        // Links the option registrations into the test program.
        ASSERT_EQ(registeredOptionCount(), cRegisteredOptionCount);
        setBaseFolder(mFixture);
        const char* names[] = {"database", "settings", "gameboards", "civs", "PlayerColors"};
        for (size_t i = 0; i < mCrcs.size(); ++i)
            mCrcs[i] = {names[i], fileCrc(mFixture + "/data/" + names[i] + ".xml")};
        setDataFileCrcTable(mCrcs);
        ASSERT_TRUE(Database::init());
        ASSERT_TRUE(SettingsManager::instance().init());
        mGame = new Game();
        ASSERT_TRUE(mGame->init(7));
        mGame->mCurrentPlayer = 0;
        mGame->mFlags |= cGameLocal;
    }
    void TearDown() override {
        if (mGame != nullptr)
            mGame->release();
        SettingsManager::instance().clear();
        Database::clear();
        setDataFileCrcTable({});
        setBaseFolder({});
        if (cocos2d::CCDirector::hasSharedDirector())
            cocos2d::CCDirector::sharedDirector()->purgeDirector();
        cocos2d::CCPoolManager::sharedPoolManager()->finalize();
    }

    GameBoard* board() const { return mGame->mGameBoard; }
    EntityGrid* rack(int32_t player = 0) const { return mGame->getGrid(cGridTileRack, player); }
    Entity* entity(int32_t id) const { return mGame->getEntity(id); }
    // The piece on a board square; null when empty.
    Entity* at(int32_t x, int32_t y) const {
        return mGame->getEntity(board()->getEntityIdAt(GridSlot(x, y)));
    }

    static int32_t proto(const char* name) { return Database::getProtoIdByName(name); }

    // A new piece on the board square, in that state.
    Entity* unit(const char* name, int32_t owner, int32_t x, int32_t y,
                 int32_t state = cStateDeployedToGameBoard) {
        Entity* made = entity(mGame->createEntity(proto(name), owner));
        EXPECT_NE(made, nullptr) << name;
        if (made == nullptr)
            return nullptr;
        EXPECT_TRUE(board()->addEntityAt(made->mId, GridSlot(x, y))) << name;
        made->mState = state;
        return made;
    }
    // A new tile on the owner's rack square.
    Entity* tile(const char* name, int32_t owner, int32_t x) {
        Entity* made = entity(mGame->createEntity(proto(name), owner));
        EXPECT_NE(made, nullptr) << name;
        if (made == nullptr)
            return nullptr;
        EXPECT_TRUE(rack(owner)->addEntityAt(made->mId, GridSlot(x, 0))) << name;
        made->mState = cStateOnTileRack;
        return made;
    }
    // A tile drawn from the chest into a grid's square in a state, made a
    // tile of that proto: the game holds no more tiles than the allocation
    // gave, as in play, and, where the chest has one of the proto's class,
    // no more of a class (the tile of the proto itself first). Null when
    // the chest is empty.
    Entity* drawInto(const char* name, int32_t owner, EntityGrid* grid, const GridSlot& slot,
                     int32_t state) {
        EntityGrid* chest = mGame->getGrid(cGridTileChest, owner);
        const ProtoEntity* wanted = Database::getProto(proto(name));
        Entity* drawn = nullptr;
        int32_t rank = 0;
        for (int32_t i = 0; chest != nullptr && i < chest->getSlotCount(); ++i) {
            Entity* tile = chest->getEntityAtIndex(i);
            const ProtoEntity* own = tile != nullptr ? tile->getProto() : nullptr;
            const int32_t fit = own == nullptr ? 0
                                : own == wanted ? 3
                                : wanted != nullptr && own->mClassName == wanted->mClassName ? 2
                                                                                             : 1;
            if (fit > rank) {
                drawn = tile;
                rank = fit;
            }
        }
        if (drawn == nullptr)
            return nullptr;
        EXPECT_TRUE(chest->removeEntity(drawn->mId));
        drawn->mProtoId = proto(name);
        drawn->mOwner = owner;
        drawn->mHealth = drawn->getMaxHealth();
        EXPECT_TRUE(grid->addEntityAt(drawn->mId, slot)) << name;
        drawn->mState = state;
        return drawn;
    }
    // A drawn tile on the owner's rack square (a new one when the chest is
    // empty).
    Entity* drawTile(const char* name, int32_t owner, int32_t x) {
        Entity* drawn = drawInto(name, owner, rack(owner), GridSlot(x, 0), cStateOnTileRack);
        return drawn != nullptr ? drawn : tile(name, owner, x);
    }
    // A drawn tile deployed on the board square (a new one when the chest
    // is empty).
    Entity* drawUnit(const char* name, int32_t owner, int32_t x, int32_t y) {
        Entity* drawn =
            drawInto(name, owner, board(), GridSlot(x, y), cStateDeployedToGameBoard);
        return drawn != nullptr ? drawn : unit(name, owner, x, y);
    }
    // A new item of that proto in the unit's equipment, Equipped.
    Entity* carry(Entity* unit, const char* name) {
        Entity* item = entity(mGame->createEntity(proto(name), unit->mOwner));
        EXPECT_TRUE(unit->mInventory->addEntity(item->mId)) << name;
        item->mState = cStateEquipped;
        return item;
    }

    std::string mFixture;
    Game* mGame = nullptr;
    std::array<DataFileCrc, 5> mCrcs;
};
