/*
 * Sets up a player's rack grid, builds its view, and puts each arriving tile into state
 * OnTileRack.
 */
#include "rules/grid/TileRack.h"

#include "rules/entity/Entity.h"
#include "rules/links/CocosTileRackLink.h"

#include <new>

TileRack::TileRack(int32_t owner, Game* game) : EntityGrid(owner, game) {
    mGridType = cGridTileRack;
    mName = "\"Tilerack\"";
}

void TileRack::createLink() {
    mLink = new (std::nothrow) CocosTileRackLink(this);
}

int32_t TileRack::zOrderForCoords(const GridSlot& slot) const {
    // With height 2, row 0 gets 130 and row 1 gets 120.
    return ((mHeight - slot.y) * 5 + 55) * 2;
}

void TileRack::onEntityAdded(int32_t id, EntityGrid* /*source*/) {
    Entity* entity = entityFor(id);
    if (entity != nullptr && entity->mState != cStateOnTileRack)
        entity->changeState(cStateOnTileRack);
}
