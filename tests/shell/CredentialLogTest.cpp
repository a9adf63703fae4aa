// No credential ever reaches a log: an account whose password, auth key and
// device id appear nowhere else goes through the main road of a player
// (an account made on the page, a login through the form and one by the
// stored key, a game created, a turn submitted, a chat line typed), and the
// program's whole output of that run holds none of the three.

#include "BridgeTestSupport.h"

#include "content/BConfig.h"
#include "platform/steam/SteamClient.h"
#include "service/ServiceWorkers.h"

#include <random>

namespace {

class CredentialLogTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        mHandler->setWorkers(mWorkers);
        ASSERT_TRUE(SteamClient::init());
    }
    void TearDown() override {
        mWorkers.quit();
        SteamClient::shutdown();
        BridgeTest::TearDown();
    }

    // A text that appears in no other place: fresh random hex.
    static std::string unique(const char* prefix) {
        std::random_device source;
        char digits[17];
        std::snprintf(digits, sizeof digits, "%08x%08x", unsigned(source()), unsigned(source()));
        return prefix + std::string(digits);
    }

    ServiceWorkers mWorkers;
};

TEST_F(CredentialLogTest, TheMainRoadLogsNoPasswordAuthKeyOrDeviceId) {
    const std::string password = unique("pw-");
    const std::string device = unique("device-");
    mClient.setDeviceIdProvider([device] { return device; });
    mClient.setAuthKey("");
    // The opponent, made and left before the run.
    ASSERT_EQ(call("createAccount", {"bo@example.com", "Bo", "bo-password"}), 0);
    ASSERT_EQ(call("logoutButton", {"", ""}), std::nullopt);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(call("createAccount", {"cy@example.com", "Cy", password}), 0);
    call("logoutButton", {"", ""});
    call("loginButton", {"cy@example.com", password});
    const bool formLogin = mClient.isLoggedIn();
    const std::string authKey = mClient.authKey();
    // The key's login, as a start with the stored key makes it (the page's
    // autoLogin asks for none while a login holds).
    const bool keyLogin = mClient.loginWithAuthKey() == 0 && mClient.isLoggedIn();

    const uint8_t state[] = {1, 2, 3, 4};
    int64_t gameId = 0;
    const int created = mClient.createGame("Bo", "humans", state, sizeof state, gameId);
    int32_t taunt = 0;
    // The creator's first turn ends at turn 2.
    const int submitted = mClient.submitTurn(gameId, state, sizeof state, taunt, 2, -1, -1);
    mHandler->mCurrentGameID = gameId;
    call("chatTyped", {"good luck"});
    mWorkers.quit();
    call("logoutButton", {"", ""});
    const std::string output =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

    // The road was taken: each step reached the server.
    EXPECT_TRUE(formLogin);
    EXPECT_TRUE(keyLogin);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(submitted, 0);
    EXPECT_TRUE(requested(Endpoint::LoginWithAuthKey));
    EXPECT_TRUE(requested(Endpoint::AddGameChat));
    ASSERT_FALSE(authKey.empty());

    for (const std::string& secret : {password, authKey, device})
        EXPECT_EQ(output.find(secret), std::string::npos) << secret << " in:\n" << output;
}

} // namespace
