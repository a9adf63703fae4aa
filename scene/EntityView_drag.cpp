// Dragging an entity's tile: the pick-up, the follow of a rack tile, the
// release onto the square under the finger, and the cancel.

#include "scene/EntityView.h"

#include "rules/core/EntityState.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosEntityGridLink.h"
#include "rules/links/CocosTileChestLink.h"
#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/PuzzleScript.h"

#include "content/protos/ProtoEntity.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"

#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCSpawn.h"
#include "platform/engine/CCTouch.h"

#include <cmath>

using namespace cocos2d;

namespace {

// Blend time passed to every puppet animation this file starts.
constexpr float cBlend = 0.15f;
// Z order a rack tile takes under its parent when picked up, so it draws over the tiles beside it.
constexpr int cLiftedZOrder = 1000;
// Scale a lifted view grows to; insideScene also uses it to keep the grown box inside the scene.
constexpr float cLiftScale = 1.5f;
// Duration of the lift's scale and move; the cancel scales back to 1 over the same 0.075.
constexpr float cLiftTime = 0.075f;

// Touch locations arrive in view coordinates, while the nodes placed here stand in scene
// coordinates.
CCPoint toScene(const CCPoint& viewPoint) {
    return CCDirector::sharedDirector()->convertToScene(viewPoint);
}

// The door puppet of the current player's tile chest; null without a view.
PuppetInstance* chestDoor(const Game& game) {
    EntityGrid* chest = game.getGrid(cGridTileChest, -1);
    const auto* view =
        chest != nullptr ? dynamic_cast<const CocosTileChestLink*>(chest->getLink()) : nullptr;
    return view != nullptr ? view->getDoor() : nullptr;
}

PuzzleScript* puzzleScript() {
    return gGameScene != nullptr ? gGameScene->getPuzzleScript() : nullptr;
}

// Where a node of the scene stands, moved as little as it takes for its
// box at that scale to lie inside the scene (whose space it stands in).
CCPoint insideScene(const CCNode& node, const CCPoint& at, float scale) {
    // A node at position p with anchor a and extent e covers p − a·e to p − a·e + e on each axis;
    // each axis is shifted by just its overhang.
    const CCSize scene = CCDirector::sharedDirector()->getWinSize();
    const CCSize size = node.getContentSize();
    const CCPoint anchor = node.getAnchorPoint();
    // Example in a scene 480 wide: position 10, extent 100, anchor 0.5 gives low −40, so the
    // result is 50 and the box spans 0 to 100; position 470 has its high edge at 520 and gives
    // 430.
    const auto along = [](float position, float extent, float anchorAt, float limit) {
        const float low = position - anchorAt * extent;
        // A box as large as the scene or larger cannot fit, so it keeps its position rather than
        // being pushed to one side.
        if (extent >= limit)
            return position;
        if (low < 0.0f)
            return position - low;
        if (low + extent > limit)
            return position - (low + extent - limit);
        return position;
    };
    return CCPoint(along(at.x, size.width * scale, anchor.x, scene.width),
                   along(at.y, size.height * scale, anchor.y, scene.height));
}

} // namespace

