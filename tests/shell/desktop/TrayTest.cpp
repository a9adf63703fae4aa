/*
 * Checks the tray's logic with no desktop behind it: a logging tray backend records each icon, tip
 * and balloon as a text line, a recording page host keeps the statements sent to the page, and
 * WaitingGames holds the player's games. Each test changes the games, then calls buildTrayMenu,
 * notifyNewTurns, a tray event or a menu command, and reads back the log, the page's statements
 * and the tray globals (gLastWaitingCount, gTrayIconWaiting, gAppMinimized). Tray state is global,
 * so resetTray runs before each case. Two fixture-less tests cover the session-bus fallback and
 * the picture drawn for a game's menu item.
 */
#include "../ShellTestSupport.h"
#include "WaitingGames.h"

#include "shell/desktop/DesktopTray.h"
#include "shell/desktop/Tray.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "rules/seams/GamesList.h"
#include "scene/sound/SoundPlayback.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Each test starts with the logging backend and recording page host installed and the tray's
// globals reset, so nothing from an earlier test leaks into its counts or balloons.
class TrayTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setBaseFolder(TARNWICK_SOURCE_DIR);
        setupLanguageAndPaths("english");
        // Strings are loaded first because the tests compare balloon and menu text with
        // localizedString and with literal English.
        loadLocalizableStrings();
        setTrayBackend(&mTray);
        setPageHost(&mPage);
        // resetTray clears the waiting count and any balloon state left by earlier tests, which
        // would otherwise decide whether the first notifyNewTurns shows a balloon.
        resetTray();
        gAppMinimized = false;
    }
    void TearDown() override {
        // Both seams point into this fixture's members, which die with it, so they are cleared
        // before the next test runs.
        setTrayBackend(nullptr);
        setPageHost(nullptr);
        setBaseFolder({});
        // MinimisingShowsTheHelpBalloonAndMutes defines this option; unsetting it here keeps later
        // tests from minimising to the tray.
        BConfig::instance().unset("MinimizeToTray");
        ShellTest::TearDown();
    }

    // The text of the last balloon shown since the log was cleared; empty
    // for none.
    std::string lastBalloon() const {
        // Refused attempts are skipped, and substr(8) drops the 8-character "balloon " prefix, so
        // "balloon Tarnwick: Foe3 has played..." yields just the text; a later balloon overwrites
        // an earlier one.
        std::string balloon;
        for (const std::string& line : mTray.mLines)
            if (line.starts_with("balloon ") && !line.starts_with("balloon refused"))
                balloon = line.substr(8);
        return balloon;
    }

    // The item ids in menu order, so a case can compare the whole shape of the menu, dividers
    // included, in one check.
    std::vector<int> ids(const std::vector<TrayMenuItem>& items) {
        std::vector<int> out;
        for (const TrayMenuItem& item : items)
            out.push_back(item.id);
        return out;
    }

    WaitingGames mGames;
    LoggingTrayBackend mTray;
    RecordingPageHost mPage;
};

} // namespace

// Logged out, the menu holds only Open and Exit whatever waits; logged in, a title and divider
// come first, and with nine waiting games only seven get ids, 1028 to 1034.
TEST_F(TrayTest, TheMenuListsTheSevenNewestWaitingGamesNewestFirst) {
    struct Case {
        bool loggedIn;
        int waiting;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {false, 3, {cTrayOpen, cTrayExit}},
        {true, 0, {cTrayGames, cTrayDivider, cTrayOpen, cTrayExit}},
        {true,
         9,
         {cTrayGames, cTrayDivider, 1028, 1029, 1030, 1031, 1032, 1033, 1034, cTrayDivider,
          cTrayOpen, cTrayExit}},
    };
    for (const Case& c : cases) {
        mGames.mLoggedIn = c.loggedIn;
        mGames.setWaiting(c.waiting);
        const std::vector<TrayMenuItem> items = buildTrayMenu();
        EXPECT_EQ(ids(items), c.ids) << c.waiting;
    }
    // The last case: newest (game 9) first, down to game 3.
    EXPECT_EQ(gTrayMenuGames.at(1028), 9);
    EXPECT_EQ(gTrayMenuGames.at(1034), 3);
    const std::vector<TrayMenuItem> items = buildTrayMenu();
    // Item 0 is the default title with the nickname and the waiting count, item 1 a divider, and
    // item 2 the newest game with its opponent's name and both civ icons.
    EXPECT_EQ(items[0].text, "Ada's Games (9)");
    EXPECT_TRUE(items[0].isDefault);
    EXPECT_EQ(items[2].text, "Foe9");
    EXPECT_EQ(items[2].localCivIcon, "interface/TrayCiv_humans.png");
    EXPECT_EQ(items[2].opponentCivIcon, "interface/TrayCiv_orcs.png");
    EXPECT_EQ(items.back().text, "Exit");
}

