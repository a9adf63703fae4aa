/*
 * Sets up the tile chest as a hidden linear grid, keeps arriving tiles in state InTileChest, and
 * keeps its view's counter current on each add and removal. fill builds the tiles once from the
 * allocation that allocationFor resolves. takeTile then picks the tile to draw from the end of the
 * list.
 */
#include "rules/grid/TileChest.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/links/CocosTileChestLink.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"

#include <algorithm>
#include <new>

TileChest::TileChest(int32_t owner, Game* game) : EntityGrid(owner, game) {
    mGridType = cGridTileChest;
    mName = "\"Chest\"";
    setFlag(cGridLinear, true);
    setFlag(cGridHidden, true);
}

void TileChest::createLink() {
    // If memory runs out, mLink stays null and the counter updates below are skipped.
    mLink = new (std::nothrow) CocosTileChestLink(this);
}

void TileChest::onEntityAdded(int32_t id, EntityGrid* /*source*/) {
    Entity* entity = entityFor(id);
    if (entity != nullptr && entity->mState != cStateInTileChest)
        entity->changeState(cStateInTileChest);
    // A swap puts a tile back: the counter counts it too.
    if (auto* view = dynamic_cast<CocosTileChestLink*>(mLink))
        view->updateCountLabel();
}

void TileChest::onEntityRemoved(int32_t id, EntityGrid* target) {
    EntityGrid::onEntityRemoved(id, target);
    if (auto* view = dynamic_cast<CocosTileChestLink*>(mLink))
        view->updateCountLabel();
}

// The scan runs from the last slot down, so the draw takes from the end: with slots a, b, c and c
// excluded, b is returned. The tile stays in the chest; only its civ variant is applied.
int32_t TileChest::takeTile(int32_t civId, int32_t type, const std::vector<int32_t>& excluded) {
    if (getEntityCount() == 0)
        return -1;
    for (int32_t index = getSlotCount() - 1; index >= 0; --index) {
        Entity* entity = getEntityAtIndex(index);
        const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
        if (proto == nullptr)
            continue;
        if (type != -1 && proto->mType != type)
            continue;
        if (std::find(excluded.begin(), excluded.end(), entity->mId) != excluded.end())
            continue;
        entity->applyCivVariant(civId);
        return entity->mId;
    }
    return -1;
}

const TileAllocation* TileChest::allocationFor(const TileChest& chest) {
    const Game* game = chest.getGame();
    if (game == nullptr)
        return nullptr;
    const SettingsManager& settings = SettingsManager::instance();
    // A puzzle (index 0 or more) takes its own allocation, whatever the chest's owner.
    if (game->mPuzzleIndex >= 0) {
        const ProtoPuzzle* puzzle = settings.getPuzzle(game->mPuzzleCategory, game->mPuzzleIndex);
        return puzzle != nullptr ? puzzle->mTileAllocation.get() : nullptr;
    }
    int32_t civId = 0;
    if (chest.getOwner() >= 0) {
        const Player* owner = game->getPlayer(chest.getOwner());
        // An owner index that names no player resolves to no allocation.
        if (owner == nullptr)
            return nullptr;
        civId = owner->mCivId;
    }
    const ProtoCiv* civ = settings.getCiv(civId);
    return civ != nullptr ? civ->mTileAllocation.get() : nullptr;
}

void TileChest::fill(TileChest* chest) {
    if (chest == nullptr || chest->getGame() == nullptr)
        return;
    const TileAllocation* allocation = allocationFor(*chest);
    if (allocation == nullptr)
        return;
    Game* game = chest->getGame();
    std::vector<const TileRecord*> records;
    for (auto entry = allocation->mEntries.rbegin(); entry != allocation->mEntries.rend();
         ++entry) {
        // With a choice callback, a random-choice entry starts from all its own tiles and the
        // callback picks from them. Otherwise expand fills records, and an entry it rejects adds
        // nothing.
        if ((*entry)->mType == TileAllocationEntry::cRandomChoice && game->mTileChoice) {
            records.clear();
            for (const auto& record : (*entry)->mTiles)
                records.push_back(record.get());
            game->mTileChoice(**entry, records);
        } else if (!TileAllocationEntry::expand(records, **entry)) {
            continue;
        }
        for (const TileRecord* record : records) {
            const int32_t protoId = Database::getProtoIdByName(record->mName);
            // Each record yields mCount new entities of owner -1, found by name; an id the game
            // cannot resolve is skipped, not added.
            for (int32_t copy = 0; copy < record->mCount; ++copy) {
                const int32_t id = game->createEntity(protoId, -1);
                Entity* entity = game->getEntity(id);
                if (entity == nullptr)
                    continue;
                entity->changeState(cStateInTileChest);
                chest->addEntity(id);
            }
        }
    }
    // The shuffle follows all entries, so the fill order matters only when the allocation is not
    // randomized.
    if (allocation->mRandomize)
        EntityGrid::shuffle(chest);
}
