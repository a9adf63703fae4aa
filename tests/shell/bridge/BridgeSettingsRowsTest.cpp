// The settings, layout, news, link and diagnostic functions of the bridge.

#include "../BridgeTestSupport.h"
#include "../PageScript.h"

#include "shell/bridge/BridgeSettingsRows.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/Popup.h"

#include "content/Preferences.h"
#include "scene/sound/SoundPlayback.h"
#include "service/ServiceWorkers.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

// Preferences go to mStore, and link opening is replaced by a recorder that appends each address
// to mOpened.
class BridgeSettingsTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        setPreferenceStore(&mStore);
        setLinkOpener([this](const std::string& address) { mOpened.push_back(address); });
    }
    void TearDown() override {
        // No worker may outlive the client it uses.
        waitUntil([this] { return mHandler->workers().runningCount() == 0; });
        setLinkOpener({});
        setPreferenceStore(nullptr);
        BridgeTest::TearDown();
    }
    // Polls every 10 ms up to 500 times, then checks once more after the loop.
    static bool waitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    int32_t storedInt(const char* key) {
        // Starts at -12345, which is what a test sees when nothing was stored under the key.
        int32_t value = -12345;
        mStore.prefGetInt(key, value);
        return value;
    }

    std::vector<std::string> mOpened;
};

TEST_F(BridgeSettingsTest, CyclePrefValueWrapsAboveTheMaximumAndNeedsFourArguments) {
    // With only three arguments nothing is stored at all.
    EXPECT_EQ(call("cyclePrefValue", {"FirstTurnAP", 0, 2}), std::nullopt);
    int32_t untouched = 0;
    EXPECT_FALSE(mStore.prefGetInt("FirstTurnAP", untouched));
    // From an unset preference, successive calls store 0, 1 and 2, then wrap back to 0 once the
    // value would go above 2.
    for (int32_t expected : {0, 1, 2, 0}) {
        EXPECT_EQ(call("cyclePrefValue", {"FirstTurnAP", 0, 2, 2}), std::nullopt);
        EXPECT_EQ(storedInt("FirstTurnAP"), expected);
    }
    // The largest value wraps rather than overflowing.
    mStore.prefSetInt(std::numeric_limits<int32_t>::max(), "Huge");
    // The stored value already equals the maximum int32, so one more step would overflow. Instead
    // it wraps to the minimum, 3.
    call("cyclePrefValue", {"Huge", 3, std::numeric_limits<int32_t>::max(), 0});
    EXPECT_EQ(storedInt("Huge"), 3);
}

TEST_F(BridgeSettingsTest, FormatByPrefValueKeepsUnmatchedConversionsAsWritten) {
    // Stored holds 5, and Never is unset, so Never uses the third argument, 2. Only the first %d
    // is filled: %s stays as written, and the second %d in "%d of %d" is kept. Without the third
    // argument there is no value.
    mStore.prefSetInt(5, "Stored");
    const struct {
        const char* fragment;
        const char* pref;
        const char* expected;
    } cases[] = {
        {"AP: %d", "Never", "AP: 2"},
        {"AP: %d", "Stored", "AP: 5"},
        {"AP: %s", "Never", "AP: %s"},
        {"%d of %d", "Stored", "5 of %d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call("formatByPrefValue", {c.fragment, c.pref, 2}), c.expected) << c.fragment;
    EXPECT_EQ(call("formatByPrefValue", {"AP: %d", "Stored"}), std::nullopt);
}

TEST_F(BridgeSettingsTest, CheckPrefHasNoValueUntilStoredAndTextsFallBackToTheirKeys) {
    // checkPref has no value until the first togglePref stores true, and the second toggle stores
    // false.
    EXPECT_EQ(call("checkPref", {"PartialUndo"}), std::nullopt);
    call("togglePref", {"PartialUndo"});
    EXPECT_EQ(call("checkPref", {"PartialUndo"}), true);
    call("togglePref", {"PartialUndo"});
    EXPECT_EQ(call("checkPref", {"PartialUndo"}), false);

    // An unknown key comes back unchanged, quotes included.
    EXPECT_EQ(call("locString", {"NoSuchKey \"x\""}), "NoSuchKey \"x\"");
    // displayError opens a message box with the given text, and the popup is closed so it does not
    // outlast the test.
    call("displayError", {"Something went wrong"});
    EXPECT_TRUE(messageBoxShown());
    EXPECT_EQ(popupState().text, "Something went wrong");
    closePopup();
}

TEST_F(BridgeSettingsTest, SimpleValuesAndSwitches) {
    // The sound state is toggled twice so the test ends in the state it found.
    const bool sound = isSoundEnabled();
    EXPECT_EQ(call("areSoundsEnabled"), sound);
    call("toggleSound");
    EXPECT_EQ(call("areSoundsEnabled"), !sound);
    call("toggleSound");

    EXPECT_EQ(call("getNewsURL"), mClient.getNewsUrl());
    EXPECT_EQ(call("getGameGuideURL"), mClient.getGameGuideUrl());
    // allowLayoutSetting is true exactly when chooseLayoutMode(false) yields 2.
    EXPECT_EQ(call("allowLayoutSetting"), chooseLayoutMode(false) == 2);
    for (const char* name :
         {"getLayoutMode", "getUseSmallMOTD", "getUseSmallTeamDetails", "getUseSmallLoginForm",
          "getSmallGameDetailText", "getUseWideColorText", "getTwitterText"})
        EXPECT_NE(call(name), std::nullopt) << name;
    EXPECT_EQ(call("testPopup"), std::nullopt);

    call("setKeyboardFocus", {"ChatInput"});
    EXPECT_EQ(pageFocusElement(), "ChatInput");

    testing::internal::CaptureStderr();
    // The text, with its % sign and quotes, is written to stderr as is rather than used as a
    // format.
    call("printf", {"50% of \"it\""});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "50% of \"it\"");

    // The page hands its HTML, with a line end, to printf.
    call("viewSource");
    // viewSource sends one statement. It is replayed in a page with a fixed outerHTML whose printf
    // is routed to keep, and keep's received array is then read.
    ASSERT_EQ(statements().size(), 1u);
    PageScript script;
    ASSERT_TRUE(script.run("var document = {documentElement: {outerHTML: '<p a=\\\"1\\\">'}};"
                           "var cef = {uiapp: {printf: keep}};"));
    ASSERT_TRUE(script.run(statements()[0]));
    EXPECT_EQ(script.text("received.join('|')"), "<p a=\"1\">\n");
}

TEST_F(BridgeSettingsTest, OpenExternalLinkOpensOnlyWebAddresses) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.org/a?b=1", true}, {"http://example.org/", true},
        {"file:///etc/passwd", false},       {"javascript:x", false},
        {"/usr/bin/xterm", false},           {"https://example.org/\nrm", false},
        {"HTTPS://example.org/", false},     {"", false},
    };
    for (const auto& c : cases) {
        mOpened.clear();
        call("openExternalLink", {c.address});
        EXPECT_EQ(mOpened.size(), c.opened ? 1u : 0u) << c.address;
        if (c.opened && !mOpened.empty()) {
            EXPECT_EQ(mOpened[0], c.address);
        }
    }
}