// Civ names are lowercased for the icon file, and an empty or unknown civ falls back to the
// "other" icon.
TEST_F(TrayTest, CivIconsCompareWithoutCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"HUMANS", "interface/TrayCiv_humans.png"},
        {"darkElves", "interface/TrayCiv_darkelves.png"},
        {"dwarves", "interface/TrayCiv_dwarves.png"},
        {"Kx4a", "interface/TrayCiv_kx4a.png"},
        {"", "interface/TrayCiv_other.png"},
        {"pirates", "interface/TrayCiv_other.png"},
    };
    for (const auto& [civ, icon] : cases)
        EXPECT_EQ(civIconBitmap(civ), icon) << civ;
}

TEST_F(TrayTest, NewTurnsShowOneBalloonForTheChange) {
    struct Case {
        int before;
        int after;
        bool refuse;
        const char* balloon; // empty for none
        int count;
    };
    // From 2 to 3 the balloon names the new game's opponent; from 0 to 3 it counts the games; a
    // drop shows nothing but lowers the count; a refused balloon leaves the count at 2.
    const Case cases[] = {
        {2, 3, false, "Tarnwick: Foe3 has played. It is your turn!", 3},
        {0, 3, false, "Tarnwick: 3 of your games wait for your move.", 3},
        {3, 2, false, "", 2},
        {2, 3, true, "", 2}, // refused
    };
    for (const Case& c : cases) {
        // The rebuild before: its games told.
        resetTray();
        // The first notifyNewTurns only records the count to compare against; the assertion checks
        // it took hold before the change.
        mGames.setWaiting(c.before);
        notifyNewTurns();
        ASSERT_EQ(gLastWaitingCount, c.before);
        mGames.setWaiting(c.after);
        // The refusal is set only for the second call, the one whose balloon is under test.
        mTray.refuseBalloons = c.refuse;
        mTray.mLines.clear();
        notifyNewTurns();
        EXPECT_EQ(lastBalloon(), c.balloon) << c.before << " to " << c.after;
        EXPECT_EQ(gLastWaitingCount, c.count) << c.before << " to " << c.after;
        // The icon shows waiting in every case, since at least two games wait after each change.
        EXPECT_TRUE(gTrayIconWaiting);
    }
    mTray.refuseBalloons = false;
    // With no game waiting the icon goes back to normal, which the backend logs as its last line.
    mGames.setWaiting(0);
    notifyNewTurns();
    EXPECT_FALSE(gTrayIconWaiting);
    EXPECT_EQ(mTray.mLines.back(), "icon normal");
}

// A listed game nobody moved in: no last-turn time.
void noMoveYet(GameRecord& game) {
    game.mHasLastTurnTime = false;
    game.mLastTurnTime = 0;
}

// The balloon tells the turns that arrived, in the games they arrived in,
// and nothing of a game nobody moved in yet.
TEST_F(TrayTest, TheBalloonNamesTheOpponentWhoseTurnArrived) {
    // Each change is applied after games 1 and 2 have been told, so only what it adds can raise a
    // balloon.
    struct Case {
        const char* name;
        std::function<void(WaitingGames&)> change; // from games 1 and 2 told
        const char* balloon; // empty for none
    };
    const Case cases[] = {
        {"a new game nobody moved in", [](WaitingGames& games) { noMoveYet(games.add(3, "Bot", "orcs")); },
         ""},
        {"the other player's move in that game",
         [](WaitingGames& games) {
             GameRecord& game = games.add(3, "Bot", "orcs");
             noMoveYet(game);
             // Telling the game while it has no turn time makes the later time the only news, so
             // the balloon follows that move and not the game's arrival.
             notifyNewTurns();
             game.mHasLastTurnTime = true;
             game.mLastTurnTime = 1700003600;
         },
         "Tarnwick: Bot has played. It is your turn!"},
        {"one game done, another one's turn arrived",
         [](WaitingGames& games) {
             // One game leaves and another arrives, so the count stays at 2; a balloon still
             // comes, which shows the balloon follows each game's turns and not just the count.
             games.mRecords.erase(games.mRecords.begin());
             games.add(3, "Bo", "orcs");
         },
         "Tarnwick: Bo has played. It is your turn!"},
        {"a new turn in the older waiting game",
         [](WaitingGames& games) { games.mRecords[0]->mLastTurnTime += 3600; },
         "Tarnwick: Foe1 has played. It is your turn!"},
        {"records whose local flags went astray",
         [](WaitingGames& games) {
             // Clearing every player's local flag must not stop the balloon from naming the
             // opponent.
             GameRecord& game = games.add(3, "Bo", "orcs");
             for (const auto& player : game.mPlayers)
                 player->mIsLocal = false;
         },
         "Tarnwick: Bo has played. It is your turn!"},
    };
    for (const Case& c : cases) {
        resetTray();
        mGames.setWaiting(2);
        notifyNewTurns();
        c.change(mGames);
        mTray.mLines.clear();
        notifyNewTurns();
        EXPECT_EQ(lastBalloon(), c.balloon) << c.name;
        // A third pass with nothing changed must be silent: each turn is announced once.
        mTray.mLines.clear();
        notifyNewTurns();
        EXPECT_EQ(lastBalloon(), "") << c.name << ": told once";
    }
}

