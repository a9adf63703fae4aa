/*
 * Keeps the registered tooltip targets and runs tooltip mode. beginTooltipMode shows each target's
 * indicator and registers the manager as a swallowing touch delegate at priority -10. The next
 * touch picks the target whose tooltip position is nearest, within cPickRadius, and then
 * endTooltipMode unregisters the manager and animates the indicators away. Indicator textures are
 * loaded per kind on first use and retained until releaseTextures. Targets are held as raw
 * pointers and are not retained.
 */
#include "scene/widgets/TooltipManager.h"

#include "rules/seams/TooltipProtocol.h"
#include "scene/sound/SoundPlayback.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCNode.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/engine/CCTouch.h"
#include "platform/engine/CCTouchDispatcher.h"
#include "platform/render/CCTexture2D.h"
#include "platform/render/CCTextureCache.h"

#include <algorithm>
#include <cstdio>

using namespace cocos2d;

// The single manager that TooltipServices forwards to; its destructor releases the cached
// indicator textures.
TooltipManager gTooltipManager;

namespace {

// Image of each indicator kind, indexed by the kind number passed to indicatorTexture.
constexpr const char* cIndicatorImages[] = {"UI_Tooltip.png", "UI_Tooltip2.png", "UI_Tooltip3.png",
                                            "UI_Tooltip4.png"};
constexpr int cPickPriority = -10;
constexpr float cIndicatorFade = 0.25f;

} // namespace

TooltipManager::~TooltipManager() {
    releaseTextures();
}

// Null and duplicates are refused with false, so each target appears at most once in mTargets.
bool TooltipManager::addTarget(TooltipProtocol* target) {
    if (target == nullptr || std::find(mTargets.begin(), mTargets.end(), target) != mTargets.end())
        return false;
    mTargets.push_back(target);
    return true;
}

// True for any non-null target, whether or not it was registered; std::erase removes every copy.
bool TooltipManager::removeTarget(TooltipProtocol* target) {
    if (target == nullptr)
        return false;
    std::erase(mTargets, target);
    return true;
}

// Out-of-range kinds give null. The first call for a kind loads the image through the texture
// cache and retains it, and later calls return the cached pointer. A failed load stays null and is
// tried again on the next call.
CCTexture2D* TooltipManager::indicatorTexture(int32_t kind) {
    if (kind < 0 || kind >= int32_t(mIndicatorTextures.size()))
        return nullptr;
    CCTexture2D*& texture = mIndicatorTextures[size_t(kind)];
    if (texture == nullptr) {
        texture = CCTextureCache::sharedTextureCache()->addImage(cIndicatorImages[kind]);
        if (texture != nullptr)
            texture->retain();
    }
    return texture;
}

void TooltipManager::beginTooltipMode() {
    for (TooltipProtocol* target : mTargets) {
        CCNode* indicator = target != nullptr ? target->mTooltipIndicator : nullptr;
        if (indicator == nullptr)
            continue;
        // Stopping a running fade-out first keeps its closing hide from hiding the indicator again
        // after it reappears.
        indicator->stopAllActions();
        indicator->setPosition(target->getTooltipIndicatorPosition());
        indicator->setIsVisible(true);
        indicator->runAction(CCFadeIn::actionWithDuration(cIndicatorFade));
    }
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    // Checked so that a second begin does not register the manager twice. Passing true swallows
    // each touch, so handlers with a higher priority number never see it.
    if (!dispatcher->isRegistered(this))
        dispatcher->addTargetedDelegate(this, cPickPriority, true);
}

void TooltipManager::endTooltipMode() {
    // Removed first, so touches after the mode ends go to the scene again.
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    for (TooltipProtocol* target : mTargets) {
        CCNode* indicator = target != nullptr ? target->mTooltipIndicator : nullptr;
        if (indicator == nullptr) {
            std::printf("  WTF\n");
            continue;
        }
        indicator->stopAllActions();
        // Shrinks to half size while fading out over 0.25 s, eased out at rate 2, and then hides
        // the indicator.
        CCFiniteTimeAction* away =
            CCSpawn::actionOneTwo(CCScaleTo::actionWithDuration(cIndicatorFade, 0.5f),
                                  CCFadeOut::actionWithDuration(cIndicatorFade));
        indicator->runAction(CCSequence::actionOneTwo(
            CCEaseOut::actionWithAction(static_cast<CCActionInterval*>(away), 2.0f),
            CCHide::action()));
    }
    std::fflush(stdout);
}

bool TooltipManager::ccTouchBegan(CCTouch* touch, CCEvent* /*event*/) {
    const CCPoint p = CCDirector::sharedDirector()->convertToScene(touch->locationInView());
    TooltipProtocol* best = nullptr;
    // Starting at the squared radius keeps only targets strictly inside cPickRadius, and the
    // strict comparison keeps the earlier of two equally near targets. Example: a touch at (100,
    // 100) and a tooltip position at (103, 104) give d2 = 9 + 16 = 25. That target is picked when
    // 25 is below the radius squared and below every earlier target's d2.
    float bestDistance2 = cPickRadius * cPickRadius;
    for (TooltipProtocol* target : mTargets) {
        if (target == nullptr)
            continue;
        const CCPoint q = target->getTooltipPosition();
        const float dx = p.x - q.x;
        const float dy = p.y - q.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 < bestDistance2) {
            best = target;
            bestDistance2 = d2;
        }
    }
    // Any touch ends tooltip mode, whether or not it hits a target. The sound tells which, and
    // returning true swallows the touch either way.
    if (best != nullptr)
        best->showTooltip();
    endTooltipMode();
    playSoundEffect(best != nullptr ? "sound/UI_Game_Question_Card_IN.mp3"
                                    : "sound/UI_Game_Tooltip_Hide.mp3",
                    nullptr, false);
    return true;
}

// Forgets every target and drops the cached textures.
void TooltipManager::purge() {
    mTargets.clear();
    releaseTextures();
}

void TooltipManager::releaseTextures() {
    for (CCTexture2D*& texture : mIndicatorTextures)
        ccSafeRelease(texture);
}