// A link that nothing could open (no opener, or one that found no web
// browser) is told in the page, once; one that opened is not. The opener
// is a script of the test's own, alone on the search path (a folder of its
// own for each case, as a script is read after it started); the one that
// opens writes down the address it got.
TEST_F(BridgeSettingsTest, ALinkNothingCouldOpenIsToldInThePage) {
    // Drops the recording opener so the bridge has to run the real one.
    setLinkOpener({});
    // mkdtemp replaces the trailing XXXXXX with a unique folder name and creates the folder.
    char pattern[] = "/tmp/link-opener-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // Runs pending page work so queued statements are delivered, then counts the LinkNotOpened
    // alerts.
    const auto notices = [this] {
        mPage.doWork();
        return std::count(statements().begin(), statements().end(), "locAlert('LinkNotOpened');");
    };
    const struct {
        const char* body; // the script's body; null for no opener at all
        long notices;     // told so far
    } cases[] = {
        {"echo \"$1\" > ../opened; exit 0", 0}, {"exit 3", 1}, {nullptr, 2}};
    int number = 0;
    for (const auto& c : cases) {
        const std::filesystem::path bin = folder / std::to_string(++number);
        std::filesystem::create_directories(bin);
        if (c.body != nullptr) {
            std::ofstream(bin / "xdg-open")
                << "#!/bin/sh\ncd " << bin.string() << "\n" << c.body << "\n";
            // owner_all includes execute permission, which the shell needs in order to run the
            // script.
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        // PATH holds only this case's folder, so only its script can be found.
        setenv("PATH", bin.c_str(), 1);
        call("openExternalLink", {"https://example.org/guide"});
        EXPECT_TRUE(waitUntil([&] { return notices() == c.notices; })) << notices();
    }
    // The opener runs in the background, so the test waits for its file to appear.
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(folder / "opened"); }));
    std::string opened;
    std::getline(std::ifstream(folder / "opened"), opened);
    EXPECT_EQ(opened, "https://example.org/guide");
    EXPECT_EQ(notices(), 2);
    setenv("PATH", oldPath.c_str(), 1);
    std::filesystem::remove_all(folder);
}

// The page never waits for the news service: it gets the count it has,
// and the new one in a statement once the reply came.
TEST_F(BridgeSettingsTest, UnreadNewsReturnsThePreviousCountAndThePageGetsTheNewOneLater) {
    // The client holds 2 unread items and the news reply is delayed by 1.5 s. The call must return
    // 2 in under 1.4 s, and showUnreadNews(4) must follow once the reply has arrived.
    mClient.mNewsDiff = 2;
    script(Endpoint::GetNews,
           {200, "<root key=\"9\" diff=\"4\"/>", std::chrono::milliseconds(1500)});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call("getNumUnreadNewsItems"), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
    const auto told = [this](const std::string& statement) {
        mPage.doWork();
        return std::count(statements().begin(), statements().end(), statement) == 1;
    };
    EXPECT_TRUE(waitUntil([&] { return told("showUnreadNews(4);"); }));

    // The earlier reply has set the count to 4, which is returned at once. The new diff of 3
    // reaches the page later.
    script(Endpoint::GetNews, {200, "<root key=\"9\" diff=\"3\"/>"});
    EXPECT_EQ(call("getNumUnreadNewsItems"), 4);
    EXPECT_TRUE(waitUntil([&] { return told("showUnreadNews(3);"); }));
}

TEST_F(BridgeSettingsTest, MarkNewsReadStoresTheLastKeyAndClearsTheCount) {
    // markNewsRead stores key 17 under HighestNewsRead right away, but the unread count drops to 0
    // in the background, hence the wait.
    mClient.mNewsKey = 17;
    mClient.mNewsDiff = 5;
    call("markNewsRead");
    EXPECT_EQ(storedInt("HighestNewsRead"), 17);
    EXPECT_TRUE(waitUntil([this] { return mClient.mNewsDiff == 0; }));
}

} // namespace
