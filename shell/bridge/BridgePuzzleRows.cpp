/*
 * Bridge functions of the puzzle menus: loading the puzzle catalogue, naming the tutorial and
 * challenge categories, sending a category's entries to the page and launching a puzzle.
 * sendPuzzleMenuEntries sends one page script call per entry, after a call carrying the page's
 * ticket; subcategories come first, then puzzles, and last the board's puzzle is marked when the
 * game view is shown.
 */
#include "shell/bridge/BridgePuzzleRows.h"

#include "shell/page/GamesListPage.h"
#include "shell/page/PageHost.h"
#include "shell/page/PuzzleMenus.h"

#include "content/settings/ProtoPuzzle.h"
#include "content/settings/SettingsManager.h"
#include "platform/browser/PageText.h"
#include "rules/game/Game.h"
#include "scene/GameScene.h"

#include <cstdio>
#include <string>

namespace {

bool puzzleOnBoard() {
    return gCurrentGame != nullptr && gCurrentGame->mPuzzleIndex >= 0;
}

} // namespace

void sendPuzzleMenuEntries(int32_t categoryIndex, int32_t ticket) {
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t mode = GameScene::layoutMode();
    const std::string category = std::to_string(categoryIndex);

    // The page drops the entries when it has asked for another list since.
    runInPage("puzzleEntriesFollow(" + std::to_string(ticket) + ");");

    // Each subcategory button is named by its position i, but its handler asks for the list of
    // subIndex, the category that getSubcategory maps i to, with the escaped title as heading.
    for (int32_t i = 0; i < settings.subcategoryCount(categoryIndex); ++i) {
        const int32_t subIndex = settings.getSubcategory(categoryIndex, i);
        std::string name;
        settings.categoryName(subIndex, name);
        const std::string title = escapedForPage(name);
        const MenuEntryArt art = settings.isCategoryCompleted(subIndex)
                                     ? MenuEntryArt::CompletedStar
                                     : MenuEntryArt::Incomplete;
        runInPage("addMenuEntryWithArt(\"NavCategoryButton" + std::to_string(i) + "\", \"" + title +
                  "\", " + menuEntryArt(art, mode) + "function() { requestPuzzleEntries(" +
                  std::to_string(subIndex) + ", \"" + title + "\"); } );");
    }

    // Completed puzzles in the tutorials category get plain Completed art; completed ones
    // elsewhere get CompletedStar.
    const bool tutorials = categoryIndex == settings.mTutorialsCategoryIndex;
    for (int32_t j = 0; j < settings.puzzleCount(categoryIndex); ++j) {
        const ProtoPuzzle* puzzle = settings.getPuzzle(categoryIndex, j);
        // A puzzle without a prototype is skipped but keeps its index j, so button names can have
        // gaps.
        if (puzzle == nullptr)
            continue;
        MenuEntryArt art = MenuEntryArt::Incomplete;
        if (settings.isPuzzleCompleted(categoryIndex, j))
            art = tutorials ? MenuEntryArt::Completed : MenuEntryArt::CompletedStar;
        runInPage("addMenuEntryWithArt(\"NavPuzzleButton" + category + "-" + std::to_string(j) +
                  "\", \"" + escapedForPage(puzzleMenuTitle(*puzzle)) + "\", " +
                  menuEntryArt(art, mode) + puzzleEntryHandler(categoryIndex, j));
    }

    const PageHost* host = pageHost();
    // Nothing is marked with no game loaded, no page host, or the game view hidden.
    if (gCurrentGame != nullptr && host != nullptr && host->gameViewShown())
        showCurrentPuzzleEntry(gCurrentGame->mPuzzleCategory, gCurrentGame->mPuzzleIndex);
}

BridgeResult bridgeInitPuzzles(CocosV8Handler&, const BridgeArguments&) {
    SettingsManager& settings = SettingsManager::instance();
    // A puzzle on the board runs the script its catalogue entry owns: the
    // catalogue it was started from stays while it runs.
    if (puzzleOnBoard() && !settings.mPuzzleCategories.empty()) {
        std::printf("initPuzzles: a puzzle is on the board; the catalogue stays as loaded\n");
        return std::nullopt;
    }
    // Reached with no puzzle on the board, or with one on the board while the catalogue is still
    // empty.
    settings.loadPuzzleCategories();
    return std::nullopt;
}

BridgeResult bridgeGetPuzzleTutorialCategory(CocosV8Handler&, const BridgeArguments&) {
    // The category index goes back to the page as a JSON number.
    return nlohmann::json(SettingsManager::instance().mTutorialsCategoryIndex);
}

BridgeResult bridgeGetPuzzleChallengeCategory(CocosV8Handler&, const BridgeArguments&) {
    return nlohmann::json(SettingsManager::instance().mChallengesCategoryIndex);
}

BridgeResult bridgeRequestPuzzleList(CocosV8Handler&, const BridgeArguments& arguments) {
    // Both arguments read through ToInt32, so a missing ticket reads as 0.
    sendPuzzleMenuEntries(arguments.integer(0), arguments.integer(1));
    return std::nullopt;
}

BridgeResult bridgeLaunchPuzzle(CocosV8Handler&, const BridgeArguments& arguments) {
    launchPuzzleScene(arguments.integer(0), arguments.integer(1));
    return std::nullopt;
}

BridgeResult bridgeLaunchFirstTutorial(CocosV8Handler&, const BridgeArguments&) {
    // The first tutorial is puzzle 0 of the tutorials category.
    launchPuzzleScene(SettingsManager::instance().mTutorialsCategoryIndex, 0);
    return std::nullopt;
}
