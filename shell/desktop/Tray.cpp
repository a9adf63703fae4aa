/*
 * Keeps the tray's model in process-wide globals and hands each visible change to trayBackend(),
 * the installed back end or a static logging one. Reads of the games list take gameDataMutex()
 * because its worker may delete records meanwhile. buildTrayMenu records in gTrayMenuGames which
 * item id stands for which game, and trayMenuCommand later opens a chosen game through that map.
 * notifyNewTurns compares the waiting games' last-turn times with gToldTurns, and the answer to
 * its balloon decides whether those turns count as told. Window steps go through SDL on
 * gMainWindow and are skipped while it is null.
 */
#include "shell/desktop/Tray.h"

#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/desktop/TaskbarPresence.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/LocalizedStrings.h"
#include "content/TextFormat.h"
#include "rules/core/NoCase.h"
#include "rules/seams/GamesList.h"
#include "scene/sound/SoundPlayback.h"

#include <SDL.h>

#include <cstdio>
#include <limits>

bool gTrayHelpShown = false;
bool gTrayDoubleClicked = false;
bool gTrayIconWaiting = false;
bool gBalloonOpensGame = false;
int32_t gLastWaitingCount = 0;
bool gBalloonAwaited = false;
std::map<int64_t, int64_t> gToldTurns;
std::map<int, int64_t> gTrayMenuGames;

namespace {

// Not owned; null selects the logging back end.
TrayBackend* gInstalled = nullptr;

// The last-turn time told for a game nobody moved in yet.
constexpr int64_t cNoTurnYet = std::numeric_limits<int64_t>::min();

TrayMenuItem menuItem(int id, std::string text = {}, bool isDefault = false) {
    TrayMenuItem item;
    item.id = id;
    item.text = std::move(text);
    item.isDefault = isDefault;
    return item;
}

// Callers hold gameDataMutex() around it and around any use of the records it counts.
int32_t waitingCount() {
    return gamesList().countGamesInState(cMyTurn);
}

// Sound back and the main window shown, restored and in front.
void restoreMainWindow() {
    recordShellCall("restoreMainWindow");
    resumeAudio();
    loadSoundSetting();
    if (gMainWindow != nullptr) {
        // The taskbar mark goes before the window is mapped again, so the shown window is listed
        // at once.
        returnToTaskbar(gMainWindow);
        SDL_ShowWindow(gMainWindow);
        SDL_RestoreWindow(gMainWindow);
        SDL_RaiseWindow(gMainWindow);
    }
    gAppMinimized = false;
}

std::string formatted(std::string_view key, const std::string& name) {
    std::string out;
    formatLocalized(out, key, name.c_str());
    return out;
}

std::string formatted(std::string_view key, int32_t number) {
    std::string out;
    formatLocalized(out, key, number);
    return out;
}

// The game item of a waiting game: the opponent's name and both civ icons;
// no text for a game that left the list or lacks a player.
TrayMenuItem gameItem(int id, int64_t gameId) {
    TrayMenuItem item;
    item.id = id;
    const GameRecord* record = gamesList().findGame(gameId);
    const PlayerRecord* local = record != nullptr ? record->getLocalPlayer() : nullptr;
    const PlayerRecord* opponent = record != nullptr ? record->getOpponent() : nullptr;
    if (local != nullptr && opponent != nullptr) {
        item.text = opponent->mName;
        item.localCivIcon = civIconBitmap(local->mCivName);
        item.opponentCivIcon = civIconBitmap(opponent->mCivName);
    }
    return item;
}

} // namespace

TrayBackend::~TrayBackend() = default;

void LoggingTrayBackend::log(const std::string& line) {
    std::printf("Tray: %s\n", line.c_str());
    std::fflush(stdout);
    mLines.push_back(line);
}

void LoggingTrayBackend::setIcon(bool waiting) {
    log(waiting ? "icon waiting" : "icon normal");
}

void LoggingTrayBackend::setTip(const std::string& tip) {
    log("tip " + tip);
}

void LoggingTrayBackend::showBalloon(const std::string& title, const std::string& text,
                                     BalloonAnswer answer) {
    log((refuseBalloons ? "balloon refused " : "balloon ") + title + ": " + text);
    // Refusal wins over lateness when both flags are set.
    const BalloonOutcome outcome = refuseBalloons ? BalloonOutcome::Refused
                                   : lateAnswers  ? BalloonOutcome::Late
                                                  : BalloonOutcome::Shown;
    if (deferAnswers)
        mDeferred.emplace_back(std::move(answer), outcome);
    else if (answer)
        answer(outcome);
}

void LoggingTrayBackend::answerBalloons() {
    std::vector<std::pair<BalloonAnswer, BalloonOutcome>> answers;
    // Taking the queue first means an answer that shows another balloon queues it for the next
    // call instead of this loop.
    answers.swap(mDeferred);
    for (auto& [answer, outcome] : answers)
        if (answer)
            answer(outcome);
}

