// The client against the loopback server's real accounts, news, versions and
// option text: registration, login and logout, colours kept on the account,
// password change, the platform id and friends, and the seed's accounts.

#include "ServerTestSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerDatabase.h"

#include "service/BSecureStorage.h"
#include "service/ServiceWorkers.h"
#include "service/WebService.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"

#include <sqlite3.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

class ServerAccountsTest : public ServerFolderTest {
protected:
    // Starts a server on a new database in the test's folder, with a seed
    // when given, and points the client's three bases at its root.
    void startServer(const std::string& seed = {}) {
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        if (!seed.empty())
            options.seed = writeSeed("seed.xml", seed);
        mServer = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mServer->start()) << mServer->error();
        mClient.setSecureStorage(&mStore);
        mClient.setDeviceIdProvider([] { return std::string("device-01"); });
        const std::string base = mServer->baseUrl();
        mClient.setBaseUrls(base, base, base, base);
    }
    void TearDown() override {
        waitForWorkers();
        mServer.reset();
        ServerFolderTest::TearDown();
    }

    // The fire-and-forget updates have been answered (and so stored).
    static void waitForWorkers() {
        for (int i = 0; i < 500 && serviceWorkers().runningCount() > 0; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(serviceWorkers().runningCount(), 0u);
    }

    int loginAs(const std::string& user, const std::string& password) {
        mStore.setStoredUsername(user);
        mStore.setStoredPassword(password);
        return mClient.login();
    }

    BSecureStorage mStore;
    std::unique_ptr<LoopbackServer> mServer;
    WebService mClient;
};

const std::string cSeed =
    "<ServerSeed>"
    "<Account login=\"ann@example.org\" password=\"pw-ann\" nickname=\"Ann\" home=\"2\" "
    "away=\"5\" avatar=\"PACK_A|1\" steamId=\"1001\"/>"
    "<Account login=\"bob@example.org\" password=\"pw-bob\" nickname=\"Bob\"/>"
    "<News id=\"1\" title=\"Welcome\" body=\"First &amp; only\"/>"
    "<News id=\"4\" title=\"Patch\" body=\"Balance\"/>"
    "<Setting name=\"serverConfig\" value=\"CreateGameVersion=3\"/>"
    "</ServerSeed>";

} // namespace

TEST_F(ServerAccountsTest, RegisterLogInLogOutAndTheOldKeyIsRefused) {
    startServer();
    ASSERT_EQ(mClient.registerWithNickname("cat@example.org", "pw-cat", "Cat"), 0);
    EXPECT_EQ(mClient.authKey().size(), 32u);
    ASSERT_EQ(loginAs("cat@example.org", "pw-cat"), 0);
    EXPECT_TRUE(mClient.isLoggedIn());
    EXPECT_EQ(mClient.nickname(), "Cat");
    EXPECT_EQ(mClient.localAvatar().mId, cFallbackAvatar);
    EXPECT_NEAR(mClient.serverTimeOffset(), 0, 5);
    const std::string oldKey = mClient.authKey();

    ASSERT_TRUE(mClient.logout());
    EXPECT_FALSE(mClient.isLoggedIn());
    EXPECT_EQ(mClient.loginWithAuthKey(), 1) << "no stored key after the logout";
    mStore.setStoredAuthKey(oldKey);
    EXPECT_EQ(mClient.loginWithAuthKey(), 1) << "the server emptied the old key";
    EXPECT_EQ(loginAs("cat@example.org", "wrong"), 1);
    EXPECT_EQ(loginAs("nobody@example.org", "pw-cat"), 1);

    ASSERT_EQ(loginAs("cat@example.org", "pw-cat"), 0);
    EXPECT_NE(mClient.authKey(), oldKey) << "a new key at each login";
    EXPECT_EQ(mClient.loginWithAuthKey(), 0);
}

TEST_F(ServerAccountsTest, RegistrationRefusalsReachTheClientAsTheirCodes) {
    startServer(cSeed);
    const struct {
        const char* user;
        const char* password;
        const char* nickname;
        int code;
    } cases[] = {
        {"", "pw", "Dee", 2},
        {"dee example.org", "pw", "Dee", 2},
        {"dee@example.org", "", "Dee", 3},
        {"dee@example.org", "pw", "", 4},
        {"dee@example.org", "pw", "D,ee", 4},
        {"dee@example.org", "pw", "!", 4},
        {"dee@example.org", "pw", "ann", 5},
        {"ANN@example.org", "pw", "Dee", 6},
        {"dee@example.org", "pw", "Dee", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.nickname);
        EXPECT_EQ(mClient.registerWithNickname(c.user, c.password, c.nickname), c.code);
    }
}

