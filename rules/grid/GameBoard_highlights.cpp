// GameBoard: the highlights that show where a dragged tile or unit may go.
// A tile from the rack (or a unit that respawns) lights the squares its
// deploy kind allows; a unit on the board lights the squares it may move to,
// the teleporters it may use, its range arrows, and marks the units it may
// attack, heal or help. Everything goes through
// the board's view; a board without a view shows nothing.

#include "rules/grid/GameBoard.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/links/CocosGameBoardLink.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/Database.h"
#include "content/settings/ProtoGameBoard.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionRotate.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCNode.h"
#include "platform/engine/CCProtocols.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"

#include <cstdio>

using cocos2d::CCRotateBy;
using cocos2d::CCScaleBy;
using cocos2d::CCScaleTo;
using cocos2d::CCSequence;

namespace {

// Every slot highlight on this board uses this one colour, whether for deploying, moving or a
// remote drop.
const cocos2d::ccColor3B cHighlightColor = cocos2d::ccWHITE;

// Shows a target marker with that frame at that scale (upright: turned back
// to 0), repeating loop 1000 times while it eases to scale 1.0 and fades in
// over 0.2 s.
void startMarkerMotion(cocos2d::CCNode* marker, cocos2d::CCSpriteFrame* frame, float scale,
                       bool upright, cocos2d::CCActionInterval* loop) {
    // Nothing happens without a marker node; when the node has no display-frame protocol or the
    // frame is null, its current frame stays.
    if (marker == nullptr)
        return;
    if (cocos2d::CCDisplayFrameProtocol* sprite = cocos2d::ccDisplayFrameProtocolOf(marker))
        if (frame != nullptr)
            sprite->setDisplayFrame(frame);
    marker->setScale(scale);
    if (upright)
        marker->setRotation(0.0f);
    marker->setIsVisible(true);
    // The three actions run together: the loop repeats 1000 times (about 1000 s for the one-second
    // pulse, 3000 s for the three-second turn) while the scale eases from its start value to 1.0
    // in 0.2 s. Example: the heal marker starts at 3.0 and shrinks to 1.0 as it fades in.
    marker->runAction(cocos2d::CCSpawn::actions(
        cocos2d::CCRepeat::actionWithAction(loop, 1000),
        cocos2d::CCEaseOut::actionWithAction(CCScaleTo::actionWithDuration(0.2f, 1.0f), 2.0f),
        cocos2d::CCFadeIn::actionWithDuration(0.2f)));
}

} // namespace

// It needs both a board view and a proto. The entity's state picks the kind of highlight, and
// states outside the listed ones show nothing.
void GameBoard::showSlotHighlight(int32_t id) {
    CocosGameBoardLink* view = boardView();
    Entity* entity = entityFor(id);
    const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
    if (view == nullptr || proto == nullptr)
        return;
    switch (entity->mState) {
    // A knocked-out unit is highlighted like a rack tile, as a redeploy, only when its proto lets
    // it respawn.
    case cStateKnockedOut:
        if (!proto->mCanRespawn)
            return;
        [[fallthrough]];
    case cStateOnTileRack:
        highlightDeployTargets(entity, view);
        return;
    case cStateDeployedToGameBoard:
    case cStateCandidateDeployment:
    case cStateCandidateMovement:
    case cStateCandidateAttack:
        highlightUnitTargets(entity, view);
        return;
    default:
        return;
    }
}

void GameBoard::highlightDeployTargets(Entity* tile, CocosGameBoardLink* view) {
    const ProtoEntity* proto = tile->getProto();
    const DeployInfo* deploy = proto->mDeployInfo.get();
    const GridSlot lastSlot(mWidth - 1, mHeight - 1);
    // A tile without deploy info maps to -1 and so takes the default case.
    switch (deploy != nullptr ? deploy->mTargetKind : -1) {
    case cDeployToDeployZone: {
        const ProtoGameBoard* layout = getProtoGameBoard();
        if (layout != nullptr && layout->mDeployZone) {
            // When player 1 is on turn, the layout's zone columns are mirrored: on a board 8 wide,
            // zone column 1 lights column 6.
            const bool mirrored = mGame != nullptr && mGame->mCurrentPlayer == 1;
            for (const DeployTile& zoneTile : layout->mDeployZone->mTiles)
                view->highlightSlot(
                    GridSlot(mirrored ? mWidth - 1 - zoneTile.x : zoneTile.x, zoneTile.y),
                    cHighlightColor);
        }
        // Units the tile may be deployed onto are lit and marked only when the proto names an
        // entity state to deploy into.
        if (proto->mDeployToEntityState == -1)
            return;
        forEachUnit([&](Entity& unit) {
            if (tile->canDeployAt(unit.mSlot)) {
                view->highlightSlot(unit.mSlot, cHighlightColor);
                unit.setTargetMarker(0);
            }
        });
        return;
    }
    case cDeployToUnit:
        forEachUnit([&](Entity& unit) {
            // Gear and buffs light only units that can equip them, and powers only squares they
            // can be cast at; any other type lights every unit.
            if ((proto->mType == cEntityGear || proto->mType == cEntityBuff) &&
                !tile->canEquip(&unit))
                return;
            if (proto->mType == cEntityPower && !tile->canCastPowerAt(unit.mSlot))
                return;
            view->highlightSlot(unit.mSlot, cHighlightColor);
            if (deploy->mVictoryUnit)
                unit.setTargetMarker(0);
        });
        return;
    case cDeployToGameBoard:
        // Any square of the board is valid, so the whole rectangle from (0, 0) to the last slot
        // lights.
        view->highlightSlots(GridSlot(0, 0), lastSlot, cHighlightColor);
        return;
    case cDeployRemote:
        // Every slot, empty or not, is tested, since a remote drop needs no unit under it.
        for (int32_t i = 0; i < getSlotCount(); ++i)
            if (tile->canDeployAt(coordsOfIndex(i)))
                view->highlightSlot(coordsOfIndex(i), cHighlightColor);
        return;
    default:
        std::printf("UNIMPLEMENTED DEPLOY TYPE\n");
        view->highlightSlots(GridSlot(0, 0), lastSlot, cHighlightColor);
        return;
    }
}

