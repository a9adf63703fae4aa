#pragma once

// The tray icon as a model: its menu of the player's waiting games, its tip,
// its icon state and its balloons, the menu's commands and the icon's mouse
// and balloon events. A back end shows the changes; the default one writes
// one log line per change (tests and headless runs). Waiting games are the
// listed games in which it is the local player's turn, oldest first, so the
// last one is the newest. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Menu item ids.
inline constexpr int cTrayOpen = 1025;
inline constexpr int cTrayGames = 1026;
inline constexpr int cTrayExit = 1027;
inline constexpr int cTrayFirstGame = 1028;
inline constexpr int cTrayLastGame = 1034;
inline constexpr int cTrayDivider = 1035;
// The tip keeps at most this many UTF-16 units (its field holds one more
// for the terminator).
inline constexpr size_t cTrayTipUnits = 127;

struct TrayMenuItem {
    int id = 0;
    // The drawn text; empty for a divider and for a game that left the list.
    std::string text;
    // A game item's civ icons: the local player's and the opponent's.
    std::string localCivIcon;
    std::string opponentCivIcon;
    bool isDefault = false;
    bool operator==(const TrayMenuItem&) const = default;
};

// What became of a balloon: shown; refused by the desktop (nothing showed);
// or no answer in the time the desktop was given, while it may well show
// the balloon (a slow notification daemon).
enum class BalloonOutcome { Shown, Refused, Late };
// Called once, on the main thread, maybe after showBalloon returned.
using BalloonAnswer = std::function<void(BalloonOutcome outcome)>;

// What shows the tray: the icon (waiting or normal), the tip, the balloons
// and the menu. Nothing here waits for the desktop.
class TrayBackend {
public:
    virtual ~TrayBackend();
    virtual void setIcon(bool waiting) = 0;
    virtual void setTip(const std::string& tip) = 0;
    virtual void showBalloon(const std::string& title, const std::string& text,
                             BalloonAnswer answer) = 0;
    virtual void showMenu(const std::vector<TrayMenuItem>& items) = 0;
    virtual void remove() = 0;
    // Whether an icon shows on the desktop, so that a window hidden in the
    // tray can be brought back through it.
    virtual bool showsIcon() const { return false; }
};

// One log line per change ("Tray: tip Tarnwick"), kept for tests; refuses
// balloons while refuseBalloons is set, answers them as late while
// lateAnswers is set. A balloon's answer comes at once, or, while
// deferAnswers is set, when answerBalloons is called.
class LoggingTrayBackend : public TrayBackend {
public:
    void setIcon(bool waiting) override;
    void setTip(const std::string& tip) override;
    void showBalloon(const std::string& title, const std::string& text,
                     BalloonAnswer answer) override;
    // The deferred answers, given now.
    void answerBalloons();
    void showMenu(const std::vector<TrayMenuItem>& items) override;
    void remove() override;
    bool showsIcon() const override { return iconShown; }

    std::vector<std::string> mLines;
    bool refuseBalloons = false;
    // Stands for an icon on the desktop (tests); the log is none.
    bool iconShown = false;
    bool deferAnswers = false;
    bool lateAnswers = false;

private:
    void log(const std::string& line);

    std::vector<std::pair<BalloonAnswer, BalloonOutcome>> mDeferred;
};

// The back end in use: the installed one, else a process-wide logging one.
TrayBackend& trayBackend();
// Installs a back end (which must outlive its use); null restores the
// logging one.
void setTrayBackend(TrayBackend* backend);

extern bool gTrayHelpShown;
extern bool gTrayDoubleClicked;
extern bool gTrayIconWaiting;
extern bool gBalloonOpensGame;
extern int32_t gLastWaitingCount;
// Set while the desktop's answer to a new-turn balloon is awaited.
extern bool gBalloonAwaited;
// The waiting games' turns already told (or seen with nothing to tell):
// game id to the game's last-turn time (the least value while nobody moved).
extern std::map<int64_t, int64_t> gToldTurns;
// The menu's game items: item id to game id.
extern std::map<int, int64_t> gTrayMenuGames;

// The tray's icon of a civ (names compared ignoring case): "humans",
// "darkelves", "dwarves", "orcs", "kx4a", any other the neutral one.
std::string civIconBitmap(const std::string& civName);

// The menu: while logged in the games item (default), a divider, the 7
// newest waiting games newest first and, with any, a second divider; then
// Open and Exit. Fills gTrayMenuGames and hands the menu to the back end.
std::vector<TrayMenuItem> buildTrayMenu();
// After each rebuild of the games list: the icon follows whether games
// wait. A turn arrived in a waiting game when the game has a move and its
// last turn was not told yet; a game nobody moved in, and the player's own
// invitation that the opponent has not answered, have nothing to tell. One
// arrived turn shows "NewTurnBalloon" with that game's opponent, several
// "MultipleNewTurnsBalloon" with their number. Unless the desktop refused
// the balloon (then the next rebuild tries again), its turns count as told
// and the window flashes; while an answer is awaited no other balloon is
// shown. gLastWaitingCount follows the number of waiting games told.
void notifyNewTurns();
// The logout: no waiting game counts as told.
void forgetToldTurns();
void setTrayIcon(bool waiting);
// At most cTrayTipUnits UTF-16 units, never splitting a character.
void setTrayTip(const std::string& text);
void showTrayBalloon(bool opensGame, const std::string& title, const std::string& text,
                     BalloonAnswer answer = {});
// Sound back, the main window restored and raised, and the page told to
// open the game at once (the list on screen stays as it is).
void openGameFromTray(int64_t gameId);
// A menu item chosen.
void trayMenuCommand(int id);

enum class TrayEvent { MouseMove, LeftDoubleClick, LeftButtonUp, RightButtonDown, BalloonClicked };
void handleTrayEvent(TrayEvent event);

// Flashes the main window when it is minimised or lacks the focus.
void flashWindowIfInactive();
// The main window was minimised: the help balloon (once a run while logged
// in, every time while logged out), sound muted, the window hidden with
// "MinimizeToTray" while a tray icon shows (else minimised, so the desktop
// can give it back), the minimised flag set.
void onMainWindowMinimized();
// The main window was restored: the flag cleared, the sound setting
// re-applied.
void onMainWindowRestored();
// The tray's state back to the start of a run (tests).
void resetTray();
