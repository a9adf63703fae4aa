#pragma once

// The bridge functions of the login page and the account forms, and the
// login completion they share. All run on the main thread inside the page's
// call; their requests block it.

#include "shell/bridge/CocosV8Handler.h"

// Binds the signed-in platform user to the account (a failure is only
// printed), then tells the page "loginSuccess();".
void completeBridgeLogin(CocosV8Handler& handler);

// A page started anew (its web process ended) while the client holds its
// login: tells it "loginKept(screen);" with the screen it showed, so that it
// shows the user's menus again without a new login; nothing when logged out.
void restoreLoginOnPage(CocosV8Handler& handler);

// The service ended the login (WebService::loginEnded: another login or a
// logout of this device): unless a turn played on the board waits unsent,
// the login ends here as a logout does and the page's login form says why
// ("loginEnded();"; "loginEnded(true);" when the board's submit was refused
// and its turn is kept for the next login, KeptTurn.h). True when it ended;
// the update calls it every pass.
bool endLoginTheServiceEnded(CocosV8Handler& handler);
// Whether endLoginTheServiceEnded would end the login now.
bool loginEndDue(const CocosV8Handler& handler);

BridgeResult bridgeLoginButton(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeLogoutButton(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeAutoLogin(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeIsLoggedIn(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeGetCurrentUserNickname(CocosV8Handler& handler,
                                          const BridgeArguments& arguments);
BridgeResult bridgePrepLaunch(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeResetPassword(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeCreateAccount(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeSetPassword(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeSetNotFirstGame(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeCloseSplashScreen(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeCheckServerVersion(CocosV8Handler& handler, const BridgeArguments& arguments);
