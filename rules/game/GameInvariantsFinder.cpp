// The finder's run, the grids' roles and what the content can do, and the
// helpers its checks share.

#include "rules/game/GameInvariantsFinder.h"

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
#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"

#include <string>
#include <utility>
#include <vector>

namespace invariants {

namespace {

// The facts the standing ContentFactsScope lends; null when none stands.
thread_local ContentFacts* tLentFacts = nullptr;

// The ids of the tiles of an allocation's entries before its first random
// choice, in their order: those a civ's variants are chosen by.
std::vector<int32_t> variantTileIds(const TileAllocation& allocation) {
    std::vector<int32_t> ids;
    for (const auto& entry : allocation.mEntries) {
        if (entry->mType == TileAllocationEntry::cRandomChoice)
            break;
        for (const auto& tile : entry->mTiles)
            ids.push_back(Database::getProtoIdByName(tile->mName));
    }
    return ids;
}

// Whether some civ's tiles include the proto, looked up.
bool findCivTile(const ProtoEntity& proto) {
    for (const auto& civ : SettingsManager::instance().mCivs)
        if (civ->mTileAllocation)
            for (const auto& entry : civ->mTileAllocation->mEntries)
                for (const auto& tile : entry->mTiles)
                    if (tile->mName == proto.mName)
                        return true;
    return false;
}

} // namespace

std::string entityName(const Entity& entity) {
    return "entity " + std::to_string(entity.mId);
}

std::string playerName(int32_t player) {
    return "player " + std::to_string(player);
}

bool isItem(const ProtoEntity& proto) {
    return proto.mType == cEntityGear || proto.mType == cEntityBuff;
}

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
    std::vector<int32_t> looked;
    const std::vector<int32_t>* ids = &looked;
    if (tLentFacts != nullptr) {
        const auto known = tLentFacts->mVariantTiles.try_emplace(civ->mTileAllocation.get());
        if (known.second)
            known.first->second = variantTileIds(*civ->mTileAllocation);
        ids = &known.first->second;
    } else {
        looked = variantTileIds(*civ->mTileAllocation);
    }
    bool hasClass = false;
    for (const int32_t protoId : *ids) {
        const ProtoEntity* own = game.getProto(protoId);
        if (own == nullptr)
            continue;
        if (protoId == entity.mProtoId)
            return false;
        hasClass = hasClass || own->mClassName == proto.mClassName;
    }
    return hasClass;
}

// Whether some civ's tiles include the proto.
bool isCivTile(const ProtoEntity& proto) {
    if (tLentFacts == nullptr)
        return findCivTile(proto);
    const auto known = tLentFacts->mCivTiles.try_emplace(&proto, false);
    if (known.second)
        known.first->second = findCivTile(proto);
    return known.first->second;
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

ContentFactsScope::ContentFactsScope(ContentFacts& facts) : mOuter(tLentFacts) {
    tLentFacts = &facts;
}

ContentFactsScope::~ContentFactsScope() {
    tLentFacts = mOuter;
}

Finder::Finder(const Game& game, size_t limit)
    : mGame(game), mLimit(limit), mFacts(tLentFacts != nullptr ? tLentFacts : &mOwnFacts) {}

std::vector<std::string> Finder::run() {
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

void Finder::add(std::string problem) {
    if (!full())
        mProblems.push_back(std::move(problem));
}

void Finder::collectGrids() {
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

const Content& Finder::content() {
    if (mFacts->mContent)
        return *mFacts->mContent;
    Content found;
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
    return mFacts->mContent.emplace(std::move(found));
}

} // namespace invariants
