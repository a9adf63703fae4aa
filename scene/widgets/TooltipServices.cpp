/*
 * Implements the scene services' tooltip calls on gTooltipManager and the game scene's node.
 * Registration is forwarded to the manager, and a pop-up is a new TooltipLayer added to the scene.
 * An indicator is a sprite created hidden on the scene and stored in the target's
 * mTooltipIndicator, where the manager animates it.
 */
#include "scene/widgets/TooltipServices.h"

#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/TooltipProtocol.h"
#include "scene/widgets/TooltipLayer.h"
#include "scene/widgets/TooltipManager.h"

#include "platform/render/CCSprite.h"
#include "platform/render/CCTexture2D.h"

using namespace cocos2d;

namespace {

// The game scene's node, or null outside a game.
CCNode* sceneNode() {
    return gGameScene != nullptr ? gGameScene->getSceneNode() : nullptr;
}

} // namespace

void TooltipServices::addTooltipTarget(TooltipProtocol* target) {
    gTooltipManager.addTarget(target);
}

void TooltipServices::removeTooltipTarget(TooltipProtocol* target) {
    gTooltipManager.removeTarget(target);
}

void TooltipServices::showTooltip(TooltipProtocol* target) {
    CCNode* scene = sceneNode();
    if (target == nullptr || scene == nullptr)
        return;
    // The scene takes ownership of the layer; nothing here keeps a pointer to it.
    scene->addChild(new TooltipLayer(target, true), cPopupZOrder);
}

void TooltipServices::showTooltipIndicator(TooltipProtocol* target) {
    CCNode* scene = sceneNode();
    // A target gets at most one indicator, and a kind with no texture gets none.
    if (target == nullptr || scene == nullptr || target->mTooltipIndicator != nullptr)
        return;
    CCTexture2D* texture = gTooltipManager.indicatorTexture(target->mTooltipKind);
    if (texture == nullptr)
        return;
    CCSprite* indicator = CCSprite::spriteWithTexture(texture);
    // The extra retain keeps the target's pointer to the sprite valid alongside the scene's
    // ownership; hideTooltipIndicator releases it.
    indicator->retain();
    indicator->setScale(0.75f);
    // Transparent and hidden until beginTooltipMode positions it and fades it in.
    indicator->setOpacity(0);
    indicator->setIsVisible(false);
    scene->addChild(indicator, TooltipManager::cIndicatorZOrder);
    target->mTooltipIndicator = indicator;
}

void TooltipServices::hideTooltipIndicator(TooltipProtocol* target) {
    if (target == nullptr)
        return;
    if (sceneNode() != nullptr && target->mTooltipIndicator != nullptr) {
        target->mTooltipIndicator->removeFromParentAndCleanup(true);
        ccSafeRelease(target->mTooltipIndicator);
    }
    // Unregistered in every case, even with no scene or no indicator.
    gTooltipManager.removeTarget(target);
}

std::vector<TooltipProtocol*> TooltipServices::tooltipTargets() {
    return gTooltipManager.targets();
}
