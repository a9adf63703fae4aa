#pragma once

// What the board scene asks of the desktop shell: running a service job
// behind the progress window, and the page's navigation (open a game, start
// a game from its record, start a puzzle, the rematch and team pages). The
// shell installs its own; until then the built-in one runs each job and its
// completion at once on the calling thread, and each navigation call only
// prints a "**>" line naming itself. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A submitted turn that the service refused because the login it was
// signed with had ended: what sending it again takes.
struct RefusedTurn {
    int64_t gameId = 0;
    // The version of the state the turn was built on (the record's).
    int64_t stateVersion = 0;
    int32_t turnCount = 0;
    int32_t taunt = 0;
    int32_t status = -1;
    int32_t substatus = -1;
    // The game's state after the turn, or (the second form of the submit)
    // the turn record's archive.
    std::vector<uint8_t> state;
    std::string serverTurn;
    bool asServerTurn = false;
};

class ShellServices {
public:
    virtual ~ShellServices();

    // Runs job, then completion with its result (0 success), both on the
    // calling thread and within the call; the shell shows text in its
    // progress window meanwhile (when the option "useProgressHUD" is set).
    virtual void runWithProgressHUD(const std::function<int()>& job, const std::string& text,
                                    const std::function<void(int)>& completion);
    // Opens the game gameId and its scene; followUp: the service settled
    // the game just before.
    virtual void gotoGame(int64_t gameId, bool followUp);
    // Builds and stores the first state of a game that has none, then opens it.
    virtual void startNewGameFromRecord(int64_t gameId, bool flag);
    virtual void launchPuzzleScene(int32_t categoryIndex, int32_t puzzleIndex);
    // The civ selection for a rematch against that game's opponent.
    virtual void showTeamSelectForOpponent(int64_t gameId);
    // The team details of a civ, with a way back to the board.
    virtual void showTeamDetailsFromBoard(int32_t civId);
    // The game on the board now holds the state of that version (the turn
    // it submitted), not the one it was opened at; nothing here.
    virtual void shownStateReplaced(int64_t gameId, int64_t stateVersion);
    // The service refused the submitted turn with "NotLoggedIn": true when
    // the shell keeps it, to be sent once the same account logged in again
    // (the login had ended: the shell tells it); false here, and the board
    // shows its failure notice.
    virtual bool keepTurnForNextLogin(RefusedTurn turn);

    // A game of two seats on one screen (a local game outside puzzles) that
    // the program runs itself; the built-in services run none. In such a
    // game the scene's GO asks and passes even an empty turn, Settings
    // offers Resign while the game runs and Rematch once it is over (never
    // Delete), and these three hand the game back to the program: the
    // current seat's turn ends, the current seat gives up, a new game of
    // the same civs begins.
    virtual bool runsHotSeat() const;
    // Once such a game is over: whether a seat has yet to see its end, so
    // that GO hands the screen over (passHotSeatTurn) without asking.
    virtual bool hotSeatEndToShow() const;
    virtual void passHotSeatTurn();
    virtual void resignHotSeat();
    virtual void rematchHotSeat();
};

// The services in use: the installed ones, else the built-in ones.
ShellServices& shellServices();
// Installs services (which must outlive their use); null restores the
// built-in ones.
void setShellServices(ShellServices* services);
