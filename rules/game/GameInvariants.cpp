#include "rules/game/GameInvariants.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/GameInvariantsFinder.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PreplacedEntity.h"
#include "content/settings/ProtoGameBoard.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Adds the units the action (or its sub-actions) took an item from.
void collectItemLosses(const CandidateAction* action, std::set<int32_t>& units) {
    if (action == nullptr)
        return;
    for (const ActionResultInfo* result : action->mResults)
        if (result != nullptr && result->mDestroyedGearProtoID >= 0)
            units.insert(result->mEntityID);
    for (const CandidateAction* subAction : action->mSubActions)
        collectItemLosses(subAction, units);
}

} // namespace

std::vector<const PreplacedEntity*> GameInvariants::victoryPieces(const Game& game) {
    std::vector<const PreplacedEntity*> pieces;
    const GameBoard* board = game.mGameBoard;
    const ProtoGameBoard* layout = board != nullptr ? board->getProtoGameBoard() : nullptr;
    if (layout == nullptr)
        return pieces;
    // Those of a known proto on a square of the board no earlier piece took.
    std::unordered_set<int32_t> taken;
    for (const auto& piece : layout->mPreplaced) {
        const bool fits = piece->mX >= 0 && piece->mX < board->getWidth() && piece->mY >= 0 &&
                          piece->mY < board->getHeight();
        if (!fits || Database::getProtoIdByName(piece->mName) < 0 ||
            !taken.insert(piece->mX + piece->mY * board->getWidth()).second)
            continue;
        if (piece->mVictoryHealthPool)
            pieces.push_back(piece.get());
    }
    return pieces;
}

bool GameInvariants::holdsOtherCivTiles(const Game& game, int32_t player) {
    for (const Entity* entity : game.mEntities) {
        const ProtoEntity* proto = entity->getProto();
        const EntityGrid* grid = entity->mGrid;
        if (entity->mOwner != player || proto == nullptr || grid == nullptr)
            continue;
        invariants::GridRole::Kind kind = invariants::GridRole::cEquipment;
        if (grid == game.mGameBoard)
            kind = invariants::GridRole::cBoard;
        else if (grid->getGridType() == cGridTileRack)
            kind = invariants::GridRole::cRack;
        else if (grid->getGridType() == cGridTileChest)
            kind = invariants::GridRole::cChest;
        else if (grid->getGridType() != -1)
            continue;
        if (invariants::takesCiv(*proto, kind) && invariants::isOfOtherCiv(game, *entity, *proto))
            return true;
    }
    return false;
}

std::vector<std::string> GameInvariants::problems(const Game& game, size_t limit) {
    return invariants::Finder(game, limit).run();
}

GameInvariants::GameInvariants() : mFacts(std::make_shared<invariants::ContentFacts>()) {}

std::vector<std::string> GameInvariants::check(const Game& game) {
    // The game's finder and the one of the reload below work out what they
    // ask of the content once, for every check of this game.
    const invariants::ContentFactsScope facts(*mFacts);
    std::vector<std::string> found = problems(game);
    // An item equipped and taken off again within one action shows only in
    // the records of the action (the last one: checks follow every action).
    std::set<int32_t> itemLosses;
    if (!game.mActions.empty())
        collectItemLosses(game.mActions.back(), itemLosses);
    for (const Entity* entity : game.mEntities) {
        // Health may stay above the maximum after an item left the unit,
        // until the next change of health.
        // What happened before the checker first saw a unit is unknown: a
        // loaded game may hold one above its maximum (problems() bounds it).
        if (!mItems.contains(entity->mId) && entity->mHealth > entity->getMaxHealth())
            mMayExceedMaxHealth.insert(entity->mId);
        std::vector<int32_t> items;
        if (entity->mInventory != nullptr)
            for (int32_t id : entity->mInventory->getSlots())
                if (id >= 0)
                    items.push_back(id);
        for (int32_t item : mItems[entity->mId])
            if (std::find(items.begin(), items.end(), item) == items.end())
                mMayExceedMaxHealth.insert(entity->mId);
        if (itemLosses.contains(entity->mId))
            mMayExceedMaxHealth.insert(entity->mId);
        mItems[entity->mId] = std::move(items);
        if (entity->mHealth <= entity->getMaxHealth())
            mMayExceedMaxHealth.erase(entity->mId);
        else if (!mMayExceedMaxHealth.contains(entity->mId))
            found.push_back(invariants::entityName(*entity) + " has health " +
                            std::to_string(entity->mHealth) + " above its maximum " +
                            std::to_string(entity->getMaxHealth()) + " with no item gone");
    }

    const std::vector<uint8_t> blob = const_cast<Game&>(game).saveToBuffer();
    Game* fresh = new Game();
    if (!fresh->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), -1, false))
        found.push_back("the game's blob does not load");
    else if (fresh->saveToBuffer() != blob)
        found.push_back("the loaded blob saves to other bytes");
    fresh->release();
    return found;
}
