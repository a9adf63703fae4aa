/*
 * Shows an owner's tooltip either as a popup over the whole window or as an inline panel. The
 * owner places and fills the background in the constructor. A popup grows into view, swallows
 * touches and closes on any touch. close animates the background away and then calls removeSelf,
 * with mClosing letting this run only once.
 */
#include "scene/widgets/TooltipLayer.h"

#include "rules/seams/TooltipProtocol.h"
#include "scene/sound/SoundPlayback.h"
#include "scene/widgets/ModalTouch.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCSprite.h"

using namespace cocos2d;

namespace {

constexpr float cGrowTime = 0.15f;

CCActionInterval* easedOut(CCActionInterval* action) {
    // The ease-out uses rate 2.0, so each step starts fast and slows down at its end.
    return CCEaseOut::actionWithAction(action, 2.0f);
}

} // namespace

TooltipLayer::TooltipLayer(TooltipProtocol* owner, bool isPopup)
    : mOwner(owner), mIsPopup(isPopup) {
    // The parent the layer is added to holds the only lasting reference.
    autorelease(); // the parent it is added to owns it
    init();
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    mBackground = CCSprite::spriteWithFile("HelpTooltip_BG.png");
    // The background is retained on top of being a child; the destructor releases it.
    mBackground->retain();
    addChild(mBackground, -1);
    if (mIsPopup) {
        // A popup covers the window, and its background starts at the owner's tooltip position
        // before moving.
        setContentSize(win);
        setAnchorPoint(CCPoint(0.5f, 0.5f));
        if (mOwner != nullptr)
            mBackground->setPosition(mOwner->getTooltipPosition());
    } else {
        // Inline, both anchors are top-left and the layer takes the background's size, so the
        // layer's position is the panel's top-left corner.
        setAnchorPoint(CCPoint(0.0f, 1.0f));
        mBackground->setAnchorPoint(CCPoint(0.0f, 1.0f));
        mBackground->setPosition(CCPoint(0.0f, 0.0f));
        setContentSize(mBackground->getContentSize());
    }
    // The owner fills the background after it is placed and before it animates.
    if (mOwner != nullptr)
        mOwner->buildTooltip(mBackground);
    if (mIsPopup) {
        mBackground->setScale(0.5f);
        mBackground->setOpacity(0);
        // Over 0.15 s the background moves to (w/2, 0.55h), grows from 0.5 to 1 and fades in.
        // Example: in a 480x320 window it ends at (240, 176).
        mBackground->runAction(
            CCSpawn::actions(easedOut(CCMoveTo::actionWithDuration(
                                 cGrowTime, CCPoint(win.width * 0.5f, win.height * 0.55f))),
                             easedOut(CCScaleTo::actionWithDuration(cGrowTime, 1.0f)),
                             easedOut(CCFadeIn::actionWithDuration(cGrowTime))));
    } else {
        mBackground->setScale(1.0f);
        mBackground->setOpacity(255);
    }
}

TooltipLayer::~TooltipLayer() {
    ccSafeRelease(mBackground);
}

void TooltipLayer::onEnter() {
    // Only a popup registers for touches; an inline panel takes the layer's default entering.
    if (mIsPopup)
        enterWithTouches(this, this, cTouchPriority);
    else
        CCLayer::onEnter();
}

void TooltipLayer::onExit() {
    if (mIsPopup)
        exitWithTouches(this, this);
    else
        CCLayer::onExit();
}

bool TooltipLayer::ccTouchBegan(CCTouch* /*touch*/, CCEvent* /*event*/) {
    // Any touch anywhere closes the popup. Returning true swallows the touch so it never reaches
    // the board.
    playSoundEffect("sound/UI_Game_Question_Card_OUT.mp3", nullptr, false);
    close();
    return true;
}

void TooltipLayer::ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}
void TooltipLayer::ccTouchEnded(CCTouch* /*touch*/, CCEvent* /*event*/) {}

void TooltipLayer::close() {
    if (mClosing)
        return;
    mClosing = true;
    // Stopping the grow-in first keeps it from fighting the closing run.
    mBackground->stopAllActions();
    // A popup shrinks to 0.9 over 0.15 s while fading out over 0.1 s, so its removal comes after
    // 0.15 s. An inline panel only fades, over 0.1 s.
    CCFiniteTimeAction* away =
        mIsPopup
            ? static_cast<CCFiniteTimeAction*>(CCSpawn::actionOneTwo(
                  CCScaleTo::actionWithDuration(0.15f, 0.9f), CCFadeOut::actionWithDuration(0.1f)))
            : CCFadeOut::actionWithDuration(0.1f);
    // The run is on the background, but removeSelf removes the whole layer, and the cleanup stops
    // whatever is still running.
    mBackground->runAction(CCSequence::actionOneTwo(
        away, CCCallFunc::actionWithTarget(this, callfunc_selector(TooltipLayer::removeSelf))));
}

void TooltipLayer::removeSelf() {
    removeFromParentAndCleanup(true);
}
