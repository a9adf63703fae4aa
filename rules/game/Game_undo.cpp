// Game: undo of one action or of the whole turn, by reloading a game-state
// blob from the undo stack.

#include "rules/game/Game.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/LocalizedStrings.h"

#include <cstdio>

namespace {

// Keys of the strings table, in English.
const char* const cUndoFailedNotice = "That move cannot be undone.\nThe game is as it was.";
const char* const cResetFailedNotice = "This turn cannot be reset.\nThe game is as it was.";

} // namespace

void Game::pushUndoSnapshot() {
    auto snapshot = std::make_unique<GameSnapshot>();
    snapshot->mBuffer = saveToBuffer();
    undoStack().push_back(std::move(snapshot));
}

void Game::keepSubmittedTurn() {
    auto snapshot = std::make_unique<GameSnapshot>();
    snapshot->mBuffer = saveToBuffer();
    clearUndoStack();
    undoStack().push_back(std::move(snapshot));
    mTurnSubmitted = true;
    mFlags &= static_cast<uint8_t>(~cGameHasActions);
}

void Game::undo(bool wholeTurn) {
    std::vector<std::unique_ptr<GameSnapshot>>& stack = undoStack();
    if (stack.empty() || stack.back() == nullptr)
        return;
    // A reset goes back to the bottom snapshot; the ones above it go only
    // once it has loaded, so a failed reset loses none of them.
    if (wholeTurn && stack.front() == nullptr)
        return;
    const std::vector<uint8_t>& snapshot = (wholeTurn ? stack.front() : stack.back())->mBuffer;
    // The reload releases the actions still playing or executing (an undo
    // while an attack's visuals run); their pointers go first.
    mPlayingAction = nullptr;
    mExecutingAction = nullptr;
    // A game without views (a headless one) gets none.
    const bool linked = hasLink();
    unlink(false);
    // Only the bottom snapshot, the state as received, has not had the
    // turn-start score.
    mSkipTurnStartScore = (!wholeTurn && stack.size() > 1) || mTurnSubmitted;
    mReloadingWithinTurn = !wholeTurn && stack.size() > 1;
    const bool loaded =
        loadFromBuffer(snapshot.data(), static_cast<int32_t>(snapshot.size()), mGameID, false);
    mSkipTurnStartScore = false;
    mReloadingWithinTurn = false;
    // A failed load leaves the game as it was (it loads into a scratch
    // game first), so its views come back either way.
    if (linked)
        linkAt(cocos2d::CCPoint(0.0f, 0.0f), false);
    if (!loaded) {
        // The stack stays as it was; the player is told nothing changed.
        std::printf("WARNING: %s snapshot does not load, the game is left as it was\n",
                    wholeTurn ? "turn start" : "undo");
        if (gGameScene != nullptr)
            gGameScene->showTurnNotice(
                localizedString(wholeTurn ? cResetFailedNotice : cUndoFailedNotice));
        return;
    }
    if (wholeTurn)
        stack.resize(1);
    if (mTurnSubmitted)
        mFlags |= cGameTurnFinished;
    if (stack.size() > 1) {
        stack.pop_back();
        mFlags |= cGameHasActions;
    }
    clearCommands(wholeTurn);
}
