// The bridge's dispatch: names, counts, argument conversion, the road's bad
// requests, and the server version check.

#include "../BridgeTestSupport.h"
#include "../PageScript.h"

#include "shell/bridge/ServerVersionCheck.h"

#include "platform/browser/ClientOSRHandler.h"

#include <limits>

using BridgeDispatchTest = BridgeTest;

// The bridge's table is the single source of the names checked here. Comparing whole vectors means
// that adding, dropping, duplicating or reordering a row fails the test. Each row's needed count
// must also equal the number of entries in its declared parameter text.
TEST(BridgeTable, NamesTheSeventyThreeFunctionsOnceEachInDeclarationOrder) {
    const std::vector<std::string> expected = {"manualRequestGamesList",
                                               "hideGameView",
                                               "closeGameView",
                                               "showGameView",
                                               "selectGame",
                                               "selectGameDeferred",
                                               "reloadGame",
                                               "createGame",
                                               "viewSource",
                                               "testPopup",
                                               "setNotFirstGame",
                                               "loginButton",
                                               "logoutButton",
                                               "autoLogin",
                                               "isLoggedIn",
                                               "prepLaunch",
                                               "populateTeamSelect",
                                               "acceptGame",
                                               "declineGame",
                                               "matchmake",
                                               "chatTyped",
                                               "teamRosterSelection",
                                               "resetPassword",
                                               "createAccount",
                                               "getLayoutMode",
                                               "locString",
                                               "displayError",
                                               "initPuzzles",
                                               "getPuzzleTutorialCategory",
                                               "getPuzzleChallengeCategory",
                                               "requestPuzzleList",
                                               "launchPuzzle",
                                               "launchFirstTutorial",
                                               "populateFriends",
                                               "getColorString",
                                               "getPlayerColor",
                                               "selectPlayerColor",
                                               "getLocalAvatar",
                                               "getLocalAvatarColor",
                                               "addAvatarsForPack",
                                               "selectAvatar",
                                               "showLeaderboard",
                                               "populateTeamDetails",
                                               "getNewsURL",
                                               "getGameGuideURL",
                                               "areSoundsEnabled",
                                               "toggleSound",
                                               "playSound",
                                               "checkPref",
                                               "togglePref",
                                               "formatByPrefValue",
                                               "cyclePrefValue",
                                               "setPassword",
                                               "enableGamesList",
                                               "openExternalLink",
                                               "getCurrentUserNickname",
                                               "showSteamOverlay",
                                               "getTwitterText",
                                               "setKeyboardFocus",
                                               "markNewsRead",
                                               "getNumUnreadNewsItems",
                                               "getAvatarColorize",
                                               "closeSplashScreen",
                                               "printf",
                                               "allowLayoutSetting",
                                               "getUseSmallMOTD",
                                               "getUseSmallTeamDetails",
                                               "getUseSmallLoginForm",
                                               "getSmallGameDetailText",
                                               "getUseWideColorText",
                                               "getCurrentGame",
                                               "steamFriendClicked",
                                               "checkServerVersion"};
    std::vector<std::string> names;
    for (const BridgeFunction& function : bridgeFunctions()) {
        names.emplace_back(function.name);
        // The count a row needs is the number of its declared parameters.
        const std::string parameters = function.parameters;
        // An empty parameter text means no parameters; otherwise the count is the commas plus one,
        // so "id, overlay" with one comma declares 2.
        const size_t declared =
            parameters.empty() ? 0
                               : size_t(std::count(parameters.begin(), parameters.end(), ',')) + 1;
        EXPECT_EQ(function.needed, declared) << function.name;
    }
    EXPECT_EQ(names, expected);
}

