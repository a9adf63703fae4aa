/*
 * Turn actions of the game scene: submit, undo, back, resign, delete, rematch, the next game and
 * the next puzzle. A button handler checks the bound game and may ask through putQuestion. The
 * confirmed callback either hands hot-seat play to the shell or starts runJob. runJob's worker
 * talks to the games list under the shared game-data mutex and returns an int that the paired
 * completion turns into notices, HUD refreshes, the end summary or achievement updates. The
 * submit, resign and delete completions treat 0 as success. The workers return -1 when the game or
 * its record is missing.
 */
#include "scene/GameScene.h"

#include "scene/ShellServices.h"
#include "scene/SubmitConfirmLayer.h"
#include "scene/sound/SoundPlayback.h"
#include "scene/widgets/ConfirmLayer.h"
#include "scene/widgets/MessageLayer.h"

#include "content/BConfig.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/RegisteredOptions.h"
#include "rules/achievements/AchievementTable.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/archive/ServerTurn.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"
#include "rules/seams/PuzzleScript.h"

#include "platform/render/CCSprite.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

using namespace cocos2d;

namespace {

constexpr const char* cSubmitSound = SubmitConfirmLayer::cSubmitSound;
constexpr const char* cCancelSound = SubmitConfirmLayer::cCancelSound;
// Seconds used by the submit-timing achievements.
constexpr int64_t cThreeMinutes = 180;
constexpr int64_t cOneDay = 24 * 3600;
// Rematch opens team selection only while fewer games than this run.
constexpr int32_t cMaxRunningGames = 40;

// Time source set by setClock. Null falls back to std::time.
GameScene::Clock gClock = nullptr;

int64_t nowSeconds() {
    return gClock != nullptr ? gClock() : static_cast<int64_t>(std::time(nullptr));
}

} // namespace

void GameScene::setClock(Clock clock) {
    gClock = clock;
}

// Hands the shell a member worker and a member completion, with localized progress text. The
// worker's int result is passed on to the completion.
void GameScene::runJob(const char* text, int (GameScene::*worker)(),
                       void (GameScene::*completion)(int)) {
    retain();
    shellServices().runWithProgressHUD(
        [this, worker] { return (this->*worker)(); }, localizedString(text),
        [this, completion](int result) { (this->*completion)(result); });
    release();
}

void GameScene::ask(const char* title, const char* okSound, SEL_MenuHandler callback) {
    // A question with no message: localized title, the given OK sound and the shared cancel sound.
    putQuestion(
        new ConfirmLayer(nullptr, callback, this, localizedCString(title), okSound, cCancelSound));
}

void GameScene::putQuestion(ConfirmLayer* question) {
    // Earlier ConfirmLayers are collected first and removed after, so the children array is not
    // changed while it is walked. Only the new question stays.
    std::vector<CCNode*> earlier;
    if (getChildren() != nullptr)
        for (CCNode* child : *getChildren())
            if (dynamic_cast<ConfirmLayer*>(child) != nullptr)
                earlier.push_back(child);
    // A question answered right now stays alive until its answer returns.
    for (CCNode* layer : earlier)
        layer->removeFromParentAndCleanup(true);
    addChild(question, cModalZOrder);
}

void GameScene::showNotice(const char* text) {
    addChild(new MessageLayer(localizedCString(text)), cModalZOrder);
}

