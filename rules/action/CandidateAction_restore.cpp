// CandidateAction: the replay's rewind. restoreInitialState turns the views
// of the entities an action touched back to what the initial half of its
// records shows, so that the action can be played again; the model stays
// as execution left it. Sub-actions are rewound first.

#include "rules/action/CandidateAction.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/AuraType.h"
#include "content/protos/Database.h"
#include "content/settings/PremiumTileInfo.h"

#include "platform/engine/CCNode.h"
#include "platform/engine/CCProtocols.h"

namespace {

// Animation states the rewind returns a puppet to.
constexpr int32_t cAnimIdle = 0;
// The puppet animation for a record whose initial state is knocked out; the others use cAnimIdle.
constexpr int32_t cAnimKnockedOutIdle = 20;
// Blend time handed to showPuppetUpgradeLevel when an upgrade level is rewound.
constexpr float cUpgradeBlendTime = 0.15f;

// Null when the entity has no link, which makes the helpers below do nothing.
cocos2d::CCNode* mainNodeOf(const Entity& entity) {
    const CocosEntityLink* view = entity.getEntityLink();
    return view != nullptr ? view->getMainNode() : nullptr;
}

void setOpacity(const Entity& entity, uint8_t opacity) {
    // Acts only when ccRGBAProtocolOf yields a protocol for the main node, which may itself be
    // null.
    if (cocos2d::CCRGBAProtocol* colored = cocos2d::ccRGBAProtocolOf(mainNodeOf(entity)))
        colored->setOpacity(opacity);
}

void setVisible(const Entity& entity, bool visible) {
    if (cocos2d::CCNode* node = mainNodeOf(entity))
        node->setIsVisible(visible);
}

// Puts the view at a square of the grid.
void placeView(const Entity& entity, EntityGrid* grid, const GridSlot& slot) {
    // Does nothing without a node or a grid.
    cocos2d::CCNode* node = mainNodeOf(entity);
    if (node != nullptr && grid != nullptr)
        node->setPosition(grid->pointForCoords(slot, true));
}

// Premium-square auras show where a unit stands, not what it carries.
bool isPremiumSquareAura(int32_t aura) {
    // The five auras that restoreRecordView leaves alone, since the square, not the record,
    // decides them.
    return aura == cAuraPremiumSquarePower || aura == cAuraPremiumSquareDefense ||
           aura == cAuraPremiumSquareVictoryDamageSubtract ||
           aura == cAuraPremiumSquareVictoryDamageAdd || aura == cAuraPremiumSquareResist;
}

// The aura of the premium square at slot on the board; -1 for none.
int32_t premiumAuraAt(const GameBoard* board, const GridSlot& slot) {
    // Any missing board, square table or entry gives -1, so callers skip the aura.
    const PremiumTileInfo* squares = board != nullptr ? board->getPremiumSquares() : nullptr;
    const PremiumTileEntry* entry =
        squares != nullptr ? squares->getEntryAt(slot.x, slot.y) : nullptr;
    return entry != nullptr ? CocosEntityLink::premiumSquareAura(entry->mType) : -1;
}

} // namespace

// Returns with the playback state untouched when there is no game or no source entity. Otherwise
// it marks the action as restoring, rewinds the sub-actions, then its own records, then the source
// by action type, then both players' health and debuff, and marks the action restored.
void CandidateAction::restoreInitialState() {
    Entity* source = mGame != nullptr ? mGame->getEntity(mSourceEntity) : nullptr;
    if (source == nullptr)
        return;
    // Set before the sub-actions run, so the whole tree is marked restoring while it rewinds.
    mPlaybackState = cPlaybackRestoringInitialState;
    for (CandidateAction* subAction : mSubActions)
        if (subAction != nullptr)
            subAction->restoreInitialState();

    const ProtoEntity* sourceProto = source->getProto();
    EntityGrid* sourceGrid = mGame->getGrid(mSourceGrid, mSourceOwner);
    EntityGrid* targetGrid = mGame->getGrid(mTargetGrid, mTargetOwner);
    for (const ActionResultInfo* result : mResults) {
        // Records whose entity no longer exists are skipped.
        Entity* entity = mGame->getEntity(result->mEntityID);
        if (entity != nullptr)
            restoreRecordView(*entity, *result, sourceProto, sourceGrid);
    }

    CocosEntityLink* sourceView = source->getEntityLink();
    switch (mActionType) {
    // A deployed unit was not on the board before, so its view is hidden by zero opacity, without
    // its health bar or team colour.
    case cActionDeploy:
        if (sourceView != nullptr) {
            sourceView->hideHealthBar(0.0f);
            sourceView->setTeamColorVisible(false);
            setOpacity(*source, 0);
        }
        break;
    case cActionMove:
        if (sourceView != nullptr) {
            // The move is undone by putting the view and its z order back on the source square and
            // swapping the premium aura of the target square for that of the source square.
            placeView(*source, sourceGrid, mSourceSlot);
            if (sourceGrid != nullptr)
                source->setViewZOrder(sourceGrid->zOrderForCoords(mSourceSlot));
            if (const int32_t left = premiumAuraAt(mGame->mGameBoard, mTargetSlot); left >= 0)
                sourceView->hideAura(left, false, 0.0f);
            if (const int32_t back = premiumAuraAt(mGame->mGameBoard, mSourceSlot); back >= 0)
                sourceView->showAura(back, false, 0.0f, false);
        }
        break;
    case cActionEquip: {
        // No check on sourceView here: placeView itself does nothing without a main node.
        placeView(*source, targetGrid, mTargetSlot);
        const Entity* target = mGame->getEntity(mTargetEntity);
        if (CocosEntityLink* targetView = target != nullptr ? target->getEntityLink() : nullptr)
            targetView->removeEquipment(sourceProto);
        break;
    }
    default:
        break;
    }

    if (gGameScene != nullptr) {
        // Only two players are covered. A health fraction of zero or below, or a debuff below
        // zero, means nothing was recorded, and that value is left as it is. The label is 0 for
        // the current player and 1 for the other.
        for (int32_t i = 0; i < 2; ++i) {
            const float fraction = mInitialVictoryHealthFraction[i];
            if (fraction > 0.0f) {
                const int32_t label = i == mGame->mCurrentPlayer ? 0 : 1;
                gGameScene->setPlayerHealthText(i, label, fraction);
                gGameScene->setPlayerHealth(i, fraction, false, 0.0f);
            }
            if (mInitialAssaultDebuff[i] >= 0)
                gGameScene->setCrystalDebuffLevels(i, mInitialAssaultDebuff[i], false, 0.0f);
        }
    }
    mPlaybackState = cPlaybackInitialStateRestored;
}

