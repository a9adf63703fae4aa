// The login page's bridge functions against the loopback server: accounts
// made and logged into through the page's calls, and scripted failures.

#include "../BridgeTestSupport.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "platform/steam/SteamClient.h"

using namespace std::chrono_literals;

namespace {

// Each test gets a freshly initialised platform client. TearDown shuts it down and unsets the
// auto-login disable option, so a case that defined the option cannot affect later tests.
class BridgeLoginTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        ASSERT_TRUE(SteamClient::init());
    }
    void TearDown() override {
        SteamClient::shutdown();
        BConfig::instance().unsetById(cOptDisableAutoLogin);
        BridgeTest::TearDown();
    }

    // Makes the account "ann@example.com" / "secret" (nickname Ann) through
    // the page, which logs in with it; then logs out.
    void makeAccount() {
        // A return of 0 from createAccount means the account was made and logged in. Logging out
        // with two empty strings returns nothing and leaves isLoggedIn at 0.
        ASSERT_EQ(call("createAccount", {"ann@example.com", "Ann", "secret"}), 0);
        ASSERT_EQ(call("logoutButton", {"", ""}), std::nullopt);
        ASSERT_EQ(call("isLoggedIn"), 0);
    }

    // The platform ids the server was asked to bind.
    std::vector<std::string> boundPlatformIds() {
        std::vector<std::string> ids;
        // Keeps the steamID field of every request whose path, without its leading slash, is the
        // platform-binding endpoint, giving one entry per binding attempt.
        for (const ReceivedRequest& request : mServer.requests())
            if (request.path.substr(1) == pathOf(Endpoint::RegisterSteam))
                ids.push_back(*request.field("steamID"));
        return ids;
    }

    // The platform account id as decimal text, which is the form the binding requests carry.
    std::string platformId() const { return std::to_string(SteamClient::accountId()); }
};

} // namespace

TEST_F(BridgeLoginTest, ACreatedAccountLogsInBindsThePlatformUserAndMasksThePassword) {
    // Stdout is captured so the test can check that the printed line masks the password and that
    // the password's text appears nowhere in the output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(call("createAccount", {"ann@example.com", "Ann", "secret"}), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        printed.find("Account create on email: ann@example.com, username: Ann, pwd: ******\n"),
        std::string::npos);
    EXPECT_EQ(printed.find("secret"), std::string::npos);
    // The page receives exactly one statement, and exactly one binding request is sent with this
    // platform's id.
    EXPECT_EQ(statements(), std::vector<std::string>{"loginSuccess();"});
    EXPECT_EQ(boundPlatformIds(), std::vector<std::string>{platformId()});
    EXPECT_NE(SteamClient::accountId(), 0u);
    EXPECT_EQ(call("isLoggedIn"), 1);
    EXPECT_EQ(call("getCurrentUserNickname"), "Ann");
    EXPECT_EQ(mStore.getStoredUsername(), "ann@example.com");
}

TEST_F(BridgeLoginTest, TheLoginFormLogsInOrReportsTheCodeKeepingWhatWasTyped) {
    makeAccount();
    const size_t before = statements().size();
    // A wrong password returns nothing and tells the page loginFailed(1), yet the typed username
    // and password stay in the store.
    EXPECT_EQ(call("loginButton", {"ann@example.com", "wrong"}), std::nullopt);
    EXPECT_EQ(statements().back(), "loginFailed(1); ");
    EXPECT_EQ(mStore.getStoredUsername(), "ann@example.com");
    EXPECT_EQ(mStore.getStoredPassword(), "wrong");
    EXPECT_EQ(call("isLoggedIn"), 0);

    // EverPlayedGame must be unset or false before the first successful form login and true after
    // it.
    bool everPlayed = false;
    EXPECT_FALSE(mStore.prefGetBool("EverPlayedGame", everPlayed) && everPlayed);
    EXPECT_EQ(call("loginButton", {"ann@example.com", "secret"}), std::nullopt);
    EXPECT_EQ(statements().back(), "loginSuccess();");
    // The statements counted from before are the failure and the success.
    EXPECT_EQ(statements().size(), before + 2);
    EXPECT_EQ(call("isLoggedIn"), 1);
    EXPECT_TRUE(mStore.prefGetBool("EverPlayedGame", everPlayed) && everPlayed);
    // There are two binding requests with the same id: one from the login inside makeAccount and
    // one from this login.
    EXPECT_EQ(boundPlatformIds(), std::vector<std::string>(2, platformId()));
}

TEST_F(BridgeLoginTest, ARefusedPlatformBindingWarnsAndTheLoginStillSucceeds) {
    makeAccount();
    // The binding endpoint answers with a register error. The login still succeeds, and only a
    // printed warning naming the id records the refusal.
    script(Endpoint::RegisterSteam, {200, "<RegisterError>Taken</RegisterError>"});
    testing::internal::CaptureStdout();
    call("loginButton", {"ann@example.com", "secret"});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        printed.find("Warning: Unable to register steamID " + platformId() + " to BM account.\n"),
        std::string::npos);
    EXPECT_EQ(statements().back(), "loginSuccess();");
    EXPECT_EQ(call("isLoggedIn"), 1);
}