// The desktop answers a balloon later: the rebuild does not wait for it,
// the count follows the answer, and no second balloon comes meanwhile. A
// refused balloon is tried again; one whose answer came too late is not,
// however many rebuilds follow.
TEST_F(TrayTest, ABalloonsAnswerArrivesAfterTheRebuild) {
    // With deferAnswers the backend holds each balloon's answer until answerBalloons, as a desktop
    // that answers later would.
    mTray.deferAnswers = true;
    const auto balloons = [this] {
        return std::count_if(mTray.mLines.begin(), mTray.mLines.end(),
                             [](const std::string& line) { return line.starts_with("balloon"); });
    };
    for (const BalloonOutcome outcome :
         {BalloonOutcome::Shown, BalloonOutcome::Refused, BalloonOutcome::Late}) {
        const bool refused = outcome == BalloonOutcome::Refused;
        resetTray();
        mTray.refuseBalloons = false;
        mTray.lateAnswers = false;
        mGames.setWaiting(2);
        // The first rebuild is answered at once, so each case starts from a told count of 2.
        notifyNewTurns();
        mTray.answerBalloons();
        mTray.mLines.clear();
        mTray.refuseBalloons = refused;
        mTray.lateAnswers = outcome == BalloonOutcome::Late;
        mGames.setWaiting(3);
        notifyNewTurns();
        EXPECT_EQ(balloons(), 1);
        // The count moves only when the answer arrives, not when the balloon is sent.
        EXPECT_EQ(gLastWaitingCount, 2) << "no answer yet";
        notifyNewTurns(); // the next rebuild while the answer is awaited
        EXPECT_EQ(balloons(), 1);
        mTray.answerBalloons();
        // Shown and Late both take the count to 3; only Refused leaves it at 2, so the next
        // rebuild still sees a change.
        EXPECT_EQ(gLastWaitingCount, refused ? 2 : 3) << int(outcome);
        EXPECT_FALSE(gBalloonAwaited);
        // Four more rebuilds: the refused balloon is retried each time, 1 + 4 = 5 balloons; shown
        // and late stay at 1.
        for (int rebuild = 0; rebuild < 4; ++rebuild) {
            notifyNewTurns();
            mTray.answerBalloons();
        }
        EXPECT_EQ(balloons(), refused ? 5 : 1) << "only a refused balloon is tried again";
    }
    mTray.deferAnswers = false;
    mTray.refuseBalloons = false;
    mTray.lateAnswers = false;
}

// A game the player created with no opponent civ yet raises the count to 2 but announces nothing.
TEST_F(TrayTest, AGameCreatedByThePlayerWhoseOpponentHasNoCivShowsNoBalloon) {
    mGames.setWaiting(1);
    notifyNewTurns();
    mTray.mLines.clear();
    GameRecord& created = mGames.add(2, "Newcomer", "");
    created.mCreationPlayer = "ada";
    notifyNewTurns();
    EXPECT_EQ(gLastWaitingCount, 2);
    for (const std::string& line : mTray.mLines)
        EXPECT_FALSE(line.starts_with("balloon")) << line;
}

