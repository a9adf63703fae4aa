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

#include "content/protos/BuffInfo.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PreplacedEntity.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"

#include <algorithm>
#include <cmath>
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
    int32_t player;          // the owning player; -1 the shared chest, the board, equipment
    const Entity* holder;    // the entity whose equipment it is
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
        for (const CandidateAction* action : mGame.mActions)
            if (!full())
                checkAction(action);
        checkTurnLists();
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
            break;
        }
        if (!fits)
            add(entityName(entity) + " (" + proto->mName + ") is in " + place);
        // Units the rules make on the board (raised from the dead) are of
        // no civ's tiles.
        if ((role.kind == GridRole::cRack || role.kind == GridRole::cChest ||
             (role.kind == GridRole::cBoard && isCivTile(*proto))) &&
            !proto->mVictoryUnit && isOfOtherCiv(entity, *proto))
            add(entityName(entity) + " (" + proto->mName + ") of player " +
                std::to_string(entity.mOwner) + " in " + place + " is of another civ");
        if (role.kind == GridRole::cEquipment && role.holder != nullptr) {
            const ProtoEntity* holder = role.holder->getProto();
            if (holder != nullptr && !holder->mEquippable && !proto->mOverrideEquippableFlag)
                add(entityName(*role.holder) + " (" + holder->mName + ") carries " +
                    proto->mName);
            if (proto->mType == cEntityGear && entity.mOwner != role.holder->mOwner)
                add(entityName(entity) + " of player " + std::to_string(entity.mOwner) +
                    " is gear of a unit of player " + std::to_string(role.holder->mOwner));
        }
    }

    // Whether the proto is another civ's variant of a tile its owner's civ
    // has: a tile drawn by a player becomes its civ's proto of the same
    // class (Entity::applyCivVariant), so a player's tile is one its civ
    // has or one of a class its civ has none of. In a puzzle or a local
    // game tiles keep the protos the puzzle gives them.
    bool isOfOtherCiv(const Entity& entity, const ProtoEntity& proto) const {
        if (mGame.isLocalGame() || mGame.mPuzzleIndex >= 0)
            return false;
        const Player* owner = mGame.getPlayer(entity.mOwner);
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
                const ProtoEntity* own = mGame.getProto(protoId);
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
    static bool isCivTile(const ProtoEntity& proto) {
        for (const auto& civ : SettingsManager::instance().mCivs)
            if (civ->mTileAllocation)
                for (const auto& entry : civ->mTileAllocation->mEntries)
                    for (const auto& tile : entry->mTiles)
                        if (tile->mName == proto.mName)
                            return true;
        return false;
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
                add(std::string(place) + " of player " + std::to_string(owner) +
                    " names player " + std::to_string(grid->getOwner()));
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
                items->getSlotCount() != Entity::cInventoryWidth ||
                items->isFlagSet(cGridLinear) || items->isFlagSet(cGridHidden) ||
                items->getGridType() != -1)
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
        // A unit on the board is knocked out exactly when its health is 0.
        if (placedOn(entity) == mGame.mGameBoard && mGame.mGameBoard != nullptr && maxHealth > 0 &&
            (entity.mState == cStateKnockedOut) != (entity.mHealth == 0))
            add(entityName(entity) + " is in state " + std::to_string(entity.mState) +
                " with health " + std::to_string(entity.mHealth));
        checkValue(entity, "shields", entity.mShields, 0, mBounds.mShields);
        checkValue(entity, "charge", entity.mCharge, 0, mBounds.mCharge);
        checkValue(entity, "maximum health bonus", entity.mMaxHealthBonus, 0,
                   mBounds.mHealthBonus);
        // Without a graveyard (games saved before players had one) a
        // knocked-out unit stays where it fell and counts on, a turn of its
        // owner's at a time.
        const Player* owner = mGame.getPlayer(entity.mOwner);
        const int32_t knockedOutTurns =
            owner != nullptr && owner->mGraveyard == nullptr
                ? std::max(mBounds.mKnockedOutTurns, mGame.mTurnCount)
                : mBounds.mKnockedOutTurns;
        checkValue(entity, "knocked-out turns", entity.mKnockedOutTurns, 0, knockedOutTurns);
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
        if (player.mScore < 0 || player.mScore > GameBounds::cMaxScore)
            add(name + " has score " + std::to_string(player.mScore));
        if (mGame.mGameOver && player.mActionPoints != 0)
            add(name + " has action points in a game that is over");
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
        const ProtoGameBoard* layout = board != nullptr ? board->getProtoGameBoard() : nullptr;
        if (layout == nullptr)
            return;
        // The pieces the board placed: those of a known proto on a square
        // of the board no earlier piece took.
        std::vector<const PreplacedEntity*> victoryPieces;
        std::unordered_set<int32_t> taken;
        for (const auto& piece : layout->mPreplaced) {
            const bool fits = piece->mX >= 0 && piece->mX < board->getWidth() && piece->mY >= 0 &&
                              piece->mY < board->getHeight();
            if (!fits || Database::getProtoIdByName(piece->mName) < 0 ||
                !taken.insert(piece->mX + piece->mY * board->getWidth()).second)
                continue;
            if (piece->mVictoryHealthPool)
                victoryPieces.push_back(piece.get());
        }
        std::unordered_set<int32_t> listed;
        for (const Player* player : mGame.mPlayers) {
            const std::string name = playerName(player->mIndex);
            const auto placed = std::count_if(
                victoryPieces.begin(), victoryPieces.end(),
                [&](const PreplacedEntity* piece) { return piece->mPlayer == player->mIndex; });
            if (static_cast<size_t>(placed) != player->mVictoryUnitIds.size())
                add(name + " has " + std::to_string(player->mVictoryUnitIds.size()) +
                    " victory units, not " + std::to_string(placed));
            for (int32_t id : player->mVictoryUnitIds) {
                const Entity* entity = mGame.getEntity(id);
                if (entity == nullptr || !listed.insert(id).second) {
                    add(name + " lists victory unit " + std::to_string(id) + " twice");
                    continue;
                }
                // A crystal, or the piece the layout gives the pool.
                const ProtoEntity* proto = entity->getProto();
                const bool piece =
                    proto != nullptr &&
                    (proto->mVictoryUnit ||
                     std::any_of(victoryPieces.begin(), victoryPieces.end(),
                                 [&](const PreplacedEntity* p) { return p->mName == proto->mName; }));
                if (entity->mOwner != player->mIndex || !piece)
                    add(name + "'s victory unit " + std::to_string(id) + " is not its crystal");
            }
        }
        for (const Entity* entity : mGame.mEntities) {
            const ProtoEntity* proto = entity->getProto();
            if (proto != nullptr && proto->mVictoryUnit && !listed.contains(entity->mId))
                add(entityName(*entity) + " is a crystal no player has");
        }
    }

    // The end of the game: over exactly when a player has won. A game not
    // over may have a player without victory health only during the turn
    // that took the last of it (the next turn end decides): one of the
    // turn's recorded actions, made by the player whose turn it is, knocked
    // a crystal of that player out.
    void checkEnd() {
        const bool pool = SettingsManager::instance().mUseVictoryHealthPool;
        if (mGame.mGameOver && !mGame.isLocalGame() && mGame.getWinner(nullptr) == -1)
            add("the game is over without a winner");
        if (!pool || mGame.mGameOver)
            return;
        for (const Player* player : mGame.mPlayers)
            if (!player->mVictoryUnitIds.empty() && player->getVictoryHealth() < 1 &&
                !crystalKnockedOutThisTurn(*player))
                add(playerName(player->mIndex) + " has no victory health in a game not over");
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
            if ((mGame.mCurrentPlayer < 0 ||
                 (source != nullptr && source->mOwner == mGame.mCurrentPlayer)) &&
                knocked(action, knocked))
                return true;
        }
        return false;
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
            checkFraction(action->mInitialVictoryHealthFraction[side], healthRatio, "victory health");
            checkFraction(action->mFinalVictoryHealthFraction[side], healthRatio, "victory health");
            checkNumber(action->mInitialAssaultDebuff[side], -1, entities, "assault debuff");
            checkNumber(action->mFinalAssaultDebuff[side], -1, entities, "assault debuff");
        }
        for (const ActionResultInfo* result : action->mResults) {
            if (result == nullptr)
                continue;
            checkSquare(result->mInitialSlot, "initial square");
            checkSquare(result->mFinalSlot, "final square");
            checkNumber(result->mHealthChange, -mBounds.mHealth, mBounds.mHealth, "health change");
            checkNumber(result->mScore, -GameBounds::cMaxScore, GameBounds::cMaxScore, "score");
            checkNumber(result->mPower, -1, mBounds.mPower, "power");
            checkFraction(result->mInitialHealthFraction, healthRatio, "health fraction");
            checkFraction(result->mFinalHealthFraction, healthRatio, "health fraction");
            for (int32_t base : {result->mInitialUpgradeBase, result->mFinalUpgradeBase,
                                 result->mInitialPuppetUpgradeLevel,
                                 result->mFinalPuppetUpgradeLevel})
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

    // Taunts name units standing on the board, fades units that left it for
    // a graveyard; neither names a tile in a chest or a rack.
    void checkTurnLists() {
        const auto onBoardOrGone = [this](int32_t id, const char* what) {
            const Entity* entity = mGame.getEntity(id);
            const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
            const auto role = entity != nullptr ? mRoles.find(entity->mGrid) : mRoles.end();
            if (entity == nullptr ||
                (proto != nullptr && proto->mType != cEntityUnit) ||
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
            if (board != nullptr &&
                (fade->mSlot.x < 0 || fade->mSlot.x >= board->getWidth() || fade->mSlot.y < 0 ||
                 fade->mSlot.y >= board->getHeight()))
                add("a fade names square (" + std::to_string(fade->mSlot.x) + ", " +
                    std::to_string(fade->mSlot.y) + ")");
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
