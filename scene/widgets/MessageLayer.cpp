/*
 * Builds the whole notice in the constructor and closes it on the first touch that ends. The
 * colour layer stays invisible through its blend, while the splash and the text are its children.
 * dismiss runs a fade and then removeSelf, with mDismissing making sure this happens once.
 */
#include "scene/widgets/MessageLayer.h"

#include "content/BConfig.h"
#include "content/FontNames.h"
#include "content/RegisteredOptions.h"
#include "scene/widgets/HeaderTextStyle.h"
#include "scene/widgets/ModalTouch.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCSequence.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

using namespace cocos2d;

namespace {

// Room kept between a notice's text and the scene's edges.
constexpr float cMargin = 12.0f;

// With the TTF option, a centred 480x200 label at size 32 with the header shadow and a cyan
// outline fill. Otherwise the bitmap font, tinted cyan. A label that fails to build comes back
// null, and then no text is shown.
CCNode* makeText(const char* message) {
    if (BConfig::instance().isSetById(cOptOnlyUseTTF)) {
        const DropShadowInfo shadow = headerTextShadow();
        const OutlineFillInfo outline(ccColor4B{0, 150, 150, 255}, 0.5f,
                                      ccColor4B{0, 240, 240, 255});
        return CCLabelTTF::labelWithString(message, CCSize(480, 200), CCTextAlignmentCenter,
                                           getHeaderFontName(), 32.0f, 16.0f, &shadow, &outline);
    }
    CCLabelBMFont* label = CCLabelBMFont::labelWithString(message, "BigNotify.fnt");
    if (label != nullptr) {
        label->setColor(ccc3(0, 255, 255));
        label->setString(message);
    }
    return label;
}

} // namespace

MessageLayer::MessageLayer(const char* message) {
    // The new reference goes to the pool, so only the parent's retain keeps the layer alive.
    autorelease(); // the scene it is added to owns it
    initWithColor(ccColor4B{255, 255, 255, 255});
    // Blending with zero and one makes the white colour add nothing to the screen.
    setBlendFunc(ccBlendFunc{kCCBlendZero, kCCBlendOne});
    const CCSize size = getContentSize();
    const float w = size.width;
    const float h = size.height;

    CCSprite* background = CCSprite::spriteWithFile("UI/BackSplash-hd.png");
    background->setPosition(CCPoint(w / 2, h / 2));
    // The splash is scaled to the window's width, keeping its aspect ratio; an image with no width
    // is left unscaled.
    if (background->getContentSize().width > 0)
        background->setScale(w / background->getContentSize().width);
    addChild(background);

    if (message != nullptr)
        mText = makeText(message);
    if (mText != nullptr) {
        mText->setPosition(CCPoint(w / 2, h / 2));
        // Example: a 480x320 window leaves 456x296, so a label 600 wide is scaled to 0.76.
        fitInto(mText, CCSize(w - 2 * cMargin, h - 2 * cMargin));
        addChild(mText);
    }
    runAction(CCFadeIn::actionWithDuration(0.1f));
}

void MessageLayer::onEnter() {
    // The layer registers at priority 0 and swallows touches.
    enterWithTouches(this, this, 0);
}

void MessageLayer::onExit() {
    exitWithTouches(this, this);
}

// Claiming every touch keeps it off the board, and it is also what brings ccTouchEnded here.
bool MessageLayer::ccTouchBegan(CCTouch* /*touch*/, CCEvent* /*event*/) {
    return true;
}

void MessageLayer::ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}

void MessageLayer::ccTouchEnded(CCTouch* /*touch*/, CCEvent* /*event*/) {
    dismiss();
}

void MessageLayer::dismiss() {
    // A touch that ends during the fade does nothing more.
    if (mDismissing)
        return;
    mDismissing = true;
    runAction(CCSequence::actionOneTwo(
        CCFadeOut::actionWithDuration(0.1f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(MessageLayer::removeSelf))));
}

void MessageLayer::removeSelf() {
    // Cleanup stops the layer's actions, and the removal gives up the parent's reference.
    removeFromParentAndCleanup(true);
}