void CandidateAction::restoreRecordView(Entity& entity, const ActionResultInfo& result,
                                        const ProtoEntity* sourceProto, EntityGrid* sourceGrid) {
    // An entity without a view gets one at its initial slot on the source grid, or at the origin
    // when there is no grid, shown at full opacity.
    if (!entity.hasLink()) {
        const GridSlot& slot = result.mInitialSlot;
        entity.linkAt(sourceGrid != nullptr ? sourceGrid->pointForCoords(slot, true)
                                            : cocos2d::CCPoint(0.0f, 0.0f));
        if (sourceGrid != nullptr)
            entity.setViewZOrder(sourceGrid->zOrderForCoords(slot));
        setOpacity(entity, 255);
    }
    CocosEntityLink* view = entity.getEntityLink();
    if (view == nullptr)
        return;

    view->applyState(result.mInitialState);
    // A negative recorded fraction falls back to the entity's current health. For example, 0.4
    // sets the bar to 40 percent.
    const float health = result.mInitialHealthFraction >= 0.0f ? result.mInitialHealthFraction
                                                               : entity.getHealthFraction();
    view->setHealthBarPercentage(health * 100.0f, false, 0.0f);
    view->setHealthCategory(health);
    // Placed on the game board only when the entity is on a grid and both initial coordinates are
    // zero or more.
    if (entity.mGrid != nullptr && result.mInitialSlot.x >= 0 && result.mInitialSlot.y >= 0)
        placeView(entity, mGame->mGameBoard, result.mInitialSlot);
    // A unit this action raised from the dead was not there before.
    if (sourceProto != nullptr && sourceProto->mRaiseDeadProto >= 0 &&
        sourceProto->mRaiseDeadProto == entity.mProtoId && result.mInitialState == cStateDead)
        setVisible(entity, false);

    // Flags beyond the recorded size count as off, so those auras are hidden.
    for (int32_t aura = 0; aura < ActionResultInfo::cAuraFlagCount; ++aura) {
        if (isPremiumSquareAura(aura))
            continue;
        if (static_cast<size_t>(aura) < result.mInitialAuraFlags.size() &&
            result.mInitialAuraFlags[static_cast<size_t>(aura)])
            view->showAura(aura, false, 0.0f, false);
        else
            view->hideAura(aura, false, 0.0f);
    }
    // The puppet is rebuilt only when the action changed its upgrade level.
    if (result.mInitialPuppetUpgradeLevel != result.mFinalPuppetUpgradeLevel)
        view->showPuppetUpgradeLevel(result.mInitialPuppetUpgradeLevel,
                                     result.mInitialState == cStateKnockedOut ? cAnimKnockedOutIdle
                                                                              : cAnimIdle,
                                     cUpgradeBlendTime);
    if (result.mDestroyedGearProtoID >= 0)
        view->rebuildEquipmentDisplay();
    view->setCharge(result.mInitialCharge);
    // A link the action made is hidden, and a link it broke is shown again.
    if (result.mEstablishedOngoingLink)
        if (Entity* linked = mGame->getEntity(result.mFinalOngoingTarget))
            view->hideLink(linked, false);
    if (result.mBrokeOngoingLink)
        if (Entity* linked = mGame->getEntity(result.mInitialOngoingTarget))
            view->showLink(linked, false);
    // The heal attachment of the source is removed from every record's view, whatever the record.
    if (sourceProto != nullptr && sourceProto->mHealAttachProto >= 0)
        view->removeEquipment(mGame->getProto(sourceProto->mHealAttachProto));
    // A respawned unit shows again where it lay.
    if (result.mInitialState == cStateKnockedOut && result.mFinalState == cStateOnTileRack) {
        setOpacity(entity, 255);
        setVisible(entity, true);
    }
}
