/*
 * Holds at most one refused turn in a function-local optional, tagged with the account that was
 * logged in when it was kept. keepTurnForNextLogin fills it only when the service reports that its
 * login ended. After a login, sendKeptTurn drops a turn kept for another account. Otherwise it
 * fetches the game's state again and submits the turn only when the state version still matches. A
 * success or a stale state clears the turn and opens its game on the board. Any failure other than
 * an ended login is told to the page once per kept turn.
 */
#include "shell/games/KeptTurn.h"

#include "shell/bridge/CocosV8Handler.h"
#include "shell/games/GameOpening.h"
#include "shell/page/PageHost.h"

#include "rules/core/NoCase.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"
#include "scene/GameScene.h"
#include "scene/ShellServices.h"
#include "service/ServiceReply.h"
#include "service/WebService.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// account is the nickname at keep time, compared ignoring case in sendKeptTurn; turn carries the
// game id, the state version it was built on, and either a server-turn archive or a raw state
// blob.
struct KeptTurn {
    std::string account;
    RefusedTurn turn;
    // A failed try was told already.
    bool failureTold = false;
};

std::optional<KeptTurn>& keptTurn() {
    static std::optional<KeptTurn> kept;
    return kept;
}

// Sends the turn in the form it was built in (archive when asServerTurn, else the state bytes with
// taunt and turn count) and returns the service's result code unchanged.
int submitKept(WebService& service, RefusedTurn& turn) {
    if (turn.asServerTurn)
        return service.submitServerTurnArchive(turn.gameId, turn.serverTurn, turn.status,
                                               turn.substatus);
    return service.submitTurn(turn.gameId, turn.state.data(),
                              static_cast<int32_t>(turn.state.size()), turn.taunt, turn.turnCount,
                              turn.status, turn.substatus);
}

// The game on the board as the service now holds it.
void openOnBoard(CocosV8Handler& handler, int64_t gameId, bool turnStale) {
    runInPage("$('#GameBoard').show(); cef.uiapp.showGameView();  ");
    gotoGame(handler.service(), &handler, gameId, false);
    // The notice appears only when, after gotoGame, the board really shows this game; gotoGame can
    // time out and leave another game or none there.
    if (turnStale)
        if (auto* board = dynamic_cast<GameScene*>(gGameScene); board != nullptr && board->mGame &&
                                                                 board->mGame->mGameID == gameId)
            board->showStaleTurnNotice();
}

} // namespace

bool keepTurnForNextLogin(WebService& service, RefusedTurn turn) {
    if (!service.loginEnded() || !service.isLoggedIn())
        return false;
    // A fresh KeptTurn starts with failureTold false, so a newly kept turn may alert the page once
    // even if the previous one already did.
    keptTurn() = KeptTurn{service.nickname(), std::move(turn), false};
    return true;
}

bool hasKeptTurn() {
    return keptTurn().has_value();
}

void dropKeptTurn() {
    keptTurn().reset();
}

void sendKeptTurn(CocosV8Handler& handler) {
    std::optional<KeptTurn>& kept = keptTurn();
    WebService& service = handler.service();
    if (!kept || !service.isLoggedIn())
        return;
    if (!equalsNoCase(kept->account, service.nickname())) {
        kept.reset();
        return;
    }
    const int64_t gameId = kept->turn.gameId;
    // The state is fetched first so the version compared below is the service's current one, not
    // the one held when the turn was refused.
    int result = service.getGameState(gameId);
    if (result == cReplySuccess) {
        const bool sameState = service.withGame(gameId, [&](const GameRecord* record) {
            return record != nullptr && record->mStateData != nullptr &&
                   record->mStateDataVersion == kept->turn.stateVersion;
        });
        // A version mismatch is reported as cStaleStateResult without sending: the turn was built
        // on a state the game has moved past.
        result = sameState ? submitKept(service, kept->turn) : cStaleStateResult;
    }
    if (result == cReplySuccess || result == cStaleStateResult) {
        kept.reset();
        openOnBoard(handler, gameId, result == cStaleStateResult);
        return;
    }
    // Refused again for an ended login: the update tells it, and the next
    // login tries again.
    if (result == cNotLoggedInResult || kept->failureTold)
        return;
    kept->failureTold = true;
    runInPage("locAlert(" +
              doubleQuotedForPage("Failed to submit turn.\nPlease check your internet "
                                  "connection\nor try again later.") +
              ");");
}
