#include "rules/game/GameInvariants.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/GameBounds.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include "content/Preferences.h"
#include "content/protos/BuffInfo.h"
#include "content/protos/Database.h"
#include "content/protos/DeployInfo.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PreplacedEntity.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

std::string entityName(const Entity& entity) {
    return "entity " + std::to_string(entity.mId);
}

std::string playerName(int32_t player) {
    return "player " + std::to_string(player);
}

// Animation states of a taunt ("Taunt", "Taunt2", "Taunt3").
constexpr int32_t cFirstTauntAnim = 31;
constexpr int32_t cLastTauntAnim = 33;

// The kinds of entity each place takes.
bool isItem(const ProtoEntity& proto) {
    return proto.mType == cEntityGear || proto.mType == cEntityBuff;
}

// What a grid is in the game: which kind of place, and whose.
struct GridRole {
    enum Kind { cChest, cRack, cBoard, cGraveyard, cEquipment } kind;
    int32_t player;       // the owning player; -1 the shared chest, the board, equipment
    const Entity* holder; // the entity whose equipment it is
};

// Whether the proto is another civ's variant of a tile its owner's civ
// has: a tile drawn by a player becomes its civ's proto of the same class
// (Entity::applyCivVariant), so a player's tile is one its civ has or one
// of a class its civ has none of. In a puzzle or a local game tiles keep
// the protos the puzzle gives them.
bool isOfOtherCiv(const Game& game, const Entity& entity, const ProtoEntity& proto) {
    if (game.isLocalGame() || game.mPuzzleIndex >= 0)
        return false;
    const Player* owner = game.getPlayer(entity.mOwner);
    const ProtoCiv* civ =
        owner != nullptr ? SettingsManager::instance().getCiv(owner->mCivId) : nullptr;
    if (civ == nullptr || !civ->mTileAllocation)
        return false;
    // As the variant is chosen: by the game's own ids of the civ's tiles.
    bool hasClass = false;
    for (const auto& entry : civ->mTileAllocation->mEntries) {
        if (entry->mType == TileAllocationEntry::cRandomChoice)
            break;
        for (const auto& tile : entry->mTiles) {
            const int32_t protoId = Database::getProtoIdByName(tile->mName);
            const ProtoEntity* own = game.getProto(protoId);
            if (own == nullptr)
                continue;
            if (protoId == entity.mProtoId)
                return false;
            hasClass = hasClass || own->mClassName == proto.mClassName;
        }
    }
    return hasClass;
}

// Whether some civ's tiles include the proto.
bool isCivTile(const ProtoEntity& proto) {
    for (const auto& civ : SettingsManager::instance().mCivs)
        if (civ->mTileAllocation)
            for (const auto& entry : civ->mTileAllocation->mEntries)
                for (const auto& tile : entry->mTiles)
                    if (tile->mName == proto.mName)
                        return true;
    return false;
}

// Whether a player's entity of this proto in this kind of place is one of
// its civ's tiles: every tile in a rack or a chest, and on the board or in
// equipment those some civ has (units and items the rules make, such as a
// unit raised from the dead, are of no civ's tiles). Crystals belong to
// the board.
bool takesCiv(const ProtoEntity& proto, GridRole::Kind kind) {
    if (proto.mVictoryUnit)
        return false;
    switch (kind) {
    case GridRole::cRack:
    case GridRole::cChest:
        return true;
    case GridRole::cBoard:
    case GridRole::cEquipment:
        return isCivTile(proto);
    case GridRole::cGraveyard:
        return false;
    }
    return false;
}

// What the content can do that the checks ask, worked out once per check.
struct Content {
    // A power sends units from the board back to their racks.
    bool mRespawns = false;
    // A crystal takes heals of every healer.
    bool mCrystalsHealable = false;
    // Items that give shields, and whether a crystal can take one.
    bool mShieldItems = false;
    bool mCrystalsTakeShields = false;
    // Protos the rules make in play (units raised on corpses, trains, the
    // items rules give): no chest holds them.
    std::unordered_set<int32_t> mMadeByRules;
    // Some of those are a civ's tiles too.
    bool mMakesTiles = false;
};

// Collects the problems, stopping at the limit.
class Finder {
public:
    Finder(const Game& game, size_t limit) : mGame(game), mLimit(limit) {}

