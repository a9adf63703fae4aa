#include "shell/games/GameOpening.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/ShellState.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/page/GamesPageHooks.h"
#include "shell/page/PageHost.h"
#include "shell/page/TeamSelect.h"

#include "content/LocalizedStrings.h"
#include "content/settings/SettingsManager.h"
#include "platform/browser/PageText.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCScheduler.h"
#include "platform/render/CCEGLView.h"
#include "rules/core/RNG.h"
#include "rules/game/Game.h"
#include "rules/game/TurnReplayCheck.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GameSceneInterface.h"
#include "scene/GameScene.h"
#include "service/WebService.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

int64_t gOpenGameID = 0;

namespace {

// The shell's reference to the game it opened last (the current game unless
// another part of the program replaced it since).
Game* gOpenedGame = nullptr;

void showTimeOut() {
    runInPage("locAlert('ProgressHUDTimeout'); navigateTo('Home');");
}

cocos2d::CCNode* shownSceneNode() {
    return gGameScene != nullptr ? gGameScene->getSceneNode() : nullptr;
}

int32_t civIdOf(const PlayerRecord* player) {
    int32_t civId = -1;
    if (player != nullptr)
        SettingsManager::instance().civIDForName(player->mCivName, civId);
    return civId;
}

// The rules' refusal of the record's state when it replaces the state of
// the game on the board: the board holds the state the other player's turn
// started from (the bottom of the undo stack: its own turn's start, or the
// turn it submitted), and the new state must be that turn played again.
// A state the check does not play again (its own turn sent from elsewhere
// and the other's, or an older one) must be the one the service stores: the
// turn after the record's count, when the record's state is the one the
// count came with (not stateIsBehind). Empty when it passes or the game is
// not the one on the board; sets refetch when the record's state is behind
// its count and disagrees with it, so the state is fetched again.
std::string refusalOfShownGamesState(const GameRecord& record, bool stateBehind, bool& refetch) {
    const Game* shown = gCurrentGame;
    const std::vector<std::unique_ptr<GameSnapshot>>& stack = undoStack();
    if (shown == nullptr || gOpenGameID != record.mGameID || shown->mGameID != record.mGameID ||
        stack.empty() || stack.front() == nullptr || record.mStateSize <= 0)
        return {};
    const std::vector<uint8_t>& held = stack.front()->mBuffer;
    const std::span<const uint8_t> next(record.mStateData.get(),
                                        static_cast<size_t>(record.mStateSize));
    if (std::equal(held.begin(), held.end(), next.begin(), next.end()))
        return {};
    return TurnReplayCheck::checkFollowingRecord(held, shown->mTurnCount, next, record.mTurnCount,
                                                 stateBehind, refetch);
}

} // namespace

std::string resignedOpponentNotice(WebService& service, int64_t gameId) {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    const GameRecord* record = service.findGame(gameId);
    const PlayerRecord* opponent = record != nullptr ? record->getOpponent() : nullptr;
    if (opponent == nullptr || opponent->mSubstatus != cSubstatusResigned)
        return {};
    std::string notice;
    formatLocalized(notice, "%@ resigned!", opponent->mName);
    return escapedForPage(notice);
}

