/*
 * Gives tooltip objects their default behaviour. Showing a tooltip and showing or hiding its
 * indicator are forwarded to whichever scene services are current. The hit test is a square around
 * getTooltipPosition. Destruction tears down a retained indicator before the object is
 * unregistered.
 */
#include "rules/seams/TooltipProtocol.h"

#include "rules/seams/SceneServices.h"

#include "platform/engine/CCNode.h"

#include <cmath>

TooltipProtocol::~TooltipProtocol() {
    if (mTooltipIndicator != nullptr) {
        mTooltipIndicator->removeFromParentAndCleanup(true);
        cocos2d::ccSafeRelease(mTooltipIndicator);
    }
    // The object is unregistered last, after its indicator node has been removed and released.
    sceneServices().removeTooltipTarget(this);
}

cocos2d::CCPoint TooltipProtocol::getTooltipIndicatorPosition() const {
    return getTooltipPosition();
}

void TooltipProtocol::showTooltip() {
    sceneServices().showTooltip(this);
}

void TooltipProtocol::buildTooltip(cocos2d::CCNode* /*layer*/) {}

bool TooltipProtocol::hitTestTooltip(const cocos2d::CCPoint& point) const {
    const cocos2d::CCPoint anchor = getTooltipPosition();
    // For example, an anchor at (100, 50) takes (120, 30), since both differences are exactly 20,
    // and misses (121, 50).
    return std::fabs(point.x - anchor.x) <= 20.0f && std::fabs(point.y - anchor.y) <= 20.0f;
}

void TooltipProtocol::showTooltipIndicator() {
    sceneServices().showTooltipIndicator(this);
}

void TooltipProtocol::hideTooltipIndicator() {
    sceneServices().hideTooltipIndicator(this);
}