// Returning false declines the touch, so a view with no entity or node, or an entity that cannot
// be dragged, gets no move, end or cancel calls for it; returning true claims it.
bool EntityView::ccTouchBegan(CCTouch*, CCEvent*) {
    Entity* held = entity();
    if (held == nullptr || mNode == nullptr || !held->canBeDragged())
        return false;
    const ProtoEntity* proto = held->getProto();
    PuppetInstance* shown = puppet();
    const int32_t state = held->mState;
    // An ease-out scale to cLiftScale over cLiftTime at rate 2; it is the pick-up unless a branch
    // below replaces it.
    CCFiniteTimeAction* lift =
        CCEaseOut::actionWithAction(CCScaleTo::actionWithDuration(cLiftTime, cLiftScale), 2.0f);
    CCFiniteTimeAction* pickUp = lift;
    // Four cases: a view with a select sheet animation or no puppet scales, and a rack tile may
    // also move; a rack puppet with a select state loops it instead of growing; a puppet with an
    // active idle that is not knocked out or dead scales while looping it; any other puppet only
    // scales.
    if (getAnimation(cAnimStateSelect) != nullptr || shown == nullptr) {
        // A sprite view lifts by scaling; a rack tile at the scene's edge
        // rises with it, so that none of it hangs outside.
        const CCPoint at = mNode->getPosition();
        const CCPoint inside = insideScene(*mNode, at, cLiftScale);
        // Only a rack tile moves, and only when the clamp changes its position; the move ends with
        // the scale, so the grown box lands inside.
        if (state == cStateOnTileRack && !CCPoint::CCPointEqualToPoint(at, inside))
            pickUp = CCSpawn::actionOneTwo(
                lift, CCEaseOut::actionWithAction(CCMoveTo::actionWithDuration(cLiftTime, inside),
                                                  2.0f));
    } else if (state == cStateOnTileRack && puppetDefines(cAnimStateSelect)) {
        pickUp = PuppetAnimAction::actionWithAnim(cAnimStateSelect, true, cBlend);
    } else if (puppetDefines(cAnimStateIdleActive) && state != cStateKnockedOut &&
               state != cStateDead) {
        pickUp = CCSpawn::actions(
            lift, PuppetAnimAction::actionWithAnim(cAnimStateIdleActive, true, cBlend));
    }
    // Only rack tiles and the board-side states run the pick-up; other states still claim the
    // touch and go through the highlight, sound and script steps below.
    switch (state) {
    case cStateOnTileRack:
        // Reordering needs a parent; a parentless node is lifted without it.
        if (mNode->getParent() != nullptr)
            mNode->getParent()->reorderChild(mNode, cLiftedZOrder);
        mNode->runAction(pickUp);
        break;
    case cStateDeployedToGameBoard:
    case cStateCandidateDeployment:
    case cStateCandidateMovement:
    case cStateCandidateAttack:
    case cStateKnockedOut:
        mNode->runAction(pickUp);
        break;
    default:
        break;
    }
    Game* game = held->mGame;
    // The slot highlight, the chest door animation, mDragging and the ponder loop set here are
    // each undone by endHold.
    if (held->canBeDragged() && game != nullptr) {
        if (game->mGameBoard != nullptr)
            game->mGameBoard->showSlotHighlight(held->mId);
        if (state == cStateOnTileRack)
            if (PuppetInstance* door = chestDoor(*game))
                door->playAnimation(cAnimStateAbility, 0.0f, true, cBlend);
        held->mDragging = true;
        if (state == cStateDeployedToGameBoard) {
            if (proto != nullptr && !proto->mSelectSound.empty())
                held->playEffectSound(proto->mSelectSound.str());
            // The ponder loop starts only on the local player's turn; mPonderLoopPlaying records
            // that it started, so endHold stops it only then.
            if (game->isLocalTurn()) {
                game->startPonderSound();
                held->mPonderLoopPlaying = 1;
            }
        } else if (proto != nullptr && !proto->mPickUpSound.empty()) {
            held->playEffectSound(proto->mPickUpSound.str());
        }
    }
    // The script hears of the selection for every claimed touch, also when no pick-up animation
    // ran.
    if (PuzzleScript* script = puzzleScript())
        script->onUnitSelected(held);
    return true;
}

// The node follows the finger only once mDragFollows is on, and in this file only a rack tile
// turns it on, at its first move.
void EntityView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    Entity* held = entity();
    if (held == nullptr || mNode == nullptr || touch == nullptr)
        return;
    const CCPoint point = toScene(touch->locationInView());
    if (held->mState == cStateOnTileRack && !mDragFollows) {
        // The picked-up animation starts only when no action runs on the node; if the lift is
        // still playing it is skipped for the rest of this drag, since mDragFollows is already on
        // at the next move.
        if (puppetDefines(cAnimStatePickedUp) && mNode->numberOfRunningActions() == 0)
            mNode->runAction(PuppetAnimAction::actionWithAnim(cAnimStatePickedUp, true, cBlend));
        mDragFollows = true;
    }
    // A sprite tile carried to the scene's edge stays whole inside it.
    if (mDragFollows)
        mNode->setPosition(puppet() != nullptr ? point
                                               : insideScene(*mNode, point, mNode->getScaleY()));
}

// Ending needs the scene, the entity, its game and the node; the cancel steps run first, so the
// tile shrinks back, the hold ends and the idle returns before the drop is tried at the finger's
// last point.
void EntityView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    Entity* held = entity();
    if (gGameScene == nullptr || held == nullptr || held->mGame == nullptr || mNode == nullptr)
        return;
    ccTouchCancelled(touch, event);
    if (touch != nullptr)
        releaseDrag(touch->locationInView());
}

