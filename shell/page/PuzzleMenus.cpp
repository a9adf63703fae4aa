/*
 * Drives the page's puzzle menus from native code and starts puzzles on the board. Navigation and
 * menu updates are built as script text and handed to runInPage, and each navigation is prefixed
 * with cLeaveBoard. launchPuzzleScene instead builds a local Game under the game-data lock, swaps
 * it into gCurrentGame and the shell's hold, and puts its scene on the director.
 * DesktopPuzzleMenus forwards the PuzzleMenuServices calls to the free functions of the same
 * names.
 */
#include "shell/page/PuzzleMenus.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/ShellState.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/games/GameOpening.h"
#include "shell/page/GamesListPage.h"
#include "shell/page/PageHost.h"

#include "scene/GameScene.h"
#include "scene/sound/SoundPlayback.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/SettingsManager.h"
#include "rules/game/Game.h"
#include "rules/seams/GamesList.h"

#include "platform/browser/PageText.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCScheduler.h"
#include "platform/render/CCEGLView.h"

#include <boost/thread/recursive_mutex.hpp>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Each way from a puzzle's board to the menus first takes the board and its
// page buttons away: no Back stays behind with nothing to go back from.
constexpr const char* cLeaveBoard = "leavePuzzleBoard(); ";

} // namespace

void sendToLogin() {
    runInPage(std::string(cLeaveBoard) + "loginMagic(\"GamesList\");");
}

void sendToMainMenu() {
    runInPage(std::string(cLeaveBoard) + "navigateTo(\"Home\"); loginMagic(\"GamesList\");");
}

void navigateToChallenges() {
    runInPage(std::string(cLeaveBoard) + "navigateTo(\"Challenges\")");
    // The title music starts only when the sound option is set; the page navigation above runs
    // either way.
    if (BConfig::instance().isSetById(cOptSound))
        playTitleMusic();
}

std::string puzzleMenuTitle(const ProtoPuzzle& puzzle) {
    return puzzle.mDisplayName;
}

std::string menuEntryArt(MenuEntryArt art, int32_t layoutMode) {
    // Layout mode 0, or any value other than 1 or 2, gives no art, so the handler then follows the
    // title directly in updateMenuEntryWithArt's arguments. Example: Completed in mode 2 gives
    // "MenuNav-Complete-Dn_Lge.png", "MenuNav-Complete-Up_Lge.png", with its trailing comma and
    // space.
    if (layoutMode != 1 && layoutMode != 2)
        return {};
    const char* const stem = art == MenuEntryArt::Incomplete  ? "MenuNav-Incomplete"
                             : art == MenuEntryArt::Completed ? "MenuNav-Complete"
                                                              : "MenuNavStar-Complete";
    const std::string size = layoutMode == 1 ? "_Med" : "_Lge";
    return "\"" + std::string(stem) + "-Dn" + size + ".png\", \"" + stem + "-Up" + size +
           ".png\", ";
}

std::string puzzleEntryHandler(int32_t categoryIndex, int32_t puzzleIndex) {
    // The text ends with "} );", which closes both the function and the updateMenuEntryWithArt
    // call it is appended to, so it only fits as the last argument there. Category 2, puzzle 5
    // launches with launchPuzzle(2, 5).
    return "function() { hideBoardElements(); $('#GameBoard').show(); "
           "cef.uiapp.showGameView(); cef.uiapp.launchPuzzle(" +
           std::to_string(categoryIndex) + ", " + std::to_string(puzzleIndex) + "); } );";
}

void updatePuzzleMenuEntry(int32_t categoryIndex, int32_t puzzleIndex) {
    const SettingsManager& settings = SettingsManager::instance();
    const ProtoPuzzle* puzzle = settings.getPuzzle(categoryIndex, puzzleIndex);
    // Negative indices, or a puzzle the settings do not have, leave the page untouched.
    if (categoryIndex < 0 || puzzleIndex < 0 || puzzle == nullptr)
        return;
    // Only the tutorials category gets the plain completed art; every other category gets the
    // star.
    const MenuEntryArt art = categoryIndex == settings.mTutorialsCategoryIndex
                                 ? MenuEntryArt::Completed
                                 : MenuEntryArt::CompletedStar;
    runInPage("updateMenuEntryWithArt(\"NavPuzzleButton" + std::to_string(categoryIndex) + "-" +
              std::to_string(puzzleIndex) + "\", \"" + escapedForPage(puzzleMenuTitle(*puzzle)) +
              "\", " + menuEntryArt(art, GameScene::layoutMode()) +
              puzzleEntryHandler(categoryIndex, puzzleIndex));
}

