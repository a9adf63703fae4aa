// One account logged in from two clients against one loopback server, as
// the clients' own requests reach it: on two devices each login holds
// whatever the other does, in either order; a second login or a logout on
// the same device ends that device's earlier login, which the refused
// client then knows (loginEnded) once.

#include "tools/server/LoopbackServer.h"

#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr const char* cSeed = R"(<ServerSeed>
  <Account login="ann" password="pw" nickname="Ann"/>
  <Account login="bo" password="pw" nickname="Bo"/>
  <Game id="1" created="2026-03-01 10:00:00" creator="Ann" turnPlayer="Ann">
    <Player name="Ann" civ="orcs"/><Player name="Bo" civ="humans"/>
  </Game>
</ServerSeed>)";

// A client of the account "ann": on the device named, with a store of its
// own; or, given a store, on that store's device.
struct DeviceClient {
    DeviceClient(const std::string& base, std::string device) : DeviceClient(base, ownStore) {
        client.setDeviceIdProvider([device] { return device; });
    }
    DeviceClient(const std::string& base, BSecureStorage& shared) : store(shared) {
        client.setSecureStorage(&store);
        client.setBaseUrls(base, base, base, base);
    }
    int logIn() {
        store.setStoredUsername("ann");
        store.setStoredPassword("pw");
        return client.login();
    }
    // What a logged-in player does: a chat line, a lookup of the opponent
    // for team selection, the games-list poll; each request's code.
    std::vector<int> act() {
        std::string nickname;
        std::string avatar;
        int32_t home = 0;
        int32_t away = 0;
        return {client.addGameChat(1, "hello"),
                client.getUserRecordByNickname("Bo", nickname, home, away, avatar),
                client.getGameList()};
    }

    BSecureStorage ownStore;
    BSecureStorage& store;
    WebService client;
};

const std::vector<int> cAnswered = {0, 0, 0};
// Each refused as "NotLoggedIn".
const std::vector<int> cRefused = {1, 1, 1};

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("tarnwick-devices-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        std::ofstream(mFolder / "seed.xml") << cSeed;
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.seed = mFolder / "seed.xml";
        mServer = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mServer->start()) << mServer->error();
    }
    void TearDown() override {
        mServer.reset();
        std::filesystem::remove_all(mFolder);
    }

    std::filesystem::path mFolder;
    std::unique_ptr<LoopbackServer> mServer;
};

} // namespace

TEST_F(DevicesTest, TwoDevicesKeepTheirLoginsInEitherOrder) {
    for (const bool firstActsFirst : {true, false}) {
        SCOPED_TRACE(firstActsFirst ? "the first to log in acts first" : "the second acts first");
        DeviceClient home(mServer->baseUrl(), "{HOME}");
        DeviceClient away(mServer->baseUrl(), "{AWAY}");
        ASSERT_EQ(home.logIn(), 0);
        ASSERT_EQ(away.logIn(), 0);
        EXPECT_NE(home.client.authKey(), away.client.authKey());
        DeviceClient& first = firstActsFirst ? home : away;
        DeviceClient& second = firstActsFirst ? away : home;
        EXPECT_EQ(first.act(), cAnswered);
        EXPECT_EQ(second.act(), cAnswered);
        // Logging in again on one device ends nothing on the other.
        ASSERT_EQ(second.logIn(), 0);
        EXPECT_EQ(first.act(), cAnswered);
        EXPECT_EQ(second.act(), cAnswered);
        // Nor does a logout.
        ASSERT_TRUE(first.client.logout());
        EXPECT_EQ(second.act(), cAnswered);
        EXPECT_FALSE(second.client.loginEnded());
        // The logged-out device's key is over: it logs in again.
        first.store.setStoredAuthKey(first.client.authKey());
        EXPECT_EQ(first.client.loginWithAuthKey(), 1);
        ASSERT_TRUE(second.client.logout());
    }
}

