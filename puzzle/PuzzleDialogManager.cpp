/*
 * Runs a script's speech bubbles and arrows on a layer over the board, with a full-window
 * darkening sprite that fades in behind tap-to-close bubbles. Bubbles are kept by name in a map
 * that owns them, and the shown ones are listed by raw pointer in the order they were shown.
 * Arrows are kept by index in a vector, and at most one is marked current. Script results build
 * bubbles and arrows through addDialog and addArrow and then show them by name or index. A touch
 * ending while a tap-to-close bubble is shown closes those bubbles and sends their close tags back
 * to the scene's script.
 */
#include "puzzle/PuzzleDialogManager.h"

#include "puzzle/PuzzleArrow.h"
#include "puzzle/PuzzleDialog.h"

#include "scene/GameScene.h"

#include "rules/seams/PuzzleScript.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCTouchDispatcher.h"
#include "platform/render/CCSprite.h"

#include <algorithm>

using namespace cocos2d;

// Usual engine factory: a failed init releases the new layer, and a good one is handed back
// autoreleased.
PuzzleDialogManager* PuzzleDialogManager::node() {
    auto* layer = new PuzzleDialogManager();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

PuzzleDialogManager* PuzzleDialogManager::current() {
    // Null when there is no scene or the scene is not a GameScene.
    const auto* scene = dynamic_cast<const GameScene*>(gGameScene);
    return scene != nullptr ? dynamic_cast<PuzzleDialogManager*>(scene->mPuzzleDialogManager)
                            : nullptr;
}

PuzzleDialogManager::~PuzzleDialogManager() {
    // The shown list holds raw pointers into mDialogs, so it is emptied before the map frees the
    // bubbles.
    mShown.clear();
    mDialogs.clear();
    mArrows.clear();
    if (mDarkening != nullptr)
        mDarkening->removeFromParentAndCleanup(true);
}

bool PuzzleDialogManager::init() {
    if (!CCLayer::init())
        return false;
    mDarkening = CCSprite::spriteWithFile(cDarkeningImage);
    if (mDarkening == nullptr)
        return false;
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    const CCSize image = mDarkening->getContentSize();
    mDarkening->setPosition(CCPoint(window.width / 2, window.height / 2));
    // A zero-sized image would divide by zero, so it keeps its unit scale; for example, a 64 x 64
    // image in a 1024 x 768 window scales by 16 and 12.
    if (image.width > 0 && image.height > 0) {
        mDarkening->setScaleX(window.width / image.width);
        mDarkening->setScaleY(window.height / image.height);
    }
    // Starts invisible; only fadeDarkening changes its opacity.
    mDarkening->setOpacity(0);
    addChild(mDarkening);
    setIsTouchEnabled(true);
    return true;
}

bool PuzzleDialogManager::addDialog(const PuzzleResultNode* node) {
    auto dialog = std::make_unique<PuzzleDialog>();
    if (!dialog->load(node, this))
        return false;
    // A new bubble with a name already in use takes the old one's slot. The old pointer leaves the
    // shown list first, because the slot's assignment frees it.
    auto found = mDialogs.find(dialog->name());
    if (found != mDialogs.end()) {
        std::erase(mShown, found->second.get());
        found->second = std::move(dialog);
    } else {
        mDialogs.emplace(dialog->name(), std::move(dialog));
    }
    return true;
}

PuzzleDialog* PuzzleDialogManager::dialog(const std::string& name) const {
    auto found = mDialogs.find(name);
    return found != mDialogs.end() ? found->second.get() : nullptr;
}

bool PuzzleDialogManager::showDialog(const std::string& name) {
    PuzzleDialog* shown = dialog(name);
    // A bubble already shown is not shown twice, so each bubble appears at most once in the shown
    // list.
    if (shown == nullptr || std::ranges::find(mShown, shown) != mShown.end())
        return false;
    shown->show();
    mShown.push_back(shown);
    if (shown->tapToClose())
        fadeDarkening(true);
    return true;
}

bool PuzzleDialogManager::hideDialog(const std::string& name) {
    PuzzleDialog* hidden = dialog(name);
    auto at = std::ranges::find(mShown, hidden);
    // An unknown name gives null, which is never in the list, so the end check alone would also
    // reject it.
    if (hidden == nullptr || at == mShown.end())
        return false;
    hidden->hide();
    mShown.erase(at);
    if (hidden->tapToClose())
        fadeDarkening(false);
    return true;
}

void PuzzleDialogManager::hideAllDialogs() {
    for (PuzzleDialog* shown : mShown)
        shown->hide();
    mShown.clear();
    // Skips the fade when the sprite is already transparent.
    if (mDarkening != nullptr && mDarkening->getOpacity() > 0)
        fadeDarkening(false);
}

int32_t PuzzleDialogManager::addArrow(const PuzzleResultNode* node) {
    auto arrow = std::make_unique<PuzzleArrow>();
    if (!arrow->load(node, this))
        return -1;
    mArrows.push_back(std::move(arrow));
    // The index is the new arrow's position, so the first arrow gets 0; indices stay stable
    // because arrows are only appended.
    return int32_t(mArrows.size()) - 1;
}

PuzzleArrow* PuzzleDialogManager::arrow(int32_t index) const {
    return index >= 0 && index < arrowCount() ? mArrows[size_t(index)].get() : nullptr;
}

bool PuzzleDialogManager::showArrow(int32_t index) {
    // The current arrow is hidden even when the new index is invalid, so a bad index leaves no
    // arrow on screen.
    hideArrow();
    PuzzleArrow* shown = arrow(index);
    if (shown == nullptr)
        return false;
    shown->show();
    mCurrentArrow = index;
    return true;
}

void PuzzleDialogManager::hideArrow() {
    // With mCurrentArrow at -1, arrow() returns null and nothing is hidden.
    if (PuzzleArrow* shown = arrow(mCurrentArrow))
        shown->hide();
    mCurrentArrow = -1;
}

void PuzzleDialogManager::registerWithTouchDispatcher() {
    // Priority 0 with swallowing on: a touch this layer claims in ccTouchBegan never reaches
    // delegates behind it.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 0, true);
}

bool PuzzleDialogManager::anyTapToCloseShown() const {
    return std::ranges::any_of(mShown,
                               [](const PuzzleDialog* shown) { return shown->tapToClose(); });
}

bool PuzzleDialogManager::ccTouchBegan(CCTouch* /*touch*/, CCEvent* /*event*/) {
    // Hidden under a modal layer, its bubbles wait for a tap seen on them.
    return getIsVisible() && anyTapToCloseShown();
}

void PuzzleDialogManager::ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}