void gotoGame(WebService& service, CocosV8Handler* handler, int64_t gameId, bool followedUp) {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    GameRecord* record = service.findGame(gameId);
    // A state older than the service's is fetched again: the board shows
    // the newest (the held one when the fetch fails).
    if (record != nullptr && record->mStateData != nullptr && record->stateIsBehind()) {
        service.getGameState(gameId);
        record = service.findGame(gameId);
    }
    if (record == nullptr || record->mStateData == nullptr) {
        service.getGameState(gameId);
        record = service.findGame(gameId);
        if (record == nullptr) {
            showTimeOut();
            return;
        }
        if (record->mStateData == nullptr) {
            if (record->mWasMatchmade != 1) {
                showTimeOut();
                return;
            }
            startNewGameFromRecord(service, handler, gameId, false);
            record = service.findGame(gameId);
            if (record == nullptr)
                return;
        }
        if (record->mTurnCount == -1)
            return;
    }
    const std::string nickname = service.nickname();
    const int32_t local = record->findPlayerIndex(nickname);
    if (local < 0)
        return;
    if (record->getPlayer(local)->mCivName.empty()) {
        const std::string resigned = resignedOpponentNotice(service, gameId);
        if (!resigned.empty())
            runInPage("locAlert('" + resigned +
                      "');  hideBoardElements(); $('#GamesListScreen').show();");
        // An invitation that is over (declined, given up) has no answer
        // left: its entry stays in the list.
        else if (record->mIsComplete || record->getPlayer(local)->mStatus != cGameActive)
            runInPage("hideBoardElements(); $('#GamesListScreen').show();");
        else
            showTeamSelectForGame(service, gameId);
        return;
    }
    const uint32_t start = shellMilliseconds();
    if (!gGameInitFailed)
        openGameScene(service, handler, gameId, followedUp);
    std::printf("gotoGame in %0.3f sec\n", double(uint32_t(shellMilliseconds() - start)) / 1000.0);
}

void startNewGameFromRecord(WebService& service, CocosV8Handler* handler, int64_t gameId,
                            bool open) {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    // The id's low 32 bits seed the game (a negative seed asks for an
    // automatic one) and the cosmetic generator, which picks the random
    // entries of the tile allocations: the service builds the same first
    // state to check the first turn against.
    gRng.seed(static_cast<uint32_t>(gameId));
    Game* game = new Game();
    game->init(static_cast<int32_t>(static_cast<uint32_t>(gameId)));
    GameRecord* record = service.findGame(gameId);
    const std::string nickname = service.nickname();
    const int32_t local = record != nullptr ? record->findPlayerIndex(nickname) : -1;
    const int32_t other = record != nullptr ? record->findOtherPlayerIndex(nickname) : -1;
    // Without both players there is nothing to build.
    if (local < 0 || other < 0) {
        game->release();
        return;
    }
    for (const int32_t index : {local, other})
        game->setUpFirstState(index, civIdOf(record->getPlayer(index)));
    const std::vector<uint8_t> blob = game->saveToBuffer();
    record->setState(blob.data(), static_cast<int32_t>(blob.size()));
    if (open && !gGameInitFailed)
        openGameScene(service, handler, gameId, false);
    game->release();
}