TEST_F(TrayTest, TheTipKeepsAtMost127UnitsWithoutSplittingACharacter) {
    struct Case {
        std::string text;
        size_t bytes; // of the tip kept
    };
    // The limit counts UTF-16 units: 300 ASCII letters keep 127 bytes; after 126 letters two
    // astral characters need 4 units, more than fits, so neither is kept (126 bytes); two-byte
    // letters are one unit each, so one fits (126 + 2 = 128 bytes).
    const std::string a300(300, 'a');
    // 126 letters, then characters outside the basic plane (two units each).
    const std::string astral = std::string(126, 'b') + "\xF0\x9F\x8E\xB2\xF0\x9F\x8E\xB2";
    const Case cases[] = {
        {a300, 127},
        {"Tarnwick", 8},
        {astral, 126},
        {std::string(126, 'c') + "\xC3\xA4\xC3\xA4", 128}, // 126 + one two-byte letter
        {"ok\xFF"
         "bad",
         2}, // invalid bytes end it
    };
    for (const Case& c : cases) {
        mTray.mLines.clear();
        setTrayTip(c.text);
        ASSERT_EQ(mTray.mLines.size(), 1u);
        // The backend's tip line carries four characters before the tip text, so subtracting 4
        // leaves the bytes of the tip kept.
        EXPECT_EQ(mTray.mLines[0].size() - 4, c.bytes) << c.text;
    }
}

TEST_F(TrayTest, MenuCommandsAndTheBalloonClickReachThePage) {
    mGames.setWaiting(2);
    buildTrayMenu();
    gAppMinimized = true;
    // The games command sends one navigation statement and restores the window.
    trayMenuCommand(cTrayGames);
    ASSERT_EQ(mPage.statements().size(), 1u);
    EXPECT_EQ(mPage.statements()[0], "navigateTo('GamesList');");
    EXPECT_FALSE(gAppMinimized);

    const std::string opened = "$('#gameslist').scrollTop(0); navigateTo('GamesList'); "
                               "$('#GameBoard').show(); cef.uiapp.showGameView(); "
                               "cef.uiapp.selectGame('1', true); ";
    trayMenuCommand(1029); // the second newest: game 1
    EXPECT_EQ(mPage.statements().back(), opened);

    // A help balloon's click does nothing; a new-turn balloon's opens the
    // newest waiting game.
    const size_t before = mPage.statements().size();
    // Each balloon remembers whether it was a new-turn balloon; only such a balloon's click opens
    // the newest waiting game, here game 2.
    showTrayBalloon(false, "Tarnwick", "help");
    handleTrayEvent(TrayEvent::BalloonClicked);
    EXPECT_EQ(mPage.statements().size(), before);
    showTrayBalloon(true, "Tarnwick", "turn");
    handleTrayEvent(TrayEvent::BalloonClicked);
    EXPECT_NE(mPage.statements().back().find("selectGame('2', true)"), std::string::npos);

    // A game that left the list opens all the same.
    mGames.setWaiting(0);
    // Id 1028 still maps to game 2 from the last buildTrayMenu, so it opens although the game no
    // longer waits.
    trayMenuCommand(1028);
    EXPECT_NE(mPage.statements().back().find("selectGame('2', true)"), std::string::npos);
}

TEST_F(TrayTest, ADoubleClickRestoresOnTheRelease) {
    gAppMinimized = true;
    // A lone release does nothing; the double click only marks gTrayDoubleClicked, and the release
    // after it restores and clears the mark.
    handleTrayEvent(TrayEvent::LeftButtonUp);
    EXPECT_TRUE(gAppMinimized) << "a single click does nothing";
    handleTrayEvent(TrayEvent::LeftDoubleClick);
    EXPECT_TRUE(gAppMinimized);
    handleTrayEvent(TrayEvent::LeftButtonUp);
    EXPECT_FALSE(gAppMinimized);
    EXPECT_FALSE(gTrayDoubleClicked);
}

TEST_F(TrayTest, MinimisingShowsTheHelpBalloonAndMutes) {
    struct Case {
        bool loggedIn;
        bool toTray;
        bool trayIcon; // shown on the desktop
        std::vector<std::string> balloons; // over two minimises
        const char* windowCall;
    };
    // Logged in, the help balloon shows on the first minimise only; logged out, the not-logged-in
    // balloon shows on each; hiding needs both the option and a shown icon.
    const Case cases[] = {
        {true, false, true, {"TrayBalloonHelp"}, "minimizeMainWindow"},
        {false, true, true, {"NotLoggedInBalloon", "NotLoggedInBalloon"}, "hideMainWindow"},
        // With no icon to bring it back, the window is never hidden.
        {true, true, false, {"TrayBalloonHelp"}, "minimizeMainWindow"},
    };
    for (const Case& c : cases) {
        resetTray();
        mTray.mLines.clear();
        mTray.iconShown = c.trayIcon;
        clearShellCalls();
        mGames.mLoggedIn = c.loggedIn;
        if (c.toTray)
            BConfig::instance().define("MinimizeToTray");
        else
            BConfig::instance().unset("MinimizeToTray");
        std::vector<std::string> balloons;
        for (int i = 0; i < 2; ++i) {
            // Sounds are re-enabled before each minimise so each pass checks the mute afresh.
            gSoundsEnabled = true;
            onMainWindowMinimized();
            EXPECT_TRUE(gAppMinimized);
            EXPECT_FALSE(gSoundsEnabled) << "muted";
            onMainWindowRestored();
            EXPECT_FALSE(gAppMinimized);
        }
        for (const std::string& line : mTray.mLines)
            for (const char* key : {"TrayBalloonHelp", "NotLoggedInBalloon"})
                if (line.find(localizedString(key)) != std::string::npos)
                    balloons.push_back(key);
        EXPECT_EQ(balloons, c.balloons) << c.loggedIn;
        const std::vector<std::string> calls = shellCalls();
        // Two minimises make two calls, and the other window call must not appear in their place.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), c.windowCall), 2) << c.windowCall;
    }
}

