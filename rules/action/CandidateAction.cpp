/*
 * Sets up a candidate action, keeps its per-entity result records and walks its tree of
 * sub-actions. init copies where the source and target are and their states. During execution,
 * getOrCreateResult makes a record the first time an entity is touched, capturing its initial half
 * then, and captureFinalStates fills every final half afterwards. Records are deleted here;
 * sub-actions and the visual node are released, not deleted. isDone and findByPlaybackState
 * recurse through the sub-actions depth first.
 */
#include "rules/action/CandidateAction.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"

#include "platform/engine/CCNode.h"

#include <algorithm>

CandidateAction::CandidateAction(Game* game, int32_t actionPointCost)
    : mGame(game), mActionPointCost(actionPointCost) {}

CandidateAction::~CandidateAction() {
    // Records are owned outright; each sub-action gets one release for the one reference this
    // action holds.
    for (ActionResultInfo* result : mResults)
        delete result;
    for (CandidateAction* subAction : mSubActions)
        if (subAction != nullptr)
            subAction->release();
    if (mVisualNode != nullptr) {
        // Passing true also stops the node's running actions and schedules before the action drops
        // its reference.
        mVisualNode->removeFromParentAndCleanup(true);
        mVisualNode->release();
    }
}

bool CandidateAction::init(int32_t sourceEntity, int32_t actionType, const GridSlot& targetSlot,
                           EntityGrid* targetGrid) {
    mSourceEntity = sourceEntity;
    const Entity* source = mGame != nullptr ? mGame->getEntity(sourceEntity) : nullptr;
    // On either failure the fields already written stay as they are, and mPlaybackState stays -1.
    if (source == nullptr)
        return false;
    mActionType = actionType;
    if (targetGrid == nullptr)
        return false;
    mTargetGrid = targetGrid->getGridType();
    mTargetOwner = targetGrid->getOwner();
    mTargetSlot = targetSlot;
    mTargetEntity = targetGrid->getEntityIdAt(targetSlot);
    // A freshly made entity lies on no grid: it starts where it is aimed.
    if (source->mGrid != nullptr) {
        mSourceGrid = source->mGrid->getGridType();
        mSourceOwner = source->mGrid->getOwner();
        mSourceSlot = source->mSlot;
    } else {
        mSourceGrid = mTargetGrid;
        mSourceOwner = mTargetOwner;
        mSourceSlot = mTargetSlot;
    }
    mInitialState = source->mState;
    // mTargetInitialState stays -1 when the target square is empty.
    if (const Entity* target = mGame->getEntity(mTargetEntity))
        mTargetInitialState = target->mState;
    mPlaybackState = cPlaybackReady;
    return true;
}

bool CandidateAction::initFromEntity(Entity* target, int32_t sourceEntity, int32_t actionType) {
    if (target == nullptr)
        return false;
    return init(sourceEntity, actionType, target->mSlot, target->mGrid);
}

ActionResultInfo* CandidateAction::getOrCreateResult(int32_t entityID) {
    if (entityID < 0)
        return nullptr;
    if (ActionResultInfo* found = findResult(entityID))
        return found;
    // Making the record captures the entity's state now, so the first touch must come before the
    // entity is changed.
    auto* result = new ActionResultInfo(entityID, mGame);
    mResults.push_back(result);
    return result;
}

ActionResultInfo* CandidateAction::findResult(int32_t entityID) const {
    if (entityID < 0)
        return nullptr;
    // Linear in the number of records; when an id repeats, the first match wins.
    for (ActionResultInfo* result : mResults)
        if (result->mEntityID == entityID)
            return result;
    return nullptr;
}

void CandidateAction::discardResult(ActionResultInfo* result) {
    // A pointer not in the list is neither removed nor deleted.
    const auto found = std::find(mResults.begin(), mResults.end(), result);
    if (found == mResults.end())
        return;
    mResults.erase(found);
    delete result;
}

void CandidateAction::captureFinalStates() {
    for (ActionResultInfo* result : mResults)
        result->captureFinalState(mGame);
}

bool CandidateAction::isDone() const {
    if (mPlaybackState != cPlaybackDone)
        return false;
    for (const CandidateAction* subAction : mSubActions)
        if (subAction != nullptr && !subAction->isDone())
            return false;
    return true;
}

CandidateAction* CandidateAction::findByPlaybackState(int32_t state) {
    if (mPlaybackState == state)
        return this;
    for (CandidateAction* subAction : mSubActions)
        if (subAction != nullptr)
            if (CandidateAction* found = subAction->findByPlaybackState(state))
                return found;
    return nullptr;
}

void CandidateAction::addSubAction(CandidateAction* subAction) {
    if (subAction == nullptr)
        return;
    // The sub-action runs at once, so its model change lands before this action's later steps; the
    // reference passed in is consumed either way.
    subAction->execute();
    if (subAction->mFailed)
        subAction->release();
    else
        mSubActions.push_back(subAction);
}
