/*
 * Supplies the built-in scene services, each answering as a game with no scene: no entity view, no
 * tooltip targets, zero touch extents and layout 0. sceneServices hands out the object installed
 * through setSceneServices, or a built-in instance when none is installed.
 */
#include "rules/seams/SceneServices.h"

namespace {

// This pointer is not owned; replacing it or clearing it never deletes the earlier object.
SceneServices* gInstalled = nullptr;

} // namespace

SceneServices::~SceneServices() = default;

CocosEntityLink* SceneServices::createEntityLink(Entity* /*entity*/) {
    return nullptr;
}

void SceneServices::addTooltipTarget(TooltipProtocol* /*target*/) {}
void SceneServices::removeTooltipTarget(TooltipProtocol* /*target*/) {}
void SceneServices::showTooltip(TooltipProtocol* /*target*/) {}
void SceneServices::showTooltipIndicator(TooltipProtocol* /*target*/) {}
void SceneServices::hideTooltipIndicator(TooltipProtocol* /*target*/) {}

cocos2d::CCSize SceneServices::tileTouchHalfExtents() {
    return cocos2d::CCSize(0.0f, 0.0f);
}

void SceneServices::drawGridDebug(const GridDebugDrawing& /*drawing*/) {}

int32_t SceneServices::layoutMode() {
    return 0;
}

void SceneServices::updateCivLeaderboards() {}

std::vector<TooltipProtocol*> SceneServices::tooltipTargets() {
    return {};
}

void SceneServices::playEntityAnimation(Entity* /*entity*/, int32_t /*state*/,
                                        const GridSlot& /*own*/, const GridSlot& /*toward*/,
                                        float /*delay*/, const GridSlot& /*end*/) {}
void SceneServices::playEntityAnimationInPlace(Entity* /*entity*/, int32_t /*state*/,
                                               const GridSlot& /*toward*/, float /*delay*/) {}
void SceneServices::playEntityHitAnimation(Entity* /*entity*/, int32_t /*state*/,
                                           const GridSlot& /*own*/, const GridSlot& /*toward*/) {}

SceneServices& sceneServices() {
    // The built-in instance is created on the first call, even when services are already
    // installed.
    static SceneServices builtIn;
    // The installed pointer is read on every call. A reference taken earlier keeps pointing at
    // whatever object was current then.
    return gInstalled != nullptr ? *gInstalled : builtIn;
}

void setSceneServices(SceneServices* services) {
    // Passing null falls back to the built-in services on the next sceneServices call.
    gInstalled = services;
}