void LoggingTrayBackend::showMenu(const std::vector<TrayMenuItem>& items) {
    std::string line = "menu";
    for (const TrayMenuItem& item : items)
        line += " " + std::to_string(item.id) + (item.text.empty() ? "" : " '" + item.text + "'");
    log(line);
}

void LoggingTrayBackend::remove() {
    log("removed");
}

TrayBackend& trayBackend() {
    static LoggingTrayBackend logging;
    // The logging back end is made on first use and kept for the process's life.
    return gInstalled != nullptr ? *gInstalled : logging;
}

void setTrayBackend(TrayBackend* backend) {
    gInstalled = backend;
}

std::string civIconBitmap(const std::string& civName) {
    for (const char* civ : {"humans", "darkelves", "dwarves", "orcs", "kx4a"})
        if (equalsNoCase(civName, civ))
            return std::string("interface/TrayCiv_") + civ + ".png";
    return "interface/TrayCiv_other.png";
}

std::vector<TrayMenuItem> buildTrayMenu() {
    std::vector<TrayMenuItem> items;
    {
        // The records may be deleted by the games-list worker meanwhile.
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        GamesList& list = gamesList();
        if (list.isLoggedIn()) {
            const int32_t n = waitingCount();
            std::string text;
            formatLocalized(text, "%s's Games (%d)", list.getNickname().c_str(), n);
            items.push_back(menuItem(cTrayGames, text, true));
            items.push_back(menuItem(cTrayDivider));
            // The map is rebuilt only while logged in; logged out, earlier entries stay.
            gTrayMenuGames.clear();
            int id = cTrayFirstGame;
            // Walks from the newest waiting game (index n - 1) down; ids 1028 to 1034 give at most
            // 7 games, and a null record is skipped without using an id.
            for (int32_t i = n - 1; i >= 0 && id <= cTrayLastGame; --i) {
                const GameRecord* record = list.findNthGameInState(i, cMyTurn);
                if (record == nullptr)
                    continue;
                gTrayMenuGames[id] = record->mGameID;
                items.push_back(gameItem(id, record->mGameID));
                ++id;
            }
            // The second divider follows the count, even if every record was null.
            if (n > 0)
                items.push_back(menuItem(cTrayDivider));
        }
    }
    items.push_back(menuItem(cTrayOpen, localizedString("Open")));
    items.push_back(menuItem(cTrayExit, localizedString("Exit")));
    trayBackend().showMenu(items);
    return items;
}

void notifyNewTurns() {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    GamesList& list = gamesList();
    const std::string nickname = list.getNickname();
    const int32_t n = waitingCount();
    setTrayIcon(n > 0);
    std::map<int64_t, int64_t> waiting;
    std::vector<const GameRecord*> arrived;
    // Each waiting game goes into waiting, told or not, so a game seen without a move is stored
    // with cNoTurnYet and its first move later differs from it.
    for (int32_t i = 0; i < n; ++i) {
        const GameRecord* record = list.findNthGameInState(i, cMyTurn);
        if (record == nullptr)
            continue;
        // A game nobody moved in has no last turn to tell.
        const int64_t lastTurn = record->mHasLastTurnTime ? record->mLastTurnTime : cNoTurnYet;
        waiting[record->mGameID] = lastTurn;
        const auto told = gToldTurns.find(record->mGameID);
        if (told != gToldTurns.end() && told->second == lastTurn)
            continue;
        // Named by name, so that a record whose local flag went astray
        // never names the player to themself.
        const PlayerRecord* opponent = record->getPlayer(record->findOtherPlayerIndex(nickname));
        if (!record->mHasLastTurnTime || opponent == nullptr ||
            record->findPlayerIndex(nickname) < 0)
            continue;
        // An opponent without a civ in a game the player created is an invitation not yet
        // answered.
        if (opponent->mCivName.empty() && equalsNoCase(record->mCreationPlayer, nickname))
            continue;
        arrived.push_back(record);
    }
    if (arrived.empty()) {
        // Nothing new to tell: the snapshot replaces the told turns at once, which also drops
        // games that stopped waiting.
        gToldTurns = std::move(waiting);
        gLastWaitingCount = n;
        return;
    }
    // Nothing is recorded while an answer is awaited, so the next rebuild compares against the old
    // told turns again.
    if (gBalloonAwaited)
        return;
    const std::string title = localizedString("Tarnwick");
    const std::string text =
        arrived.size() == 1
            ? formatted("NewTurnBalloon",
                        arrived[0]->getPlayer(arrived[0]->findOtherPlayerIndex(nickname))->mName)
            : formatted("MultipleNewTurnsBalloon", int32_t(arrived.size()));
    gBalloonAwaited = true;
    // The lambda keeps this rebuild's count and snapshot, so an answer that comes later records
    // what was seen when the balloon was asked for.
    showTrayBalloon(true, title, text, [n, waiting](BalloonOutcome outcome) {
        gBalloonAwaited = false;
        // A late answer may come from a daemon that showed the balloon all
        // the same: only a refusal is tried again.
        if (outcome == BalloonOutcome::Refused)
            return;
        flashWindowIfInactive();
        gToldTurns = waiting;
        gLastWaitingCount = n;
    });
}