TEST(DesktopTrayTest, WithoutASessionBusTheLoggingBackEndStays) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = address != nullptr ? address : "";
    // An empty address and one naming a missing socket both mean no tray host: installing fails
    // and the logging backend stays.
    for (const char* value : {"", "unix:path=/nonexistent"}) {
        setenv("DBUS_SESSION_BUS_ADDRESS", value, 1);
        EXPECT_FALSE(trayHostPresent()) << value;
        EXPECT_FALSE(installDesktopTray(TARNWICK_SOURCE_DIR "/data/interface")) << value;
        EXPECT_NE(dynamic_cast<LoggingTrayBackend*>(&trayBackend()), nullptr) << value;
    }
    // The address is put back because other tests in this program set and read it.
    if (address != nullptr)
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The indicator's menu carries one icon an item: a game's two civ icons are
// drawn side by side into one picture, the local player's on the left.
TEST(DesktopTrayTest, AGameItemsCivIconsMakeOnePicture) {
    const auto pixel = [](const TrayPicture& picture, int x, int y) {
        // Pixels are RGBA rows, 4 bytes each: (12, 12) in the 52-wide picture starts at (12 * 52 +
        // 12) * 4 = 2544.
        const size_t at = (size_t(y) * size_t(picture.width) + size_t(x)) * 4;
        return std::array<uint8_t, 4>{picture.rgba[at], picture.rgba[at + 1],
                                      picture.rgba[at + 2], picture.rgba[at + 3]};
    };
    TrayMenuItem item;
    item.id = cTrayFirstGame;
    item.text = "Ann";
    item.localCivIcon = civIconBitmap("humans");
    item.opponentCivIcon = civIconBitmap("orcs");
    const TrayPicture both = trayGameItemPicture(TARNWICK_SOURCE_DIR "/data", item);
    ASSERT_EQ(both.width, 52);
    ASSERT_EQ(both.height, 24);
    ASSERT_EQ(both.rgba.size(), 52u * 24u * 4u);
    EXPECT_GT(pixel(both, 12, 12)[3], 0) << "the local civ's icon";
    EXPECT_GT(pixel(both, 40, 12)[3], 0) << "the opponent's";
    EXPECT_NE(pixel(both, 12, 12), pixel(both, 40, 12));
    // Column 25 lies between the two icons and stays fully transparent on every row.
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(pixel(both, 25, y)[3], 0) << "the gap, row " << y;

    // The same civ on both sides draws the same icon twice.
    item.opponentCivIcon = item.localCivIcon;
    const TrayPicture twice = trayGameItemPicture(TARNWICK_SOURCE_DIR "/data", item);
    // The same civ gives the same pixels on both sides, matching the left icon of the first
    // picture.
    EXPECT_EQ(pixel(twice, 12, 12), pixel(twice, 40, 12));
    EXPECT_EQ(pixel(twice, 12, 12), pixel(both, 12, 12));

    // Art that cannot be read leaves its place clear; no icons, no picture.
    item.opponentCivIcon = "interface/NoSuchCiv.png";
    const TrayPicture missing = trayGameItemPicture(TARNWICK_SOURCE_DIR "/data", item);
    // Unreadable art leaves its half transparent while the local icon still draws; with no
    // readable icon at all the picture has no pixels.
    EXPECT_EQ(pixel(missing, 40, 12)[3], 0);
    EXPECT_EQ(pixel(missing, 12, 12), pixel(both, 12, 12));
    item.localCivIcon.clear();
    EXPECT_TRUE(trayGameItemPicture(TARNWICK_SOURCE_DIR "/data", item).rgba.empty());
}
