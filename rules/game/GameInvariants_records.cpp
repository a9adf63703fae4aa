// The checks of the turn's recorded actions: who made them, what they
// cost, their numbers and targets.

#include "rules/game/GameInvariantsFinder.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/GameBounds.h"
#include "rules/grid/GameBoard.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace invariants {

// The turn's records are what one turn holds: actions its points pay
// for (a stomp gives a point back), one player's, each with one result
// per entity it touched and sub-actions no deeper or more than the
// board gives rise to; so every replay ends by itself.
void Finder::checkTurnRecords() {
    const GameBoard* board = mGame.mGameBoard;
    const int64_t squares = board != nullptr ? board->getSlotCount() : 1;
    int64_t stomps = 0;
    int64_t records = 0;
    const auto walk = [&](const CandidateAction* action, int32_t depth, const auto& self) -> void {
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
        const Entity* source = action != nullptr ? mGame.getEntity(action->mSourceEntity) : nullptr;
        if (source == nullptr)
            continue;
        if (source->mOwner != 0 && source->mOwner != 1)
            add("an action of the turn is made by player " + std::to_string(source->mOwner));
        else if (mover >= 0 && source->mOwner != mover)
            add("the turn's actions are made by both players");
        mover = source->mOwner;
    }
}

void Finder::checkSquare(const GridSlot& slot, const char* what) {
    const auto fits = [this](int32_t v) { return v >= -1 && v < mBounds.mSquare; };
    if (!fits(slot.x) || !fits(slot.y))
        add(std::string("an action names ") + what + " (" + std::to_string(slot.x) + ", " +
            std::to_string(slot.y) + ")");
}

void Finder::checkNumber(int32_t value, int32_t low, int32_t high, const char* what) {
    if (value < low || value > high)
        add(std::string("an action records ") + what + " " + std::to_string(value));
}

void Finder::checkFraction(float value, float high, const char* what) {
    if (value != -1.0f && !(value >= 0.0f && value <= high))
        add(std::string("an action records ") + what + " " + std::to_string(value));
}

// Every number of a recorded action (and its sub-actions) is one the
// rules produce.
void Finder::checkAction(const CandidateAction* action) {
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
        for (int32_t base : {result->mInitialUpgradeBase, result->mFinalUpgradeBase,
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

bool Finder::revivesCrystals(const CandidateAction& action) {
    const Entity* source = mGame.getEntity(action.mSourceEntity);
    const ProtoEntity* proto = source != nullptr ? source->getProto() : nullptr;
    return proto != nullptr && proto->mCanRevive &&
           (proto->mAllowCrystalHealing || proto->mOverrideEquippableFlag ||
            content().mCrystalsHealable);
}

// A drop acts on what lies on its square as its kind says: an attack,
// a heal, an ally's ability and an equip on an entity there, never the
// dropped one itself.
void Finder::checkTarget(const CandidateAction* action) {
    if (action == nullptr)
        return;
    const int32_t kind = action->mActionType;
    const bool aimed = kind == cActionAttack || kind == cActionHeal || kind == cActionAllyAbility ||
                       kind == cActionEquip;
    if (aimed && (mGame.getEntity(action->mTargetEntity) == nullptr ||
                  action->mTargetEntity == action->mSourceEntity))
        add("an action of kind " + std::to_string(kind) + " aims at entity " +
            std::to_string(action->mTargetEntity));
}

} // namespace invariants
