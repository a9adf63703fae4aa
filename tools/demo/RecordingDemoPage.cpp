/*
 * Logs in through the bridge rather than through page input. The page's startup and login calls
 * are answered directly, and login success is read from the statements the host has run.
 */
#include "DemoPage.h"

#include "shell/page/PageHost.h"

#include "platform/browser/BridgeDispatcher.h"
#include "platform/engine/CCApplication.h"

#include <nlohmann/json.hpp>

#include <algorithm>

std::optional<bool> RecordingDemoPage::loggedIn() {
    if (!mLoaded) {
        cocos2d::CCApplication* app = cocos2d::CCApplication::sharedApplication();
        if (app == nullptr || !app->isStarted())
            return std::nullopt;
        // Done only once, after the application has started; until then loggedIn reports unknown.
        for (const char* function : {"prepLaunch", "autoLogin", "closeSplashScreen"})
            answerBridgeCall(function, "[]");
        mLoaded = true;
    }
    const auto& ran = mHost.statements();
    return std::find(ran.begin(), ran.end(), "loginSuccess();") != ran.end();
}

bool RecordingDemoPage::submitLogin(const std::string& user, const std::string& password) {
    answerBridgeCall("loginButton", nlohmann::json::array({user, password}).dump());
    return true;
}
