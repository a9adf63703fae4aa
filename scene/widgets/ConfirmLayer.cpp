/*
 * Builds a modal confirmation overlay from a full-screen fade, an OK button, a Cancel button and
 * an optional pulsing red message, each growing in on a short schedule. ccTouchBegan claims every
 * touch offered to the layer. OK calls the target's callback with a null argument and then
 * dismisses, while Cancel only dismisses. Dismissing disables both buttons, fades every part out
 * over 0.15 s and removes the layer after 0.2 s. The destructor detaches each part and drops the
 * extra reference the layer holds on it.
 */
#include "scene/widgets/ConfirmLayer.h"

#include "content/BConfig.h"
#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/RegisteredOptions.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/HeaderTextStyle.h"
#include "scene/widgets/ModalTouch.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cmath>

using namespace cocos2d;

namespace {

// The 0.2 s grow to full size with a fade to the opacity.
CCFiniteTimeAction* growIn(uint8_t opacity) {
    return CCSpawn::actionOneTwo(
        CCEaseOut::actionWithAction(CCScaleTo::actionWithDuration(0.2f, 1.0f), 2.0f),
        CCFadeTo::actionWithDuration(0.2f, opacity));
}

constexpr float cMessageBoxWidth = 320.0f;

CCLabelTTF* makeMessageLabel(const char* message) {
    const DropShadowInfo shadow = headerTextShadow();
    const OutlineFillInfo outline =
        headerTextOutline(ccColor4B{255, 255, 255, 255}, ccColor4B{211, 211, 211, 255},
                          ccColor4B{181, 181, 181, 255});
    // The box is at least 320 wide, and as wide as the message's longest
    // line: a longer translation stays on its line (the layer scales the
    // label down to the window) instead of wrapping onto the OK button.
    CCLabelTTF* line =
        CCLabelTTF::labelWithString(message, getHeaderFontName(), 36.0f, &shadow, &outline);
    // A message 250 wide gets a 320 box; one 410.3 wide gets a 411 box.
    const float width = std::max(cMessageBoxWidth, std::ceil(line->getContentSize().width));
    CCLabelTTF* label =
        CCLabelTTF::labelWithString(message, CCSize(width, 42), CCTextAlignmentCenter,
                                    getHeaderFontName(), 36.0f, 16.0f, &shadow, &outline);
    label->setString(message);
    label->setOpacity(255);
    return label;
}

// Takes an owned child off its parent and drops the reference.
template <class T> void dropChild(T*& node) {
    if (node != nullptr) {
        node->removeFromParentAndCleanup(true);
        ccSafeRelease(node);
    }
}

} // namespace

ConfirmLayer::ConfirmLayer(const char* message, SEL_MenuHandler callback, CCObject* target,
                           const char* okLabel, const char* okSound, const char* cancelSound)
    : mCallback(callback), mTarget(target) {
    autorelease(); // the parent it is added to owns it
    init();
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    setContentSize(win);
    setAnchorPoint(CCPoint(0.5f, 0.5f));

    // new leaves one reference and addChild takes another; the destructor's dropChild releases the
    // one the layer keeps.
    mOkButton = new Button("UI/Button-290.png", "UI/Button-290.png", "UI/Button-290-Glow.png",
                           CCPoint(w / 2, h / 2 + 40), okLabel, getHeaderFontName(), 32,
                           Button::insets(6, 6, 6, 6));
    addChild(mOkButton);
    mOkButton->mTapTarget = this;
    mOkButton->mTapSelector = callfunc_selector(ConfirmLayer::onOk);
    if (CCLabelTTF* label = mOkButton->getLabel())
        label->setColor(ccc3(250, 250, 250));

    mCancelButton = new Button("UI/Button-186.png", "UI/Button-186.png", "UI/Button-186-Glow.png",
                               CCPoint(w / 2, h / 2 - 40), localizedCString("Cancel"),
                               getHeaderFontName(), 26, Button::insets(6, 6, 8, 6));
    addChild(mCancelButton);
    mCancelButton->mTapTarget = this;
    mCancelButton->mTapSelector = callfunc_selector(ConfirmLayer::onCancel);
    if (CCLabelTTF* label = mCancelButton->getLabel())
        label->setColor(ccc3(250, 250, 250));

    // A long title or translation is scaled down to stay inside its button.
    for (Button* button : {mOkButton, mCancelButton})
        if (CCLabelTTF* label = button->getLabel(); label != nullptr &&
                                                    button->getContentSize().width > 16.0f)
            fitInto(label, CCSize(button->getContentSize().width - 16.0f, h));
    mOkButton->setScale(0.9f);
    mOkButton->setOpacity(0);
    // With a message, OK stays hidden for 2 s before growing in unless SkipUnspentAPConfirmDelay
    // is set. Without a message it grows in after 0.1 s, as Cancel does.
    appear(mOkButton, message != nullptr, 255);

    mCancelButton->setScale(0.9f);
    mCancelButton->setOpacity(0);
    mCancelButton->runAction(
        CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(0.1f), growIn(255)));

    if (message != nullptr) {
        mMessageLabel = makeMessageLabel(message);
        mMessageLabel->setPosition(CCPoint(w / 2, h / 2 + 110));
        mMessageLabel->setColor(ccc3(255, 50, 50));
        mMessageLabel->retain();
        // The label starts at ten times its size and shrinks to the fitted scale over 0.4 s while
        // fading in.
        mMessageLabel->setScale(10.0f);
        mMessageLabel->setAnchorPoint(CCPoint(0.5f, 0.65f));
        float fit = 1.0f;
        const float textWidth = mMessageLabel->getContentSize().width;
        // In a 480-wide window a 600-wide label scales to 456 / 600 = 0.76; the 24 leaves 12 at
        // each edge.
        if (textWidth > w - 24.0f)
            fit = (w - 24.0f) / textWidth;
        CCFiniteTimeAction* pulse = CCSequence::actionOneTwo(
            CCEaseSineInOut::actionWithAction(CCTintTo::actionWithDuration(1.4f, 255, 0, 0)),
            CCEaseSineInOut::actionWithAction(CCTintTo::actionWithDuration(0.2f, 255, 255, 255)));
        mMessageLabel->runAction(CCSequence::actionOneTwo(
            CCSpawn::actionOneTwo(
                CCEaseIn::actionWithAction(CCScaleTo::actionWithDuration(0.4f, fit), 2.0f),
                CCFadeIn::actionWithDuration(0.4f)),
            CCRepeat::actionWithAction(pulse, 1000000)));
        addChild(mMessageLabel);
    }

    mFade = retainedFullScreenFade();
    mFade->runAction(CCFadeIn::actionWithDuration(0.2f));
    // At z -10 the fade sits behind the buttons and the message.
    addChild(mFade, -10);

    // A null sound argument leaves that button's own mSound.
    if (okSound != nullptr)
        mOkButton->mSound = okSound;
    if (cancelSound != nullptr)
        mCancelButton->mSound = cancelSound;
}

