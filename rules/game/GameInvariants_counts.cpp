// The checks of counts: tiles and entities against what set-up and play
// make, the saved names, and the turn's taunts and fades.

#include "rules/game/GameInvariantsFinder.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/GameBounds.h"
#include "rules/game/GameInvariants.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace invariants {

// The chests were filled from the allocations once, at set-up: the
// chests and racks hold no more tiles than those gave. Beyond the
// tiles, the game holds the pieces the board placed and what the rules
// make in the turns played: per action at most a train, a unit raised
// and an item for each square of the board.
void Finder::checkCounts() {
    if (mGame.isLocalGame() || mGame.mPuzzleIndex >= 0)
        return;
    int64_t allocated = 0;
    int64_t held = 0;
    const auto chest = [&](const TileChest* grid) {
        if (grid == nullptr)
            return;
        allocated += GameBounds::allocationSize(TileChest::allocationFor(*grid));
        held += grid->getEntityCount();
    };
    chest(mGame.mTileChest);
    for (const Player* player : mGame.mPlayers) {
        chest(player->mTileChest);
        if (player->mTileRack != nullptr)
            held += player->mTileRack->getEntityCount();
    }
    if (allocated == 0)
        return;
    if (held > allocated)
        add("the chests and racks hold " + std::to_string(held) + " tiles, more than the " +
            std::to_string(allocated) + " the allocations give");
    checkClassCounts();
    // Every civ's tile in the game came from a chest, but for units
    // raised from the dead (each on a corpse stomped away).
    std::unordered_map<int32_t, bool> civTile;
    int64_t tiles = 0;
    int64_t corpses = 0;
    for (const Entity* entity : mGame.mEntities) {
        const ProtoEntity* proto = entity->getProto();
        if (proto == nullptr || proto->mVictoryUnit)
            continue;
        const auto known = civTile.try_emplace(entity->mProtoId, false);
        if (known.second)
            known.first->second = isCivTile(*proto);
        tiles += known.first->second ? 1 : 0;
        corpses += !mPlaced.contains(entity->mId) && proto->mType == cEntityUnit ? 1 : 0;
    }
    if (tiles > allocated + corpses)
        add("the game has " + std::to_string(tiles) + " tiles, more than the " +
            std::to_string(allocated) + " the allocations give");
    const int64_t most = mBounds.mostEntities(mGame, mGame.mTurnCount);
    const auto entities = static_cast<int64_t>(mGame.mEntities.size());
    if (most >= 0 && entities > most)
        add("the game has " + std::to_string(entities) + " entities, more than " +
            std::to_string(most) + " play makes by turn " + std::to_string(mGame.mTurnCount));
}

// And class by class. Every tile came from a chest, and a tile drawn
// takes its player's variant of the same class: the tiles of a class,
// wherever they are (chests, racks, the board, graveyards, equipment,
// out of play), number no more than the chest's allocation can give of
// it, and, as the game keeps every tile, no fewer than its single
// entries give (where every tile's proto is known, no rule makes a
// tile's proto and the game holds as many tiles as those entries give,
// so that a tile moved from one class to another shows). With a chest
// for each player a tile counts for the chest that holds it, else for
// its owner's.
void Finder::checkClassCounts() {
    const bool split = SettingsManager::instance().mSplitTileChest;
    std::vector<const TileChest*> chests;
    if (split)
        for (const Player* player : mGame.mPlayers)
            chests.push_back(player->mTileChest);
    else
        chests.push_back(mGame.mTileChest);
    std::vector<std::map<std::string, int64_t>> held(chests.size());
    bool known = !content().mMakesTiles;
    for (const Entity* entity : mGame.mEntities) {
        const ProtoEntity* proto = entity->getProto();
        known = known && proto != nullptr;
        if (proto == nullptr || proto->mVictoryUnit || !isChestTile(entity->mProtoId, *proto))
            continue;
        size_t pool = 0;
        if (split) {
            const auto in = std::find(chests.begin(), chests.end(), placedOn(*entity));
            pool = in != chests.end() ? static_cast<size_t>(in - chests.begin())
                                      : static_cast<size_t>(entity->mOwner);
        }
        if (pool < held.size())
            ++held[pool][proto->mClassName.str()];
    }
    for (size_t pool = 0; pool < chests.size(); ++pool) {
        const TileAllocation* allocation =
            chests[pool] != nullptr ? TileChest::allocationFor(*chests[pool]) : nullptr;
        if (allocation == nullptr)
            continue;
        const std::map<std::string, int64_t>& given = allocationByClass(allocation, false);
        for (const auto& [className, count] : held[pool]) {
            const auto most = given.find(className);
            const int64_t allowed = most != given.end() ? most->second : 0;
            if (count > allowed)
                add("the game has " + std::to_string(count) + " tiles of class \"" + className +
                    "\", more than the " + std::to_string(allowed) +
                    " its chest's allocation gives");
        }
        // A game built by hand whose chest was never filled holds fewer.
        const std::map<std::string, int64_t>& fixed = allocationByClass(allocation, true);
        int64_t tiles = 0;
        int64_t fixedTiles = 0;
        for (const auto& [className, count] : held[pool])
            tiles += count;
        for (const auto& [className, count] : fixed)
            fixedTiles += count;
        if (!known || tiles < fixedTiles)
            continue;
        for (const auto& [className, least] : fixed) {
            const auto found = held[pool].find(className);
            const int64_t count = found != held[pool].end() ? found->second : 0;
            if (count < least)
                add("the game has " + std::to_string(count) + " tiles of class \"" + className +
                    "\", fewer than the " + std::to_string(least) +
                    " its chest's allocation gives");
        }
    }
}