    std::vector<std::string> run() {
        mBounds = GameBounds::of(mGame);
        collectGrids();
        checkSizes();
        checkGridForms();
        checkSlots();
        checkEquipmentGrids();
        for (const Entity* entity : mGame.mEntities)
            if (!full())
                checkEntity(*entity);
        for (const Player* player : mGame.mPlayers)
            checkPlayer(*player);
        if (mGame.mTurnCount < 1 || mGame.mTurnCount > GameBounds::cMaxTurnCount)
            add("the turn count is " + std::to_string(mGame.mTurnCount));
        checkVictoryUnits();
        checkEnd();
        checkProtoNames();
        checkCounts();
        checkItems();
        checkRacks();
        checkTurnRecords();
        checkPointsLeft();
        for (const CandidateAction* action : mGame.mActions)
            if (!full()) {
                checkAction(action);
                checkTarget(action);
            }
        checkTurnLists();
        checkListLengths();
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
        // A grid of a player holds that player's entities; the shared chest
        // holds tiles no one has drawn.
        if (role.player >= 0 && entity.mOwner != role.player)
            add(entityName(entity) + " of player " + std::to_string(entity.mOwner) + " is in " +
                place + " of player " + std::to_string(role.player));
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
    void checkKind(const Entity& entity, const GridRole& role, const char* place) {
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
    void checkGridForms() {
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
    void checkEquipmentGrids() {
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
    void checkCarriers(const Entity& entity) {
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

    void checkEntity(const Entity& entity) {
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
            add(entityName(entity) + " is in state " + std::to_string(entity.mState) +
                " with health " + std::to_string(entity.mHealth));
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

    const Content& content() {
        if (mContent)
            return *mContent;
        Content& found = mContent.emplace();
        bool crystalsTakeItems = false;
        bool overridingItems = false;
        for (int32_t id = 0; id < Database::protoCount(); ++id) {
            const ProtoEntity* proto = Database::getProto(id);
            if (proto == nullptr)
                continue;
            found.mRespawns = found.mRespawns || (proto->mCanRevive && proto->mRespawnRevive);
            found.mCrystalsHealable =
                found.mCrystalsHealable || (proto->mVictoryUnit && proto->mHealable);
            crystalsTakeItems = crystalsTakeItems || (proto->mVictoryUnit && proto->mEquippable);
            float shields = 0.0f;
            if (proto->mBuffInfo)
                proto->mBuffInfo->applyStatEffects(cBuffAddShields, cStatShields, shields, 1.0f);
            if (shields > 0.0f) {
                found.mShieldItems = true;
                overridingItems = overridingItems || proto->mOverrideEquippableFlag;
            }
        }
        found.mCrystalsTakeShields = found.mShieldItems && (crystalsTakeItems || overridingItems);
        const BuffMakers& makers = buffMakers();
        for (const auto* made : {&makers.mOnEnemies, &makers.mOnAllies, &makers.mOnLinkTargets})
            found.mMadeByRules.insert(made->begin(), made->end());
        for (const char* name : {"bloodrageBuff", "bloodrageStrongBuff", "shield"})
            found.mMadeByRules.insert(Database::getProtoIdByName(name));
        found.mMadeByRules.insert(Database::getProtoIdByName(cTrainHazardProto));
        for (int32_t id = 0; id < Database::protoCount(); ++id)
            if (const ProtoEntity* proto = Database::getProto(id))
                found.mMadeByRules.insert(proto->mRaiseDeadProto);
        found.mMadeByRules.erase(-1);
        for (int32_t id : found.mMadeByRules)
            if (const ProtoEntity* proto = Database::getProto(id))
                found.mMakesTiles = found.mMakesTiles || isCivTile(*proto);
        return found;
    }

    // Shields come only with an item that gives them, equipped on a unit:
    // a tile in a chest or a rack (never on the board, unless a power sends
    // units back), an item or a power, and a crystal that takes no such
    // item have none.
    int32_t mostShields(const Entity& entity) {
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
    void checkOutOfPlay(const Entity& entity) {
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
    bool killedOnBoard(const Entity& entity) const {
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
    const EntityGrid* placedOn(const Entity& entity) const {
        const auto found = mPlaced.find(entity.mId);
        return found != mPlaced.end() ? found->second : nullptr;
    }

    void checkValue(const Entity& entity, const char* what, int32_t value, int32_t low,
                    int32_t high) {
        if (value < low || value > high)
            add(entityName(entity) + " has " + what + " " + std::to_string(value));
    }

    void checkPlayer(const Player& player) {
        const std::string name = playerName(player.mIndex);
        // Beyond a turn's points, a player gains one for each unit its
        // stomping units kill.
        int32_t most = mBounds.mTurnActionPoints;
        for (const Entity* entity : mGame.mEntities) {
            const ProtoEntity* proto = entity->getProto();
            if (proto != nullptr && proto->mAPForStomp && entity->mOwner == player.mIndex) {
                most += static_cast<int32_t>(mGame.mEntities.size());
                break;
            }
        }
        if (player.mActionPoints < 0 || player.mActionPoints > most)
            add(name + " has " + std::to_string(player.mActionPoints) + " action points");
        checkScore(player);
        if (mGame.mGameOver && player.mActionPoints != 0)
            add(name + " has action points in a game that is over");
        checkTurnPoints(player);
    }

    // A player scores only in its own turns, no more in each than the
    // content and settings let a turn score (GameBounds).
    void checkScore(const Player& player) {
        const int64_t most =
            std::min<int64_t>(mBounds.mostScore(mGame.mTurnCount), GameBounds::cMaxScore);
        if (player.mScore < 0)
            add(playerName(player.mIndex) + " has score " + std::to_string(player.mScore));
        else if (player.mScore > most)
            add(playerName(player.mIndex) + " has score " + std::to_string(player.mScore) +
                ", above the " + std::to_string(most) + " its turns can give");
    }

    // The player the game was opened for starts its turn with the turn's
    // points, the first player's first turn with the first turn's (the
    // second player has none before it); later in the turn, or after it, it
    // has what its own recorded actions left of those, and a point for each
    // unit stomped.
    void checkTurnPoints(const Player& player) {
        if (player.mIndex != mGame.mCurrentPlayer || mGame.mGameOver || mGame.isLocalGame() ||
            mGame.mPuzzleIndex >= 0 || mGame.mPuzzleCategory >= 0)
            return;
        const SettingsManager& settings = SettingsManager::instance();
        int32_t firstTurn = settings.mActionPointsPerTurn;
        prefGetInt("Vellix_FirstTurnAP", firstTurn);
        const int32_t points = player.mActionPoints;
        // Before the first turn ends the second player has none yet.
        if (points == settings.mActionPointsPerTurn ||
            (mGame.mTurnCount == 1 && player.mIndex == 0 && points == firstTurn) ||
            (mGame.mTurnCount == 1 && player.mIndex != 0 && points == 0))
            return;
        int64_t spent = 0;
        int64_t stomps = 0;
        bool own = !mGame.mActions.empty();
        const auto kills = [&](const CandidateAction* action, const auto& self) -> void {
            if (action == nullptr)
                return;
            for (const ActionResultInfo* result : action->mResults)
                stomps += result != nullptr && result->mKilled ? 1 : 0;
            for (const CandidateAction* sub : action->mSubActions)
                self(sub, self);
        };
        for (const CandidateAction* action : mGame.mActions) {
            const Entity* source =
                action != nullptr ? mGame.getEntity(action->mSourceEntity) : nullptr;
            own = own && source != nullptr && source->mOwner == player.mIndex;
            spent += action != nullptr ? std::max(action->mActionPointCost, 0) : 0;
            kills(action, kills);
        }
        const int32_t start = mGame.mTurnCount == 1 && player.mIndex == 0
                                  ? std::max(firstTurn, settings.mActionPointsPerTurn)
                                  : settings.mActionPointsPerTurn;
        if (!own || points + spent > start + stomps)
            add(playerName(player.mIndex) + " has " + std::to_string(points) +
                " action points at its turn, not what its turn's actions left");
    }

    // A player's victory units are the crystals the board placed for it,
    // each of that player and on the board (or, knocked out long enough, in
    // its graveyard).
    void checkVictoryUnits() {
        // Without victory pools the lists decide nothing (games saved before
        // players kept them have none).
        if (!SettingsManager::instance().mUseVictoryHealthPool)
            return;
        // Without its layout (content not loaded) what the board placed is
        // not known.
        const GameBoard* board = mGame.mGameBoard;
        if (board == nullptr || board->getProtoGameBoard() == nullptr)
            return;
        const std::vector<const PreplacedEntity*> victoryPieces =
            GameInvariants::victoryPieces(mGame);
        std::unordered_set<int32_t> listed;
        for (const Player* player : mGame.mPlayers) {
            const std::string name = playerName(player->mIndex);
            const auto placed = std::count_if(
                victoryPieces.begin(), victoryPieces.end(),
                [&](const PreplacedEntity* piece) { return piece->mPlayer == player->mIndex; });
            if (static_cast<size_t>(placed) != player->mVictoryUnitIds.size())
                add(name + " has " + std::to_string(player->mVictoryUnitIds.size()) +
                    " victory units, not " + std::to_string(placed));
            std::vector<const PreplacedEntity*> own;
            for (const PreplacedEntity* piece : victoryPieces)
                if (piece->mPlayer == player->mIndex)
                    own.push_back(piece);
            for (size_t k = 0; k < player->mVictoryUnitIds.size(); ++k) {
                const int32_t id = player->mVictoryUnitIds[k];
                const Entity* entity = mGame.getEntity(id);
                if (entity == nullptr || !listed.insert(id).second) {
                    add(name + " lists victory unit " + std::to_string(id) + " twice");
                    continue;
                }
                // A crystal, or the piece the layout gives the pool.
                const ProtoEntity* proto = entity->getProto();
                const bool piece =
                    proto != nullptr &&
                    (proto->mVictoryUnit || std::any_of(victoryPieces.begin(), victoryPieces.end(),
                                                        [&](const PreplacedEntity* p) {
                                                            return p->mName == proto->mName;
                                                        }));
                if (entity->mOwner != player->mIndex || !piece)
                    add(name + "'s victory unit " + std::to_string(id) + " is not its crystal");
                // Set-up lists them as the layout places them, and they
                // stay where they stand while on the board.
                if (k < own.size() && placedOn(*entity) == board &&
                    (entity->mSlot.x != own[k]->mX || entity->mSlot.y != own[k]->mY))
                    add(name + "'s victory unit " + std::to_string(id) + " stands at (" +
                        std::to_string(entity->mSlot.x) + ", " + std::to_string(entity->mSlot.y) +
                        "), not on the square the board placed it");
            }
        }
        for (const Entity* entity : mGame.mEntities) {
            const ProtoEntity* proto = entity->getProto();
            if (proto != nullptr && proto->mVictoryUnit && !listed.contains(entity->mId))
                add(entityName(*entity) + " is a crystal no player has");
        }
    }

    // The end of the game: over exactly when the rules' winner test names a
    // winner, whatever the flag says. A player is without victory health
    // only after a recorded action of the turn knocked its last crystal out
    // (in a game not over yet, an action of the player whose turn it is,
    // when the game has one: the next turn end decides). The turn's mover
    // may knock its own crystal out (a stomp on its own corpse costs victory
    // health), but every action of a turn is its mover's.
    void checkEnd() {
        const bool pool = SettingsManager::instance().mUseVictoryHealthPool;
        if (mGame.mGameOver && !mGame.isLocalGame() && mGame.getWinner(nullptr) == -1)
            add("the game is over without a winner");
        if (!pool)
            return;
        for (const Player* player : mGame.mPlayers)
            if (!player->mVictoryUnitIds.empty() && player->getVictoryHealth() < 1 &&
                !crystalKnockedOutThisTurn(*player))
                add(playerName(player->mIndex) +
                    " has no victory health and no recorded action knocked its crystal out");
    }

    bool crystalKnockedOutThisTurn(const Player& player) const {
        const auto knocked = [&](const CandidateAction* action, const auto& self) -> bool {
            if (action == nullptr)
                return false;
            for (const ActionResultInfo* result : action->mResults)
                if (result != nullptr && result->mFinalState == cStateKnockedOut &&
                    result->mInitialState != cStateKnockedOut &&
                    std::find(player.mVictoryUnitIds.begin(), player.mVictoryUnitIds.end(),
                              result->mEntityID) != player.mVictoryUnitIds.end())
                    return true;
            for (const CandidateAction* sub : action->mSubActions)
                if (self(sub, self))
                    return true;
            return false;
        };
        for (const CandidateAction* action : mGame.mActions) {
            const Entity* source = mGame.getEntity(action->mSourceEntity);
            if (source == nullptr || (!mGame.mGameOver && mGame.mCurrentPlayer >= 0 &&
                                      source->mOwner != mGame.mCurrentPlayer))
                continue;
            if (knocked(action, knocked))
                return true;
        }
        return false;
    }

    // The chests were filled from the allocations once, at set-up: the
    // chests and racks hold no more tiles than those gave. Beyond the
    // tiles, the game holds the pieces the board placed and what the rules
    // make in the turns played: per action at most a train, a unit raised
    // and an item for each square of the board.
    void checkCounts() {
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
    void checkClassCounts() {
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
            const std::map<std::string, int64_t> given = GameBounds::allocationByClass(allocation);
            for (const auto& [className, count] : held[pool]) {
                const auto most = given.find(className);
                const int64_t allowed = most != given.end() ? most->second : 0;
                if (count > allowed)
                    add("the game has " + std::to_string(count) + " tiles of class \"" + className +
                        "\", more than the " + std::to_string(allowed) +
                        " its chest's allocation gives");
            }
            // A game built by hand whose chest was never filled holds fewer.
            const std::map<std::string, int64_t> fixed =
                GameBounds::allocationByClass(allocation, true);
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
    bool isChestTile(int32_t protoId, const ProtoEntity& proto) {
        const auto known = mChestTiles.try_emplace(protoId, false);
        if (known.second)
            known.first->second = isCivTile(proto) && !content().mMadeByRules.contains(protoId);
        return known.first->second;
    }

    // A unit's items are ones it could equip one after the other: an item
    // of the same proto, or gear of the same class (unless the unit ignores
    // classes), only when the item replaces or multiplies; gear only its
    // own player's; an item of a civ's tiles of its owner's civ; another
    // player's buff only one that player could put on an enemy.
    void checkItems() {
        for (const Entity* holder : mGame.mEntities) {
            const EntityGrid* items = holder->mInventory;
            const ProtoEntity* holderProto = holder->getProto();
            if (items == nullptr || holderProto == nullptr || items->getEntityCount() < 1)
                continue;
            std::vector<const Entity*> held;
            for (int32_t id : items->getSlots())
                if (const Entity* item = mGame.getEntity(id); item != nullptr && item->getProto())
                    held.push_back(item);
            for (size_t i = 0; i < held.size(); ++i) {
                const ProtoEntity& a = *held[i]->getProto();
                for (size_t j = i + 1; j < held.size(); ++j) {
                    const ProtoEntity& b = *held[j]->getProto();
                    const bool sameProto = held[i]->mProtoId == held[j]->mProtoId;
                    const bool sameClass = a.mType == cEntityGear && b.mType == cEntityGear &&
                                           !holderProto->mIgnoresEquipClassRestrictions &&
                                           a.mClassName == b.mClassName;
                    const bool allowed = a.mMultiEquip || b.mMultiEquip ||
                                         (!sameProto && (a.mReplaceEquip || b.mReplaceEquip));
                    if ((sameProto || sameClass) && !allowed)
                        add(entityName(*holder) + " carries " + a.mName + " and " + b.mName);
                }
                if (a.mType == cEntityBuff)
                    checkBuff(*held[i], a, *holder);
            }
        }
    }

    // The buffs the content's rules give, by who casts them: the debuffs an
    // attack or a spotting mark puts on the other side; the buffs a heal,
    // an ally's ability, a healing link or a unit's own turn end puts on its
    // own side; the buffs a link carries to its target, of either side.
    struct BuffMakers {
        std::unordered_set<int32_t> mOnEnemies;
        std::unordered_set<int32_t> mOnAllies;
        std::unordered_set<int32_t> mOnLinkTargets;
    };

    const BuffMakers& buffMakers() {
        if (mBuffMakers)
            return *mBuffMakers;
        BuffMakers& makers = mBuffMakers.emplace();
        // A spotting attack marks whatever its blast reaches.
        const int32_t spotting = Database::getProtoIdByName("spottingBuff");
        makers.mOnEnemies.insert(spotting);
        makers.mOnAllies.insert(spotting);
        for (int32_t id = 0; id < Database::protoCount(); ++id) {
            const ProtoEntity* proto = Database::getProto(id);
            if (proto == nullptr)
                continue;
            if (proto->mAttackInfo)
                makers.mOnEnemies.insert(proto->mAttackInfo->mAttachProto);
            makers.mOnAllies.insert(proto->mHealAttachProto);
            makers.mOnAllies.insert(proto->mLinkedFullHealthAttachProto);
            makers.mOnAllies.insert(proto->mAutoAttachProto);
            if (proto->mAllyAbility)
                makers.mOnAllies.insert(proto->mAllyAbility->mAttachProto);
            const BuffInfo* buff = proto->mBuffInfo.get();
            if (buff == nullptr)
                continue;
            if (buff->mEquipWithOngoingBegin)
                makers.mOnLinkTargets.insert(id);
            for (const auto& effect : buff->mEffects)
                if (effect && effect->mType == cBuffAttachProtoToLinkedUnits)
                    makers.mOnLinkTargets.insert(effect->mAttachProto);
        }
        // A link's buffs go to the linking unit's side as well.
        makers.mOnAllies.insert(makers.mOnLinkTargets.begin(), makers.mOnLinkTargets.end());
        return makers;
    }

    // The buff sits on the holder as a rule puts it there. A tile is
    // dropped by its player on a unit its relation allows. A buff a rule
    // makes names its caster (a unit, a power, or an item linking it): it
    // is the holder's player's, from a caster of the side the rule serves,
    // or, on a link's target, the caster's own. (Games saved before buffs
    // named their caster keep the holder's player.)
    void checkBuff(const Entity& buff, const ProtoEntity& proto, const Entity& holder) {
        const Entity* caster = mGame.getEntity(buff.mCreatorEntityID);
        const bool ownSide = buff.mOwner == holder.mOwner;
        bool fits = ownSide;
        if (caster == nullptr && isCivTile(proto)) {
            const DeployInfo* deploy = proto.mDeployInfo.get();
            const int32_t relation = deploy != nullptr ? deploy->mRelation : cDeployRelationAny;
            fits = relation == cDeployRelationAny ||
                   (relation == cDeployRelationAlly) == ownSide;
        } else if (caster == nullptr) {
            // Every rule names the caster of the buff it gives; only a game
            // saved before buffs named one (an entity without its health
            // fraction, read from before version 7) has none.
            fits = ownSide && buff.mSavedHealthFraction < 0.0f;
        } else {
            const BuffMakers& makers = buffMakers();
            if (!ownSide)
                fits = caster->mOwner == buff.mOwner && makers.mOnLinkTargets.contains(buff.mProtoId);
            else if (caster->mOwner == holder.mOwner)
                fits = makers.mOnAllies.contains(buff.mProtoId);
            else
                fits = makers.mOnEnemies.contains(buff.mProtoId);
        }
        if (fits)
            return;
        add(entityName(buff) + " (" + proto.mName + ") of player " + std::to_string(buff.mOwner) +
            (caster != nullptr ? " cast by player " + std::to_string(caster->mOwner) : "") +
            " is on a unit of player " + std::to_string(holder.mOwner));
    }

    // Each player's last turn end refilled its rack while its chest had
    // tiles: the player not to move cannot lose tiles in the turn being
    // played, and the player to move takes from its rack only with actions
    // of its own. Before the first of them (the state as received, whose
    // recorded actions are the other player's or none), its rack is as its
    // last turn end left it too; once its turn has actions (the live game,
    // or undo reloading a snapshot of the turn) the tiles they took leave
    // room.
    void checkRacks() {
        if (mGame.mCurrentPlayer < 0 || mGame.mGameOver || mGame.mPuzzleIndex >= 0 ||
            mGame.isLocalGame())
            return;
        const SettingsManager& settings = SettingsManager::instance();
        const bool withinTurn = mGame.hasActions();
        for (const Player* player : mGame.mPlayers) {
            // A player who has not chosen a civ yet has drawn nothing.
            if ((withinTurn && player->mIndex == mGame.mCurrentPlayer) ||
                player->mTileRack == nullptr || !player->mCivAssigned)
                continue;
            const TileChest* chest =
                settings.mSplitTileChest ? player->mTileChest : mGame.mTileChest;
            int32_t drawable = chest != nullptr ? chest->getEntityCount() : 0;
            // Tiles the recorded actions swapped into the shared chest may
            // have come after the refill.
            if (!settings.mSplitTileChest)
                for (const CandidateAction* action : mGame.mActions)
                    if (action != nullptr && action->mActionType == cActionSwap)
                        --drawable;
            const int32_t free =
                player->mTileRack->getSlotCount() - player->mTileRack->getEntityCount();
            if (free > 0 && drawable > 0)
                add(playerName(player->mIndex) + "'s rack has " + std::to_string(free) +
                    " free slots while its chest has tiles");
        }
    }

    // The turn's records are what one turn holds: actions its points pay
    // for (a stomp gives a point back), one player's, each with one result
    // per entity it touched and sub-actions no deeper or more than the
    // board gives rise to; so every replay ends by itself.
    void checkTurnRecords() {
        const GameBoard* board = mGame.mGameBoard;
        const int64_t squares = board != nullptr ? board->getSlotCount() : 1;
        int64_t stomps = 0;
        int64_t records = 0;
        const auto walk = [&](const CandidateAction* action, int32_t depth,
                              const auto& self) -> void {
            if (action == nullptr || full())
                return;
            if (depth > cMostSubActionDepth)
                add("an action nests " + std::to_string(depth) + " deep");
            ++records;
            std::unordered_set<int32_t> touched;
            for (const ActionResultInfo* result : action->mResults) {
                if (result == nullptr)
                    continue;
                stomps += result->mKilled ? 1 : 0;
                if (!touched.insert(result->mEntityID).second) {
                    add("an action records entity " + std::to_string(result->mEntityID) + " twice");
                    return;
                }
            }
            for (const CandidateAction* sub : action->mSubActions)
                self(sub, depth + 1, self);
        };
        for (const CandidateAction* action : mGame.mActions)
            walk(action, 0, walk);
        if (records > static_cast<int64_t>(mGame.mActions.size()) * (squares + 1))
            add("the turn records " + std::to_string(records) + " actions and sub-actions");
        // A game played on this machine (a hot-seat game, a puzzle) sets
        // its turns up as its script or board wants; one from the service
        // has turns as the rules make them. Points a turn can spend: its
        // own, and one for each unit stomped.
        if (mGame.isLocalGame() || mGame.mPuzzleIndex >= 0)
            return;
        const int64_t points = mBounds.mTurnActionPoints + std::min(stomps, squares);
        const SettingsManager& settings = SettingsManager::instance();
        bool free = false;
        for (int32_t cost : settings.mDefaultActionCost)
            free = free || cost < 1;
        for (int32_t id = 0; id < Database::protoCount() && !free; ++id)
            if (const ProtoEntity* proto = Database::getProto(id))
                free = proto->mDeployCost < 1 && isCivTile(*proto);
        // Drops that cost nothing take a tile each, or move a unit.
        const int64_t most = free ? points + squares * 2 : points;
        if (static_cast<int64_t>(mGame.mActions.size()) > most)
            add("the turn records " + std::to_string(mGame.mActions.size()) + " actions");
        int64_t cost = 0;
        for (const CandidateAction* action : mGame.mActions)
            cost += action != nullptr ? std::max(action->mActionPointCost, 0) : 0;
        if (cost > points)
            add("the turn's actions cost " + std::to_string(cost) + " action points");
        // One player makes a turn's actions.
        int32_t mover = -1;
        for (const CandidateAction* action : mGame.mActions) {
            const Entity* source =
                action != nullptr ? mGame.getEntity(action->mSourceEntity) : nullptr;
            if (source == nullptr)
                continue;
            if (source->mOwner != 0 && source->mOwner != 1)
                add("an action of the turn is made by player " + std::to_string(source->mOwner));
            else if (mover >= 0 && source->mOwner != mover)
                add("the turn's actions are made by both players");
            mover = source->mOwner;
        }
    }

    static constexpr int32_t cMostSubActionDepth = 4;

    // The player whose actions the turn records has what they left of its
    // turn's points (and a point for each unit its stomping units killed),
    // until the other player ends a turn, which gives it a whole turn's
    // points again; a turn without a drop leaves these records in place.
    // The first player's first turn starts with the points its own client
    // sets.
    void checkPointsLeft() {
        if (mGame.mGameOver || mGame.isLocalGame() || mGame.mPuzzleIndex >= 0 ||
            mGame.mPuzzleCategory >= 0)
            return;
        int32_t mover = -1;
        int64_t spent = 0;
        for (const CandidateAction* action : mGame.mActions) {
            if (action == nullptr)
                continue;
            const Entity* source = mGame.getEntity(action->mSourceEntity);
            if (source != nullptr && (source->mOwner == 0 || source->mOwner == 1))
                mover = source->mOwner;
            spent += std::max(action->mActionPointCost, 0);
        }
        const Player* player = mGame.getPlayer(mover);
        if (player == nullptr || (mover == 0 && mGame.mTurnCount <= 2))
            return;
        bool stomps = false;
        for (const Entity* entity : mGame.mEntities) {
            const ProtoEntity* proto = entity->getProto();
            stomps = stomps || (proto != nullptr && proto->mAPForStomp && entity->mOwner == mover);
        }
        const int32_t perTurn = SettingsManager::instance().mActionPointsPerTurn;
        const int64_t left = perTurn - spent;
        const int32_t points = player->mActionPoints;
        // A turn ended without a drop keeps these records: then their
        // player is the one to move (seat 0 at odd counts), and its turn
        // has given it a whole turn's points again.
        const int32_t toMove = (mGame.mTurnCount - 1) % 2;
        if ((points >= left && (stomps || points <= left)) ||
            (!mGame.hasActions() && points == perTurn && mover == toMove))
            return;
        add(playerName(mover) + " has " + std::to_string(points) +
            " action points after its turn's actions, not the " + std::to_string(left) +
            " they left");
    }

    // The saved names: one name per id, for ids a saved game can name.
    void checkProtoNames() {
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

    void checkSquare(const GridSlot& slot, const char* what) {
        const auto fits = [this](int32_t v) { return v >= -1 && v < mBounds.mSquare; };
        if (!fits(slot.x) || !fits(slot.y))
            add(std::string("an action names ") + what + " (" + std::to_string(slot.x) + ", " +
                std::to_string(slot.y) + ")");
    }

    void checkNumber(int32_t value, int32_t low, int32_t high, const char* what) {
        if (value < low || value > high)
            add(std::string("an action records ") + what + " " + std::to_string(value));
    }

    void checkFraction(float value, float high, const char* what) {
        if (value != -1.0f && !(value >= 0.0f && value <= high))
            add(std::string("an action records ") + what + " " + std::to_string(value));
    }

    // Every number of a recorded action (and its sub-actions) is one the
    // rules produce.
    void checkAction(const CandidateAction* action) {
        if (action == nullptr)
            return;
        checkSquare(action->mSourceSlot, "source square");
        checkSquare(action->mTargetSlot, "target square");
        const int32_t entities = static_cast<int32_t>(mGame.mEntities.size());
        checkNumber(action->mActionPointCost, 0, mBounds.mTurnActionPoints, "action cost");
        // Health stands above its maximum only by what items gave.
        const float healthRatio = 1.0f + static_cast<float>(mBounds.mHealth);
        for (int32_t side = 0; side < 2; ++side) {
            checkFraction(action->mInitialVictoryHealthFraction[side], healthRatio,
                          "victory health");
            checkFraction(action->mFinalVictoryHealthFraction[side], healthRatio, "victory health");
            checkNumber(action->mInitialAssaultDebuff[side], -1, entities, "assault debuff");
            checkNumber(action->mFinalAssaultDebuff[side], -1, entities, "assault debuff");
        }
        for (const ActionResultInfo* result : action->mResults) {
            if (result == nullptr)
                continue;
            checkSquare(result->mInitialSlot, "initial square");
            checkSquare(result->mFinalSlot, "final square");
            // Only a reviver that heals crystals (or a reviving item a
            // crystal takes) brings a knocked-out crystal back.
            const Entity* touched = mGame.getEntity(result->mEntityID);
            if (touched != nullptr && touched->isVictoryUnit() &&
                result->mInitialState == cStateKnockedOut &&
                result->mFinalState == cStateDeployedToGameBoard && !revivesCrystals(*action))
                add("an action revives crystal " + std::to_string(result->mEntityID));
            checkNumber(result->mHealthChange, -mBounds.mHealth, mBounds.mHealth, "health change");
            checkNumber(result->mScore, -GameBounds::cMaxScore, GameBounds::cMaxScore, "score");
            checkNumber(result->mPower, -1, mBounds.mPower, "power");
            checkFraction(result->mInitialHealthFraction, healthRatio, "health fraction");
            checkFraction(result->mFinalHealthFraction, healthRatio, "health fraction");
            for (int32_t base :
                 {result->mInitialUpgradeBase, result->mFinalUpgradeBase,
                  result->mInitialPuppetUpgradeLevel, result->mFinalPuppetUpgradeLevel})
                checkNumber(base, 0, Entity::cMaxUpgradeLevel, "upgrade level");
            checkNumber(result->mInitialCharge, 0, mBounds.mCharge, "charge");
            checkNumber(result->mFinalCharge, 0, mBounds.mCharge, "charge");
            for (int32_t id : {result->mInitialOngoingTarget, result->mFinalOngoingTarget})
                checkNumber(id, -1, entities - 1, "ongoing target");
            for (int32_t protoId : {result->mDestroyedGearProtoID, result->mEquippedGearProtoID}) {
                const ProtoEntity* item = protoId >= 0 ? mGame.getProto(protoId) : nullptr;
                if (protoId < -1 || (protoId >= 0 && (item == nullptr || !isItem(*item))))
                    add("an action records item proto " + std::to_string(protoId));
            }
        }
        for (const CandidateAction* sub : action->mSubActions)
            checkAction(sub);
    }

    bool revivesCrystals(const CandidateAction& action) {
        const Entity* source = mGame.getEntity(action.mSourceEntity);
        const ProtoEntity* proto = source != nullptr ? source->getProto() : nullptr;
        return proto != nullptr && proto->mCanRevive &&
               (proto->mAllowCrystalHealing || proto->mOverrideEquippableFlag ||
                content().mCrystalsHealable);
    }

    // A drop acts on what lies on its square as its kind says: an attack,
    // a heal, an ally's ability and an equip on an entity there, never the
    // dropped one itself.
    void checkTarget(const CandidateAction* action) {
        if (action == nullptr)
            return;
        const int32_t kind = action->mActionType;
        const bool aimed = kind == cActionAttack || kind == cActionHeal ||
                           kind == cActionAllyAbility || kind == cActionEquip;
        if (aimed && (mGame.getEntity(action->mTargetEntity) == nullptr ||
                      action->mTargetEntity == action->mSourceEntity))
            add("an action of kind " + std::to_string(kind) + " aims at entity " +
                std::to_string(action->mTargetEntity));
    }

    // Taunts name units standing on the board, fades units that left it for
    // a graveyard; neither names a tile in a chest or a rack.
    void checkTurnLists() {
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
    void checkListLengths() {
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
    GameBounds mBounds;
    std::vector<std::string> mProblems;
    std::unordered_map<const EntityGrid*, GridRole> mRoles;
    std::vector<std::pair<const EntityGrid*, GridRole>> mGrids; // in the order collected
    std::unordered_map<int32_t, const EntityGrid*> mPlaced;
    std::optional<std::vector<const BuffInfo*>> mRaisers;
    std::optional<BuffMakers> mBuffMakers;
    std::optional<Content> mContent;
    std::unordered_map<int32_t, bool> mChestTiles;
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
        GridRole::Kind kind = GridRole::cEquipment;
        if (grid == game.mGameBoard)
            kind = GridRole::cBoard;
        else if (grid->getGridType() == cGridTileRack)
            kind = GridRole::cRack;
        else if (grid->getGridType() == cGridTileChest)
            kind = GridRole::cChest;
        else if (grid->getGridType() != -1)
            continue;
        if (takesCiv(*proto, kind) && isOfOtherCiv(game, *entity, *proto))
            return true;
    }
    return false;
}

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
            found.push_back(entityName(*entity) + " has health " + std::to_string(entity->mHealth) +
                            " above its maximum " + std::to_string(entity->getMaxHealth()) +
                            " with no item gone");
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
