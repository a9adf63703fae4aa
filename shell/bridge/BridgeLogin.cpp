#include "shell/bridge/BridgeLogin.h"

#include "shell/app/GameDataLoad.h"
#include "shell/app/ShellState.h"
#include "shell/bridge/ServerVersionCheck.h"
#include "shell/games/GameOpening.h"
#include "shell/games/KeptTurn.h"
#include "shell/page/PageHost.h"

#include "platform/browser/PageText.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "platform/steam/SteamClient.h"
#include "rules/game/Game.h"
#include "service/BSecureStorage.h"
#include "service/ServiceReply.h"
#include "service/WebService.h"

#include <cstdio>
#include <string>

namespace {

void loginFailed(int code) {
    runInPage("loginFailed(" + std::to_string(code) + "); ");
}

void print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

void completeBridgeLogin(CocosV8Handler& handler) {
    const std::string platformId = std::to_string(SteamClient::accountId());
    if (handler.service().registerSteam(platformId) == 1)
        print("Warning: Unable to register steamID " + platformId + " to BM account.\n");
    runInPage("loginSuccess();");
    // A turn refused when the last login ended goes now, or is dropped
    // when another account logged in.
    sendKeptTurn(handler);
}

void restoreLoginOnPage(CocosV8Handler& handler) {
    if (!handler.service().isLoggedIn())
        return;
    runInPage("loginKept(" + singleQuotedForPage(handler.mShownScreen) + ");");
}

BridgeResult bridgeLoginButton(CocosV8Handler& handler, const BridgeArguments& arguments) {
    WebService& service = handler.service();
    service.setStoredUsername(arguments.text(0));
    service.setStoredPassword(arguments.text(1));
    if (!checkServerVersion(service))
        return std::nullopt;
    const int code = service.login();
    if (code == cReplySuccess) {
        completeBridgeLogin(handler);
        handler.store().prefSetBool("EverPlayedGame", true);
    } else {
        loginFailed(code);
    }
    return std::nullopt;
}

namespace {

// Nothing of the user who logged out stays for the next: the listed games
// and their hash, the game on the board, the chat's game and the requests
// left for the update.
void forgetUserSession(CocosV8Handler& handler) {
    handler.mGameToOpen = 0;
    handler.mDeferredGameID = 0;
    handler.mCurrentGameID = 0;
    handler.mTeamSelectGameID = 0;
    handler.mRebuildGamesList = false;
    handler.mGamesListBuilt = false;
    handler.mGamesListEnabled = false;
    handler.mShownScreen.clear();
    closeShownGame(handler.service());
    handler.service().forgetGames();
}

// The user is logged out here: nothing of the session stays, the page
// hears pageCall, the store keeps the emptied key.
void endUserSession(CocosV8Handler& handler, const std::string& pageCall) {
    forgetUserSession(handler);
    runInPage(pageCall);
    handler.store().save();
    shellSeams().resetWaitingGamesCount();
    shellSeams().setTrayIcon(false);
}

// A turn played on the board and not yet taken by the service (a failed
// submit keeps it there too).
bool playedTurnUnsent() {
    return gCurrentGame != nullptr && gCurrentGame->hasActions();
}

} // namespace

BridgeResult bridgeLogoutButton(CocosV8Handler& handler, const BridgeArguments&) {
    if (!checkServerVersion(handler.service()))
        return std::nullopt;
    WebService& service = handler.service();
    if (!service.logout()) {
        // A login the service has already ended is over: the logout asked
        // for stands.
        if (!service.loginEnded()) {
            runInPage("logoutFailed();");
            return std::nullopt;
        }
        service.forgetEndedLogin();
    }
    endUserSession(handler, "logoutSuccess();");
    return std::nullopt;
}

bool loginEndDue(const CocosV8Handler& handler) {
    const WebService& service = handler.service();
    // A turn on the board holds the ended login until its submit is
    // refused: the turn is then kept for the next login, and the end told.
    return service.loginEnded() && service.isLoggedIn() && (hasKeptTurn() || !playedTurnUnsent());
}

bool endLoginTheServiceEnded(CocosV8Handler& handler) {
    if (!loginEndDue(handler))
        return false;
    handler.service().forgetEndedLogin();
    endUserSession(handler, hasKeptTurn() ? "loginEnded(true);" : "loginEnded();");
    return true;
}

BridgeResult bridgeAutoLogin(CocosV8Handler& handler, const BridgeArguments&) {
    if (BConfig::instance().isSetById(cOptDisableAutoLogin))
        return std::nullopt;
    WebService& service = handler.service();
    // A page started anew while the login holds was given it back with its
    // filling (restoreLoginOnPage): a second login would only redraw it.
    if (service.isLoggedIn())
        return std::nullopt;
    if (!checkServerVersion(service))
        return std::nullopt;
    const int code = service.loginWithAuthKey();
    if (code == cReplySuccess) {
        handler.store().save();
        completeBridgeLogin(handler);
        service.getGameList();
    } else if (code == cReplyNoReply) {
        // The page hears only of a request that got no reply.
        loginFailed(code);
    }
    return std::nullopt;
}

BridgeResult bridgeIsLoggedIn(CocosV8Handler& handler, const BridgeArguments&) {
    return handler.service().isLoggedIn() ? 1 : 0;
}

BridgeResult bridgeGetCurrentUserNickname(CocosV8Handler& handler, const BridgeArguments&) {
    return handler.service().nickname();
}

BridgeResult bridgePrepLaunch(CocosV8Handler&, const BridgeArguments&) {
    prepLaunch();
    return std::nullopt;
}

BridgeResult bridgeResetPassword(CocosV8Handler& handler, const BridgeArguments& arguments) {
    const std::string email = arguments.text(0);
    print("Password Reset Request on email: " + email + "\n");
    handler.service().setStoredUsername(email);
    handler.service().requestPasswordReset();
    return std::nullopt;
}

BridgeResult bridgeCreateAccount(CocosV8Handler& handler, const BridgeArguments& arguments) {
    const std::string email = arguments.text(0);
    const std::string nickname = arguments.text(1);
    const std::string password = arguments.text(2);
    // The password itself is never printed.
    print("Account create on email: " + email + ", username: " + nickname +
          ", pwd: " + std::string(password.size(), '*') + "\n");
    WebService& service = handler.service();
    if (!checkServerVersion(service))
        return std::nullopt;
    const int code = service.registerWithNickname(email, password, nickname);
    if (code == cReplySuccess) {
        service.setStoredUsername(email);
        service.setStoredPassword(password);
        const int login = service.login();
        if (login == cReplySuccess) {
            completeBridgeLogin(handler);
            handler.store().save();
        } else {
            loginFailed(login);
        }
    }
    return code;
}

BridgeResult bridgeSetPassword(CocosV8Handler& handler, const BridgeArguments& arguments) {
    const int code = handler.service().requestPasswordResetByLogin(arguments.text(0));
    if (code == 0)
        runInPage("locAlert('Your password has been successfully changed.');");
    else if (code == 2)
        runInPage("locAlert('Password Reset Failure');");
    return std::nullopt;
}

BridgeResult bridgeSetNotFirstGame(CocosV8Handler& handler, const BridgeArguments&) {
    handler.store().prefSetBool("EverPlayedGame", true);
    print("EverPlayedGame set to true.\n");
    return std::nullopt;
}

BridgeResult bridgeCloseSplashScreen(CocosV8Handler&, const BridgeArguments&) {
    // The page's last call of its load: it is ready.
    gPageReady = true;
    if (!BConfig::instance().isSet("noSplashScreen"))
        shellSeams().closeSplashScreen();
    return std::nullopt;
}

BridgeResult bridgeCheckServerVersion(CocosV8Handler& handler, const BridgeArguments&) {
    return checkServerVersion(handler.service());
}
