#include "rules/game/GameInvariants.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include "content/protos/BuffInfo.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

std::string entityName(const Entity& entity) {
    return "entity " + std::to_string(entity.mId);
}

// What a grid is in the game: which kind of place, and whose.
struct GridRole {
    enum Kind { cChest, cRack, cBoard, cGraveyard, cEquipment } kind;
    int32_t player;          // the owning player; -1 the shared chest, the board, equipment
    const Entity* holder;    // the entity whose equipment it is
};

// Collects the problems, stopping at the limit.
class Finder {
public:
    Finder(const Game& game, size_t limit) : mGame(game), mLimit(limit) {}

    std::vector<std::string> run() {
        collectGrids();
        checkSizes();
        checkSlots();
        for (const Entity* entity : mGame.mEntities)
            if (!full())
                checkEntity(*entity);
        for (const Player* player : mGame.mPlayers)
            if (player->mActionPoints < 0)
                add("player " + std::to_string(player->mIndex) + " has " +
                    std::to_string(player->mActionPoints) + " action points");
        return std::move(mProblems);
    }

private:
    bool full() const { return mProblems.size() >= mLimit; }
    void add(std::string problem) {
        if (!full())
            mProblems.push_back(std::move(problem));
    }

    void collectGrids() {
        const auto note = [this](const EntityGrid* grid, GridRole role) {
            if (grid != nullptr && mRoles.emplace(grid, role).second)
                mGrids.emplace_back(grid, role);
        };
        note(mGame.mTileChest, {GridRole::cChest, -1, nullptr});
        note(mGame.mGameBoard, {GridRole::cBoard, -1, nullptr});
        for (const Player* player : mGame.mPlayers) {
            note(player->mTileRack, {GridRole::cRack, player->mIndex, nullptr});
            note(player->mGraveyard, {GridRole::cGraveyard, player->mIndex, nullptr});
            note(player->mTileChest, {GridRole::cChest, player->mIndex, nullptr});
        }
        for (const Entity* entity : mGame.mEntities)
            note(entity->mInventory, {GridRole::cEquipment, -1, entity});
    }

    // Settings that are not loaded (a tool or test that builds its game by
    // hand) name no sizes and no layouts to compare with.
    void checkSizes() {
        const SettingsManager& settings = SettingsManager::instance();
        const bool sized = settings.mBoardWidth > 0 || settings.mBoardHeight > 0;
        if (const GameBoard* board = mGame.mGameBoard) {
            if (sized && (board->getWidth() != settings.mBoardWidth ||
                          board->getHeight() != settings.mBoardHeight))
                add("the board is " + std::to_string(board->getWidth()) + " x " +
                    std::to_string(board->getHeight()) + ", not " +
                    std::to_string(settings.mBoardWidth) + " x " +
                    std::to_string(settings.mBoardHeight));
            const int32_t layout = const_cast<GameBoard*>(board)->getProtoIndex();
            if (layout < -1 || (!settings.mGameBoards.empty() &&
                                layout >= static_cast<int32_t>(settings.mGameBoards.size())))
                add("board layout " + std::to_string(layout) + " does not exist");
        }
        for (const Player* player : mGame.mPlayers) {
            const EntityGrid* rack = player->mTileRack;
            if (rack != nullptr && settings.mTileRackWidth > 0 &&
                (rack->getSlotCount() != settings.mTileRackWidth || rack->getHeight() != 1))
                add("player " + std::to_string(player->mIndex) + "'s rack has " +
                    std::to_string(rack->getSlotCount()) + " slots, not " +
                    std::to_string(settings.mTileRackWidth));
        }
    }

    void checkSlots() {
        for (const auto& [grid, role] : mGrids) {
            for (int32_t index = 0; index < grid->getSlotCount(); ++index) {
                const int32_t id = grid->getEntityIdAtIndex(index);
                if (id < 0)
                    continue;
                const Entity* entity = mGame.getEntity(id);
                if (entity == nullptr) {
                    add("slot holds unknown id " + std::to_string(id));
                    continue;
                }
                if (!mPlaced.emplace(id, grid).second)
                    add(entityName(*entity) + " is in two slots");
                if (entity->mGrid != grid || !(entity->mSlot == grid->coordsOfIndex(index)))
                    add(entityName(*entity) + " does not name its grid and slot");
                checkPlace(*entity, role);
            }
        }
    }