TEST_F(ServerAccountsTest, ChoicesMadeWhileLoggedInComeBackAtTheNextLogin) {
    startServer(cSeed);
    ASSERT_EQ(loginAs("ann@example.org", "pw-ann"), 0);
    EXPECT_EQ(mClient.localHomeColor(), 2);
    EXPECT_EQ(mClient.localAwayColor(), 5);
    EXPECT_EQ(mClient.localAvatar().mId, "PACK_A");
    mClient.updateHomeColor(7);
    mClient.updateAvatar("PACK_C", 3);
    waitForWorkers();

    mClient.updateAwayColor(1);
    waitForWorkers();
    ASSERT_TRUE(mClient.logout());
    mClient.updateHomeColor(0); // logged out: refused by the server, kept here
    waitForWorkers();
    ASSERT_EQ(loginAs("ann@example.org", "pw-ann"), 0);
    EXPECT_EQ(mClient.localHomeColor(), 7);
    EXPECT_EQ(mClient.localAwayColor(), 1);
    EXPECT_EQ(mClient.localAvatar().mId, "PACK_C");
    EXPECT_EQ(mClient.localAvatar().mVariant, 3);
}

TEST_F(ServerAccountsTest, APasswordChangeAndAResetRequest) {
    startServer(cSeed);
    mStore.setStoredUsername("nobody@example.org");
    EXPECT_EQ(mClient.requestPasswordReset(), 2);
    ASSERT_EQ(loginAs("bob@example.org", "pw-bob"), 0);
    EXPECT_EQ(mClient.requestPasswordReset(), 0);
    EXPECT_EQ(mClient.requestPasswordResetByLogin(""), 1);
    EXPECT_EQ(mClient.requestPasswordResetByLogin("pw-new"), 0);
    EXPECT_EQ(loginAs("bob@example.org", "pw-bob"), 1);
    EXPECT_EQ(loginAs("bob@example.org", "pw-new"), 0);
}

TEST_F(ServerAccountsTest, FriendsAreNamedByTheirBoundPlatformIds) {
    startServer(cSeed);
    EXPECT_EQ(mClient.getSteamFriends({1001}), 1) << "not logged in";
    ASSERT_EQ(loginAs("bob@example.org", "pw-bob"), 0);
    EXPECT_EQ(mClient.registerSteam("not-a-number"), 1);
    ASSERT_EQ(mClient.registerSteam("2002"), 0);
    EXPECT_EQ(mClient.getSteamFriends({1001, 3003, 2002}), 0);
    std::string name;
    EXPECT_TRUE(mClient.findSteamFriend(name, 1001));
    EXPECT_EQ(name, "Ann");
    EXPECT_TRUE(mClient.findSteamFriend(name, 2002));
    EXPECT_EQ(name, "Bob");
    EXPECT_FALSE(mClient.findSteamFriend(name, 3003));
}

TEST_F(ServerAccountsTest, NewsVersionsAndTheOptionText) {
    startServer(cSeed);
    mStore.setValue("HighestNewsRead", "1");
    ASSERT_TRUE(mClient.getNews());
    EXPECT_EQ(mClient.mNewsKey.load(), 4);
    EXPECT_EQ(mClient.mNewsDiff.load(), 1);

    ServerRequest page(mClient.getNewsUrl());
    ASSERT_TRUE(page());
    const std::string html = page.getResponseString();
    EXPECT_NE(html.find("<h2>Patch</h2>"), std::string::npos);
    EXPECT_NE(html.find("First &amp; only"), std::string::npos);
    ServerRequest guide(mClient.getGameGuideUrl());
    ASSERT_TRUE(guide());
    EXPECT_NE(guide.getResponseString().find("<title>Game guide</title>"), std::string::npos);

    ASSERT_EQ(mClient.getVersions(), 0);
    EXPECT_EQ(mClient.mProtocolVersion, 1039);
    EXPECT_EQ(mClient.mUpperGameVersion, 1039);
    EXPECT_EQ(mClient.endpoint(Endpoint::CreateGame).mVersion, 3);
    EXPECT_EQ(mClient.endpoint(Endpoint::SubmitTurn).mVersion, 2);
    BConfig::instance().unsetById(cOptCreateGameVersion);
}

