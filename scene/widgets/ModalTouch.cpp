/*
 * Holds the enter and leave steps shared by modal nodes and their fade. The delegate is registered
 * before the base onEnter runs and removed before the base onExit runs.
 */
#include "scene/widgets/ModalTouch.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCTouchDispatcher.h"
#include "platform/render/CCSprite.h"

using namespace cocos2d;

void enterWithTouches(CCNode* node, CCTouchDelegate* delegate, int priority) {
    // Swallowing means a touch this delegate claims is not offered to any later delegate.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(delegate, priority, true);
    // The qualified call runs the base version, so calling it from the node's own override does
    // not recurse.
    node->CCNode::onEnter();
}

void exitWithTouches(CCNode* node, CCTouchDelegate* delegate) {
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(delegate);
    node->CCNode::onExit();
}

CCSprite* retainedFullScreenFade() {
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCSprite* fade = CCSprite::spriteWithFile("UI/FullScreenFade.png");
    fade->setPosition(CCPoint(win.width / 2, win.height / 2));
    const CCSize size = fade->getContentSize();
    if (size.width > 0 && size.height > 0) {
        // The factor of 1.05 leaves a margin past every edge of the window.
        fade->setScaleX(1.05f * win.width / size.width);
        fade->setScaleY(1.05f * win.height / size.height);
    }
    fade->retain();
    return fade;
}