ConfirmLayer::~ConfirmLayer() {
    dropChild(mOkButton);
    dropChild(mCancelButton);
    dropChild(mFade);
    dropChild(mMessageLabel);
}

void ConfirmLayer::onEnter() {
    enterWithTouches(this, this, 0);
}

void ConfirmLayer::onExit() {
    exitWithTouches(this, this);
}

void ConfirmLayer::appear(CCNode* node, bool delayed, uint8_t opacity) {
    if (node == nullptr)
        return;
    CCFiniteTimeAction* first = nullptr;
    if (delayed && !BConfig::instance().isSetById(cOptSkipUnspentAPConfirmDelay)) {
        // The node stays invisible until CCShow runs at the end of the 2 s delay.
        node->setIsVisible(false);
        first = CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(2.0f), CCShow::action());
    } else {
        first = CCDelayTime::actionWithDuration(0.1f);
    }
    node->runAction(CCSequence::actionOneTwo(first, growIn(opacity)));
}

void ConfirmLayer::onOk() {
    answer(nullptr);
}

void ConfirmLayer::answer(CCObject* argument) {
    // The callback may take the layer off the scene; it stays alive until
    // this call ends.
    retain();
    if (mTarget != nullptr && mCallback != nullptr)
        (mTarget->*mCallback)(argument);
    // A callback that already removed the layer leaves it not running, so it is not dismissed a
    // second time.
    if (getIsRunning())
        dismiss();
    // Balances the retain above. This may free the layer, so nothing may follow it.
    release();
}

void ConfirmLayer::onCancel() {
    dismiss();
}

void ConfirmLayer::dismiss() {
    // A subclass may have taken either button away.
    for (Button* button : {mOkButton, mCancelButton})
        if (button != nullptr)
            button->setEnabled(false);
    for (CCNode* node :
         {static_cast<CCNode*>(mFade), static_cast<CCNode*>(mOkButton),
          static_cast<CCNode*>(mCancelButton), static_cast<CCNode*>(mMessageLabel)}) {
        if (node != nullptr)
            node->runAction(CCFadeTo::actionWithDuration(0.15f, 0));
    }
    // The 0.2 s wait outlasts the 0.15 s fades before the layer removes itself.
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(0.2f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(ConfirmLayer::removeSelf))));
}

void ConfirmLayer::removeSelf() {
    // Cleanup stops the layer's actions. The parent's release may then destroy the layer and run
    // the destructor.
    removeFromParentAndCleanup(true);
}

bool ConfirmLayer::ccTouchBegan(CCTouch* /*touch*/, CCEvent* /*event*/) {
    // Returning true claims the touch, so whatever lies beneath never sees it; the move and end
    // handlers do nothing.
    return true;
}

void ConfirmLayer::ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}
void ConfirmLayer::ccTouchEnded(CCTouch* /*touch*/, CCEvent* /*event*/) {}
