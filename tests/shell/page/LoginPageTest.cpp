// The login page's script in JavaScriptCore, over a stand-in for jQuery and
// cef.uiapp that keeps the calls: what the page calls on load and from its
// form, and what the program's statements make it show.

#include "PageFileTest.h"

namespace {

constexpr const char* cStandIns = R"JS(
var window = this, calls = [], fields = {}, onLoad = [], timers = [];
function setTimeout(f) { timers.push(f); }
// The strings table's lookups (GameLayout.js): every text as written.
function pageText(key) { return key; }
function pageFormat(key, value) { return key.replace('%@', value); }
var $ = function (what) {
  if (typeof what === 'function') { onLoad.push(what); return; }
  var id = what.replace('#', '');
  var element = { val: function (v) { if (v === undefined) return fields[id] || ''; fields[id] = v; },
                  text: function (v) { fields[id] = v; },
                  addClass: function (c) { fields[id + ' ' + c] = true; },
                  removeClass: function (c) { fields[id + ' ' + c] = false; },
                  toggleClass: function (c, on) { fields[id + ' ' + c] = on; return chained; },
                  empty: function () { fields[id + ' emptied'] = true; return chained; } };
  // What the tests do not look at does nothing.
  var chained = new Proxy(element, { get: function (target, name) {
    return name in target ? target[name] : function () { return chained; };
  } });
  return chained;
};
function navigateTo(screen) { calls.push('screen ' + screen); }
function locAlert(text) { calls.push('alert ' + text); }
var cef = { uiapp: new Proxy({}, { get: function (target, name) {
  return function () {
    calls.push(name + JSON.stringify(Array.prototype.slice.call(arguments)));
    return name === 'getCurrentUserNickname' ? 'demo' : name === 'createAccount' ? 6
         : name === 'locString' ? 'text of ' + arguments[0] : undefined;
  };
} }) };
)JS";

class LoginPageTest : public PageFileTest {
protected:
    void SetUp() override { load(cStandIns, "Login.js"); }
};

} // namespace

TEST_F(LoginPageTest, OnLoadItPreparesTriesTheStoredKeyAndClosesTheSplash) {
    // Only once the ready handlers of the page's other files (queued after
    // its own) ran too.
    ASSERT_TRUE(mPage.run("onLoad.forEach(function (f) { f(); });"));
    EXPECT_EQ(calls(), "");
    ASSERT_TRUE(mPage.run("timers.forEach(function (f) { f(); });"));
    EXPECT_EQ(calls(), "prepLaunch[]\nautoLogin[]\ncloseSplashScreen[]");
}

TEST_F(LoginPageTest, TheFormCallsTheProgramWithWhatWasTyped) {
    ASSERT_TRUE(mPage.run("setUsername('demo'); setPassword('it\\'s');"));
    ASSERT_TRUE(mPage.run("doLogin(); doLogout(); doResetPassword();"));
    EXPECT_EQ(calls(), "loginButton[\"demo\",\"it's\"]\nlogoutButton[\"\",\"\"]\n"
                       "resetPassword[\"demo\"]");
    ASSERT_TRUE(mPage.run("fields.NewEmail = 'a@b.c'; fields.NewNickname = 'Ann';"
                          "fields.NewPassword = 'pw'; doCreateAccount();"));
    // The refusal (6: the e-mail has an account) in the strings table's words.
    EXPECT_EQ(calls(), "createAccount[\"a@b.c\",\"Ann\",\"pw\"]\n"
                       "locString[\"CreateAccountEmailTaken\"]");
    EXPECT_EQ(mPage.text("fields.CreateMessage"), "text of CreateAccountEmailTaken");
}

TEST_F(LoginPageTest, TheProgramsStatementsSwitchScreens) {
    const struct {
        const char* statement;
        const char* calls;
        const char* message;
    } cases[] = {
        {"loadingFinished(0);", "screen LoginScreen", ""},
        {"loginFailed(1); ", "screen LoginScreen", "Wrong user name or password."},
        {"loginFailed(99); ", "screen LoginScreen", "Login failed (99)."},
        {"loginSuccess();",
         "getCurrentUserNickname[]\nscreen GamesListScreen\nmanualRequestGamesList[]", ""},
        {"logoutSuccess();", "enableGamesList[false]\nscreen LoginScreen", ""},
        {"logoutFailed();", "alert Logout failed.", ""},
        // The login the program kept while the page started anew: the screen
        // shown before, or the games list for one it cannot show again.
        {"loginKept('SettingsScreen');",
         "getCurrentUserNickname[]\nscreen SettingsScreen\nmanualRequestGamesList[]", ""},
        {"loginKept('TeamSelectScreen');",
         "getCurrentUserNickname[]\nscreen GamesListScreen\nmanualRequestGamesList[]", ""},
        {"loginKept('');",
         "getCurrentUserNickname[]\nscreen GamesListScreen\nmanualRequestGamesList[]", ""},
        // The service ended the login: logged out, and the form says why.
        {"loginEnded();", "enableGamesList[false]\nscreen LoginScreen",
         "Your login has ended. Please log in again."},
        // A turn refused for it waits for the next login.
        {"loginEnded(true);", "enableGamesList[false]\nscreen LoginScreen",
         "Your login has ended. Log in again to send this turn."},
        {"logoutSuccess();", "enableGamesList[false]\nscreen LoginScreen", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        mPage.run("fields.LoginMessage = '';");
        ASSERT_TRUE(mPage.run(c.statement));
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(mPage.text("fields.LoginMessage"), c.message);
    }
    // The logout forgot the name the login showed.
    EXPECT_EQ(mPage.text("fields.LoggedInName"), "");
    ASSERT_TRUE(mPage.run("loginSuccess();"));
    EXPECT_EQ(mPage.text("fields.LoggedInName"), "demo");
}

TEST_F(LoginPageTest, TheNavButtonsShowOnlyWhileLoggedIn) {
    const struct {
        const char* statement;
        const char* shown;
    } cases[] = {
        {"loginSuccess();", "true"},
        {"logoutSuccess();", "false"},
        {"loginSuccess();", "true"},
        {"loginFailed(1);", "false"},
        {"loginSuccess();", "true"},
        {"loginEnded();", "false"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(mPage.run(c.statement));
        EXPECT_EQ(mPage.text("fields['NavButtons LoggedIn']"), c.shown) << c.statement;
        EXPECT_EQ(mPage.text("fields['body LoggedIn']"), c.shown) << c.statement;
    }
}

TEST_F(LoginPageTest, LoggingOutForgetsWhatThePageShowedOfTheUser) {
    ASSERT_TRUE(mPage.run("fields = {}; logoutSuccess();"));
    for (const char* part :
         {"GamesList", "ChatText", "CreateGameOpponentName", "password, #NewAccountPassword"})
        EXPECT_EQ(mPage.text(std::string("fields['") + part + " emptied'] || fields['" + part +
                             "'] === ''"),
                  "true")
            << part;
    // A login clears the typed password only: a list drawn for it stays.
    ASSERT_TRUE(mPage.run("fields = {}; loginSuccess();"));
    EXPECT_EQ(mPage.text("fields['password, #NewAccountPassword']"), "");
    EXPECT_EQ(mPage.text("fields['GamesList emptied'] === undefined"), "true");
}
