// The checks of grids and slots, and of each entity's place, kind and
// numbers.

#include "rules/game/GameInvariantsFinder.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <string>

namespace invariants {

// Settings that are not loaded (a tool or test that builds its game by
// hand) name no sizes and no layouts to compare with.
void Finder::checkSizes() {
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

void Finder::checkSlots() {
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
void Finder::checkPlace(const Entity& entity, const GridRole& role) {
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
    // A grid of a player holds that player's entities; the shared chest
    // holds tiles no one has drawn.
    if (role.player >= 0 && entity.mOwner != role.player)
        add(entityName(entity) + " of player " + std::to_string(entity.mOwner) + " is in " + place +
            " of player " + std::to_string(role.player));
    // A tile swapped back into the shared chest keeps its player.
    if (role.kind == GridRole::cChest && role.player < 0 && entity.mOwner != -1 &&
        entity.mOwner != 0 && entity.mOwner != 1)
        add(entityName(entity) + " of player " + std::to_string(entity.mOwner) +
            " is in the chest");
    if (role.kind == GridRole::cBoard && entity.mOwner != 0 && entity.mOwner != 1)
        add(entityName(entity) + " of player " + std::to_string(entity.mOwner) +
            " is on the board");
    if (role.kind == GridRole::cEquipment)
        checkCarriers(entity);
    checkKind(entity, role, place);
}

// The entity's proto is of a kind its place takes: units on the board,
// items only in equipment (and, like every tile, in chests, racks and
// graveyards), and a player's tiles of that player's civ.
void Finder::checkKind(const Entity& entity, const GridRole& role, const char* place) {
    const ProtoEntity* proto = entity.getProto();
    if (proto == nullptr)
        return;
    bool fits = true;
    switch (role.kind) {
    case GridRole::cBoard:
        fits = proto->mType == cEntityUnit;
        break;
    case GridRole::cGraveyard:
        // Dead units, spent items and cast powers.
        fits = proto->mType == cEntityUnit || isItem(*proto) || proto->mType == cEntityPower;
        break;
    case GridRole::cEquipment:
        fits = isItem(*proto);
        break;
    case GridRole::cChest:
    case GridRole::cRack:
        fits = proto->mType == cEntityUnit || isItem(*proto) || proto->mType == cEntityPower;
        // Crystals are the board's: only a power that respawns units
        // sends one from the board to a rack.
        fits = fits && (!proto->mVictoryUnit || content().mRespawns);
        break;
    }
    if (!fits)
        add(entityName(entity) + " (" + proto->mName + ") is in " + place);
    // Units the rules make on the board (raised from the dead) are of
    // no civ's tiles.
    if (takesCiv(*proto, role.kind) && isOfOtherCiv(mGame, entity, *proto))
        add(entityName(entity) + " (" + proto->mName + ") of player " +
            std::to_string(entity.mOwner) + " in " + place + " is of another civ");
    if (role.kind == GridRole::cEquipment && role.holder != nullptr) {
        const ProtoEntity* holder = role.holder->getProto();
        if (holder != nullptr && !holder->mEquippable && !proto->mOverrideEquippableFlag)
            add(entityName(*role.holder) + " (" + holder->mName + ") carries " + proto->mName);
        if (proto->mType == cEntityGear && entity.mOwner != role.holder->mOwner)
            add(entityName(entity) + " of player " + std::to_string(entity.mOwner) +
                " is gear of a unit of player " + std::to_string(role.holder->mOwner));
    }
}

// Each kind of grid has its flags and owner: the board and racks are
// square grids with views, chests and graveyards lists without.
void Finder::checkGridForms() {
    for (const auto& [grid, role] : mGrids) {
        bool linear = false;
        int32_t owner = role.player;
        const char* place = "";
        switch (role.kind) {
        case GridRole::cBoard:
            place = "the board";
            break;
        case GridRole::cRack:
            place = "a rack";
            break;
        case GridRole::cChest:
            linear = true;
            place = "a chest";
            break;
        case GridRole::cGraveyard:
            linear = true;
            place = "a graveyard";
            break;
        case GridRole::cEquipment:
            continue;
        }
        if (grid->isFlagSet(cGridLinear) != linear || grid->isFlagSet(cGridHidden) != linear)
            add(std::string(place) + (linear ? " is not a list" : " is a list"));
        if (grid->getOwner() != owner)
            add(std::string(place) + " of player " + std::to_string(owner) + " names player " +
                std::to_string(grid->getOwner()));
    }
}

// Every entity has its equipment grid of 20 x 1 (or, in a game saved
// before entities carried items, none has one).
void Finder::checkEquipmentGrids() {
    size_t without = 0;
    for (const Entity* entity : mGame.mEntities)
        if (entity->mInventory == nullptr)
            ++without;
    for (const Entity* entity : mGame.mEntities) {
        const EntityGrid* items = entity->mInventory;
        if (items == nullptr) {
            if (without != mGame.mEntities.size())
                add(entityName(*entity) + " has no equipment grid");
            continue;
        }
        if (items->getWidth() != Entity::cInventoryWidth || items->getHeight() != 1 ||
            items->getSlotCount() != Entity::cInventoryWidth || items->isFlagSet(cGridLinear) ||
            items->isFlagSet(cGridHidden) || items->getGridType() != -1)
            add(entityName(*entity) + " has an equipment grid of " +
                std::to_string(items->getWidth()) + " x " + std::to_string(items->getHeight()));
        if (items->getOwner() != -1 && items->getOwner() != entity->mOwner)
            add(entityName(*entity) + "'s equipment names player " +
                std::to_string(items->getOwner()));
        // Units on the board carry items, and dead ones keep theirs;
        // tiles in a chest or a rack carry none.
        const auto role = mRoles.find(placedOn(*entity));
        if (items->getEntityCount() > 0 && role != mRoles.end() &&
            (role->second.kind == GridRole::cChest || role->second.kind == GridRole::cRack))
            add(entityName(*entity) + " carries items in a chest or a rack");
    }
}

// The chain of entities carrying this one ends outside all equipment.
void Finder::checkCarriers(const Entity& entity) {
    const Entity* carrier = &entity;
    for (size_t steps = 0; steps <= mGame.mEntities.size(); ++steps) {
        const auto role = mRoles.find(carrier->mGrid);
        if (role == mRoles.end() || role->second.kind != GridRole::cEquipment)
            return;
        carrier = role->second.holder;
        if (carrier == &entity) {
            add(entityName(entity) + (steps == 0 ? " is carried in its own equipment"
                                                 : " is carried in a circle of equipment"));
            return;
        }
    }
    add(entityName(entity) + " is carried in a circle of equipment");
}

void Finder::checkEntity(const Entity& entity) {
    if (!mPlaced.contains(entity.mId))
        checkOutOfPlay(entity);
    // A saved name the content no longer has maps its id to no proto.
    if (entity.getProto() == nullptr && !mGame.mProtoNames.contains(entity.mProtoId))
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
    // A unit on the board is knocked out exactly when its health is 0.
    if (placedOn(entity) == mGame.mGameBoard && mGame.mGameBoard != nullptr && maxHealth > 0 &&
        (entity.mState == cStateKnockedOut) != (entity.mHealth == 0))
        add(entityName(entity) + " is in state " + std::to_string(entity.mState) + " with health " +
            std::to_string(entity.mHealth));
    checkValue(entity, "shields", entity.mShields, 0, mostShields(entity));
    // The turn an entity last changed grids is one the game has had.
    checkValue(entity, "a grid change at turn", entity.mLastGridChangeTurn, -1,
               std::max(mGame.mTurnCount, -1));
    checkValue(entity, "charge", entity.mCharge, 0, mBounds.mCharge);
    checkValue(entity, "maximum health bonus", entity.mMaxHealthBonus, 0, mBounds.mHealthBonus);
    // Without a graveyard (games saved before players had one) a
    // knocked-out unit stays where it fell and counts on, a turn of its
    // owner's at a time.
    const Player* owner = mGame.getPlayer(entity.mOwner);
    const int32_t knockedOutTurns = owner != nullptr && owner->mGraveyard == nullptr
                                        ? std::max(mBounds.mKnockedOutTurns, mGame.mTurnCount)
                                        : mBounds.mKnockedOutTurns;
    checkValue(entity, "knocked-out turns", entity.mKnockedOutTurns, 0, knockedOutTurns);
    // Its player's turn end takes a unit knocked out for the threshold's
    // turns from the board to the graveyard: one on the board has fewer.
    if (owner != nullptr && owner->mGraveyard != nullptr && entity.mState == cStateKnockedOut &&
        placedOn(entity) == mGame.mGameBoard && mGame.mGameBoard != nullptr &&
        entity.mKnockedOutTurns > std::max(mBounds.mKnockedOutTurns - 1, 0))
        add(entityName(entity) + " lies knocked out on the board for " +
            std::to_string(entity.mKnockedOutTurns) + " turns");
}

// Shields come only with an item that gives them, equipped on a unit:
// a tile in a chest or a rack (never on the board, unless a power sends
// units back), an item or a power, and a crystal that takes no such
// item have none.
int32_t Finder::mostShields(const Entity& entity) {
    const ProtoEntity* proto = entity.getProto();
    if (proto == nullptr)
        return mBounds.mShields;
    const Content& can = content();
    const auto role = mRoles.find(placedOn(entity));
    const bool inTiles = role != mRoles.end() && (role->second.kind == GridRole::cChest ||
                                                  role->second.kind == GridRole::cRack);
    // Content that gives no shields at all (a game built by hand)
    // bounds them by the health they stand in for only.
    if (!can.mShieldItems)
        return mBounds.mShields;
    if (proto->mType != cEntityUnit || (inTiles && !can.mRespawns) ||
        (proto->mVictoryUnit && !can.mCrystalsTakeShields))
        return 0;
    return mBounds.mShields;
}

// An entity in no slot left play as the rules take entities out: a
// unit killed once knocked out (at health 0; never a crystal), a cast
// power or train spent, and, for a player without a graveyard (games
// saved before players had one), an item taken off.
void Finder::checkOutOfPlay(const Entity& entity) {
    const ProtoEntity* proto = entity.getProto();
    const Player* owner = mGame.getPlayer(entity.mOwner);
    bool fits = entity.mState == cStateDead;
    if (fits && proto != nullptr) {
        switch (proto->mType) {
        case cEntityUnit:
            fits = entity.mHealth == 0 && !proto->mVictoryUnit && killedOnBoard(entity);
            break;
        case cEntityGear:
        case cEntityBuff:
            fits = owner == nullptr || owner->mGraveyard == nullptr;
            break;
        case cEntityPower:
            break;
        default:
            fits = false;
        }
    }
    if (!fits)
        add(entityName(entity) + " is in no slot in state " + std::to_string(entity.mState) +
            " with health " + std::to_string(entity.mHealth));
}

// A unit is killed only where it lies knocked out (or falls, when it
// dies on knock-out): on the board, which it still names with its
// square, for fewer turns than its player's turn end takes it away
// after.
bool Finder::killedOnBoard(const Entity& entity) const {
    const GameBoard* board = mGame.mGameBoard;
    if (board == nullptr || entity.mGrid != board || entity.mSlot.x < 0 ||
        entity.mSlot.x >= board->getWidth() || entity.mSlot.y < 0 ||
        entity.mSlot.y >= board->getHeight())
        return false;
    const Player* owner = mGame.getPlayer(entity.mOwner);
    return owner == nullptr || owner->mGraveyard == nullptr ||
           entity.mKnockedOutTurns <= std::max(mBounds.mKnockedOutTurns - 1, 0);
}

// The grid whose slot holds the entity; null when none does.
const EntityGrid* Finder::placedOn(const Entity& entity) const {
    const auto found = mPlaced.find(entity.mId);
    return found != mPlaced.end() ? found->second : nullptr;
}

void Finder::checkValue(const Entity& entity, const char* what, int32_t value, int32_t low,
                        int32_t high) {
    if (value < low || value > high)
        add(entityName(entity) + " has " + what + " " + std::to_string(value));
}

} // namespace invariants
