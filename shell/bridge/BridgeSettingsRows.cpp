/*
 * Answers the page's settings calls: each function reads its arguments by position from
 * BridgeArguments and returns either a JSON value for the page or std::nullopt for no value.
 * Preferences go through prefGetBool, prefGetInt and prefSetInt, display options through BConfig,
 * and news through the handler's WebService. The news fetch and count reset run as jobs of the
 * handler's workers so the main thread never waits on the service. Links and the overlay go to the
 * platform, and later answers reach the page as runInPage scripts.
 */
#include "shell/bridge/BridgeSettingsRows.h"

#include "shell/app/ShellState.h"
#include "shell/bridge/BridgeUpdate.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/Popup.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/RegisteredOptions.h"
#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamFriends.h"
#include "scene/GameScene.h"
#include "scene/sound/PageSound.h"
#include "scene/sound/SoundPlayback.h"
#include "service/ServiceWorkers.h"
#include "service/WebService.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Writes one line to stderr under the "bridge:" prefix, ending it with a newline.
void logLine(const std::string& line) {
    std::fprintf(stderr, "bridge: %s\n", line.c_str());
}

// Tells the page that no program could open a link (no web browser).
void tellLinkNotOpened() {
    runInPage("locAlert('LinkNotOpened');");
}

// Shared by the five getUse... functions: the page gets a JSON boolean, true when the BConfig
// option with that id is set.
BridgeResult optionValue(int option) {
    return nlohmann::json(BConfig::instance().isSetById(option));
}

} // namespace

BridgeResult bridgeAreSoundsEnabled(CocosV8Handler&, const BridgeArguments&) {
    return nlohmann::json(isSoundEnabled());
}

BridgeResult bridgeToggleSound(CocosV8Handler&, const BridgeArguments&) {
    toggleSound();
    return std::nullopt;
}

BridgeResult bridgePlaySound(CocosV8Handler&, const BridgeArguments& arguments) {
    playPageSound(arguments.text(0));
    return std::nullopt;
}

BridgeResult bridgeCheckPref(CocosV8Handler&, const BridgeArguments& arguments) {
    bool value = false;
    // When prefGetBool fails the page gets no value at all rather than false.
    if (!prefGetBool(arguments.text(0), value))
        return std::nullopt;
    return nlohmann::json(value);
}

BridgeResult bridgeTogglePref(CocosV8Handler&, const BridgeArguments& arguments) {
    togglePref(arguments.text(0));
    return std::nullopt;
}

// Arguments are fragment, preference name and default: the default from argument 2 stands unless
// prefGetInt replaces it, and the resulting number is formatted into the localized fragment.
BridgeResult bridgeFormatByPrefValue(CocosV8Handler&, const BridgeArguments& arguments) {
    int32_t value = arguments.integer(2);
    prefGetInt(arguments.text(1), value);
    std::string text;
    formatLocalized(text, arguments.text(0), value);
    return nlohmann::json(text);
}

// Arguments are name, minimum, maximum and default, and the default stands in when prefGetInt
// leaves the value unchanged. With minimum 1 and maximum 3, a stored 2 becomes 3, while a stored 3
// gives next 4, which is above the maximum, so 1 is written.
BridgeResult bridgeCyclePrefValue(CocosV8Handler&, const BridgeArguments& arguments) {
    const std::string key = arguments.text(0);
    int32_t value = arguments.integer(3);
    prefGetInt(key, value);
    // Widened so that the largest stored value wraps instead of overflowing.
    const int64_t next = int64_t{value} + 1;
    // prefSetInt takes the value first and the key second, the reverse of prefGetInt's order.
    prefSetInt(next > arguments.integer(2) ? arguments.integer(1) : static_cast<int32_t>(next),
               key);
    return std::nullopt;
}

BridgeResult bridgeGetLayoutMode(CocosV8Handler&, const BridgeArguments&) {
    return nlohmann::json(GameScene::layoutMode());
}

BridgeResult bridgeAllowLayoutSetting(CocosV8Handler&, const BridgeArguments&) {
    // True only when chooseLayoutMode(false) returns 2.
    return nlohmann::json(chooseLayoutMode(false) == 2);
}

BridgeResult bridgeGetUseSmallMOTD(CocosV8Handler&, const BridgeArguments&) {
    return optionValue(cOptUseSmallMOTD);
}

BridgeResult bridgeGetUseSmallTeamDetails(CocosV8Handler&, const BridgeArguments&) {
    return optionValue(cOptUseSmallTeamDetails);
}