void forgetToldTurns() {
    gLastWaitingCount = 0;
    gToldTurns.clear();
}

void setTrayIcon(bool waiting) {
    // The back end hears only changes; resetTray clears the flag without telling it.
    if (waiting == gTrayIconWaiting)
        return;
    gTrayIconWaiting = waiting;
    trayBackend().setIcon(waiting);
}

void setTrayTip(const std::string& text) {
    trayBackend().setTip(utf16Prefix(text, cTrayTipUnits));
}

void showTrayBalloon(bool opensGame, const std::string& title, const std::string& text,
                     BalloonAnswer answer) {
    // Remembered for the balloon's click: only a new-turn balloon opens a game, the help balloons
    // do not.
    gBalloonOpensGame = opensGame;
    trayBackend().showBalloon(title, text, std::move(answer));
}

void openGameFromTray(int64_t gameId) {
    restoreMainWindow();
    runInPage("$('#gameslist').scrollTop(0); navigateTo('GamesList'); $('#GameBoard').show(); "
              "cef.uiapp.showGameView(); cef.uiapp.selectGame('" +
              std::to_string(gameId) + "', true); ");
}

void trayMenuCommand(int id) {
    if (id == cTrayOpen) {
        restoreMainWindow();
    } else if (id == cTrayGames) {
        runInPage("navigateTo('GamesList');");
        restoreMainWindow();
    } else if (id == cTrayExit) {
        quitApplication();
    } else if (id >= cTrayFirstGame && id <= cTrayLastGame) {
        const auto found = gTrayMenuGames.find(id);
        if (found != gTrayMenuGames.end())
            openGameFromTray(found->second);
    }
}

void handleTrayEvent(TrayEvent event) {
    switch (event) {
    case TrayEvent::MouseMove: {
        // The lock is held only for the count, not while the tip is set.
        const int32_t n = [] {
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            return waitingCount();
        }();
        setTrayTip(n > 0 ? formatted("TrayMouseover", n) : localizedString("Tarnwick"));
        break;
    }
    case TrayEvent::LeftDoubleClick:
        gTrayDoubleClicked = true;
        break;
    case TrayEvent::LeftButtonUp:
        // A double click restores on the button's release that follows it; a release without one
        // does nothing.
        if (gTrayDoubleClicked) {
            restoreMainWindow();
            gTrayDoubleClicked = false;
        }
        break;
    case TrayEvent::RightButtonDown:
        buildTrayMenu();
        break;
    case TrayEvent::BalloonClicked: {
        // A click opens the newest waiting game, the last index, read under the lock and opened
        // after it is released.
        if (!gBalloonOpensGame)
            break;
        int64_t gameId = -1;
        {
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            const int32_t n = waitingCount();
            const GameRecord* newest =
                n > 0 ? gamesList().findNthGameInState(n - 1, cMyTurn) : nullptr;
            if (newest != nullptr)
                gameId = newest->mGameID;
        }
        if (gameId >= 0)
            openGameFromTray(gameId);
        break;
    }
    }
}

void flashWindowIfInactive() {
    const bool focused =
        gMainWindow != nullptr && (SDL_GetWindowFlags(gMainWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // Nothing flashes only when the window is neither minimised nor lacking the focus; a null
    // window records the call but flashes nothing.
    if (!gAppMinimized && focused)
        return;
    recordShellCall("flashWindow");
    if (gMainWindow != nullptr)
        SDL_FlashWindow(gMainWindow, SDL_FLASH_BRIEFLY);
}

void onMainWindowMinimized() {
    // Logged out, gTrayHelpShown stays false, so the not-logged-in balloon shows at each minimise.
    if (!gTrayHelpShown) {
        const std::string title = localizedString("Tarnwick");
        if (gamesList().isLoggedIn()) {
            showTrayBalloon(false, title, localizedString("TrayBalloonHelp"));
            gTrayHelpShown = true;
        } else {
            showTrayBalloon(false, title, localizedString("NotLoggedInBalloon"));
        }
    }
    muteAudio();
    // Without an icon on the desktop a hidden window could never come back.
    if (BConfig::instance().isSet("MinimizeToTray") && trayBackend().showsIcon()) {
        recordShellCall("hideMainWindow");
        if (gMainWindow != nullptr) {
            SDL_HideWindow(gMainWindow);
            withdrawFromTaskbar(gMainWindow);
        }
    } else {
        recordShellCall("minimizeMainWindow");
        if (gMainWindow != nullptr)
            SDL_MinimizeWindow(gMainWindow);
    }
    gAppMinimized = true;
}

void onMainWindowRestored() {
    gAppMinimized = false;
    loadSoundSetting();
}

// The installed back end and gAppMinimized are left as they are.
void resetTray() {
    gTrayHelpShown = false;
    gTrayDoubleClicked = false;
    gTrayIconWaiting = false;
    gBalloonOpensGame = false;
    gLastWaitingCount = 0;
    gBalloonAwaited = false;
    gToldTurns.clear();
    gTrayMenuGames.clear();
}
