/*
 * Builds a health bar and drives it. init makes the progress timer and stacks the effect bar, the
 * warning and the background under it as its children at z -1, -2 and -3, each fitted to its size.
 * setPercentage stops all running changes, then either sets both timers at once or schedules the
 * node's show-and-fade run, the bar's jump and the effect bar's eased catch-up.
 * setLowHealthWarning starts or stops the pulse, with mLowPulsing keeping a running pulse from
 * restarting. Each part is retained on top of being a child, and the destructor gives those
 * references back.
 */
#include "scene/widgets/HealthBar.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCMutableArray.h"
#include "platform/engine/CCProgressFromTo.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/render/CCProgressTimer.h"
#include "platform/render/CCSprite.h"

using namespace cocos2d;

HealthBar::~HealthBar() {
    // Each part was retained once in init; a part that init never reached is still null and is
    // skipped.
    for (CCNode* node : std::initializer_list<CCNode*>{mBar, mEffectBar, mLowWarning, mBackground})
        if (node != nullptr)
            node->release();
}

void HealthBar::fitToBar(CCNode* child) const {
    const CCSize bar = mBar->getContentSize();
    const CCPoint anchor = mBar->getAnchorPoint();
    // The child sits at the bar's anchor point in the bar's own space and takes the same anchor,
    // so with the scale below it covers the bar exactly. Example: a 100x10 bar anchored (0, 0.5)
    // puts the child at (0, 5), and a 50x20 child is scaled 2 x 0.5.
    child->setPosition(CCPoint(anchor.x * bar.width, anchor.y * bar.height));
    child->setAnchorPoint(anchor);
    const CCSize size = child->getContentSize();
    // A child with no size keeps its scale, which avoids a division by zero.
    if (size.width > 0 && size.height > 0) {
        child->setScaleX(bar.width / size.width);
        child->setScaleY(bar.height / size.height);
    }
}

bool HealthBar::init(CCTexture2D* texture, const CCPoint& anchor, int type) {
    if (texture == nullptr)
        return false;
    mBar = CCProgressTimer::progressWithTexture(texture);
    if (mBar == nullptr)
        return false;
    addChild(mBar);
    mBar->setType(CCProgressTimerType(type));
    mBar->setAnchorPoint(anchor);
    // This retain is balanced by the destructor, so the part outlives its removal from the tree.
    mBar->retain();

    mEffectBar = CCProgressTimer::progressWithFile("UI/Health-EffectBar.png");
    // At z -1 it is drawn under the bar, so after a drop it still shows the old level beside the
    // bar until its delayed catch-up ends.
    mBar->addChild(mEffectBar, -1);
    mEffectBar->setType(CCProgressTimerType(type));
    fitToBar(mEffectBar);
    mEffectBar->retain();

    mLowWarning = CCSprite::spriteWithFile("UI/Health-LowWarning.png");
    mBar->addChild(mLowWarning, -2);
    // It starts invisible; only setLowHealthWarning makes it pulse.
    mLowWarning->setOpacity(0);
    fitToBar(mLowWarning);
    mLowWarning->retain();

    mBackground = CCSprite::spriteWithFile("UI/Health-Background.png");
    mBar->addChild(mBackground, -3);
    fitToBar(mBackground);
    mBackground->retain();
    return true;
}

void HealthBar::setPercentage(float percent, bool animate, float delay) {
    if (mBar == nullptr)
        return;
    // Only a banner's bar can warn. Example: 20 % with mShowAlways set turns the pulse on, while a
    // unit's bar always turns it off.
    setLowHealthWarning(mShowAlways && percent < cLowHealthPercent, delay);
    // Stopping the earlier runs first keeps a quick second change from being overwritten by the
    // first change's late steps.
    stopAllActions();
    mBar->stopAllActions();
    mEffectBar->stopAllActions();
    if (!animate) {
        mBar->setPercentage(percent);
        mEffectBar->setPercentage(percent);
        return;
    }
    // This is read after the stop, so an interrupted change starts from wherever the bar was left.
    const float old = mBar->getPercentage();
    // A unit's bar fades to 0 over 0.1 s and hides. Adding the 0.1 s fade-in, the 1.0 s wait and
    // this step gives the 1.2 s on show after the delay.
    CCFiniteTimeAction* ending =
        mShowAlways ? static_cast<CCFiniteTimeAction*>(CCShow::action())
                    : CCSequence::actions(CCFadeTo::actionWithDuration(0.1f, 0), CCHide::action());
    CCAction* show = CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCShow::action(),
                                         CCFadeTo::actionWithDuration(0.1f, 255),
                                         CCDelayTime::actionWithDuration(1.0f), ending);
    show->setTag(cChangeActionTag);
    runAction(show);
    // The bar jumps in 0.01 s once the delay ends. The effect bar starts 0.4 s later and eases
    // over 0.2 s, so it finishes at delay + 0.6 s.
    mBar->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                        CCProgressFromTo::actionWithDuration(0.01f, old, percent)));
    mEffectBar->runAction(
        CCSequence::actions(CCDelayTime::actionWithDuration(delay + 0.4f),
                            CCEaseOut::actionWithAction(
                                CCProgressFromTo::actionWithDuration(0.2f, old, percent), 2.0f)));
}

bool HealthBar::isShowingChange() {
    // The tagged run leaves the node when it ends, so this turns false about 1.2 s after the
    // delay.
    return getActionByTag(cChangeActionTag) != nullptr;
}

void HealthBar::setLowHealthWarning(bool on, float delay) {
    if (mLowWarning == nullptr)
        return;
    if (on) {
        // A running pulse is left alone (a pending hide is not one).
        if (mLowPulsing)
            return;
        // The flag stays set until an off call; the pulse itself never clears it.
        mLowPulsing = true;
        mLowWarning->stopAllActions();
        // Each pulse lasts 1.7 s, rising to 178 of 255 and falling back to 0. Repeating it
        // 1,000,000 times keeps it running for about 1.7 million seconds.
        CCFiniteTimeAction* pulse = CCSequence::actions(
            CCEaseSineInOut::actionWithAction(CCFadeTo::actionWithDuration(0.75f, 178)),
            CCEaseSineInOut::actionWithAction(CCFadeTo::actionWithDuration(0.95f, 0)));
        mLowWarning->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                                   CCShow::action(),
                                                   CCRepeat::actionWithAction(pulse, 1000000)));
        return;
    }
    mLowPulsing = false;
    mLowWarning->stopAllActions();
    // The warning vanishes at once; only hiding it waits for the delay.
    mLowWarning->setOpacity(0);
    mLowWarning->runAction(
        CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCHide::action()));
}

void HealthBar::setOpacity(uint8_t opacity) {
    CCMutableArray<CCNode*>* children = getChildren();
    // Only direct children are reached, and a child without an RGBA side is skipped.
    for (size_t i = 0; i < children->count(); ++i)
        if (CCRGBAProtocol* rgba = ccRGBAProtocolOf(children->getObjectAtIndex(i)))
            rgba->setOpacity(opacity);
    // The value is stored whatever the children are, so getOpacity returns the last value set.
    mOpacity = opacity;
}