BridgeResult bridgeGetUseSmallLoginForm(CocosV8Handler&, const BridgeArguments&) {
    return optionValue(cOptUseSmallLoginForm);
}

BridgeResult bridgeGetSmallGameDetailText(CocosV8Handler&, const BridgeArguments&) {
    return optionValue(cOptUseSmallGameDetailText);
}

BridgeResult bridgeGetUseWideColorText(CocosV8Handler&, const BridgeArguments&) {
    return optionValue(cOptUseWideColorText);
}

BridgeResult bridgeLocString(CocosV8Handler&, const BridgeArguments& arguments) {
    return nlohmann::json(localizedString(arguments.text(0)));
}

BridgeResult bridgeDisplayError(CocosV8Handler&, const BridgeArguments& arguments) {
    // The argument is localized before it is shown, so the page passes a string key rather than
    // display text.
    showErrorPopup(localizedString(arguments.text(0)));
    return std::nullopt;
}

BridgeResult bridgeGetNewsURL(CocosV8Handler& handler, const BridgeArguments&) {
    // A news page that stopped the menus is not shown again this run.
    return nlohmann::json(gNewsOff ? std::string("about:blank") : handler.service().getNewsUrl());
}

BridgeResult bridgeGetGameGuideURL(CocosV8Handler& handler, const BridgeArguments&) {
    return nlohmann::json(handler.service().getGameGuideUrl());
}

BridgeResult bridgeMarkNewsRead(CocosV8Handler& handler, const BridgeArguments&) {
    WebService* service = &handler.service();
    // The news key the service last fetched is stored as HighestNewsRead before the count is
    // zeroed. If the workers refuse the job while quitting, the stored key still changes but the
    // count does not.
    prefSetInt(service->mNewsKey.load(), "HighestNewsRead");
    handler.workers().start(
        [service](const std::atomic<bool>&) { resetUnreadNewsCount(*service); });
    return std::nullopt;
}

BridgeResult bridgeGetNumUnreadNewsItems(CocosV8Handler& handler, const BridgeArguments&) {
    WebService* service = &handler.service();
    // The page gets the count it has now, and the new one when the request
    // ends: waiting for the news service would stop the main loop.
    handler.workers().start([service](const std::atomic<bool>&) {
        newsThreadProc(*service);
        runInPage("showUnreadNews(" + std::to_string(service->mNewsDiff.load()) + ");");
    });
    // Read right after the worker starts, so this is normally the count from before the fetch; the
    // worker's showUnreadNews call brings the page the new one.
    return nlohmann::json(service->mNewsDiff.load());
}

BridgeResult bridgeGetTwitterText(CocosV8Handler& handler, const BridgeArguments&) {
    std::string text;
    // The user's nickname is formatted into the localized SteamTwitterText string.
    formatLocalized(text, "SteamTwitterText", handler.service().mNickname);
    return nlohmann::json(text);
}

BridgeResult bridgeOpenExternalLink(CocosV8Handler&, const BridgeArguments& arguments) {
    const std::string address = arguments.text(0);
    // The page's text is opened only as a web address, never as a file or
    // a program.
    if (!openExternalLink(address, tellLinkNotOpened))
        logLine("openExternalLink refused an address that is not http or https");
    return std::nullopt;
}

BridgeResult bridgeShowSteamOverlay(CocosV8Handler&, const BridgeArguments& arguments) {
    // Does nothing when SteamClient::friends() gives no interface.
    if (SteamFriends* friends = SteamClient::friends())
        friends->activateGameOverlay(arguments.text(0));
    return std::nullopt;
}

BridgeResult bridgeSetKeyboardFocus(CocosV8Handler&, const BridgeArguments& arguments) {
    // The id is kept for pageFocusElement and also passed to the page client.
    setPageFocusElement(arguments.text(0));
    return std::nullopt;
}

BridgeResult bridgePrintf(CocosV8Handler&, const BridgeArguments& arguments) {
    const std::string message = arguments.text(0);
    // Written as is, with no prefix and no added newline, so callers end their own lines, as
    // viewSource's script does.
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
    return std::nullopt;
}

BridgeResult bridgeViewSource(CocosV8Handler&, const BridgeArguments&) {
    // An off-screen page has no source window: the page hands its current
    // HTML back through printf, which writes it to the log.
    runInPage("cef.uiapp.printf(document.documentElement.outerHTML + \"\\n\");");
    return std::nullopt;
}

BridgeResult bridgeTestPopup(CocosV8Handler&, const BridgeArguments&) {
    return std::nullopt;
}
