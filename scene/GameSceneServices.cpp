/*
 * Passes the rules' layout and entity-animation requests to the scene side. Each animation call
 * finds the entity's EntityView by casting its link; when there is none, a state that
 * EntityView::reportsStep accepts still goes through EntityView::reportStepWithoutView with the
 * same delay.
 */
#include "scene/GameSceneServices.h"

#include "scene/EntityView.h"
#include "scene/GameScene.h"

#include "rules/entity/Entity.h"

namespace {

// Null for a null entity, and also when the entity's link is not an EntityView, since the
// dynamic_cast then fails.
EntityView* viewOf(const Entity* entity) {
    return entity != nullptr ? dynamic_cast<EntityView*>(entity->getEntityLink()) : nullptr;
}

} // namespace

int32_t GameSceneServices::layoutMode() {
    return GameScene::layoutMode();
}

// A null entity gets no link; any other gets a fresh EntityView.
CocosEntityLink* GameSceneServices::createEntityLink(Entity* entity) {
    return entity != nullptr ? new EntityView(entity) : nullptr;
}

void GameSceneServices::playEntityAnimation(Entity* entity, int32_t state, const GridSlot& own,
                                            const GridSlot& toward, float delay,
                                            const GridSlot& end) {
    // Without a view, only step-reporting states are passed on, with their delay; any other state
    // is dropped.
    if (EntityView* view = viewOf(entity))
        view->playAnimation(state, own, toward, delay, end);
    else if (entity != nullptr && EntityView::reportsStep(state))
        EntityView::reportStepWithoutView(*entity, delay);
}

void GameSceneServices::playEntityAnimationInPlace(Entity* entity, int32_t state,
                                                   const GridSlot& toward, float delay) {
    if (EntityView* view = viewOf(entity))
        view->playAnimationInPlace(state, toward, delay);
    else if (entity != nullptr && EntityView::reportsStep(state))
        EntityView::reportStepWithoutView(*entity, delay);
}

void GameSceneServices::playEntityHitAnimation(Entity* entity, int32_t state, const GridSlot& own,
                                               const GridSlot& toward) {
    // Unlike the two calls above, a hit has no fallback: without a view nothing happens.
    if (EntityView* view = viewOf(entity))
        view->playHitAnimation(state, own, toward);
}
