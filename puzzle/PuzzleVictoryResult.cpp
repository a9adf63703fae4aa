/*
 * Ends a scripted puzzle from a result node. load reads whether the result is a victory and
 * whether it asks for a call to action. execute then forces game over, shows the end-of-game
 * summary and, on a win, stores the puzzle as completed before adding a completion layer; a loss
 * gets a retry layer. PuzzleSendToResult also stores completion, then leaves the game scene for
 * the login or main menu. Tutorial achievements are queued only once every puzzle of the category
 * reads as completed, so completion must be stored before the check runs.
 */
#include "puzzle/PuzzleVictoryResult.h"

#include "puzzle/PuzzleCompleteLayer.h"
#include "puzzle/PuzzleMenuServices.h"
#include "puzzle/PuzzleScriptLoader.h"
#include "puzzle/PuzzleScriptNode.h"

#include "scene/GameScene.h"

#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/settings/SettingsManager.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/game/Game.h"

#include "platform/engine/CCDirector.h"

namespace {

// The achievement of a category; -1 for none.
int32_t achievementFor(int32_t category) {
    // A negative category, a game outside the puzzle menu, has no achievement.
    if (category < 0)
        return -1;
    if (category == SettingsManager::instance().mTutorialsCategoryIndex)
        return cTutorialsAchievement;
    // The four civ tutorial categories map in order onto consecutive ids: the category at position
    // 2 gets cFirstCivTutorialAchievement + 2.
    const std::array<int32_t, 4>& civTutorials = tutorialCategoryIndices();
    for (size_t i = 0; i < civTutorials.size(); ++i)
        if (civTutorials[i] == category)
            return cFirstCivTutorialAchievement + int32_t(i);
    return -1;
}

// Queues the achievement with value 0 only when every puzzle of the category is completed; the
// first unfinished one returns without queueing. A category with a count of 0 queues it at once.
void queueIfCompleted(int32_t category, int32_t achievement) {
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t count = settings.puzzleCount(category);
    for (int32_t index = 0; index < count; ++index)
        if (!settings.isPuzzleCompleted(category, index))
            return;
    AchievementTracker::queueValue(achievement, 0);
}

} // namespace

void awardTutorialAchievement(int32_t category) {
    const int32_t achievement = achievementFor(category);
    if (achievement >= 0)
        queueIfCompleted(category, achievement);
}

bool PuzzleVictoryResult::load(const PuzzleResultNode* node) {
    if (node == nullptr)
        return false;
    // Any result type other than cResultVictory counts as a loss.
    mWon = node->mType == cResultVictory;
    // Only the exact text "true" turns the call to action on.
    mCallToAction = attributeText(node->mAttributes, "callToAction") == "true";
    return true;
}

void PuzzleVictoryResult::execute() {
    Game* game = gCurrentGame;
    auto* scene = dynamic_cast<GameScene*>(gGameScene);
    if (game == nullptr || scene == nullptr)
        return;
    game->forceGameOver();
    scene->refreshTurnButtons();
    game->mFlags |= cGameEndShown;
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t category = game->mPuzzleCategory;
    const int32_t index = game->mPuzzleIndex;
    // Only the general tutorials category counts here, so civ tutorials get the "Next Challenge"
    // text while still earning achievements below.
    const bool tutorial = category >= 0 && category == settings.mTutorialsCategoryIndex;
    scene->showEndOfGameSummary(mWon, tutorial);

    PuzzleCompleteLayer* layer = nullptr;
    if (mWon) {
        // Stored before awardTutorialAchievement, which reads completion back from the settings.
        settings.setPuzzleCompleted(category, index);
        const int32_t count = settings.puzzleCount(category);
        // With a count of 5, index 3 has a next puzzle and index 4 is the last; both stay false
        // only for an index outside 0 .. count - 1.
        const bool hasNext = index < count - 1;
        const bool isLast = index == count - 1;
        if (hasNext || mCallToAction || isLast)
            layer = PuzzleCompleteLayer::create(
                localizedCString(tutorial ? "Next Tutorial" : "Next Challenge"), true, hasNext,
                mCallToAction, isLast, mCallToAction);
        puzzleMenuServices().updatePuzzleMenuEntry(category, index);
        if (category != -1)
            awardTutorialAchievement(category);
    } else {
        layer = PuzzleCompleteLayer::create(localizedCString("Retry"), false, true, mCallToAction,
                                            false, false);
    }
    if (layer != nullptr)
        scene->addChild(layer, PuzzleCompleteLayer::cZOrder);
    if (mWon)
        prefSetBool(tutorial ? "Vellix_HideNewUserFlow" : "Vellix_MainMenuHideHelpBalloons", true);
}

// Stores the puzzle as completed whatever the outcome; only the general tutorials category is
// checked for its achievement here, not the civ tutorial categories.
void PuzzleSendToResult::execute() {
    const Game* game = gCurrentGame;
    if (game == nullptr)
        return;
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t category = game->mPuzzleCategory;
    settings.setPuzzleCompleted(category, game->mPuzzleIndex);
    puzzleMenuServices().updatePuzzleMenuEntry(category, game->mPuzzleIndex);
    if (category >= 0 && category == settings.mTutorialsCategoryIndex)
        queueIfCompleted(category, cTutorialsAchievement);
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // The running scene is popped only when there is one.
    if (director->getRunningScene() != nullptr)
        director->popScene();
    // The game scene's disappear callbacks are called directly, after the pop.
    if (auto* scene = dynamic_cast<GameScene*>(gGameScene)) {
        scene->onViewWillDisappear(false);
        scene->onViewDidDisappear(false);
    }
    if (mToLogin)
        puzzleMenuServices().sendToLogin();
    else
        puzzleMenuServices().sendToMainMenu();
}