// Undoes the look of the hold: following stops, the scale returns to 1, and the hold and the idle
// are reset; the node's position is left where it is.
void EntityView::ccTouchCancelled(CCTouch*, CCEvent*) {
    if (mNode == nullptr || entity() == nullptr)
        return;
    mDragFollows = false;
    mNode->runAction(CCScaleTo::actionWithDuration(0.075f, 1.0f));
    endHold();
    settleIdle();
}

// Assumes entity() is not null; both callers check it first.
void EntityView::endHold() {
    Entity* held = entity();
    Game* game = held->mGame;
    if (game != nullptr && game->mGameBoard != nullptr)
        game->mGameBoard->clearSlotHighlights(held->mId);
    if (PuppetInstance* door = game != nullptr ? chestDoor(*game) : nullptr)
        door->playAnimation(cAnimStateIdle, 0.0f, true, cBlend);
    held->mDragging = false;
    if (held->mPonderLoopPlaying != 0) {
        if (game != nullptr)
            game->stopPonderSound();
        held->mPonderLoopPlaying = 0;
    }
}

// Also assumes a non-null entity; a view without a puppet keeps whatever its sprite shows.
void EntityView::settleIdle() {
    Entity* held = entity();
    PuppetInstance* shown = puppet();
    if (shown == nullptr)
        return;
    const bool down = held->mState == cStateKnockedOut || held->mState == cStateDead;
    shown->playAnimation(
        held->resolveAnimationState(down ? cAnimStateKnockedOutIdle : cAnimStateIdle, false), 0.0f,
        true, cBlend);
}

// Returns whether the game took the drop; once the game is known, a missing rack or board sends
// the tile back to its rack slot.
bool EntityView::releaseDrag(const CCPoint& viewPoint) {
    Entity* held = entity();
    Game* game = held != nullptr ? held->mGame : nullptr;
    if (game == nullptr)
        return false;
    const CCPoint point = toScene(viewPoint);
    Player* player = game->getCurrentPlayer();
    if (player == nullptr || player->mTileRack == nullptr) {
        // A refused drop does not leave the tile where the finger left it.
        held->returnToRackSlot();
        return false;
    }
    endHold();
    if (game->mGameBoard == nullptr) {
        held->returnToRackSlot();
        return false;
    }
    settleIdle();
    // The target is the board unless the point lies in the chest or else the rack; the chest is
    // tested first, so a point inside both goes to the chest.
    EntityGrid* target = game->mGameBoard;
    EntityGrid* chest = game->getGrid(cGridTileChest, -1);
    if (chest != nullptr && chest->containsPoint(point))
        target = chest;
    else if (player->mTileRack->containsPoint(point))
        target = player->mTileRack;
    const GridSlot square = findDropSlot(viewPoint, *target);
    // A refused drop deselects the unit in the puzzle script; the tile is not sent back here.
    const bool accepted = game->dropEntity(held->mId, target->getGridType(), square);
    if (!accepted)
        if (PuzzleScript* script = puzzleScript())
            script->onUnitDeselected();
    return accepted;
}

// Power entities dropped on the grid take the square under the finger exactly; other drops farther
// than 40% of half a cell from the square's centre on either axis snap to the nearest entity's
// slot when one is found.
GridSlot EntityView::findDropSlot(const CCPoint& viewPoint, EntityGrid& grid) const {
    const CCPoint point = toScene(viewPoint);
    const GridSlot square = grid.coordsForPoint(point);
    // coordsForPoint marks a point off the grid with a negative coordinate.
    const bool onGrid = square.x >= 0 && square.y >= 0;
    Entity* held = entity();
    const ProtoEntity* proto = held != nullptr ? held->getProto() : nullptr;
    if (onGrid && proto != nullptr && proto->mType == cEntityPower)
        return square;
    const CCPoint centre = grid.pointForCoords(square, true);
    const auto* view = dynamic_cast<const CocosEntityGridLink*>(grid.getLink());
    const CCSize cell = view != nullptr ? view->getCellSize() : CCSize(0.0f, 0.0f);
    // Example with cells 80 wide: half is 40, so a point 20 from the centre gives 0.5, above 0.4,
    // and counts as off centre; 12 from it gives 0.3 and keeps the square.
    const bool offCentre = std::fabs(centre.x - point.x) / (cell.width * 0.5f) > 0.4f ||
                           std::fabs(centre.y - point.y) / (cell.height * 0.5f) > 0.4f;
    if (offCentre)
        if (Entity* nearest = grid.findNearestEntity(viewPoint, held))
            return nearest->mSlot;
    return square;
}
