/*
 * Moves entities onto, off and between grids and keeps their views in step. linkAt links the
 * grid's own view first, then puts each entity's view at its square's perspective point; unlink
 * detaches entity views before the grid's. placeEntityAt either moves an entity within this grid,
 * asks the grid that holds it to hand it over through moveEntityTo, or adds it fresh. moveEntityTo
 * takes the entity out of its old slot, adds it to the target, puts it back if the target refuses,
 * and only then runs onEntityRemoved on the source and onEntityAdded on the target. swapSlots
 * rewrites each moved entity's grid and slot so they match mSlots.
 */
#include "rules/grid/EntityGrid.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/links/CocosEntityGridLink.h"

#include <algorithm>
#include <utility>

using cocos2d::CCPoint;
using cocos2d::CCSize;

bool EntityGrid::linkAt(const CCPoint& position) {
    // If the grid's own view fails to link, no entity is linked and false is returned.
    if (!link(position, CCSize(0.0f, 0.0f)))
        return false;
    if (!isFlagSet(cGridHidden)) {
        for (int32_t i = 0; i < getSlotCount(); ++i) {
            Entity* entity = getEntityAtIndex(i);
            if (entity == nullptr)
                continue;
            // pointForCoords reads the layout from the grid's view, so this has to come after link
            // above.
            entity->linkAt(pointForCoords(coordsOfIndex(i), true));
            entity->refreshView();
        }
    }
    if (auto* view = dynamic_cast<CocosEntityGridLink*>(mLink))
        view->refreshEntities(!isViewHidden());
    return true;
}

void EntityGrid::unlink() {
    for (int32_t i = 0; i < getSlotCount(); ++i)
        if (Entity* entity = getEntityAtIndex(i))
            entity->unlink();
    CocosLinkageDelegate::unlink();
}

bool EntityGrid::canPlaceEntityAtPoint(int32_t id, const CCPoint& point) {
    return containsPoint(point) && canPlaceEntityAt(id, coordsForPoint(point));
}

bool EntityGrid::canPlaceEntityAt(int32_t id, const GridSlot& slot) {
    // hasRoomFor(1) is checked even when the entity is already on this grid.
    if (isLocked() || !hasRoomFor(1))
        return false;
    const int32_t index = indexOfCoords(slot);
    if (!isValidIndex(index))
        return false;
    const int32_t held = mSlots[static_cast<size_t>(index)];
    // -1 marks an empty slot; a slot that already holds the same id also counts as free, so
    // placing an entity on its own square passes.
    return held == -1 || held == id;
}

bool EntityGrid::placeEntityAtPoint(int32_t id, const CCPoint& point) {
    return containsPoint(point) && placeEntityAt(id, coordsForPoint(point));
}

bool EntityGrid::placeEntityAt(int32_t id, const GridSlot& slot) {
    Entity* entity = entityFor(id);
    if (entity == nullptr || !hasRoomFor(1))
        return false;
    const auto found = std::find(mSlots.begin(), mSlots.end(), id);
    // If the entity is already on this grid and the target square is its current one, nothing
    // moves, but onEntityPlaced still runs.
    if (found != mSlots.end()) {
        const auto current = static_cast<int32_t>(found - mSlots.begin());
        if (indexOfCoords(slot) != current) {
            if (!removeEntityAtIndex(current))
                return false;
            // A square that refuses the entity gets it back where it was.
            if (!addEntityAt(id, slot)) {
                storeAt(id, current);
                return false;
            }
        }
    } else if (entity->mGrid != nullptr && entity->mGrid != this) {
        // The grid that holds the entity does the move, so its onEntityRemoved and this grid's
        // onEntityAdded run; onEntityPlaced runs after that as well.
        if (!entity->mGrid->moveEntityTo(id, this, slot))
            return false;
    } else if (!addEntityAt(id, slot)) {
        // This branch covers an entity with no grid, or one whose grid is this grid but whose id
        // is not in mSlots.
        return false;
    }
    onEntityPlaced(id, slot);
    return true;
}

bool EntityGrid::moveEntityToFirstFree(int32_t id, EntityGrid* target) {
    GridSlot slot;
    return target != nullptr && target->hasRoomFor(1) && target->getFirstFreeCoords(slot) &&
           moveEntityTo(id, target, slot);
}

bool EntityGrid::moveEntityTo(int32_t id, EntityGrid* target, const GridSlot& slot) {
    // Every check is made on the target before the source is touched, so a refusal here leaves
    // both grids unchanged.
    if (target == nullptr || !target->hasRoomFor(1) || !target->canPlaceEntityAt(id, slot))
        return false;
    const auto found = std::find(mSlots.begin(), mSlots.end(), id);
    const int32_t from = found != mSlots.end() ? static_cast<int32_t>(found - mSlots.begin()) : -1;
    // From -1 means the id is not on this grid; then nothing is removed and nothing is restored.
    if (from >= 0)
        removeEntityAtIndex(from);
    // A target that refuses after all leaves the entity where it was.
    if (!target->addEntityAt(id, slot)) {
        if (from >= 0)
            storeAt(id, from);
        return false;
    }
    // The hooks and the turn stamp run only once the target has accepted the entity. The turn
    // comes from this grid's game.
    onEntityRemoved(id, target);
    target->onEntityAdded(id, this);
    if (Entity* entity = entityFor(id); entity != nullptr && mGame != nullptr)
        entity->mLastGridChangeTurn = mGame->mTurnCount;
    return true;
}

void EntityGrid::onEntityRemoved(int32_t id, EntityGrid* target) {
    Entity* entity = entityFor(id);
    if (!hasLink() || entity == nullptr || target == nullptr)
        return;
    // Only hidden-to-visible and visible-to-hidden moves change the entity's view;
    // visible-to-visible and hidden-to-hidden moves leave it as it is.
    const bool hiddenHere = isFlagSet(cGridHidden);
    const bool hiddenThere = target->isFlagSet(cGridHidden);
    if (hiddenHere && !hiddenThere)
        entity->linkAt(getViewPosition());
    else if (!hiddenHere && hiddenThere)
        entity->unlink();
}

bool EntityGrid::swapSlots(const GridSlot& a, const GridSlot& b) {
    const int32_t first = indexOfCoords(a);
    const int32_t second = indexOfCoords(b);
    if (!isValidIndex(first) || !isValidIndex(second))
        return false;
    // Either slot may be empty (-1). No hooks run and no views are moved here; only the entities'
    // grid and slot fields are rewritten.
    std::swap(mSlots[static_cast<size_t>(first)], mSlots[static_cast<size_t>(second)]);
    for (const int32_t index : {first, second}) {
        if (Entity* entity = getEntityAtIndex(index)) {
            entity->mGrid = this;
            entity->mSlot = coordsOfIndex(index);
        }
    }
    return true;
}