// Each case passes one JSON value and checks the text, 32-bit integer and boolean readings, which
// follow JavaScript's ToString, ToInt32 and ToBoolean. For example, " 0x10 " is trimmed and read
// as hex, giving 16. 4294967297.0 wraps modulo 2^32 to 1, and 2147483648 wraps to the int32
// minimum. [1,null,"a"] joins to "1,,a", whose number is 0, while ["5"] reads as 5. "abc" is true
// but reads as 0.
TEST(BridgeArgumentsTest, ReadValuesByJavaScriptsConversions) {
    using json = nlohmann::json;
    const struct {
        json value;
        const char* text;
        int32_t integer;
        bool boolean;
    } cases[] = {
        {"12", "12", 12, true},
        {"", "", 0, false},
        {" 0x10 ", " 0x10 ", 16, true},
        {"abc", "abc", 0, true},
        {"-7.9", "-7.9", -7, true},
        {12, "12", 12, true},
        {3.75, "3.75", 3, true},
        {-1.5, "-1.5", -1, true},
        {2.0, "2", 2, true},
        {4294967297.0, "4294967297", 1, true},
        {2147483648u, "2147483648", std::numeric_limits<int32_t>::min(), true},
        {0, "0", 0, false},
        {true, "true", 1, true},
        {false, "false", 0, false},
        {nullptr, "null", 0, false},
        {json::array({1, nullptr, "a"}), "1,,a", 0, true},
        {json::array({"5"}), "5", 5, true},
        {json::object(), "[object Object]", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // The value is wrapped in a one-element array because BridgeArguments reads positional
        // arguments, and index 0 is this case's value.
        const json values = json::array({c.value});
        const BridgeArguments arguments(values);
        EXPECT_EQ(arguments.text(0), c.text);
        EXPECT_EQ(arguments.integer(0), c.integer);
        EXPECT_EQ(arguments.boolean(0), c.boolean);
    }
}

// readGameId skips leading spaces, takes an optional sign, then reads decimal digits up to the
// first other character. So "12ab" gives 12 and "3 4" gives 3. "- 5" gives 0 because no digit
// follows the sign. Values beyond the int64 range clamp to its maximum or minimum instead of
// wrapping.
TEST(BridgeArgumentsTest, GameIdsReadTheirLeadingDecimalDigits) {
    const struct {
        const char* text;
        int64_t id;
    } cases[] = {
        {"12ab", 12},
        {"ab", 0},
        {" -5", -5},
        {"+7", 7},
        {"", 0},
        {"- 5", 0},
        {"3 4", 3},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"99999999999999999999", std::numeric_limits<int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readGameId(c.text), c.id) << c.text;
    // readPlatformId reads unsigned 64-bit digits the same way: it stops at the trailing x and
    // clamps an overlong number to the uint64 maximum.
    EXPECT_EQ(readPlatformId("76561197960287930x"), 76561197960287930ull);
    EXPECT_EQ(readPlatformId("99999999999999999999"), std::numeric_limits<uint64_t>::max());
}

// Lookup matches names exactly, case included, so near misses and the empty name give no value.
// selectGame is a known name, but it also answers with no value.
TEST_F(BridgeDispatchTest, UnknownNamesUnbuiltRowsAndBadRequestsGiveNoValue) {
    for (const char* name : {"nope", "SelectGame", "isloggedin", "IsLoggedIn", "", "selectGame"})
        EXPECT_EQ(call(name, {"1", true}), std::nullopt) << name;
    // Every row not built yet.
    for (const BridgeFunction& row : bridgeFunctions()) {
        // A row with a null body is declared but has nothing to run, so calling it must give no
        // value whatever arguments it gets.
        if (row.body == nullptr) {
            EXPECT_EQ(call(row.name, {"1", true}), std::nullopt) << row.name;
        }
    }
    // A body that is not JSON, or JSON that is not an argument array, is answered with an empty
    // object. The two checks after show that none of these calls reached the server or wrote to
    // the page.
    EXPECT_EQ(answerBridgeCall("isLoggedIn", "not json"), "{}");
    EXPECT_EQ(answerBridgeCall("isLoggedIn", "{\"a\":1}"), "{}");
    EXPECT_TRUE(mServer.requests().empty());
    EXPECT_TRUE(statements().empty());
}

// The stored username is set first so that a body which ran despite too few arguments would show
// up as a changed value.
TEST_F(BridgeDispatchTest, TooFewArgumentsChangeNothingAndExtraOnesAreIgnored) {
    mStore.setStoredUsername("before");
    const struct {
        const char* name;
        nlohmann::json arguments;
    } shortCalls[] = {
        {"loginButton", {"demo"}},
        {"logoutButton", {"x"}},
        {"createAccount", {"a@b.c", "A"}},
        {"resetPassword", nlohmann::json::array()},
        {"setPassword", nlohmann::json::array()},
    };
    // Each call supplies fewer arguments than its row needs. Dispatch refuses it before the body
    // runs, so nothing is requested, written or stored.
    for (const auto& c : shortCalls)
        EXPECT_EQ(call(c.name, c.arguments), std::nullopt) << c.name;
    EXPECT_TRUE(mServer.requests().empty());
    EXPECT_TRUE(statements().empty());
    EXPECT_EQ(mStore.getStoredUsername(), "before");

    // Arguments beyond the needed count are dropped: isLoggedIn needs none and still answers, and
    // checkServerVersion ignores its extra one and passes.
    EXPECT_EQ(call("isLoggedIn", {1, "two", nullptr}), 0);
    EXPECT_EQ(call("checkServerVersion", {"extra"}), true);
}

// The check passes when the server's protocol is at or below the one this client knows: 1039 and
// 1000 pass, 1040 does not. A reply that names no protocol fails.
TEST_F(BridgeDispatchTest, ServerVersionCheckPassesOnlyAKnownProtocol) {
    const struct {
        const char* name;
        const char* protocol; // null: the reply names none
        bool passes;
    } cases[] = {
        {"current", "1039", true},
        {"older", "1000", true},
        {"newer", "1040", false},
        {"none", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mClient.mProtocolVersion = 99999999;
        const size_t before = statements().size();
        // With no protocol setting, a scripted versions reply giving only game bounds stands in
        // for the server's answer, so the reply names no protocol.
        if (c.protocol != nullptr)
            mServer.database().setSetting("protocolVersion", c.protocol);
        else
            script(Endpoint::GetVersions, {200, "<root lowerGame=\"1\" upperGame=\"2000\"/>"});
        const size_t requestsBefore = mServer.requests().size();
        EXPECT_EQ(checkServerVersion(mClient), c.passes);
        std::vector<std::string> paths = requestedPaths();
        // Requests made before this case, the login's and earlier cases' among them, are cut off
        // so the searches see only this check's paths.
        paths.erase(paths.begin(), paths.begin() + ptrdiff_t(requestsBefore));
        // Every check asks the server's time, but only a failing one also logs out.
        EXPECT_NE(std::find(paths.begin(), paths.end(), pathOf(Endpoint::GetTime)), paths.end());
        EXPECT_EQ(std::find(paths.begin(), paths.end(), pathOf(Endpoint::Logout)) != paths.end(),
                  !c.passes);
        const std::vector<std::string> alerts(statements().begin() + ptrdiff_t(before),
                                              statements().end());
        // Only a failing check writes to the page, and then exactly one localized alert.
        EXPECT_EQ(alerts, c.passes ? std::vector<std::string>{}
                                   : std::vector<std::string>{"locAlert(\"ProtocolVersionOld\");"});
    }
}

// With the server stopped the check fails and writes one statement. Running that statement in a
// script engine with a stub locAlert shows that the alert's text arrives with a real line break
// between its two sentences, not an escaped one.
TEST_F(BridgeDispatchTest, NoServerGivesTheConnectAlertWithALineBreak) {
    mServer.stop();
    EXPECT_EQ(call("checkServerVersion"), false);
    ASSERT_EQ(statements().size(), 1u);
    PageScript page;
    ASSERT_TRUE(page.run("var alerted = ''; function locAlert(text) { alerted = text; }"));
    ASSERT_TRUE(page.run(statements()[0]));
    EXPECT_EQ(page.text("alerted"), "Failed to connect to the server.\nPlease try again later.");
}

TEST(PageFocusElementTest, IsTheElementTheOffscreenClientFocuses) {
    StatementSink sink;
    // The offscreen client gets a clock that always returns 0 and a sink in place of the page, so
    // the statements it writes can be read back.
    ClientOSRHandler client([] { return 0u; });
    client.setPage(&sink);
    client.setGameViewShown(true);
    // Focusing is only exercised with the game view shown. The element to focus is a process-wide
    // setting that the client reads when asked to focus.
    setPageFocusElement("ChatInput");
    client.focusPageElement();
    EXPECT_EQ(pageFocusElement(), "ChatInput");
    // Focusing writes exactly one jQuery focus statement that selects the set element by its id.
    EXPECT_EQ(sink.statements, std::vector<std::string>{"$('#ChatInput').focus();"});
    // The setting is global, so it is cleared here to keep later tests from inheriting
    // "ChatInput".
    setPageFocusElement("");
}