void launchPuzzleScene(int32_t categoryIndex, int32_t puzzleIndex) {
    SettingsManager& settings = SettingsManager::instance();
    if (categoryIndex < 0 || puzzleIndex < 0 ||
        settings.getPuzzle(categoryIndex, puzzleIndex) == nullptr)
        return;
    // The recursive game-data lock is held to the end of the function, so it covers the game swap
    // and the scene replacement below.
    const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    if (cocosV8Handler() != nullptr)
        showCurrentPuzzleEntry(categoryIndex, puzzleIndex);
    // When a view exists, its GL context is made current before the game and its scene are built.
    if (cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView())
        view->makeCurrent();

    Game* game = new Game();
    game->mFlags |= cGameLocal;
    game->mPuzzleCategory = categoryIndex;
    game->mPuzzleIndex = puzzleIndex;
    // On a failed init the new game is released and nothing else changes: the current game and
    // scene stay as they were.
    if (!game->init(-1)) {
        std::printf("launchPuzzleScene: the puzzle's game cannot be set up\n");
        game->release();
        return;
    }
    int32_t humans = -1;
    settings.civIDForName("humans", humans);
    // Both seats get their first state with the civ id looked up for "humans"; humans starts at -1
    // and is passed on as civIDForName leaves it.
    for (int32_t player = 0; player < 2; ++player)
        game->setUpFirstState(player, humans);
    // The player at the board is the first player: the rack, the drags and
    // the action points are the first player's. Saved and loaded back, as
    // every game on the board is, so the undo snapshot holds the same; the
    // game takes no id of the service.
    game->mCurrentPlayer = 0;
    game->mGameID = 0;
    const std::vector<uint8_t> state = game->saveToBuffer();
    // A failed reload is only logged, and the launch goes on with the game as it is.
    if (!game->loadFromBuffer(state.data(), int32_t(state.size()), -1, true))
        std::printf("launchPuzzleScene: the puzzle's state does not load back\n");
    // The value -1 in both marks that no service game is open.
    appDelegate().mGameId = -1;
    gOpenGameID = -1;

    Game* previous = gCurrentGame;
    // The new game is made current before the previous one is unlinked.
    gCurrentGame = game;
    Game::clearNewRackTiles();
    if (previous != nullptr && previous != game)
        previous->unlink(true);
    // The shell holds the puzzle's game as it holds an opened one, and lets
    // the previous one go.
    holdOpenedGame(game);

    // This is cleared first, so a non-null gGameScene after sceneWithGame can only have been set
    // during this launch.
    gGameScene = nullptr;
    if (cocos2d::CCScene* scene = GameScene::sceneWithGame()) {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        // A director that already runs a scene has it replaced; runWithScene is used only when no
        // scene is running yet.
        if (director->getRunningScene() != nullptr)
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
    }
    if (gGameScene != nullptr) {
        cocos2d::CCNode* node = gGameScene->getSceneNode();
        node->onViewWillAppear(false);
        node->onViewDidAppear(false);
    }
    // The scheduler's time scale goes back to normal speed for the puzzle.
    cocos2d::CCScheduler::sharedScheduler()->setTimeScale(1.0f);
}

// The :: qualifier reaches the free function, because an unqualified call would name this member
// and recurse. The same holds for each forwarder below.
void DesktopPuzzleMenus::popGameScene() {
    ::popGameScene();
}

void DesktopPuzzleMenus::sendToLogin() {
    ::sendToLogin();
}

void DesktopPuzzleMenus::sendToMainMenu() {
    ::sendToMainMenu();
}

void DesktopPuzzleMenus::navigateToChallenges() {
    ::navigateToChallenges();
}

void DesktopPuzzleMenus::updatePuzzleMenuEntry(int32_t categoryIndex, int32_t puzzleIndex) {
    ::updatePuzzleMenuEntry(categoryIndex, puzzleIndex);
}