void openGameScene(WebService& service, CocosV8Handler* handler, int64_t gameId, bool followedUp) {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    const GameRecord* record = service.findGame(gameId);
    if (record == nullptr || record->mStateData == nullptr)
        return;
    const int32_t local = record->findPlayerIndex(service.nickname());
    if (local < 0)
        return;
    Game* const previousCurrent = gCurrentGame;
    const int64_t previousId = gOpenGameID;
    bool refetch = false;
    std::string refusal = refusalOfShownGamesState(*record, record->stateIsBehind(), refetch);
    if (refetch) {
        // A list refresh put a newer count beside the state kept: the
        // state is fetched again, and must then agree with its record.
        service.getGameState(gameId);
        record = service.findGame(gameId);
        if (record == nullptr || record->mStateData == nullptr)
            return;
        refusal = refusalOfShownGamesState(*record, false, refetch);
    }
    if (!refusal.empty()) {
        // The board keeps the state it holds, as for a state that does not
        // load.
        std::printf("the game's new state is refused: %s\n", refusal.c_str());
        showTimeOut();
        return;
    }
    gOpenGameID = gameId;

    Game* game = new Game();
    if (followedUp)
        game->mFlags |= cGameEndShown;
    else
        game->mFlags &= uint8_t(~cGameEndShown);
    game->mCurrentPlayer = local;
    gCurrentGame = game;
    Game::clearNewRackTiles();
    if (!game->loadFromBuffer(record->mStateData.get(), record->mStateSize, gameId, true)) {
        // The previous game stays current and on screen.
        game->release();
        gCurrentGame = previousCurrent;
        gOpenGameID = previousId;
        showTimeOut();
        return;
    }
    if (cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView())
        view->makeCurrent();
    cocos2d::CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(game);
    game->skipReplay();
    if (cocos2d::CCNode* node = shownSceneNode())
        node->unscheduleAllSelectors();

    appDelegate().mGameId = gameId;
    service.gameOnScreenChanged(gameId);
    holdOpenedGame(game);

    if (gGameScene != nullptr) {
        cocos2d::CCNode* node = shownSceneNode();
        std::printf("gamescene was not nulled out yet (retainCount=%d) - gGameScene:%p  "
                    "gGameScene->mGame:%p\n",
                    node != nullptr ? int(node->retainCount()) : 0, static_cast<void*>(gGameScene),
                    static_cast<void*>(gGameScene->getGame()));
        gGameScene = nullptr;
    }
    // The director takes a scene on its next tick: a scene asked for since
    // (a second opening before that tick) replaces it there, whether or not
    // one runs yet, and the new game's scene is the one that shows.
    cocos2d::CCScene* scene = GameScene::sceneWithGame();
    if (scene != nullptr)
        cocos2d::CCDirector::sharedDirector()->replaceScene(scene);
    if (cocos2d::CCNode* node = shownSceneNode()) {
        node->onViewWillAppear(false);
        node->onViewDidAppear(false);
    }
    cocos2d::CCScheduler::sharedScheduler()->setTimeScale(1.0f);
    if (handler != nullptr) {
        handler->mCurrentGameID = gameId;
        handler->mShownStateVersion = record->mStateDataVersion;
        showShownGameOnPage(*handler);
    } else {
        runInPage("showCurrentGameEntryByGameID('" + std::to_string(gameId) + "'); ");
    }
}

void showShownGameOnPage(CocosV8Handler& handler) {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    const int64_t gameId = handler.mCurrentGameID;
    if (gameId == 0 || gameId != gOpenGameID || gGameScene == nullptr)
        return;
    gamesPageHooks().prepChat(handler, gameId, false);
    // The next chat refresh fetches the lines even when none are new.
    handler.mForceChatRefresh = true;
    runInPage("showCurrentGameEntryByGameID('" + std::to_string(gameId) + "'); ");
}

void holdOpenedGame(Game* game) {
    if (game == gOpenedGame)
        return;
    if (gOpenedGame != nullptr)
        gOpenedGame->release();
    gOpenedGame = game;
}

void releaseOpenedGame() {
    if (gOpenedGame == nullptr)
        return;
    if (gCurrentGame == gOpenedGame)
        gCurrentGame = nullptr;
    gOpenedGame->release();
    gOpenedGame = nullptr;
}

void closeShownGame(WebService& service) {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    if (GameScene* scene = dynamic_cast<GameScene*>(gGameScene))
        scene->backToGames();
    if (cocos2d::CCDirector::hasSharedDirector()) {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        if (director->getRunningScene() != nullptr || gGameScene != nullptr)
            director->replaceScene(cocos2d::CCScene::node());
    }
    if (PageHost* host = pageHost())
        host->setGameViewShown(false);
    gOpenGameID = 0;
    appDelegate().mGameId = 0;
    service.gameOnScreenChanged(0);
    releaseOpenedGame();
}

bool popGameScene() {
    recordShellCall("popGameScene");
    if (cocos2d::CCDirector::hasSharedDirector()) {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        if (director->getRunningScene() != nullptr)
            director->popScene();
    }
    if (cocos2d::CCNode* node = shownSceneNode()) {
        node->onViewWillDisappear(false);
        node->onViewDidDisappear(false);
    }
    return true;
}

void showTeamSelectForGame(WebService& service, int64_t gameId) {
    showTeamSelectAgainstOpponentOf(service, gameId, gameId);
}
