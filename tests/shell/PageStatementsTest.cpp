// Every value the native side puts into a page statement reaches the page as
// the same string, whatever it holds: each row takes a hostile text the road
// a player or a peer takes (a bridge call, the stored login, the build's
// text), and every statement it makes runs in JavaScriptCore against stub
// page functions that keep their arguments.

#include "GamesListTestSupport.h"
#include "PageScript.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/GameDataLoad.h"
#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/games/GameOpening.h"
#include "shell/games/Leaderboards.h"
#include "shell/page/ChatPage.h"
#include "shell/page/GamesListPage.h"
#include "shell/page/PuzzleMenus.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/PuzzleCategory.h"
#include "content/settings/SettingsManager.h"
#include "platform/browser/ClientOSRHandler.h"
#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamFriends.h"
#include "platform/steam/SteamUserStats.h"
#include "service/BSecureStorage.h"

#include <functional>

namespace {

// Each row runs once for every text here: quotes of both kinds, trailing backslashes, texts that
// close a quoted string in either quote style and try to set window.ran, a closing script tag, the
// line and paragraph separator characters in UTF-8, and a raw newline and carriage return.
const std::string cHostileTexts[] = {
    "it's \"quoted\"",
    "back\\slash\\",
    "x'); window.ran = 1; ('",
    "x\"); window.ran = 1; (\"",
    "</script><script>window.ran = 1</script>",
    "line\xe2\x80\xa8separator and paragraph\xe2\x80\xa9separator",
    "new\nline\rreturn",
};

// The page functions the rows' statements call, keeping every argument (and
// jQuery's selector) in "received"; a function handed to a page function
// (a button's action, a menu entry's handler) is run.
constexpr const char* cStatementStubs =
    "var runs = function () { for (var i = 0; i < arguments.length; i++)"
    "      if (typeof arguments[i] === 'function') arguments[i](); else keep(arguments[i]); };"
    "var addFriendEntry = keep, createLeaderBoardSlots = keep, fillLeaderboardSlot = keep,"
    "    locAlert = keep, requestPuzzleEntries = keep, puzzleEntriesFollow = keep,"
    "    addMenuEntryWithArt = runs,"
    "    updateMenuEntryWithArt = runs, showTeamSelect = keep,"
    "    hideBoardElements = function () {}, navigateToGamesList = function () {},"
    "    cef = { uiapp: { requestPuzzleList: keep, showGameView: keep, launchPuzzle: keep } };"
    "var f = function () { return o; };"
    "var o = { focus: f, show: f, empty: f, scrollTop: f, css: f, val: keep, html: keep,"
    "          attr: function (name, value) { keep(value); return o; } };"
    "$ = function (selector) { keep(selector); return o; };"
    "var showChat = keep, setUsername = keep, setPassword = keep, addGameEntry = keep,"
    "    prepChat = keep, requestGame = keep, clearButton = keep,"
    "    fixupButtonWithHeight = function () { for (var i = 0; i < arguments.length; i++)"
    "      if (typeof arguments[i] === 'function') arguments[i](); },"
    "    window = this;";

// The text as the character data of an XML reply.
std::string xmlText(const std::string& text) {
    // Escapes the five XML special characters as entities, so a text such as "it's" becomes
    // "it&apos;s" inside an attribute-free element and the reply still parses.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // A newline or carriage return is written as a character reference because an XML parser
        // normalises a raw carriage return to a newline; written this way, "new\nline\rreturn"
        // comes back from the parser byte for byte.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        // Every other byte is copied, so multibyte UTF-8 sequences pass through untouched.
        default: out += c;
        }
    }
    return out;
}

// Each row is one scenario of GamesListTest. since() cuts out the statements that one action made,
// and expectArrives replays them in a fresh script engine.
class PageStatementsTest : public GamesListTest {
protected:
    // The statements run since the count was that.
    std::vector<std::string> since(size_t before) const {
        // Copies the recorded statements from index before to the end; before must not exceed the
        // current count. For example, with 12 recorded before an action that adds 3, since(12)
        // returns just those 3.
        return {statements().begin() + ptrdiff_t(before), statements().end()};
    }

