/*
 * Implements the board scene's service requests by forwarding each one to the shell's free
 * functions. The web service and the page bridge are passed in where those functions need them.
 */
#include "shell/app/DesktopShellServices.h"

#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/Popup.h"
#include "shell/games/GameOpening.h"
#include "shell/games/KeptTurn.h"
#include "shell/page/PuzzleMenus.h"
#include "shell/page/TeamSelect.h"

#include "service/WebService.h"

#include <utility>

// The free function takes its arguments in another order: the text first, then the job and the
// completion.
void DesktopShellServices::runWithProgressHUD(const std::function<int()>& job,
                                              const std::string& text,
                                              const std::function<void(int)>& completion) {
    ::runWithProgressHUD(text, job, completion);
}

void DesktopShellServices::gotoGame(int64_t gameId, bool followUp) {
    ::gotoGame(webService(), cocosV8Handler(), gameId, followUp);
}

// The new version is recorded only when a page bridge exists and its current game is this one. For
// any other game, or with no bridge, the replacement is ignored.
void DesktopShellServices::shownStateReplaced(int64_t gameId, int64_t stateVersion) {
    CocosV8Handler* handler = cocosV8Handler();
    if (handler != nullptr && handler->mCurrentGameID == gameId)
        handler->mShownStateVersion = stateVersion;
}

bool DesktopShellServices::keepTurnForNextLogin(RefusedTurn turn) {
    // The turn is moved on because it is taken by value.
    return ::keepTurnForNextLogin(webService(), std::move(turn));
}

void DesktopShellServices::startNewGameFromRecord(int64_t gameId, bool open) {
    ::startNewGameFromRecord(webService(), cocosV8Handler(), gameId, open);
}

void DesktopShellServices::launchPuzzleScene(int32_t categoryIndex, int32_t puzzleIndex) {
    ::launchPuzzleScene(categoryIndex, puzzleIndex);
}

void DesktopShellServices::showTeamSelectForOpponent(int64_t gameId) {
    ::showTeamSelectForOpponent(webService(), gameId);
}

void DesktopShellServices::showTeamDetailsFromBoard(int32_t civId) {
    ::showTeamDetailsFromBoard(civId);
}