void GameScene::onSubmitButton() {
    Game* game = mGame;
    const Player* player = game != nullptr ? game->getCurrentPlayer() : nullptr;
    if (player == nullptr)
        return;
    // releaseHold runs before every branch of the submit decision.
    game->releaseHold();
    // Hot seat after the end: Submit passes the turn with no question.
    if (isHotSeat() && game->mGameOver) {
        shellServices().passHotSeatTurn(); // the other seat's look at the end
        return;
    }
    // A local game outside hot seat, such as a puzzle, goes only to its script, and only when a
    // script exists.
    if (game->isLocalGame() && !isHotSeat()) {
        if (mPuzzleScript != nullptr)
            mPuzzleScript->onSubmit();
        return;
    }
    // Example: current player 0 and winner 0 asks "Submit Victory!" with no unspent-points
    // warning.
    if (game->getWinner(nullptr) == game->mCurrentPlayer) {
        ask("Submit Victory!", cSubmitSound, menu_selector(GameScene::onSubmitConfirmed));
        return;
    }
    const char* warning =
        player->mActionPoints > 0 ? localizedCString("You have unspent action points!") : nullptr;
    // Two people at one screen have no one to taunt: their GO asks without
    // the taunt.
    if (isHotSeat())
        putQuestion(new ConfirmLayer(warning, menu_selector(GameScene::onSubmitConfirmed), this,
                                     localizedCString("Submit Turn"), cSubmitSound, cCancelSound));
    else
        putQuestion(new SubmitConfirmLayer(warning, this, menu_selector(GameScene::onSubmitConfirmed),
                                           localizedCString("Submit Turn")));
}

void GameScene::onSubmitConfirmed(CCObject* taunt) {
    Game* game = mGame;
    if (game == nullptr)
        return;
    game->releaseHold();
    if (isHotSeat()) {
        // The program ends the turn and shows the next seat.
        shellServices().passHotSeatTurn();
        return;
    }
    // Taunt 1 only when the confirm layer asked for one. A false finishTurn stops before anything
    // is sent.
    if (!game->finishTurn(SubmitConfirmLayer::tauntRequested(taunt) ? 1 : 0))
        return;
    // The end effect plays at once only when the submit ended the game and the current player's
    // record is already inactive.
    if (game->mGameOver && currentPlayerInactive())
        playEndOfGameEffect(game->isCurrentPlayerWinner());
    runJob("Submitting...", &GameScene::submitTurnWorker, &GameScene::onSubmitTurnDone);
}

int GameScene::submitTurnWorker() {
    Game* game = mGame;
    if (game == nullptr)
        return -1;
    // The whole worker runs under the recursive game-data lock, so nested locking by the calls
    // below is allowed.
    const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    const GameRecord* record = game->getGameRecord();
    if (record == nullptr)
        return -1;
    const int32_t current = game->mCurrentPlayer;
    int32_t taunt = game->countTaunts(current) > 0 ? 1 : 0;
    const int32_t winner = game->getWinner(nullptr);
    int32_t status = -1;
    int32_t substatus = -1;
    // Status and substatus stay -1 unless there is a winner. Example: winner 1 with current 0
    // gives inactive and lost.
    if (winner >= 0) {
        status = cGameInactive;
        substatus = winner == current ? cSubstatusWon : cSubstatusLost;
    }
    // The record's last turn time, kept for the elapsed time the completion measures.
    mSubmitRecordStamp = static_cast<uint64_t>(record->mLastTurnTime);

    int32_t version = 0;
    BConfig::instance().getInt(cOptSubmitTurnVersion, version);
    RefusedTurn sent;
    sent.gameId = game->mGameID;
    sent.stateVersion = record->mStateDataVersion;
    sent.turnCount = game->mTurnCount;
    sent.taunt = taunt;
    sent.status = status;
    sent.substatus = substatus;
    // version starts at 0, so the ServerTurn path needs the option to give a value above 2.
    sent.asServerTurn = version > 2;
    int result = 0;
    if (sent.asServerTurn) {
        const ServerTurn turn(*game);
        result = gamesList().submitServerTurn(game->mGameID, turn, status, substatus);
        // The turn is archived only when the refusal is for an ended login. A throwing archive
        // leaves it empty, and an empty archive is not kept.
        if (result == cNotLoggedInResult) {
            try {
                sent.serverTurn = turn.toArchive();
            } catch (const std::exception&) {
                sent.serverTurn.clear();
            }
        }
    } else {
        sent.state = game->saveToBuffer();
        result = gamesList().submitTurn(game->mGameID, sent.state.data(),
                                        static_cast<int32_t>(sent.state.size()), taunt,
                                        game->mTurnCount, status, substatus);
    }
    // Refused because the login had ended: the shell keeps the turn for the
    // next login of the account, and tells that the login ended.
    mTurnKeptForLogin = result == cNotLoggedInResult &&
                        (!sent.asServerTurn || !sent.serverTurn.empty()) &&
                        shellServices().keepTurnForNextLogin(std::move(sent));
    // The game moved on under the turn (an acceptance, a turn sent from
    // elsewhere): the service's state is fetched, and the completion opens
    // the game again on it.
    if (result == cStaleStateResult)
        gamesList().getGameState(game->mGameID);
    // The service may have replaced the record.
    record = game->getGameRecord();
    // On success, end stats are recorded when the local player won, and the shell learns the new
    // state version shown.
    if (result == 0 && record != nullptr) {
        const PlayerRecord* local = record->getLocalPlayer();
        if (local != nullptr && local->mSubstatus == cSubstatusWon)
            game->recordEndOfGameStats();
        shellServices().shownStateReplaced(game->mGameID, record->mStateDataVersion);
    }
    // Stored taunts are cleared when none went out with this turn.
    if (taunt == 0)
        game->clearTaunts(current);
    return result;
}