    // The entity's state and owner agree with the place that holds it.
    void checkPlace(const Entity& entity, const GridRole& role) {
        const int32_t state = entity.mState;
        bool stateFits = false;
        const char* place = "";
        switch (role.kind) {
        case GridRole::cChest:
            stateFits = state == cStateInTileChest;
            place = "a chest";
            break;
        case GridRole::cRack:
            stateFits = state == cStateOnTileRack;
            place = "a rack";
            break;
        case GridRole::cBoard:
            stateFits = state == cStateDeployedToGameBoard || state == cStateKnockedOut;
            place = "the board";
            break;
        case GridRole::cGraveyard:
            stateFits = state == cStateDead;
            place = "a graveyard";
            break;
        case GridRole::cEquipment:
            stateFits = state == cStateEquipped;
            place = "equipment";
            break;
        }
        if (!stateFits)
            add(entityName(entity) + " is in " + place + " in state " + std::to_string(state));
        if (role.player >= 0 && entity.mOwner != role.player)
            add(entityName(entity) + " of player " + std::to_string(entity.mOwner) + " is in " +
                place + " of player " + std::to_string(role.player));
        if (role.kind == GridRole::cEquipment)
            checkCarriers(entity);
    }

    // The chain of entities carrying this one ends outside all equipment.
    void checkCarriers(const Entity& entity) {
        const Entity* carrier = &entity;
        for (size_t steps = 0; steps <= mGame.mEntities.size(); ++steps) {
            const auto role = mRoles.find(carrier->mGrid);
            if (role == mRoles.end() || role->second.kind != GridRole::cEquipment)
                return;
            carrier = role->second.holder;
            if (carrier == &entity) {
                add(entityName(entity) +
                    (steps == 0 ? " is carried in its own equipment"
                                : " is carried in a circle of equipment"));
                return;
            }
        }
        add(entityName(entity) + " is carried in a circle of equipment");
    }

    void checkEntity(const Entity& entity) {
        if (!mPlaced.contains(entity.mId) && entity.mState != cStateDead && entity.mState != -1)
            add(entityName(entity) + " is in no slot in state " + std::to_string(entity.mState));
        // A saved name the content no longer has maps its id to no proto.
        if (entity.getProto() == nullptr &&
            !mGame.mProtoNames.contains(entity.mProtoId))
            add(entityName(entity) + " has proto id " + std::to_string(entity.mProtoId));
        if (entity.mHealth < 0 || entity.mHealth % 5 != 0)
            add(entityName(entity) + " has health " + std::to_string(entity.mHealth));
        const int32_t maxHealth = entity.getMaxHealth();
        const int64_t allowed = static_cast<int64_t>(std::max(maxHealth, 0)) +
                                static_cast<int64_t>(Entity::cInventoryWidth) * itemRaise(entity);
        if (entity.mHealth > allowed)
            add(entityName(entity) + " has health " + std::to_string(entity.mHealth) +
                " above its maximum " + std::to_string(maxHealth));
        if (entity.mPuppetUpgradeLevel < 0 || entity.mPuppetUpgradeLevel > Entity::cMaxUpgradeLevel)
            add(entityName(entity) + " has upgrade level " +
                std::to_string(entity.mPuppetUpgradeLevel));
    }

    // The most one item of the game raises the entity's maximum health by:
    // what its health may stand above the maximum once the item has gone.
    int32_t itemRaise(const Entity& entity) {
        const ProtoEntity* proto = entity.getProto();
        if (proto == nullptr)
            return 0;
        if (!mRaisers) {
            mRaisers.emplace();
            for (const Entity* other : mGame.mEntities) {
                const ProtoEntity* item = other->getProto();
                const BuffInfo* buff = item != nullptr ? item->mBuffInfo.get() : nullptr;
                if (buff == nullptr ||
                    std::find(mRaisers->begin(), mRaisers->end(), buff) != mRaisers->end())
                    continue;
                float probe = 1000.0f;
                buff->applyStatEffects(cBuffModifyStat, cStatMaxHitpoints, probe, 1.0f);
                if (probe != 1000.0f)
                    mRaisers->push_back(buff);
            }
        }
        int32_t most = 0;
        for (const BuffInfo* buff : *mRaisers) {
            float raised = static_cast<float>(proto->mHitPoints);
            buff->applyStatEffects(cBuffModifyStat, cStatMaxHitpoints, raised, 1.0f);
            const double gain = std::floor(static_cast<double>(raised)) - proto->mHitPoints;
            if (gain > most)
                most = gain > cMostRaise ? cMostRaise : static_cast<int32_t>(gain);
        }
        return most;
    }

    static constexpr int32_t cMostRaise = 1 << 24;

    const Game& mGame;
    size_t mLimit;
    std::vector<std::string> mProblems;
    std::unordered_map<const EntityGrid*, GridRole> mRoles;
    std::vector<std::pair<const EntityGrid*, GridRole>> mGrids; // in the order collected
    std::unordered_map<int32_t, const EntityGrid*> mPlaced;
    std::optional<std::vector<const BuffInfo*>> mRaisers;
};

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

std::vector<std::string> GameInvariants::problems(const Game& game, size_t limit) {
    return Finder(game, limit).run();
}

std::vector<std::string> GameInvariants::check(const Game& game) {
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
            found.push_back(entityName(*entity) + " has health " +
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
