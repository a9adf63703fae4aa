// The scene's part of the input: the players' health numbers while the board
// is touched, the fake cursors of video capture, and the Back key. Picking
// up and dragging tiles belongs to the bound game and the entity views.

#include "scene/GameScene.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "rules/game/Game.h"
#include "rules/grid/GameBoard.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSet.h"
#include "platform/engine/CCSpawn.h"
#include "platform/engine/CCTouch.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cstdio>

using namespace cocos2d;

namespace {

// Z order given to each cursor sprite, so it draws over any child added with a lower order.
constexpr int cFakeCursorZOrder = 100000;

// Turns a touch's view position into the GL coordinates that setPosition uses on scene children.
CCPoint glLocation(const CCTouch* touch) {
    return CCDirector::sharedDirector()->convertToGL(touch->locationInView());
}

// Fades a health label to an opacity.
void fadeLabel(CCLabelTTF* label, uint8_t opacity) {
    if (label == nullptr)
        return;
    // Running fades stop first, so a quick touch and lift ends at the opacity asked for last, 255
    // or 0, instead of letting two fades overlap.
    label->stopAllActions();
    label->runAction(CCFadeTo::actionWithDuration(0.075f, opacity));
}

} // namespace

// Only the touch with id 0 counts. A second finger neither shows nor hides the numbers. A null
// set, or a set with no CCTouch in it, gives false.
bool GameScene::hasPrimaryTouch(const CCSet* touches) {
    if (touches == nullptr)
        return false;
    return std::any_of(touches->begin(), touches->end(), [](CCObject* object) {
        const auto* touch = dynamic_cast<const CCTouch*>(object);
        return touch != nullptr && touch->getId() == 0;
    });
}

void GameScene::showHealthNumbers() {
    // A replay never shows the numbers. Hiding has no replay check, so numbers shown before a
    // replay are still hidden at the lift.
    if (mGame == nullptr || mGame->isReplaying())
        return;
    if (mGame->mGameBoard != nullptr)
        mGame->mGameBoard->showEntityOverlays();
    fadeLabel(mLocalHealthLabel, 255);
    fadeLabel(mOpponentHealthLabel, 255);
}

void GameScene::hideHealthNumbers() {
    if (mGame == nullptr)
        return;
    if (mGame->mGameBoard != nullptr)
        mGame->mGameBoard->hideEntityOverlays();
    fadeLabel(mLocalHealthLabel, 0);
    fadeLabel(mOpponentHealthLabel, 0);
}

void GameScene::ccTouchesBegan(CCSet* touches, CCEvent*) {
    if (touches == nullptr)
        return;
    if (hasPrimaryTouch(touches))
        showHealthNumbers();
    // With the fake-cursor option unset, a touch only shows the health numbers.
    if (!BConfig::instance().isSetById(cOptFakeCursor))
        return;
    for (CCObject* object : *touches) {
        auto* touch = dynamic_cast<CCTouch*>(object);
        if (touch == nullptr)
            continue;
        // Each new touch in the set gets its own sprite, so two fingers give two cursors.
        CCSprite* cursor = CCSprite::spriteWithFile("UI/FakeCursor.png");
        if (cursor == nullptr)
            continue;
        addChild(cursor, cFakeCursorZOrder);
        // The vector holds its own reference on the cursor and on the touch until
        // releaseFakeCursors. The moved and ended handlers find an entry by comparing the stored
        // touch pointer.
        cursor->retain();
        cursor->setPosition(glLocation(touch));
        // The cursor starts transparent and fades in over 0.05 s at the touch point.
        cursor->setOpacity(0);
        cursor->runAction(CCFadeIn::actionWithDuration(0.05f));
        touch->retain();
        mFakeCursors.emplace_back(cursor, touch);
    }
}

// Each moved touch that has a tracked cursor carries it along. Touches begun with the option
// unset, or whose sprite failed to load, have no entry and are ignored.
void GameScene::ccTouchesMoved(CCSet* touches, CCEvent*) {
    if (touches == nullptr)
        return;
    for (CCObject* object : *touches) {
        auto found = std::find_if(mFakeCursors.begin(), mFakeCursors.end(),
                                  [object](const auto& pair) { return pair.second == object; });
        if (found != mFakeCursors.end())
            found->first->setPosition(glLocation(found->second));
    }
}

// hasPrimaryTouch and releaseFakeCursors both return at once on a null set.
void GameScene::ccTouchesEnded(CCSet* touches, CCEvent*) {
    if (hasPrimaryTouch(touches))
        hideHealthNumbers();
    releaseFakeCursors(touches);
}

void GameScene::ccTouchesCancelled(CCSet* touches, CCEvent* event) {
    // A cancelled touch is handled exactly like a lifted one: the numbers hide and its cursor
    // goes.
    ccTouchesEnded(touches, event);
}

void GameScene::releaseFakeCursors(const CCSet* touches) {
    if (touches == nullptr)
        return;
    for (CCObject* object : *touches) {
        auto found = std::find_if(mFakeCursors.begin(), mFakeCursors.end(),
                                  [object](const auto& pair) { return pair.second == object; });
        if (found == mFakeCursors.end())
            continue;
        CCSprite* cursor = found->first;
        // Fades out while scaling to 2 over the same 0.2 s, then removeNodeFromScene takes the
        // sprite off the scene. As a child it stays alive after the releases below.
        cursor->runAction(
            CCSequence::actions(CCSpawn::actions(CCFadeOut::actionWithDuration(0.2f),
                                                 CCScaleTo::actionWithDuration(0.2f, 2.0f)),
                                CCCallFuncN::actionWithTarget(
                                    this, callfuncN_selector(GameScene::removeNodeFromScene))));
        found->second->release();
        // The entry is then removed by moving the last pair into its slot and popping, so the
        // order changes. The pointer lookup does not depend on order.
        cursor->release();
        *found = mFakeCursors.back();
        mFakeCursors.pop_back();
    }
}

void GameScene::keyBackClicked() {
    // Logs to stdout and flushes at once, then passes the bound game a touch cancel with null
    // touch and event.
    std::fputs("keybackclicked.\n", stdout);
    std::fflush(stdout);
    if (mGame != nullptr)
        mGame->ccTouchCancelled(nullptr, nullptr);
}