TEST_F(BridgeLoginTest, AutoLoginTellsThePageOnlyOfSuccessAndOfNoReply) {
    const struct {
        const char* name;
        bool disabled;
        std::optional<ScriptedReply> reply; // none: the server's own answer
        std::vector<std::string> statements;
        bool anyRequest;
    } cases[] = {
        {"disabled", true, std::nullopt, {}, false},
        {"dropped", false, ScriptedReply{200, "", 0ms, true}, {"loginFailed(99); "}, true},
        {"rejected key",
         false,
         ScriptedReply{200, "<LoginError>InvalidKey</LoginError>"},
         {},
         true},
        {"stored key", false, std::nullopt, {"loginSuccess();"}, true},
    };
    // The key of an earlier run that ended without logging out.
    ASSERT_EQ(call("createAccount", {"ann@example.com", "Ann", "secret"}), 0);
    // The created account's key is kept and the client is marked logged out, so each case starts
    // like a new run that holds only a stored key.
    const std::string key = mClient.authKey();
    ASSERT_FALSE(key.empty());
    mClient.mLoggedIn = false;
    // For each case, both the client's key and the stored key are reset, the disable option is set
    // or unset, and the auth-key login reply is optionally scripted. Only the statements and
    // requests made by this one autoLogin call are compared. Disabled sends nothing, the dropped
    // reply gives loginFailed(99), a rejected key sends a request but tells the page nothing, and
    // the server's own answer gives loginSuccess.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mClient.setAuthKey(key);
        mStore.setStoredAuthKey(key);
        if (c.disabled)
            BConfig::instance().defineById(cOptDisableAutoLogin);
        else
            BConfig::instance().unsetById(cOptDisableAutoLogin);
        if (c.reply)
            script(Endpoint::LoginWithAuthKey, *c.reply);
        const size_t requests = mServer.requests().size();
        const size_t before = statements().size();
        EXPECT_EQ(call("autoLogin"), std::nullopt);
        EXPECT_EQ(
            std::vector<std::string>(statements().begin() + ptrdiff_t(before), statements().end()),
            c.statements);
        EXPECT_EQ(mServer.requests().size() > requests, c.anyRequest);
    }
    // The successful one fetched the games list.
    EXPECT_TRUE(requested(Endpoint::GetGameList));

    // A page started anew while the login holds was given it back with its
    // filling: no second login, nothing redrawn.
    ASSERT_TRUE(mClient.isLoggedIn());
    // With the client still logged in, autoLogin must neither contact the server nor emit any
    // statement.
    const size_t requests = mServer.requests().size();
    const size_t before = statements().size();
    EXPECT_EQ(call("autoLogin"), std::nullopt);
    EXPECT_EQ(statements().size(), before);
    EXPECT_EQ(mServer.requests().size(), requests);
}

TEST_F(BridgeLoginTest, ARefusedRegistrationReturnsItsCodeAndMakesNoLogin) {
    // A DuplicateUser register error makes createAccount return 6. No login is attempted and the
    // page gets nothing.
    script(Endpoint::RegisterWithNickname, {200, "<RegisterError>DuplicateUser</RegisterError>"});
    EXPECT_EQ(call("createAccount", {"ann@example.com", "Ann", "secret"}), 6);
    EXPECT_FALSE(requested(Endpoint::Login));
    EXPECT_TRUE(statements().empty());

    // With the server stopped, createAccount returns no value and the page gets a single
    // statement.
    mServer.stop();
    EXPECT_EQ(call("createAccount", {"ann@example.com", "Ann", "secret"}), std::nullopt);
    EXPECT_EQ(statements().size(), 1u); // the connect alert
}

TEST_F(BridgeLoginTest, LogoutNeedsItsTwoArgumentsThenLogsOutAndCalmsTheTray) {
    ASSERT_EQ(call("createAccount", {"ann@example.com", "Ann", "secret"}), 0);
    // With no arguments, logoutButton does nothing: the client stays logged in and no logout
    // request is sent.
    EXPECT_EQ(call("logoutButton"), std::nullopt);
    EXPECT_EQ(call("isLoggedIn"), 1);
    EXPECT_FALSE(requested(Endpoint::Logout));

    // The recorded shell calls are cleared so that the checks below see only the calls this logout
    // made.
    clearShellCalls();
    // Any two arguments are accepted, numbers included.
    EXPECT_EQ(call("logoutButton", {1, 2}), std::nullopt);
    EXPECT_EQ(call("isLoggedIn"), 0);
    EXPECT_EQ(statements().back(), "logoutSuccess();");
    const std::vector<std::string> calls = shellCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "seam:resetWaitingGamesCount"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "seam:setTrayIcon(false)"), calls.end());

    // A reply of <Error/> to the logout makes the page receive logoutFailed.
    script(Endpoint::Logout, {200, "<Error/>"});
    call("logoutButton", {"", ""});
    EXPECT_EQ(statements().back(), "logoutFailed();");
}

TEST_F(BridgeLoginTest, SetPasswordAlertsForChangedAndFailedOnly) {
    const struct {
        const char* reply;
        std::vector<std::string> statements;
    } cases[] = {
        {"<RegisterSuccess/>", {"locAlert('Your password has been successfully changed.');"}},
        {"<RegisterError>InvalidPassword</RegisterError>", {}},
        {"<Other/>", {"locAlert('Password Reset Failure');"}},
    };
    // Each reply is scripted on the reset endpoint, and only the statements added by that
    // setPassword call are compared. A success and an unrecognised reply each raise an alert,
    // while an InvalidPassword register error raises none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        script(Endpoint::RequestPasswordResetByLogin, {200, c.reply});
        const size_t before = statements().size();
        call("setPassword", {"n3w"});
        EXPECT_EQ(
            std::vector<std::string>(statements().begin() + ptrdiff_t(before), statements().end()),
            c.statements);
    }
}
