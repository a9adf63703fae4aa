/*
 * Keeps a grid's slots as entity ids, -1 for empty, with mCount holding how many are occupied.
 * Every add finds an index (firstFreeIndex or indexOfCoords) and goes through storeAt, which
 * refuses an invalid or occupied slot or an id the game cannot resolve, then records the grid and
 * square on the entity and refreshes its view. Removal only empties the slot and lowers the count.
 * A linear grid maps a square to index slot.y and appends one slot whenever none is free.
 */
#include "rules/grid/EntityGrid.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/links/CocosEntityGridLink.h"

#include <algorithm>
#include <new>

EntityGrid::EntityGrid(int32_t owner, Game* game)
    : mOwner(owner), mGame(game), mFlags(cGridFlagCount, false) {}

EntityGrid::~EntityGrid() {
    // The slots are emptied before unlink runs, so unlink meets no entity ids in them.
    mSlots.clear();
    mCount = 0;
    unlink();
}

void EntityGrid::createLink() {
    mLink = new (std::nothrow) CocosEntityGridLink(this);
}

bool EntityGrid::setSize(int32_t width, int32_t height) {
    mWidth = width;
    mHeight = height;
    // A negative side counts as 0 slots; 8 x 9 gives 72 slots, all -1, and the count restarts at
    // 0.
    mSlots.assign(static_cast<size_t>(std::max(0, width) * std::max(0, height)), -1);
    mCount = 0;
    return true;
}

int32_t EntityGrid::getSlotCount() const {
    return static_cast<int32_t>(mSlots.size());
}

Entity* EntityGrid::getEntityAtIndex(int32_t index) const {
    return entityFor(getEntityIdAtIndex(index));
}

int32_t EntityGrid::getEntityIdAt(const GridSlot& slot) const {
    return getEntityIdAtIndex(indexOfCoords(slot));
}

int32_t EntityGrid::getEntityIdAtIndex(int32_t index) const {
    return isValidIndex(index) ? mSlots[static_cast<size_t>(index)] : -1;
}

GridSlot EntityGrid::findEntityCoords(GridSlot& out, int32_t id) const {
    // Left as the default square when no slot holds id.
    out = GridSlot();
    for (int32_t i = 0; i < getSlotCount(); ++i) {
        if (mSlots[static_cast<size_t>(i)] == id) {
            out = coordsOfIndex(i);
            break;
        }
    }
    return out;
}

bool EntityGrid::hasRoomFor(int32_t n) const {
    if (isFlagSet(cGridLinear))
        return true;
    // Widened to 64 bits so the sum and product cannot overflow; 8 x 9 with 71 held fits 1 more
    // but not 2.
    return static_cast<int64_t>(mCount) + n <= static_cast<int64_t>(mWidth) * mHeight;
}

int32_t EntityGrid::getEntityCount() const {
    return mCount;
}

bool EntityGrid::getFirstFreeCoords(GridSlot& out) {
    const int32_t index = firstFreeIndex();
    if (index < 0)
        return false;
    out = coordsOfIndex(index);
    return true;
}

bool EntityGrid::addEntity(int32_t id) {
    return storeAt(id, firstFreeIndex());
}

bool EntityGrid::addEntityAt(int32_t id, const GridSlot& slot) {
    return storeAt(id, indexOfCoords(slot));
}

bool EntityGrid::addUniqueEntity(int32_t id) {
    if (!hasRoomFor(1))
        return false;
    // A full scan, so the cost grows with the slot count.
    if (std::find(mSlots.begin(), mSlots.end(), id) != mSlots.end())
        return false;
    return addEntity(id);
}

bool EntityGrid::addEntities(const std::vector<int32_t>& ids) {
    // Room is checked for the whole batch, yet an entity that fails to store stops the loop with
    // the earlier ones kept.
    if (!hasRoomFor(static_cast<int32_t>(ids.size())))
        return false;
    for (int32_t id : ids)
        if (!addEntity(id))
            return false;
    return true;
}

bool EntityGrid::removeEntity(int32_t id) {
    const auto found = std::find(mSlots.begin(), mSlots.end(), id);
    if (found == mSlots.end())
        return false;
    return removeEntityAtIndex(static_cast<int32_t>(found - mSlots.begin()));
}

