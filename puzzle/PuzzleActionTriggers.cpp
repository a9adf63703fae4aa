/*
 * Four puzzle-script triggers that turn game events into fire() calls: actions of chosen kinds
 * spent by units, heals, an action taken once a player's action points reach a set value, and
 * knockouts. Each load() runs PuzzleScriptTrigger::load first and reads its own attributes only
 * when that succeeds. The counting triggers pass their running mCounter and their "count" target
 * to countEvent and fire only when it agrees. reset() clears that progress, and onUndo() calls it;
 * the AP-spent trigger skips this when its "resetOnUndo" is "false".
 */
#include "puzzle/PuzzleActionTriggers.h"

#include "puzzle/PuzzleScriptNode.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Player.h"

#include "content/protos/ProtoFields.h"

#include <limits>

namespace {

// A numeric attribute read as strtol does (no leading digits: 0); fallback
// when absent.
int32_t intAttribute(const PuzzleAttributes& attributes, std::string_view name, int32_t fallback) {
    const auto found = attributes.find(name);
    return found != attributes.end() ? parseIntText(found->second) : fallback;
}

// The kind an action type counts as; -1 for the types no trigger counts
// (return, place, use-item, ally ability, swap).
int32_t kindOfAction(int32_t actionType) {
    // Only these six action types map to a kind; every other type gives -1, which onUnitAction
    // drops before indexing mKinds.
    switch (actionType) {
    case cActionDeploy:
        return PuzzleAPSpentTrigger::cDeploy;
    case cActionMove:
        return PuzzleAPSpentTrigger::cMove;
    case cActionAttack:
        return PuzzleAPSpentTrigger::cAttack;
    case cActionHeal:
        return PuzzleAPSpentTrigger::cHeal;
    case cActionEquip:
        return PuzzleAPSpentTrigger::cEquip;
    case cActionCastPower:
        return PuzzleAPSpentTrigger::cSpell;
    default:
        return -1;
    }
}

} // namespace

bool PuzzleAPSpentTrigger::load(const PuzzleScriptNode* node) {
    if (!node)
        return false;
    // The node's type chooses which kinds count: one per unit trigger, all of them for cTriggerAP,
    // none for any other type. This runs before the base load, so it happens even when that load
    // then fails.
    switch (node->mType) {
    case cTriggerUnitDeployed:
        mKinds[cDeploy] = true;
        break;
    case cTriggerUnitMoved:
        mKinds[cMove] = true;
        break;
    case cTriggerUnitAttacked:
        mKinds[cAttack] = true;
        break;
    case cTriggerUnitEquipped:
        mKinds[cEquip] = true;
        break;
    case cTriggerSpell:
        mKinds[cSpell] = true;
        break;
    case cTriggerAP:
        mKinds.fill(true);
        break;
    default:
        break;
    }
    if (!PuzzleScriptTrigger::load(node))
        return false;
    mProtoName = attributeText(node->mAttributes, "protoName");
    // An absent "count" gives -1.
    mCount = intAttribute(node->mAttributes, "count", -1);
    // Only the exact text "false" turns resetting off; an absent or any other value keeps it on.
    mResetOnUndo = attributeText(node->mAttributes, "resetOnUndo") != "false";
    return true;
}

void PuzzleAPSpentTrigger::reset() {
    mCounter = 0;
}

void PuzzleAPSpentTrigger::onUnitAction(CandidateAction* action) {
    if (!action)
        return;
    const int32_t kind = kindOfAction(action->mActionType);
    // The kind < 0 test must come first so a negative value is never cast to a size_t index.
    if (kind < 0 || !mKinds[static_cast<size_t>(kind)])
        return;
    // The acting unit must still exist in the current game, and must pass the "protoName" filter,
    // before the action counts.
    const Entity* source = currentGameEntity(action->mSourceEntity);
    if (source && passesProtoFilter(source, mProtoName) && countEvent(mCounter, mCount))
        fire();
}

void PuzzleAPSpentTrigger::onUndo(bool /*wholeTurn*/) {
    if (mResetOnUndo)
        reset();
}

bool PuzzleHealTrigger::load(const PuzzleScriptNode* node) {
    if (!PuzzleScriptTrigger::load(node))
        return false;
    mProtoName = attributeText(node->mAttributes, "protoName");
    // Without a "threshold" attribute, mThreshold keeps the value it already has.
    if (const auto found = node->mAttributes.find("threshold"); found != node->mAttributes.end())
        mThreshold = parseFloatText(found->second);
    mCount = intAttribute(node->mAttributes, "count", -1);
    return true;
}

void PuzzleHealTrigger::reset() {
    mCounter = 0;
}

void PuzzleHealTrigger::onUnitAction(CandidateAction* action) {
    if (!action)
        return;
    // Each result record is judged on its own, so one action that heals two units can fire twice.
    for (const ActionResultInfo* record : action->mResults) {
        const Entity* entity = record ? currentGameEntity(record->mEntityID) : nullptr;
        float before = 0.0f;
        float after = 0.0f;
        // Null records, records whose entity is gone and records whose hit points recordHitPoints
        // cannot give are skipped.
        if (!entity || !recordHitPoints(*record, *entity, before, after))
            continue;
        // A heal means hit points rose and ended at or above the threshold: with threshold 5,
        // going from 3 to 7 counts, but 3 to 4 does not.
        if (after > before && after >= mThreshold && passesProtoFilter(entity, mProtoName) &&
            countEvent(mCounter, mCount))
            fire();
    }
}

void PuzzleHealTrigger::onUndo(bool /*wholeTurn*/) {
    reset();
}

bool PuzzleAPRemainingTrigger::load(const PuzzleScriptNode* node) {
    if (!PuzzleScriptTrigger::load(node))
        return false;
    // Loading always starts the trigger disarmed.
    mArmed = false;
    // With no "count", the target is the lowest int32_t, so a player's action points would have to
    // equal exactly that to arm it.
    mTarget = intAttribute(node->mAttributes, "count", std::numeric_limits<int32_t>::min());
    return true;
}

void PuzzleAPRemainingTrigger::reset() {
    mArmed = false;
}

void PuzzleAPRemainingTrigger::onAPRemaining(Player* player) {
    // Arming needs an exact match, and the trigger stays armed until the next qualifying action or
    // a reset.
    if (player && player->mActionPoints == mTarget)
        mArmed = true;
}

void PuzzleAPRemainingTrigger::onUnitAction(CandidateAction* action) {
    // Only an action with no sub-actions fires it. Disarming before fire() makes it fire once per
    // arming.
    if (!mArmed || !action || !action->mSubActions.empty())
        return;
    mArmed = false;
    fire();
}

void PuzzleAPRemainingTrigger::onUndo(bool /*wholeTurn*/) {
    reset();
}

bool PuzzleKOTrigger::load(const PuzzleScriptNode* node) {
    if (!PuzzleScriptTrigger::load(node))
        return false;
    mProtoName = attributeText(node->mAttributes, "protoName");
    mCount = intAttribute(node->mAttributes, "count", -1);
    return true;
}

void PuzzleKOTrigger::reset() {
    mCounter = 0;
}

void PuzzleKOTrigger::onKO(Entity* entity) {
    // Each knockout that passes the proto filter is offered to countEvent.
    if (passesProtoFilter(entity, mProtoName) && countEvent(mCounter, mCount))
        fire();
}

void PuzzleKOTrigger::onUndo(bool /*wholeTurn*/) {
    reset();
}