TEST_F(DevicesTest, ASecondLoginOnOneDeviceEndsTheFirstWhichKnowsItOnce) {
    for (const bool byLogout : {false, true}) {
        SCOPED_TRACE(byLogout ? "the copy logs out" : "the copy logs in");
        DeviceClient home(mServer->baseUrl(), "{HOME}");
        DeviceClient copy(mServer->baseUrl(), "{HOME}");
        DeviceClient away(mServer->baseUrl(), "{AWAY}");
        ASSERT_EQ(home.logIn(), 0);
        ASSERT_EQ(away.logIn(), 0);
        if (byLogout) {
            // The copy holds the device's key (the same store file).
            copy.client.setAuthKey(home.client.authKey());
            ASSERT_TRUE(copy.client.logout());
        } else {
            ASSERT_EQ(copy.logIn(), 0);
        }
        EXPECT_FALSE(home.client.loginEnded());
        EXPECT_EQ(home.act(), cRefused);
        EXPECT_TRUE(home.client.loginEnded());
        EXPECT_TRUE(home.client.isLoggedIn()) << "the shell ends it, once";
        home.client.forgetEndedLogin();
        EXPECT_FALSE(home.client.isLoggedIn());
        EXPECT_TRUE(home.client.authKey().empty());
        EXPECT_TRUE(home.store.getStoredAuthKey().empty());
        // Refusals after that tell of no login.
        home.act();
        EXPECT_FALSE(home.client.loginEnded());
        // The other device never noticed.
        EXPECT_EQ(away.act(), cAnswered);
        EXPECT_FALSE(away.client.loginEnded());
        // A new login holds again, and the copy's (if any) ends in turn.
        ASSERT_EQ(home.logIn(), 0);
        EXPECT_EQ(home.act(), cAnswered);
        EXPECT_FALSE(home.client.loginEnded());
        if (!byLogout) {
            EXPECT_EQ(copy.act(), cRefused);
            EXPECT_TRUE(copy.client.loginEnded());
        }
        ASSERT_TRUE(home.client.logout());
        ASSERT_TRUE(away.client.logout());
    }
}

TEST_F(DevicesTest, ARequestSignedBeforeTheLatestLoginEndsNothing) {
    DeviceClient home(mServer->baseUrl(), "{HOME}");
    ASSERT_EQ(home.logIn(), 0);
    const std::string earlier = home.client.authKey();
    ASSERT_EQ(home.logIn(), 0);
    // A reply to the earlier key (a poll sent before this login) speaks of
    // a login that is over already.
    DeviceClient late(mServer->baseUrl(), "{HOME}");
    late.client.setAuthKey(earlier);
    EXPECT_EQ(late.act(), cRefused);
    EXPECT_FALSE(home.client.loginEnded());
    EXPECT_EQ(home.act(), cAnswered);
    // Another device's key is no key here, even for the same account.
    DeviceClient elsewhere(mServer->baseUrl(), "{AWAY}");
    elsewhere.client.setAuthKey(home.client.authKey());
    EXPECT_EQ(elsewhere.act(), cRefused);
    EXPECT_EQ(home.act(), cAnswered);
}

// Without a device given, a client's device is the store it keeps its
// login in: two copies of the program on one machine share the store file
// and so the device, two machines have a store each. Whichever store logs
// in last on a device ends that device's earlier login only.
TEST_F(DevicesTest, AClientIsTheDeviceOfTheStoreItLogsInFrom) {
    BSecureStorage homeStore;
    BSecureStorage awayStore;
    ASSERT_NE(homeStore.getStoredUDID(), awayStore.getStoredUDID());
    DeviceClient home(mServer->baseUrl(), homeStore);
    DeviceClient away(mServer->baseUrl(), awayStore);
    ASSERT_EQ(home.logIn(), 0);
    ASSERT_EQ(away.logIn(), 0);
    EXPECT_EQ(home.act(), cAnswered);
    EXPECT_EQ(away.act(), cAnswered);
    EXPECT_EQ(home.client.stamp(Endpoint::GetGameList).mDeviceId, homeStore.getStoredUDID());

    // A second copy on the home machine.
    DeviceClient copy(mServer->baseUrl(), homeStore);
    ASSERT_EQ(copy.logIn(), 0);
    EXPECT_EQ(home.act(), cRefused);
    EXPECT_TRUE(home.client.loginEnded());
    EXPECT_EQ(copy.act(), cAnswered);
    EXPECT_EQ(away.act(), cAnswered);
    EXPECT_FALSE(away.client.loginEnded());
    ASSERT_TRUE(copy.client.logout());
    ASSERT_TRUE(away.client.logout());
}