    // Runs the statements; the hostile text must arrive whole, as one
    // argument, and nothing it holds may run.
    static void expectArrives(const std::vector<std::string>& statements, const std::string& text,
                              const std::string& prefix = "", const std::string& suffix = "") {
        // An empty list would pass the "ran" check without proving anything, so at least one
        // statement is required.
        ASSERT_FALSE(statements.empty());
        // A new PageScript for each call keeps one row's received arguments and globals from
        // reaching the next.
        PageScript page;
        // The stubs load before the statements, since the statements call them.
        ASSERT_TRUE(page.run(cStatementStubs));
        // Each statement is run even after one fails, and a failure reports the statement's own
        // text.
        for (const std::string& statement : statements)
            EXPECT_TRUE(page.run(statement)) << statement;
        // json dump turns prefix, text and suffix into a JavaScript string literal. indexOf then
        // needs one received argument equal to the whole string, so a text that was split, cut or
        // changed does not match.
        EXPECT_EQ(page.text("received.indexOf(" + nlohmann::json(prefix + text + suffix).dump() +
                            ") >= 0"),
                  "true")
            << page.text("JSON.stringify(received)");
        // The stubs set window to the global object, so any injected "window.ran = 1" that
        // executed would make ran defined.
        EXPECT_EQ(page.text("typeof ran"), "undefined");
    }
};