// A tile of some civ's allocation that no rule makes.
bool Finder::isChestTile(int32_t protoId, const ProtoEntity& proto) {
    const auto known = mFacts->mChestTiles.try_emplace({protoId, &proto}, false);
    if (known.second)
        known.first->second = isCivTile(proto) && !content().mMadeByRules.contains(protoId);
    return known.first->second;
}

const std::map<std::string, int64_t>& Finder::allocationByClass(const TileAllocation* allocation,
                                                                bool fewest) {
    const auto known = mFacts->mByClass.try_emplace({allocation, fewest});
    if (known.second)
        known.first->second = GameBounds::allocationByClass(allocation, fewest);
    return known.first->second;
}

// The saved names: one name per id, for ids a saved game can name.
void Finder::checkProtoNames() {
    std::unordered_map<std::string_view, int32_t> ids;
    for (const auto& [id, name] : mGame.mProtoNames) {
        if (id < 0 || id >= ProtoRemap::cMaxSavedId)
            add("the proto names name id " + std::to_string(id));
        const auto [named, fresh] = ids.emplace(name, id);
        if (!fresh)
            add("proto ids " + std::to_string(named->second) + " and " + std::to_string(id) +
                " are both named " + name);
    }
}

// Taunts name units standing on the board, fades units that left it for
// a graveyard; neither names a tile in a chest or a rack.
void Finder::checkTurnLists() {
    const auto onBoardOrGone = [this](int32_t id, const char* what) {
        const Entity* entity = mGame.getEntity(id);
        const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
        const auto role = entity != nullptr ? mRoles.find(entity->mGrid) : mRoles.end();
        if (entity == nullptr || (proto != nullptr && proto->mType != cEntityUnit) ||
            (role != mRoles.end() && role->second.kind != GridRole::cBoard &&
             role->second.kind != GridRole::cGraveyard))
            add(std::string(what) + " names entity " + std::to_string(id));
    };
    for (const auto& taunt : mGame.mTaunts) {
        onBoardOrGone(taunt->mEntityId, "a taunt");
        if (taunt->mAnimType < cFirstTauntAnim || taunt->mAnimType > cLastTauntAnim)
            add("a taunt plays animation " + std::to_string(taunt->mAnimType));
    }
    const GameBoard* board = mGame.mGameBoard;
    for (const auto& fade : mGame.mKnockOutFades) {
        onBoardOrGone(fade->mEntityId, "a fade");
        if (board != nullptr && (fade->mSlot.x < 0 || fade->mSlot.x >= board->getWidth() ||
                                 fade->mSlot.y < 0 || fade->mSlot.y >= board->getHeight()))
            add("a fade names square (" + std::to_string(fade->mSlot.x) + ", " +
                std::to_string(fade->mSlot.y) + ")");
    }
}

// Lists as long as play makes them: a list grid no longer than the
// entities it could hold (it grows by a slot when full), a taunt or a
// fade for an entity once at most (a turn's end makes one for each
// unit), and without victory pools, victory units no more than the
// crystals the board placed, each once (set-up lists them all the same).
void Finder::checkListLengths() {
    for (const auto& [grid, role] : mGrids)
        if (grid->isFlagSet(cGridLinear) && grid->getSlotCount() >= mBounds.mSquare)
            add(std::string(role.kind == GridRole::cChest ? "a chest" : "a graveyard") +
                " of player " + std::to_string(role.player) + " has " +
                std::to_string(grid->getSlotCount()) + " slots");
    const auto once = [this](const auto& list, const char* what) {
        std::unordered_set<int32_t> seen;
        for (const auto& entry : list)
            if (!seen.insert(entry->mEntityId).second) {
                add(std::string(what) + " names entity " + std::to_string(entry->mEntityId) +
                    " twice");
                return;
            }
    };
    once(mGame.mTaunts, "a taunt");
    once(mGame.mKnockOutFades, "a fade");
    if (SettingsManager::instance().mUseVictoryHealthPool)
        return;
    const GameBoard* board = mGame.mGameBoard;
    const size_t pieces = board != nullptr && board->getProtoGameBoard() != nullptr
                              ? GameInvariants::victoryPieces(mGame).size()
                              : mGame.mEntities.size();
    for (const Player* player : mGame.mPlayers) {
        const std::vector<int32_t>& ids = player->mVictoryUnitIds;
        const std::unordered_set<int32_t> distinct(ids.begin(), ids.end());
        if (ids.size() > pieces || distinct.size() != ids.size())
            add(playerName(player->mIndex) + " lists " + std::to_string(ids.size()) +
                " victory units");
    }
}

} // namespace invariants