void GameScene::onSubmitTurnDone(int result) {
    // When gGameScene is not a GameScene after gotoGame, this scene shows the notice instead.
    if (result == cStaleStateResult && mGame != nullptr) {
        // The turn is not kept: it was built on a state the service
        // replaced. The board shows the service's state, where the player
        // plays the turn again; told once, on the new board.
        const int64_t gameId = mGame->mGameID;
        shellServices().gotoGame(gameId, false);
        GameScene* shown = dynamic_cast<GameScene*>(gGameScene);
        (shown != nullptr ? shown : this)->showStaleTurnNotice();
        return;
    }
    // The shell kept the turn and tells that the login ended: the
    // connection is not at fault.
    if (result == cNotLoggedInResult && mTurnKeptForLogin)
        return;
    if (result != 0) {
        showNotice("Failed to submit turn.\nPlease check your internet connection\nor try "
                   "again later.");
        return;
    }
    Game* game = mGame;
    if (game == nullptr)
        return;
    // The turn is kept before the HUD is refreshed.
    game->keepSubmittedTurn();
    // No undo is left, and a game the submit ended has no action points.
    refreshActionPoints();
    refreshTurnButtons();
    hideScoreTally();
    const int32_t current = game->mCurrentPlayer;
    const bool taunts = game->countTaunts(current) > 0;
    // Taunts play if any are stored. Otherwise the rack refill animates.
    if (taunts)
        game->playTaunts(current);
    else
        game->animateRackRefill(0);
    if (currentPlayerInactive()) {
        game->mFlags |= cGameEndShown;
        showEndOfGameSummary(game->isCurrentPlayerWinner(), false);
    }

    using namespace AchievementTracker;
    // Both submit counters go up by one. The other achievements are set with value 0.
    for (int32_t id : {cAchievementSubmit5Turns, cAchievementSubmit100Turns})
        setPendingValue(id, getProgress(id) + 1);
    if (taunts)
        setPendingValue(cAchievementTaunt, 0);
    // Timing achievements need a turn count above 2. Example: stamp 1000 and now 1100 give 100 s,
    // under 180, so the three-minute one is set.
    if (game->mTurnCount > 2) {
        // The server time offset puts the local clock on the same scale as the record's stamp.
        const int64_t now = nowSeconds() + gamesList().serverTimeOffset();
        const int64_t elapsed = now - static_cast<int64_t>(mSubmitRecordStamp);
        if (elapsed < cThreeMinutes)
            setPendingValue(cAchievementMoveIn3Min, 0);
        if (elapsed > cOneDay)
            setPendingValue(cAchievementMoveIn1Day, 0);
    }
    commitPending();

    // A debugging aid: carry on as the opponent, whose password the option
    // holds.
    const std::string password = BConfig::instance().stringById(cOptLoginOtherUserPW, "");
    if (!password.empty()) {
        {
            // Only the opponent's name is read under the lock. The login and the fetch run outside
            // it.
            const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
            const GameRecord* record = game->getGameRecord();
            const PlayerRecord* opponent =
                record != nullptr ? record->getPlayer(current == 0 ? 1 : 0) : nullptr;
            if (opponent != nullptr)
                gamesList().setStoredUsername(opponent->mName);
        }
        gamesList().setStoredPassword(password);
        gamesList().login();
        gamesList().getGameState(game->mGameID);
        shellServices().gotoGame(game->mGameID, false);
    }
}