void GameBoard::highlightUnitTargets(Entity* unit, CocosGameBoardLink* view) {
    const ProtoEntity* proto = unit->getProto();
    if (unit->isAlive())
        view->showRangeArrows(unit);
    // The shield proto is looked up by name; when it is missing (negative id), no aura is
    // selected. clearSlotHighlights deselects these by the same unit id.
    const int32_t shield = Database::getProtoIdByName("shield");
    if (shield >= 0 && proto->mHealAttachProto == shield)
        setAurasSelected(true, unit->mId);
    const ProtoGameBoard* layout = getProtoGameBoard();
    // Each slot the unit can move to lights. A teleporter square other than the unit's own also
    // shows its effect, so the start square shows none.
    for (int32_t i = 0; i < getSlotCount(); ++i) {
        const GridSlot slot = coordsOfIndex(i);
        if (!unit->canMoveTo(slot))
            continue;
        view->highlightSlot(slot, cHighlightColor);
        const PremiumTileEntry* entry =
            layout != nullptr ? layout->mPremiumTiles->getEntryAt(slot.x, slot.y) : nullptr;
        if (entry != nullptr && entry->mType == cPremiumTeleporter && !(slot == unit->mSlot))
            view->showTeleporterEffect(slot, 0.0f);
    }
    markUnitTargets(unit);
}

void GameBoard::markUnitTargets(Entity* unit) {
    cocos2d::CCSpriteFrame* reachFrame =
        gGameScene != nullptr ? gGameScene->getReachMarkerFrame() : nullptr;
    cocos2d::CCSpriteFrame* healFrame =
        gGameScene != nullptr ? gGameScene->getHealMarkerFrame() : nullptr;
    // Targets without a view are skipped. The tests run in order, and only the first that holds
    // sets the marker: attack, then blocked by a blocker, then heal; otherwise the ally-ability
    // marker reflects whether the ability applies.
    forEachUnit([&](Entity& target) {
        CocosEntityLink* view = target.getEntityLink();
        if (view == nullptr)
            return;
        bool blocked = false;
        // canAttack fills blocked, which the next branch reads only when the attack is refused.
        if (unit->canAttack(target.mId, &blocked)) {
            target.setTargetMarker(unit->getAttackHighlightKind(&target));
        } else if (blocked) {
            // Out of reach behind a blocker: a pulsing marker.
            startMarkerMotion(view->getTargetMarkerNode(), reachFrame, 1.0f, true,
                              CCSequence::actionOneTwo(CCScaleTo::actionWithDuration(0.5f, 1.0f),
                                                       CCScaleBy::actionWithDuration(0.5f, 1.1f)));
        } else if (unit->canHeal(target.mId, true, true)) {
            // A turning marker.
            startMarkerMotion(view->getTargetMarkerNode(), healFrame, 3.0f, false,
                              CCRotateBy::actionWithDuration(3.0f, 90.0f));
        } else {
            view->setAllyAbilityMarker(unit->canUseAllyAbility(target.mId));
        }
    });
}

// Undoes showSlotHighlight for that id. The auras are deselected and every unit's marker is hidden
// even without a board view, since those go through the units' own views.
void GameBoard::clearSlotHighlights(int32_t id) {
    CocosGameBoardLink* view = boardView();
    if (view != nullptr) {
        view->hideSlotHighlights();
        view->hideRangeArrows();
    }
    setAurasSelected(false, id);
    if (view != nullptr)
        view->hideTeleporterEffects();
    forEachUnit([](Entity& unit) { unit.setTargetMarker(CocosEntityLink::cHideTargetMarker); });
}
