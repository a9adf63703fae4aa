/*
 * Sets up a player's graveyard as a hidden linear grid and turns each arriving live entity dead.
 * An entity that is already dead is left as is, so its state change is not repeated.
 */
#include "rules/grid/Graveyard.h"

#include "rules/entity/Entity.h"
#include "rules/links/CocosEntityLink.h"

Graveyard::Graveyard(int32_t owner, Game* game) : EntityGrid(owner, game) {
    mGridType = cGridGraveyard;
    mName = "\"Graveyard\"";
    setFlag(cGridLinear, true);
    setFlag(cGridHidden, true);
}

void Graveyard::onEntityAdded(int32_t id, EntityGrid* /*source*/) {
    Entity* entity = entityFor(id);
    if (entity == nullptr || entity->mState == cStateDead)
        return;
    if (CocosEntityLink* view = entity->getEntityLink())
        view->hideTooltipIndicator();
    entity->changeState(cStateDead);
}