void GameScene::showStaleTurnNotice() {
    showNotice("The game changed while you played.\nYour turn was not sent: play it again\non "
               "the board as it stands now.");
}

bool GameScene::isHotSeat() const {
    // A local game that is not a puzzle (either index negative), with hot seat run by the shell.
    return mGame != nullptr && mGame->isLocalGame() &&
           (mGame->mPuzzleCategory < 0 || mGame->mPuzzleIndex < 0) &&
           shellServices().runsHotSeat();
}

bool GameScene::currentPlayerInactive() const {
    // True only when the current player's record exists and is inactive.
    const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    const PlayerRecord* player = mGame != nullptr ? mGame->getCurrentPlayerRecord() : nullptr;
    return player != nullptr && player->mStatus == cGameInactive;
}

void GameScene::onTileChestTapped() {
    if (mGame == nullptr || mGame->isReplaying())
        return;
    showNotice("Drop units or items into\nthe door to swap!");
    playSoundEffectSimple("sound/UI_Game_Chest_Tap.mp3");
}

const PlayerRecord* GameScene::cardPlayer(bool opponent) const {
    // Callers hold the game-data lock. The opponent comes from the games list's record by ID, and
    // the own player from the game's record.
    if (mGame == nullptr)
        return nullptr;
    const GameRecord* record =
        opponent ? gamesList().findGame(mGame->mGameID) : mGame->getGameRecord();
    if (record == nullptr)
        return nullptr;
    const int32_t current = mGame->mCurrentPlayer;
    // The opponent index is the other of seats 0 and 1.
    return record->getPlayer(opponent ? (current == 0 ? 1 : 0) : current);
}

void GameScene::showPlayerCard() {
    const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    if (const PlayerRecord* player = cardPlayer(false))
        openPlayerCard(*player);
}

void GameScene::showOpponentPlayerCard() {
    const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    if (const PlayerRecord* player = cardPlayer(true))
        openPlayerCard(*player);
}

void GameScene::onActionPointsTap() {
    onActionPointsTapped(false);
}

void GameScene::onActionPointsHeld() {
    onActionPointsTapped(true);
}

void GameScene::onActionPointsTapped(bool wholeTurn) {
    Game* game = mGame;
    // Ignored once the turn is finished or the game is over. In a replay the tap only skips it.
    if (game == nullptr || (game->mFlags & cGameTurnFinished) != 0 || game->mGameOver)
        return;
    game->releaseHold();
    stopHudActions();
    clearEffects();
    if (game->isReplaying()) {
        game->skipReplay();
        return;
    }
    if (!game->canUndo())
        return;
    playResetFlash();
    bool whole = true;
    bool partialUndo = false;
    // A partial undo needs the preference set and a game that is not a puzzle (both indices -1).
    // Otherwise the whole turn is undone, whether tapped or held. Example: preference on, a tap
    // undoes only part.
    if (prefGetBool("Vellix_PartialUndo", partialUndo) && partialUndo &&
        game->mPuzzleCategory == -1 && game->mPuzzleIndex == -1)
        whole = wholeTurn;
    game->undo(whole);
    onTurnUndone(whole);
    AchievementTracker::setPendingValue(cAchievementUseUndo, 0);
}