bool EntityGrid::removeEntityAtIndex(int32_t index) {
    if (!isValidIndex(index))
        return false;
    // Only a slot that held an entity lowers the count, so the count stays
    // the number of occupied slots.
    if (mSlots[static_cast<size_t>(index)] != -1)
        --mCount;
    mSlots[static_cast<size_t>(index)] = -1;
    return true;
}

void EntityGrid::clampCoords(GridSlot& slot) const {
    // A grid 0 wide or high clamps that axis to -1.
    slot.x = std::min(std::max(slot.x, 0), mWidth - 1);
    slot.y = std::min(std::max(slot.y, 0), mHeight - 1);
}

int32_t EntityGrid::zOrderForCoords(const GridSlot& slot) const {
    // With height 9, row 0 gives ((9 - 0) * 5 + 5) * 2 = 100 and row 8 gives 20, so lower rows
    // draw on top.
    return ((mHeight - slot.y) * 5 + 5) * 2;
}

void EntityGrid::onEntityAdded(int32_t /*id*/, EntityGrid* /*source*/) {}

void EntityGrid::onEntityPlaced(int32_t /*id*/, const GridSlot& /*slot*/) {}

void EntityGrid::showSlotHighlight(int32_t /*id*/) {}

void EntityGrid::clearSlotHighlights(int32_t /*id*/) {}

bool EntityGrid::isFlagSet(int32_t bit) const {
    return bit >= 0 && bit < static_cast<int32_t>(mFlags.size()) &&
           mFlags[static_cast<size_t>(bit)];
}

void EntityGrid::setFlag(int32_t bit, bool on) {
    if (bit >= 0 && bit < static_cast<int32_t>(mFlags.size()))
        mFlags[static_cast<size_t>(bit)] = on;
}

std::string EntityGrid::getName() const {
    return mName;
}

GridSlot EntityGrid::coordsOfIndex(int32_t index) const {
    if (!isValidIndex(index) || mWidth <= 0)
        return GridSlot();
    // Width 8, index 19 gives (3, 2).
    return GridSlot(index % mWidth, index / mWidth);
}

int32_t EntityGrid::indexOfCoords(const GridSlot& slot) const {
    // Not range-checked here; storeAt and getEntityIdAtIndex reject it through isValidIndex.
    if (isFlagSet(cGridLinear))
        return slot.y;
    if (slot.x < 0 || slot.x >= mWidth || slot.y < 0 || slot.y >= mHeight)
        return -1;
    // (3, 2) on width 8 gives 19, the inverse of coordsOfIndex.
    return slot.x + slot.y * mWidth;
}

Entity* EntityGrid::entityFor(int32_t id) const {
    return mGame != nullptr ? mGame->getEntity(id) : nullptr;
}

int32_t EntityGrid::firstFreeIndex() {
    if (!hasRoomFor(1))
        return -1;
    const auto found = std::find(mSlots.begin(), mSlots.end(), -1);
    if (found != mSlots.end())
        return static_cast<int32_t>(found - mSlots.begin());
    if (!isFlagSet(cGridLinear))
        return -1;
    // Only a linear grid grows, one slot at a time, so its slots stay packed from the front.
    mSlots.push_back(-1);
    return getSlotCount() - 1;
}

bool EntityGrid::storeAt(int32_t id, int32_t index) {
    // Refusing an occupied slot keeps each id in at most one slot per store and keeps mCount equal
    // to the occupied slots.
    if (!isValidIndex(index) || !hasRoomFor(1) || mSlots[static_cast<size_t>(index)] != -1)
        return false;
    Entity* entity = entityFor(id);
    if (entity == nullptr)
        return false;
    mSlots[static_cast<size_t>(index)] = id;
    ++mCount;
    entity->mGrid = this;
    entity->mSlot = coordsOfIndex(index);
    // The entity's record is set before its view refreshes, so the view reads the new square.
    entity->refreshView();
    return true;
}

bool EntityGrid::isValidIndex(int32_t index) const {
    return index >= 0 && index < getSlotCount();
}
