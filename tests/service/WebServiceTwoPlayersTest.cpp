// Two clients on one loopback server, each acting in either order on a game
// they share: a turn or an acceptance built on a state the service has
// since replaced comes back as cStaleStateResult and changes nothing there,
// and the record says that the state it holds is behind until the game is
// fetched again.

#include "tools/server/LoopbackServer.h"

#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include "rules/seams/GamesList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr const char* cTwoAccountsSeed = "<ServerSeed>"
                              "<Account login='alice' password='pw' nickname='Alice'/>"
                              "<Account login='bob' password='pw' nickname='Bob'/>"
                              "</ServerSeed>";

std::vector<uint8_t> stateBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Player {
    BSecureStorage store;
    WebService client;

    void logIn(const std::string& base, const std::string& login) {
        client.setSecureStorage(&store);
        client.setBaseUrls(base, base, base, base);
        client.setStoredUsername(login);
        client.setStoredPassword("pw");
        ASSERT_EQ(client.login(), 0);
    }
    int submit(int64_t id, const std::string& state, int32_t turnCount) {
        const std::vector<uint8_t> bytes = stateBytes(state);
        int32_t taunt = 0;
        return client.submitTurn(id, bytes.data(), int32_t(bytes.size()), taunt, turnCount, -1,
                                 -1);
    }
    // As the shell accepts: the record takes the completed state first.
    int accept(int64_t id, const std::string& state) {
        const std::vector<uint8_t> bytes = stateBytes(state);
        client.withGame(id, [&](GameRecord* record) {
            if (record != nullptr)
                record->setState(bytes.data(), int32_t(bytes.size()));
        });
        return client.matchAccepted("humans", id, bytes.data(), int32_t(bytes.size()));
    }
    // The listed record's state text, its data version and the service's.
    std::string held(int64_t id) {
        return client.withGame(id, [](const GameRecord* record) {
            if (record == nullptr)
                return std::string("<unlisted>");
            const std::string state =
                record->mStateData != nullptr
                    ? std::string(reinterpret_cast<const char*>(record->mStateData.get()),
                                  size_t(record->mStateSize))
                    : "<none>";
            return state + " " + std::to_string(record->mStateDataVersion) + "/" +
                   std::to_string(record->mStateVersion);
        });
    }
};

class TwoPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("tarnwick-two-players-" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder);
        std::ofstream(mFolder / "seed.xml") << cTwoAccountsSeed;
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.seed = mFolder / "seed.xml";
        mServer = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mServer->start()) << mServer->error();
        mAlice.logIn(mServer->baseUrl(), "alice");
        mBob.logIn(mServer->baseUrl(), "bob");
        const std::vector<uint8_t> created = stateBytes("created");
        ASSERT_EQ(mAlice.client.createGame("Bob", "orcs", created.data(), int32_t(created.size()),
                                           mId),
                  0);
        ASSERT_EQ(mBob.client.getGameState(mId), 0);
        EXPECT_EQ(mAlice.held(mId), "created 1/1");
        EXPECT_EQ(mBob.held(mId), "created 1/1");
    }
    void TearDown() override {
        mServer.reset();
        std::filesystem::remove_all(mFolder);
    }

    std::filesystem::path mFolder;
    std::unique_ptr<LoopbackServer> mServer;
    Player mAlice;
    Player mBob;
    int64_t mId = -1;
};

TEST_F(TwoPlayersTest, TheCreatorsTurnAfterAnAcceptanceIsRefusedAndGoesThroughOnTheFetchedState) {
    ASSERT_EQ(mBob.accept(mId, "accepted"), 0);
    EXPECT_EQ(mBob.held(mId), "accepted 2/2");
    EXPECT_EQ(mAlice.submit(mId, "on-created", 2), cStaleStateResult);
    // Nothing of the refused turn is kept; the fetch brings Bob's state.
    EXPECT_EQ(mAlice.held(mId), "created 1/1");
    ASSERT_EQ(mAlice.client.getGameState(mId), 0);
    EXPECT_EQ(mAlice.held(mId), "accepted 2/2");
    ASSERT_EQ(mAlice.submit(mId, "on-accepted", 2), 0);
    EXPECT_EQ(mAlice.held(mId), "on-accepted 3/3");
    ASSERT_EQ(mBob.client.getGameState(mId), 0);
    EXPECT_EQ(mBob.held(mId), "on-accepted 3/3");
}

TEST_F(TwoPlayersTest, AnAcceptanceBuiltBeforeTheCreatorsTurnIsRefused) {
    ASSERT_EQ(mAlice.submit(mId, "alice-first", 2), 0);
    EXPECT_EQ(mAlice.held(mId), "alice-first 2/2");
    EXPECT_EQ(mBob.accept(mId, "on-created"), cStaleStateResult);
    EXPECT_EQ(mBob.held(mId), "on-created 1/1");
    ASSERT_EQ(mBob.client.getGameState(mId), 0);
    EXPECT_EQ(mBob.held(mId), "alice-first 2/2");
    EXPECT_EQ(mBob.accept(mId, "on-alice-first"), 0);
    EXPECT_EQ(mBob.held(mId), "on-alice-first 3/3");
}

TEST_F(TwoPlayersTest, AListRefreshKeepsTheShownStateAndSaysItIsBehind) {
    // Alice shows the game (her turn): the poll keeps its state.
    ASSERT_EQ(mBob.accept(mId, "accepted"), 0);
    mAlice.client.mProtectedGameId = mId;
    ASSERT_EQ(mAlice.client.getGameList(), 0);
    mAlice.client.mProtectedGameId = 0;
    EXPECT_EQ(mAlice.held(mId), "created 1/2");
    EXPECT_TRUE(mAlice.client.withGame(mId, [](const GameRecord* record) {
        return record != nullptr && record->stateIsBehind();
    }));
    // A game not shown loses its state in the refresh and is behind too.
    ASSERT_EQ(mBob.client.getGameList(), 0);
    EXPECT_EQ(mBob.held(mId), "<none> 0/2");
}

} // namespace