// The undo clears the tally, refreshes health, buttons and gems, pops the achievement scope, and
// tells any puzzle script.
void GameScene::onTurnUndone(bool wholeTurn) {
    hideScoreTally();
    refreshPlayerHealth();
    hideTurnMarkers();
    refreshTurnButtons();
    refreshActionPoints();
    AchievementTracker::popScope(wholeTurn);
    if (mPuzzleScript != nullptr)
        mPuzzleScript->onUndo(wholeTurn);
}

void GameScene::onBackButton() {
    onBackButton({});
}

void GameScene::onBackButton(std::function<void()> then) {
    // Any earlier follow-up is dropped first, so only the one passed with this press can run after
    // the confirm.
    mAfterBack = nullptr;
    Game* game = mGame;
    if (game != nullptr)
        game->releaseHold();
    // A submitted turn has no actions left to reset.
    if (game != nullptr && (game->mFlags & cGameHasActions) != 0 &&
        (game->mFlags & cGameTurnFinished) == 0 && !game->mGameOver) {
        // A local game always counts as the player's own turn. An online one checks the record
        // against the list's nickname.
        bool ownTurn = game->isLocalGame();
        if (!ownTurn) {
            const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
            const GameRecord* record = game->getGameRecord();
            ownTurn = record != nullptr && record->getPlayer(game->mCurrentPlayer) != nullptr &&
                      record->isLocalPlayersTurn(gamesList().getNickname());
        }
        // The follow-up waits for onBackConfirmed. Otherwise the scene leaves at once and runs it.
        if (ownTurn) {
            mAfterBack = std::move(then);
            ask("Back (Resets Actions)", "sound/Game_Abandon_Turn.mp3",
                menu_selector(GameScene::onBackConfirmed));
            return;
        }
    }
    backToGames();
    if (then)
        then();
}

void GameScene::onResignButton() {
    if (mGame == nullptr)
        return;
    ask("Resign", "sound/Game_Resign.mp3", menu_selector(GameScene::onResignConfirmed));
}

void GameScene::onResignConfirmed(CCObject*) {
    // Hot seat resigns through the shell with no service call.
    if (isHotSeat()) {
        shellServices().resignHotSeat();
        return;
    }
    runJob("Resigning...", &GameScene::resignWorker, &GameScene::onResignDone);
}

int GameScene::resignWorker() {
    if (mGame == nullptr)
        return -1;
    {
        // Only the record check holds the lock. The status update runs outside it.
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        if (mGame->getGameRecord() == nullptr)
            return -1;
    }
    return gamesList().updatePlayerStatus(mGame->mGameID, cGameInactive, cSubstatusResigned);
}

void GameScene::onResignDone(int result) {
    if (result != 0) {
        showNotice("Failed to resign.\nPlease try again later.");
        return;
    }
    Game* game = mGame;
    if (game == nullptr)
        return;
    const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    const GameRecord* record = game->getGameRecord();
    // Success needs an opponent in the record before the game is marked over and the loss summary
    // shown.
    if (record == nullptr || record->getPlayer(game->mCurrentPlayer == 0 ? 1 : 0) == nullptr)
        return;
    game->mGameOver = true;
    refreshTurnButtons();
    game->mFlags |= cGameEndShown;
    showEndOfGameSummary(false, false);
}

void GameScene::onDeleteButton() {
    if (mGame == nullptr)
        return;
    ask("Delete", "sound/Game_Delete.mp3", menu_selector(GameScene::onDeleteConfirmed));
}

void GameScene::onDeleteConfirmed(CCObject*) {
    runJob("Deleting...", &GameScene::deleteWorker, &GameScene::onDeleteDone);
}

