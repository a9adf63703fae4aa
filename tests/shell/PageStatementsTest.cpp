// Every value the native side puts into a page statement reaches the page as
// the same string, whatever it holds: each row takes a hostile text the road
// a player or a peer takes (a bridge call, the stored login, the build's
// text), and every statement it makes runs in JavaScriptCore against stub
// page functions that keep their arguments.

#include "GamesListTestSupport.h"
#include "PageScript.h"

#include "shell/AppDelegate.h"
#include "shell/ChatPage.h"
#include "shell/GameDataLoad.h"
#include "shell/GamesListPage.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "platform/browser/ClientOSRHandler.h"
#include "service/BSecureStorage.h"

#include <functional>

namespace {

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
// (a button's action) is run.
constexpr const char* cStatementStubs =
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
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

class PageStatementsTest : public GamesListTest {
protected:
    // The statements run since the count was that.
    std::vector<std::string> since(size_t before) const {
        return {statements().begin() + ptrdiff_t(before), statements().end()};
    }

    // Runs the statements; the hostile text must arrive whole, as one
    // argument, and nothing it holds may run.
    static void expectArrives(const std::vector<std::string>& statements, const std::string& text,
                              const std::string& prefix = "") {
        ASSERT_FALSE(statements.empty());
        PageScript page;
        ASSERT_TRUE(page.run(cStatementStubs));
        for (const std::string& statement : statements)
            EXPECT_TRUE(page.run(statement)) << statement;
        EXPECT_EQ(page.text("received.indexOf(" + nlohmann::json(prefix + text).dump() + ") >= 0"),
                  "true")
            << page.text("JSON.stringify(received)");
        EXPECT_EQ(page.text("typeof ran"), "undefined");
    }
};

TEST_F(PageStatementsTest, EveryRowCarriesAHostileTextIntoThePageUnchanged) {
    struct Row {
        const char* name;
        const char* prefix; // what the page's function gets before the text
        std::function<std::vector<std::string>(const std::string&)> statements;
    };
    const Row rows[] = {
        {"the focus element (setKeyboardFocus)", "#",
         [this](const std::string& text) {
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
             const size_t before = statements().size();
             mHandler->mCurrentGameID = 1;
             call("chatTyped", {text});
             mHandler->mCurrentGameID = 0;
             return since(before);
         }},
        {"the stored user name", "",
         [this](const std::string& text) {
             const size_t before = statements().size();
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
             const std::unique_ptr<GameRecord> record = aliceAgainstBob(7, true);
             record->mPlayers[1]->mName = text;
             record->mPlayers[1]->mAvatar = text;
             addGameEntry(*record, cMyTurn);
             return since(before);
         }},
        {"a chat line fetched from the server", "",
         [this](const std::string& text) {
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
             list(30, 100, {{text, "orcs"}, {"Ada"}});
             const size_t before = statements().size();
             prepChat(*mHandler, 30, false);
             mClient.clearGames(0);
             return since(before);
         }},
        {"the team selection's opponent and team (teamRosterSelection)", "",
         [this](const std::string& text) {
             call("populateTeamSelect", {text, "0", false, false});
             const size_t before = statements().size();
             call("teamRosterSelection", {text});
             return since(before);
         }},
        {"the build's version text", "",
         [this](const std::string& text) {
             const size_t before = statements().size();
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
            SCOPED_TRACE(std::string(row.name) + ": " + text);
            expectArrives(row.statements(text), text, row.prefix);
        }
}

} // namespace
