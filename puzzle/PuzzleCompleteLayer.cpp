/*
 * Shows the result of a finished puzzle on a ConfirmLayer. The OK button loads the next puzzle
 * after a win or retries after a loss; the cancel button is always removed. An optional second
 * button leads to the main menu or the challenges. Puzzles are loaded by the current game's
 * category and index through the game scene, and menus are reached through puzzleMenuServices.
 */
#include "puzzle/PuzzleCompleteLayer.h"

#include "puzzle/PuzzleMenuServices.h"

#include "scene/GameScene.h"
#include "scene/widgets/Button.h"

#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/settings/SettingsManager.h"
#include "rules/game/Game.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCDirector.h"
#include "platform/render/CCLabelTTF.h"

using namespace cocos2d;

namespace {

// Stops a button, takes it off its parent and drops the owner's reference.
void dropButton(Button*& button) {
    // Null-tolerant, and it nulls the caller's pointer, so the destructor's later drop does
    // nothing for a button already removed.
    if (button == nullptr)
        return;
    button->stopAllActions();
    button->removeFromParentAndCleanup(true);
    button->release();
    button = nullptr;
}

bool currentPuzzleIsTutorial() {
    // A negative category never counts as a tutorial, even if the tutorials index in the settings
    // is negative too.
    return gCurrentGame != nullptr && gCurrentGame->mPuzzleCategory >= 0 &&
           gCurrentGame->mPuzzleCategory == SettingsManager::instance().mTutorialsCategoryIndex;
}

} // namespace

PuzzleCompleteLayer::PuzzleCompleteLayer(const char* label, bool won)
    : ConfirmLayer(nullptr, nullptr, nullptr, label, cSubmitSound, nullptr), mWon(won) {}

PuzzleCompleteLayer::~PuzzleCompleteLayer() {
    dropButton(mSecondButton);
}

PuzzleCompleteLayer* PuzzleCompleteLayer::create(const char* label, bool won, bool hasNext,
                                                 bool callToAction, bool isLast, bool toMainMenu) {
    auto* layer = new PuzzleCompleteLayer(label, won);
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    layer->setContentSize(window);
    layer->setAnchorPoint(CCPoint(0.5f, 0.5f));
    layer->mOkButton->setPosition(CCPoint(window.width / 2, window.height / 2 - 50));
    layer->mOkButton->mTapTarget = layer;
    // After a win the OK button means the next puzzle; after a loss it means a retry of the same
    // one.
    layer->mOkButton->mTapSelector = won ? callfunc_selector(PuzzleCompleteLayer::onNext)
                                         : callfunc_selector(PuzzleCompleteLayer::onRetry);
    dropButton(layer->mCancelButton);
    // Without a next puzzle, the OK button goes too, so neither next nor retry is offered.
    if (!hasNext)
        dropButton(layer->mOkButton);

    // isLast wins: isLast gives "Continue", otherwise callToAction gives "Back", and with neither
    // the layer has only what is left.
    const char* second = isLast ? "Continue" : callToAction ? "Back" : nullptr;
    if (second == nullptr)
        return layer;
    Button* button = new Button("UI/Button-186.png", "UI/Button-186.png", "UI/Button-186-Glow.png",
                                CCPoint(0, 0), localizedCString(second), getHeaderFontName(), 26,
                                Button::insets(6, 6, 6, 6));
    if (CCLabelTTF* text = button->getLabel())
        text->setColor(ccc3(250, 250, 250));
    // The layer keeps the reference from new as well as adding the button as a child; the
    // destructor drops both.
    layer->mSecondButton = button;
    layer->addChild(button);
    // The second button sits 50 units below the OK button.
    button->setPosition(CCPoint(window.width / 2, window.height / 2 - 100));
    button->setScale(0.9f);
    button->setOpacity(0);
    layer->appear(button, false, 255);
    button->mTapTarget = layer;
    // Tutorial puzzles always lead to the main menu; other puzzles go there only when toMainMenu
    // is set, and to the challenges otherwise.
    button->mTapSelector = toMainMenu || currentPuzzleIsTutorial()
                               ? callfunc_selector(PuzzleCompleteLayer::onMainMenu)
                               : callfunc_selector(PuzzleCompleteLayer::onChallenges);
    return layer;
}

void PuzzleCompleteLayer::dismiss() {
    if (mSecondButton != nullptr) {
        // Disabling the button keeps it from being tapped while it fades out with the layer.
        mSecondButton->setEnabled(false);
        mSecondButton->runAction(CCFadeTo::actionWithDuration(0.15f, 0));
    }
    ConfirmLayer::dismiss();
}

void PuzzleCompleteLayer::loadPuzzle(int32_t offset) {
    dismiss();
    if (gCurrentGame == nullptr)
        return;
    const int32_t category = gCurrentGame->mPuzzleCategory;
    const int32_t index = gCurrentGame->mPuzzleIndex;
    // Nothing loads past the category's last puzzle: at index 4 of 5 puzzles, offset 1 gives 5 >=
    // 5, so the layer only closes.
    if (category < 0 || index < 0 ||
        index + offset >= SettingsManager::instance().puzzleCount(category))
        return;
    // The puzzle is only loaded when the current scene is a GameScene.
    if (auto* scene = dynamic_cast<GameScene*>(gGameScene))
        scene->loadNextPuzzle(category, index + offset);
}

void PuzzleCompleteLayer::onNext() {
    loadPuzzle(1);
}

void PuzzleCompleteLayer::onRetry() {
    loadPuzzle(0);
}

void PuzzleCompleteLayer::onMainMenu() {
    retain(); // popping the scene may drop the layer
    puzzleMenuServices().popGameScene();
    puzzleMenuServices().sendToMainMenu();
    release();
}

void PuzzleCompleteLayer::onChallenges() {
    retain();
    puzzleMenuServices().popGameScene();
    puzzleMenuServices().navigateToChallenges();
    release();
}