int GameScene::deleteWorker() {
    if (mGame == nullptr)
        return -1;
    int32_t substatus = -1;
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        const GameRecord* record = mGame->getGameRecord();
        if (record == nullptr)
            return -1;
        // The local player's own outcome: the current index is the
        // opponent's during the opponent's turn.
        const PlayerRecord* player = nullptr;
        // The first local entry wins. When none exists the current player is used, and -1 goes out
        // when neither is found.
        for (const auto& entry : record->mPlayers)
            if (entry != nullptr && entry->mIsLocal && player == nullptr)
                player = entry.get();
        if (player == nullptr)
            player = record->getPlayer(mGame->mCurrentPlayer);
        if (player != nullptr)
            substatus = player->mSubstatus;
    }
    return gamesList().updatePlayerStatus(mGame->mGameID, cGameDeleted, substatus);
}

void GameScene::onDeleteDone(int result) {
    if (result != 0)
        showNotice("Failed to delete.\nPlease try again later.");
}

void GameScene::loadNextPuzzle(int32_t categoryIndex, int32_t puzzleIndex) {
    if (mGame == nullptr)
        return;
    // Stored for the completion, which resets it to -1,-1 before launching.
    mPendingPuzzle = {categoryIndex, puzzleIndex};
    runJob("Loading Game...", &GameScene::loadGameWorker, &GameScene::onLoadGameDone);
}

// Does no work, so the job only shows the progress text.
int GameScene::loadGameWorker() {
    return 0;
}

void GameScene::onLoadGameDone(int) {
    const auto [category, index] = mPendingPuzzle;
    mPendingPuzzle = {-1, -1};
    if (category >= 0 && index >= 0)
        shellServices().launchPuzzleScene(category, index);
}

void GameScene::onRematchButton() {
    if (mGame == nullptr)
        return;
    if (isHotSeat()) {
        shellServices().rematchHotSeat();
        return;
    }
    int32_t running = 0;
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        // Example: 25 games on my turn and 15 on the opponent's make 40, so nothing opens.
        running =
            gamesList().countGamesInState(cMyTurn) + gamesList().countGamesInState(cOpponentsTurn);
    }
    if (running < cMaxRunningGames)
        shellServices().showTeamSelectForOpponent(mGame->mGameID);
}

void GameScene::onNextGameButton() {
    if (mGame == nullptr)
        return;
    int64_t gameId = -1;
    bool hasState = false;
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        // The first game in the my-turn state. With no such game nothing happens.
        const GameRecord* next = gamesList().countGamesInState(cMyTurn) > 0
                                     ? gamesList().findNthGameInState(0, cMyTurn)
                                     : nullptr;
        if (next == nullptr)
            return;
        gameId = next->mGameID;
        hasState = next->mStateData != nullptr;
    }
    showNotice("Loading Game...");
    // A game whose state is already loaded opens with no job.
    if (hasState) {
        shellServices().gotoGame(gameId, gamesList().followUpGameStatus(gameId));
        return;
    }
    mNextGameId = gameId;
    mNextGameStatusOk = false;
    runJob("Loading Game...", &GameScene::nextGameWorker, &GameScene::onNextGameDone);
}

int GameScene::nextGameWorker() {
    const int64_t gameId = mNextGameId;
    if (gameId < 0)
        return -1;
    // The follow-up status is read before any state fetch.
    mNextGameStatusOk = gamesList().followUpGameStatus(gameId);
    const auto stateOf = [gameId](bool& matchmade) {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        const GameRecord* record = gamesList().findGame(gameId);
        matchmade = record != nullptr && record->mWasMatchmade == 1;
        return record != nullptr && record->mStateData != nullptr;
    };
    bool matchmade = false;
    if (stateOf(matchmade))
        return 0;
    gamesList().getGameState(gameId);
    // The state is still missing after the fetch and the game was matchmade: a new game starts
    // from the record and the worker returns 1. The completion ignores the result and still opens
    // the game.
    if (!stateOf(matchmade) && matchmade) {
        shellServices().startNewGameFromRecord(gameId, false);
        return 1;
    }
    return 0;
}

void GameScene::onNextGameDone(int) {
    if (mNextGameId >= 0)
        shellServices().gotoGame(mNextGameId, mNextGameStatusOk);
    // Reset to -1, so a later worker without a new ID returns -1.
    mNextGameId = -1;
}