// Runs every row against every hostile text, 14 rows times 7 texts.
TEST_F(PageStatementsTest, EveryRowCarriesAHostileTextIntoThePageUnchanged) {
    struct Row {
        const char* name;
        const char* prefix; // what the page's function gets before the text
        // Given the hostile text, it drives one native path and returns only the statements that
        // path sent to the page.
        std::function<std::vector<std::string>(const std::string&)> statements;
        const char* suffix = ""; // and after it
    };
    const Row rows[] = {
        {"the focus element (setKeyboardFocus)", "#",
         [](const std::string& text) {
             call("setKeyboardFocus", {text});
             ClientOSRHandler client;
             StatementSink sink;
             client.setPage(&sink);
             client.setFocusElement(pageFocusElement());
             client.setGameViewShown(true);
             client.focusPageElement();
             return sink.statements;
         }},
        {"a chat line typed (chatTyped)", "",
         [this](const std::string& text) {
             // The current game ID is set only around the call and put back to 0, so later rows
             // start with no current game.
             const size_t before = statements().size();
             mHandler->mCurrentGameID = 1;
             call("chatTyped", {text});
             mHandler->mCurrentGameID = 0;
             return since(before);
         }},
        {"the stored user name", "",
         [this](const std::string& text) {
             const size_t before = statements().size();
             // The stored login is filled into the login page, which is where the name reaches a
             // page statement.
             setStoredUsername(text);
             fillLoginPage(0);
             return since(before);
         }},
        {"the stored password", "",
         [this](const std::string& text) {
             const size_t before = statements().size();
             setStoredPassword(text);
             fillLoginPage(0);
             return since(before);
         }},
        {"an opponent's name and avatar in the games list", "",
         [this](const std::string& text) {
             const size_t before = statements().size();
             // Player 1's name and avatar are replaced with the text before the entry is added.
             const std::unique_ptr<GameRecord> record = aliceAgainstBob(7, true);
             record->mPlayers[1]->mName = text;
             record->mPlayers[1]->mAvatar = text;
             addGameEntry(*record, cMyTurn);
             return since(before);
         }},
        {"a chat line fetched from the server", "",
         [this](const std::string& text) {
             // Game 20 is listed, and the scripted chat reply carries the text as XML character
             // data. The games are cleared afterwards so game 20 does not stay for later rows.
             list(20, 100, {{"Ann", "orcs"}, {"Ada"}});
             script(Endpoint::GetGameChats,
                    {200, "<Game id='20' current_turn_player='Ada'><players>"
                          "<p name='Ann' status='active' civ_name='orcs'/>"
                          "<p name='Ada' status='active' civ_name='humans'/></players><chats>"
                          "<c from='Ann'>" + xmlText(text) + "</c></chats></Game>"});
             const size_t before = statements().size();
             refreshChat(*mHandler, 20, true);
             mClient.clearGames(0);
             return since(before);
         }},
        {"a player's name in the chat panel (prepChat)", "",
         [this](const std::string& text) {
             // The text is the first player's name in game 30's list entry.
             list(30, 100, {{text, "orcs"}, {"Ada"}});
             const size_t before = statements().size();
             prepChat(*mHandler, 30, false);
             mClient.clearGames(0);
             return since(before);
         }},
        {"the team selection's opponent and team (teamRosterSelection)", "",
         [this](const std::string& text) {
             // The team selection is populated first with the text as the opponent. Only the
             // statements of the later teamRosterSelection call are checked.
             call("populateTeamSelect", {text, "0", false, false});
             const size_t before = statements().size();
             call("teamRosterSelection", {text});
             return since(before);
         }},
        {"a friend's name in the friends list (populateFriends)", "",
         [this](const std::string& text) {
             // Friend 7 carries the text as its name. mSteamFriendsRequested is reset so
             // populateFriends asks the server again and gets the scripted reply.
             SteamClient::init();
             SteamClient::friends()->setFriends({{7, 1, text}});
             mClient.mSteamFriendsRequested = false;
             script(Endpoint::GetSteamFriends, {200, "<Success>!,</Success>"});
             const size_t before = statements().size();
             call("populateFriends");
             SteamClient::shutdown();
             return since(before);
         }},
        {"a friend's account name from the server (steamFriendClicked)", "",
         [this](const std::string& text) {
             SteamClient::init();
             SteamClient::friends()->setFriends({{7, 1, "Friend"}});
             mClient.mSteamFriendsRequested = false;
             // Here the server reply carries the text, and only the statements from clicking
             // friend 7 are counted.
             script(Endpoint::GetSteamFriends, {200, "<Success>" + text + ",</Success>"});
             call("populateFriends");
             const size_t before = statements().size();
             call("steamFriendClicked", {"7"});
             SteamClient::shutdown();
             return since(before);
         }},
        {"a player's name on a leaderboard (showLeaderboard)", "",
         [this](const std::string& text) {
             // The leaderboard helper is reset before and after, so no earlier state or pending
             // request crosses rows.
             steamLeaderboardHelper().reset();
             SteamClient::init();
             SteamClient::friends()->setPersonaName(text);
             SteamClient::userStats()->setLeaderboardScore("WINS_OVERALL", SteamClient::accountId(),
                                                           7);
             installBridgeSeams();
             // Stdout from the stats request and the frame tick is captured and thrown away.
             testing::internal::CaptureStdout();
             shellSeams().requestStatsAndLeaderboards();
             runFrameTick(false);
             testing::internal::GetCapturedStdout();
             const size_t before = statements().size();
             call("showLeaderboard", {"total", 1, false});
             // Results arrive through the Steam callbacks, so statements made during runCallbacks
             // are inside the slice.
             SteamClient::runCallbacks();
             // The slice is taken before the reset and shutdown, which could add statements of
             // their own.
             std::vector<std::string> made = since(before);
             steamLeaderboardHelper().reset();
             SteamClient::shutdown();
             return made;
         }},
        {"a puzzle's and a puzzle category's titles (requestPuzzleList)", "",
         [this](const std::string& text) {
             // A category of one puzzle and one subcategory, both named so.
             SettingsManager& settings = SettingsManager::instance();
             // The top category goes at index first and its subcategory at first + 1, which is the
             // index recorded in mSubcategories. resize(first) removes both afterwards.
             const size_t first = settings.mPuzzleCategories.size();
             auto top = std::make_unique<PuzzleCategory>();
             top->mName = "Challenges";
             top->mPuzzles.push_back(std::make_unique<ProtoPuzzle>("P"));
             top->mPuzzles.back()->mDisplayName = text;
             top->mSubcategories.push_back(int32_t(first + 1));
             auto sub = std::make_unique<PuzzleCategory>();
             sub->mName = text;
             settings.mPuzzleCategories.push_back(std::move(top));
             settings.mPuzzleCategories.push_back(std::move(sub));
             const size_t before = statements().size();
             call("requestPuzzleList", {int32_t(first)});
             updatePuzzleMenuEntry(int32_t(first), 0);
             settings.mPuzzleCategories.resize(first);
             return since(before);
         }},
        {"a resigned opponent's notice (opening the game)", "",
         [this](const std::string& text) {
             // Player 0, named by the text, is marked resigned, and a one-byte state is set before
             // the game is opened. The expected argument is the text followed by " resigned!".
             GameRecord& record = list(40, 100, {{text, "orcs"}, {"Ada", ""}});
             record.mPlayers[0]->mSubstatus = cSubstatusResigned;
             const uint8_t state[] = {1};
             record.setState(state, 1);
             const size_t before = statements().size();
             gotoGame(mClient, mHandler.get(), 40, false);
             mClient.clearGames(0);
             return since(before);
         },
         " resigned!"},
        {"the build's version text", "",
         [this](const std::string& text) {
             const size_t before = statements().size();
             // The build-version option and text are set only for this fillLoginPage call, then
             // unset and cleared.
             BConfig::instance().defineById(cOptShowBuildVersion);
             appDelegate().mBuildVersion = text;
             fillLoginPage(0);
             BConfig::instance().unsetById(cOptShowBuildVersion);
             appDelegate().mBuildVersion.clear();
             return since(before);
         }},
    };
    for (const Row& row : rows)
        for (const std::string& text : cHostileTexts) {
            // Every failure names its row and text.
            SCOPED_TRACE(std::string(row.name) + ": " + text);
            // Each text gets a fresh call to the row's function, so each one drives the native
            // path anew.
            expectArrives(row.statements(text), text, row.prefix, row.suffix);
        }
}

} // namespace