// The server refuses the turn record submit, so it never hands out an
// option text that would have the client send it: "SubmitTurnVersion"
// above 2, as the client reads the text. A seed that sets one is refused at
// start, as a database that holds one is; any other text is served as it
// stands, and one set while the server runs is not served.
TEST_F(ServerAccountsTest, AnOptionTextThatSelectsTheTurnRecordIsNeverHandedOut) {
    const struct {
        const char* text;
        bool selects;
    } rows[] = {
        {"SubmitTurnVersion=3", true},
        {"EnableConsole SUBMITTURNVERSION=12", true},
        {"SubmitTurnVersion=x", true}, // read as the letter's code, 120
        {"SubmitTurnVersion=2", false},
        {"SubmitTurnVersion=3 -SubmitTurnVersion", false},
        {"+SubmitTurnVersion CreateGameVersion=3", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::filesystem::remove(mFolder / "server.sqlite3");
        LoopbackServerOptions options = withoutContent();
        options.database = mFolder / "server.sqlite3";
        options.seed =
            writeSeed("seed.xml", std::string("<ServerSeed><Setting name=\"serverConfig\" "
                                              "value=\"") +
                                      row.text + "\"/></ServerSeed>");
        LoopbackServer server(options);
        EXPECT_EQ(server.start(), !row.selects) << server.error();
        if (row.selects) {
            EXPECT_NE(server.error().find("SubmitTurnVersion"), std::string::npos);
            continue;
        }
        ServerRequest text(server.baseUrl() + "Server.cfg");
        ASSERT_TRUE(text());
        EXPECT_EQ(text.getResponseString(), row.text);
        server.database().transaction(
            [&] { server.database().setSetting("serverConfig", "SubmitTurnVersion=3"); });
        ServerRequest changed(server.baseUrl() + "Server.cfg");
        ASSERT_TRUE(changed());
        EXPECT_EQ(changed.getResponseString(), "");
    }
}

TEST_F(ServerAccountsTest, TheVersionsAndOptionTextAreConfigurable) {
    startServer("<ServerSeed><Setting name=\"protocolVersion\" value=\"1040\"/></ServerSeed>");
    ASSERT_EQ(mClient.getVersions(), 0);
    EXPECT_EQ(mClient.mProtocolVersion, 1040);
    EXPECT_EQ(mClient.mLowerGameVersion, 1039);
    EXPECT_EQ(mClient.endpoint(Endpoint::SubmitTurn).mVersion, 2) << "empty text by default";
}

TEST_F(ServerAccountsTest, ABrokenSeedAccountIsRefused) {
    for (const char* account :
         {"<Account login=\"a@b\" password=\"pw\"/>",
          "<Account login=\"a@b\" password=\"pw\" nickname=\"A\" home=\"red\"/>",
          "<Account login=\"a@b\" password=\"pw\" nickname=\"A\"/>"
          "<Account login=\"c@d\" password=\"pw\" nickname=\"a\"/>",
          "<News title=\"untitled\"/>"}) {
        SCOPED_TRACE(account);
        std::filesystem::remove(mFolder / "server.sqlite3");
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed =
            writeSeed("seed.xml", std::string("<ServerSeed>") + account + "</ServerSeed>");
        LoopbackServer server(options);
        EXPECT_FALSE(server.start());
        EXPECT_NE(server.error().find("seed"), std::string::npos) << server.error();
    }
}

// A database of the server that kept one auth key per account: each key
// held keeps working, from any device, until its account logs in again
// (from any device) or logs out; from then on every device has a key of
// its own.
// Hashes as a database keeps them ("scheme$iterations$salt$digest", the
// digest PBKDF2-HMAC-SHA256's as every library computes it), so that the
// accounts of a database written before still log in: a published test
// vector's, and one at the server's own cost.
TEST(ServerPasswordTest, StoredHashesOfEveryIterationCountStillMatch) {
    const std::string vector =
        "pbkdf2-sha256$1$salt$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    EXPECT_TRUE(passwordMatches(vector, "passwd"));
    EXPECT_FALSE(passwordMatches(vector, "passwe"));
    const std::string stored = "pbkdf2-sha256$100000$00112233445566778899aabbccddeeff$"
                               "9681f46c7ed590c66cd0421e4a46f381104905d62d7cce4f8e42a9b82e4b495e";
    EXPECT_TRUE(passwordMatches(stored, "wren-lantern"));
    EXPECT_FALSE(passwordMatches(stored, "wren-lanterN"));
    EXPECT_TRUE(passwordMatches(hashPassword("wren-lantern"), "wren-lantern"));
}

TEST_F(ServerAccountsTest, KeysOfAnOlderDatabaseHoldUntilTheirAccountsNextLogin) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((mFolder / "server.sqlite3").c_str(), &db), SQLITE_OK);
        std::string sql = "BEGIN;";
        for (const ServerMigration& migration : serverMigrations())
            if (migration.version <= 9)
                sql += std::string(migration.sql) + ";";
        sql += "INSERT INTO accounts (login, password, nickname, auth_key) VALUES "
               "('ann', '" + hashPassword("pw") + "', 'Ann', 'old-ann-key'), "
               "('bob', '" + hashPassword("pw") + "', 'Bob', 'old-bob-key'), "
               "('cy', '" + hashPassword("pw") + "', 'Cy', '');"
               "PRAGMA user_version=9; COMMIT;";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    startServer();
    const auto signedIn = [this](const std::string& key, const std::string& device) {
        WebService client;
        BSecureStorage store;
        client.setSecureStorage(&store);
        client.setDeviceIdProvider([device] { return device; });
        const std::string base = mServer->baseUrl();
        client.setBaseUrls(base, base, base, base);
        client.setAuthKey(key);
        return client.getGameList() == 0;
    };
    for (const char* device : {"device-01", "device-02"}) {
        EXPECT_TRUE(signedIn("old-ann-key", device)) << device;
        EXPECT_TRUE(signedIn("old-bob-key", device)) << device;
    }
    EXPECT_FALSE(signedIn("", "device-01")) << "no key is no login";
    // Ann logs in on this device: her old key ends, Bob's holds.
    ASSERT_EQ(loginAs("ann", "pw"), 0);
    const std::string annKey = mClient.authKey();
    EXPECT_FALSE(signedIn("old-ann-key", "device-02"));
    EXPECT_TRUE(signedIn(annKey, "device-01"));
    EXPECT_FALSE(signedIn(annKey, "device-02")) << "a key is its device's";
    EXPECT_TRUE(signedIn("old-bob-key", "device-02"));
    // Bob's old key logs in with itself: it becomes that device's key.
    mStore.setStoredAuthKey("old-bob-key");
    ASSERT_EQ(mClient.loginWithAuthKey(), 0);
    EXPECT_NE(mClient.authKey(), "old-bob-key");
    EXPECT_FALSE(signedIn("old-bob-key", "device-01"));
    EXPECT_TRUE(signedIn(annKey, "device-01")) << "another account's login ends nothing";
    EXPECT_EQ(loginAs("cy", "pw"), 0);

    // The keys left the accounts' rows.
    ServerDatabase& database = mServer->database();
    database.transaction([&] {
        SqlStatement columns = database.prepare(
            "SELECT COUNT(*) FROM pragma_table_info('accounts') WHERE name = 'auth_key'");
        ASSERT_TRUE(columns.step());
        EXPECT_EQ(columns.columnInt64(0), 0);
    });
}

// A login per device, within a bound: the devices that logged in longest
// ago give way to new ones, and a device text is bounded.
TEST_F(ServerAccountsTest, AnAccountKeepsTheKeysOfItsLatestDevicesOnly) {
    startServer(cSeed);
    std::vector<std::string> keys;
    const auto logInOn = [this](const std::string& device) {
        mClient.setDeviceIdProvider([device] { return device; });
        return loginAs("bob@example.org", "pw-bob");
    };
    for (int i = 0; i <= ServerAccounts::cMaxDevices; ++i) {
        ASSERT_EQ(logInOn("device-" + std::to_string(i)), 0);
        keys.push_back(mClient.authKey());
    }
    for (int i = 0; i <= ServerAccounts::cMaxDevices; ++i) {
        mClient.setDeviceIdProvider([i] { return "device-" + std::to_string(i); });
        mClient.setAuthKey(keys[size_t(i)]);
        EXPECT_EQ(mClient.getGameList() == 0, i > 0) << i;
    }
    EXPECT_EQ(logInOn(std::string(129, 'd')), 1);
    EXPECT_EQ(logInOn(std::string(128, 'd')), 0);
}
