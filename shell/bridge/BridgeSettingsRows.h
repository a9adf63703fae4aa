/*
 * Declares the settings bridge functions defined in BridgeSettingsRows.cpp. Each shares the
 * signature of every other row so that CocosV8Handler.cpp can place it in its name table, and each
 * takes the handler and arguments even where the body uses neither.
 */
#pragma once

// The bridge functions of the settings page, the layout choices, localised
// texts, news, external links and the two debugging aids. All run on the
// main thread; markNewsRead and getNumUnreadNewsItems start workers.

#include "shell/bridge/CocosV8Handler.h"

// openExternalLink's opener and its test of an address.
#include "platform/browser/ExternalLink.h"

BridgeResult bridgeAreSoundsEnabled(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeToggleSound(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgePlaySound(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeCheckPref(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeTogglePref(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeFormatByPrefValue(CocosV8Handler& handler, const BridgeArguments& arguments);
// Arguments in order: preference name, minimum, maximum, default; a value that would pass the
// maximum wraps to the minimum.
BridgeResult bridgeCyclePrefValue(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeGetLayoutMode(CocosV8Handler& handler, const BridgeArguments& arguments);
// Answers a boolean drawn from chooseLayoutMode.
BridgeResult bridgeAllowLayoutSetting(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeGetUseSmallMOTD(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeGetUseSmallTeamDetails(CocosV8Handler& handler,
                                          const BridgeArguments& arguments);
BridgeResult bridgeGetUseSmallLoginForm(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeGetSmallGameDetailText(CocosV8Handler& handler,
                                          const BridgeArguments& arguments);
BridgeResult bridgeGetUseWideColorText(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeLocString(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeDisplayError(CocosV8Handler& handler, const BridgeArguments& arguments);
// Gives about:blank instead of the service's address once gNewsOff is set.
BridgeResult bridgeGetNewsURL(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeGetGameGuideURL(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeMarkNewsRead(CocosV8Handler& handler, const BridgeArguments& arguments);
// Answers at once with the count held now; the fetched count reaches the page later through
// showUnreadNews.
BridgeResult bridgeGetNumUnreadNewsItems(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeGetTwitterText(CocosV8Handler& handler, const BridgeArguments& arguments);
// Opens only http or https addresses and logs any other. When no program opens an accepted link,
// the page's locAlert is raised through the callback.
BridgeResult bridgeOpenExternalLink(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeShowSteamOverlay(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeSetKeyboardFocus(CocosV8Handler& handler, const BridgeArguments& arguments);
// Writes the message to stderr unchanged.
BridgeResult bridgePrintf(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeViewSource(CocosV8Handler& handler, const BridgeArguments& arguments);
BridgeResult bridgeTestPopup(CocosV8Handler& handler, const BridgeArguments& arguments);