void PuzzleDialogManager::ccTouchEnded(CCTouch* /*touch*/, CCEvent* /*event*/) {
    // Close tags run script events that may show, hide or replace bubbles:
    // walk the bubbles waiting for a tap when the touch ended, by name, and
    // close only those still shown.
    std::vector<std::string> closing;
    // Only names are saved, because the tag events may free or replace these bubbles.
    for (const PuzzleDialog* shown : mShown)
        if (shown->tapToClose())
            closing.push_back(shown->name());
    retain(); // a tag's event may end the scene and drop this layer
    bool closed = false;
    for (const std::string& name : closing) {
        // Looked up again by name, so a bubble replaced under the same name is the one found, and
        // one already hidden is skipped.
        PuzzleDialog* shown = dialog(name);
        auto at = std::ranges::find(mShown, shown);
        if (shown == nullptr || at == mShown.end())
            continue;
        shown->hide();
        mShown.erase(at);
        closed = true;
        const std::string tag = shown->closeTag();
        // The bubble is closed even when it has no tag or there is no scene.
        if (tag.empty() || gGameScene == nullptr)
            continue;
        if (PuzzleScript* script = gGameScene->getPuzzleScript())
            script->sendTag(tag);
    }
    // The darkening stays while a bubble shown by a tag's event still waits for a tap.
    if (closed && !anyTapToCloseShown() && mDarkening != nullptr && mDarkening->getOpacity() > 0)
        fadeDarkening(false);
    release();
}

void PuzzleDialogManager::fadeDarkening(bool in) {
    if (mDarkening == nullptr)
        return;
    // Stopping first keeps a running fade from fighting the new one.
    mDarkening->stopAllActions();
    // The cast gives both branches one type for the conditional.
    mDarkening->runAction(in ? static_cast<CCAction*>(CCFadeIn::actionWithDuration(cFadeTime))
                             : CCFadeOut::actionWithDuration(cFadeTime));
}
