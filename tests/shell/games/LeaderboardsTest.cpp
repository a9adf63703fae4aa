// The platform stats and leaderboards as the shell drives them, against the
// platform stand-in (its files in the test's folder) and the loopback
// server; the page's statements run in JavaScriptCore where their texts
// matter.

#include "../BridgeTestSupport.h"
#include "../PageScript.h"

#include "shell/app/MainLoop.h"
#include "shell/app/ShellSceneServices.h"
#include "shell/games/Leaderboards.h"

#include "content/settings/SettingsManager.h"
#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamFriends.h"
#include "platform/steam/SteamUserStats.h"
#include "rules/achievements/AchievementStats.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/seams/SceneServices.h"

#include <optional>

namespace AT = AchievementTracker;

namespace {

// The program's services, counting the refreshes of the boards.
struct CountingServices : ShellSceneServices {
    using ShellSceneServices::ShellSceneServices;
    // Counts each refresh before handing it to the program's own one, so the tests can check how
    // often finding the boards or a login triggered it while the real refresh still runs.
    void updateCivLeaderboards() override {
        ++mUpdates;
        ShellSceneServices::updateCivLeaderboards();
    }
    // Refreshes since the fixture was built; a single startUp that finds every board leaves it at
    // 1.
    int mUpdates = 0;
};

class LeaderboardsTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        AT::reset();
        // With flushing off, only stats that actually arrive can turn it on, which the first test
        // relies on.
        AT::setFlushEnabled(false);
        steamLeaderboardHelper().reset();
        // A fatal failure here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(SteamClient::init());
        mStats = SteamClient::userStats();
        mSelf = SteamClient::accountId();
        // Routes the program's scene hooks to the counting services; TearDown clears this before
        // mServices is destroyed.
        setSceneServices(&mServices);
        // mSavedCivs starts empty, so after the swap the settings list is empty and each civ below
        // takes its index as id: humans 0, orcs 1, elves 2, KX4A 3.
        mSavedCivs.swap(SettingsManager::instance().mCivs);
        // The tests expect elves to have no board of its own, while KX4A maps to one.
        for (const char* name : {"humans", "orcs", "elves", "KX4A"}) {
            auto civ = std::make_unique<ProtoCiv>(
                static_cast<int32_t>(SettingsManager::instance().mCivs.size()));
            civ->mName = name;
            SettingsManager::instance().mCivs.push_back(std::move(civ));
        }
    }
    void TearDown() override {
        // Swapping back restores the real civs; the test civs are then freed along with
        // mSavedCivs.
        SettingsManager::instance().mCivs.swap(mSavedCivs);
        setSceneServices(nullptr);
        steamLeaderboardHelper().reset();
        AT::reset();
        AT::setFlushEnabled(false);
        // Clears any failure mode a test set, so shutdown and the next test run with working
        // calls.
        SteamClient::setCallsFail(false);
        SteamClient::shutdown();
        BridgeTest::TearDown();
    }

    // Start-up's request through the program's seam, delivered by a pass
    // of the main loop.
    std::string startUp() {
        installBridgeSeams();
        // Capture starts before the request so that every message printed by the request and by
        // the delivering frame is returned.
        testing::internal::CaptureStdout();
        shellSeams().requestStatsAndLeaderboards();
        runFrameTick(false);
        return testing::internal::GetCapturedStdout();
    }

    // The board's entries in rank order: (user, score).
    std::vector<std::pair<uint64_t, int32_t>> board(int32_t index) {
        std::vector<std::pair<uint64_t, int32_t>> entries;
        SteamCallResult<LeaderboardScoresDownloaded> slot;
        // Requests global ranks 1 to 100 of the board at the helper's index; each board in these
        // tests holds far fewer entries.
        slot.set(mStats->downloadLeaderboardEntries(steamLeaderboardHelper().boardHandle(index),
                                                    SteamUserStats::cRequestGlobal, 1, 100),
                 [&](const LeaderboardScoresDownloaded& got, bool) {
                     SteamUserStats::LeaderboardEntry entry;
                     for (int32_t i = 0;
                          mStats->getDownloadedLeaderboardEntry(got.mEntries, i, entry); ++i)
                         entries.emplace_back(entry.mUserId, entry.mScore);
                 });
        // The slot's callback runs here, so entries is complete before the function returns.
        SteamClient::runCallbacks();
        return entries;
    }

    // before must not exceed the current count; tests take it from statements().size() just before
    // the call under test.
    std::vector<std::string> statementsSince(size_t before) const {
        return {statements().begin() + static_cast<ptrdiff_t>(before), statements().end()};
    }

    // mClient belongs to BridgeTest, which is constructed first, so it exists when the services
    // are built.
    CountingServices mServices{mClient};
    std::vector<std::unique_ptr<ProtoCiv>> mSavedCivs;
    // Reassigned after every SteamClient::init, because a restarted client hands out a new stats
    // object.
    SteamUserStats* mStats = nullptr;
    uint64_t mSelf = 0;
};

} // namespace

TEST_F(LeaderboardsTest, ReceivedStatsLetTheTrackerFlushAndAFailureKeepsTheQueue) {
    // With failing calls, both the stats request and the board search report errors, so the queued
    // value for 17 must stay in the queue.
    SteamClient::setCallsFail(true);
    AT::queueValue(17, 1);
    std::string printed = startUp();
    EXPECT_NE(printed.find("Steam RequestStats - failed, Result: 2.\n"), std::string::npos);
    EXPECT_NE(printed.find("Warning: Steam Find Leaderboard Error.\n"), std::string::npos);
    EXPECT_FALSE(AT::isFlushEnabled());
    EXPECT_EQ(AT::queuedRecords().size(), 1u);

    SteamClient::setCallsFail(false);
    mStats->requestCurrentStats();
    EXPECT_EQ(AT::queuedRecords().size(), 1u) << "nothing arrives before runCallbacks";
    testing::internal::CaptureStdout();
    SteamClient::runCallbacks();
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Steam RequestStats - Succeeded, Result: 1.\n"), std::string::npos);
    EXPECT_TRUE(AT::isFlushEnabled());
    EXPECT_TRUE(AT::queuedRecords().empty());
    EXPECT_TRUE(isAchievementUnlocked(17));
}

TEST_F(LeaderboardsTest, TheSixthFoundBoardRefreshesOnceAndAnEarlyScoreIsDropped) {
    // Uploading before any board is found returns false and stores nothing, which board(2)
    // confirms below.
    EXPECT_FALSE(steamLeaderboardHelper().uploadScore(2, 9)) << "not found yet";
    const std::string printed = startUp();
    EXPECT_NE(printed.find("Steam Leaderboard found: 'WINS_KX4'\n"), std::string::npos);
    EXPECT_TRUE(gAllBoardsFound);
    EXPECT_EQ(mServices.mUpdates, 1);
    EXPECT_TRUE(board(2).empty()) << "the early score was dropped";
    // Searching a second time, once all boards are known, must not trigger another refresh.
    steamLeaderboardHelper().findLeaderboards();
    SteamClient::runCallbacks();
    EXPECT_EQ(mServices.mUpdates, 1);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(steamLeaderboardHelper().uploadScore(2, 9));
    SteamClient::runCallbacks();
    // Index 2 is the WINS_DARKELVES board; the first score on an empty board moves it from rank 0
    // to rank 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Uploaded Leaderboard: Score:9, PrevRank:0, NewRank:1 on 'WINS_DARKELVES'.\n");
}

// Scripted wins are humans 3, orcs 2, elves 4 and KX4A 0, so the overall board and stat 30 get
// 3+2+4+0 = 9, while stat 17 follows the humans' 3.
TEST_F(LeaderboardsTest, WinsPerCivGoToTheirBoardsAndTheTotalToTheOverallOne) {
    startUp();
    mClient.mLoggedIn = true;
    script(Endpoint::GetMyWinStatsByCiv,
           {200, "<player><civs><civ name='humans' wins='3'/><civ name='orcs' wins='2'/>"
                 "<civ name='elves' wins='4'/><civ name='KX4A' wins='0'/></civs></player>"});
    testing::internal::CaptureStdout();
    updateCivLeaderboards(mClient);
    SteamClient::runCallbacks();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("WARNING: no leaderboard defined for elves\n"), std::string::npos);
    using Board = std::vector<std::pair<uint64_t, int32_t>>;
    EXPECT_EQ(board(0), (Board{{mSelf, 9}})) << "the civ without a board still counts";
    EXPECT_EQ(board(1), (Board{{mSelf, 3}}));
    EXPECT_EQ(board(4), (Board{{mSelf, 2}}));
    EXPECT_EQ(board(5), (Board{{mSelf, 0}}));
    EXPECT_TRUE(board(2).empty());
    EXPECT_EQ(getAchievementStatValue(17), 3);
    EXPECT_TRUE(isAchievementUnlocked(17));
    EXPECT_EQ(getAchievementStatValue(30), 9);

    // No wins at all: the overall stat is 0 and 0 is uploaded, the
    // achievements untouched.
    script(Endpoint::GetMyWinStatsByCiv, {200, "<player/>"});
    // An empty player record gives a total of 0, which replaces the earlier 9 on the overall
    // board.
    updateCivLeaderboards(mClient);
    SteamClient::runCallbacks();
    EXPECT_EQ(board(0), (Board{{mSelf, 0}}));
    EXPECT_EQ(getAchievementStatValue(30), 0);
    EXPECT_FALSE(isAchievementUnlocked(30));

    // Logged out: nothing is asked.
    mClient.mLoggedIn = false;
    const size_t requests = mServer.requests().size();
    // The request count stays unchanged, proving that no request reached the server.
    updateCivLeaderboards(mClient);
    EXPECT_EQ(mServer.requests().size(), requests);
}

// Creating an account must run the refresh a second time (1 to 2) through the scene hook and fetch
// the win stats.
TEST_F(LeaderboardsTest, ALoginReachesTheRefreshThroughTheScenesHook) {
    startUp();
    ASSERT_EQ(mServices.mUpdates, 1);
    ASSERT_EQ(call("createAccount", {"ann@example.com", "Ann", "secret"}), 0);
    EXPECT_EQ(mServices.mUpdates, 2);
    EXPECT_TRUE(requested(Endpoint::GetMyWinStatsByCiv));
}

// Users 10, 11 and 12 score 50, 40 and 30; only ann (10) is a friend. An own score of 5 ranks 4th,
// so it takes the last of three slots; 45 ranks 2nd and pushes ben to the third slot.
TEST_F(LeaderboardsTest, SlotsAreFilledWhenBothDownloadsAreIn) {
    const struct {
        const char* name;
        std::optional<int32_t> ownScore;
        bool friendsOnly;
        std::vector<std::string> statements; // after createLeaderBoardSlots(N)
    } cases[] = {
        {"the user below the listed ones takes the last slot",
         5,
         false,
         {"createLeaderBoardSlots(3);", "fillLeaderboardSlot(0,1,\"ann\",50, 0);",
          "fillLeaderboardSlot(1,2,\"ben\",40, 0);", "fillLeaderboardSlot(2,4,\"me\",5, 1);"}},
        {"a user without an entry leaves the listed one",
         std::nullopt,
         false,
         {"createLeaderBoardSlots(3);", "fillLeaderboardSlot(0,1,\"ann\",50, 0);",
          "fillLeaderboardSlot(1,2,\"ben\",40, 0);", "fillLeaderboardSlot(2,3,\"cid\",30, 0);"}},
        {"a listed user is marked where listed",
         45,
         false,
         {"createLeaderBoardSlots(3);", "fillLeaderboardSlot(0,1,\"ann\",50, 0);",
          "fillLeaderboardSlot(1,2,\"me\",45, 1);", "fillLeaderboardSlot(2,3,\"ben\",40, 0);"}},
        {"friends only",
         5,
         true,
         {"createLeaderBoardSlots(2);", "fillLeaderboardSlot(0,1,\"ann\",50, 0);",
          "fillLeaderboardSlot(1,4,\"me\",5, 1);"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(mFolder / "tarnwick" / SteamUserStats::cLeaderboardFileName);
        SteamClient::shutdown();
        SteamClient::init();
        mStats = SteamClient::userStats();
        SteamClient::friends()->setFriends({{10, 1, "ann"}});
        SteamClient::friends()->setUserName(11, "ben");
        SteamClient::friends()->setUserName(12, "cid");
        SteamClient::friends()->setPersonaName("me");
        mStats->setLeaderboardScore("WINS_TRIBE", 10, 50);
        mStats->setLeaderboardScore("WINS_TRIBE", 11, 40);
        mStats->setLeaderboardScore("WINS_TRIBE", 12, 30);
        if (c.ownScore)
            mStats->setLeaderboardScore("WINS_TRIBE", mSelf, *c.ownScore);
        steamLeaderboardHelper().reset();
        startUp();
        const size_t before = statements().size();
        ASSERT_EQ(call("showLeaderboard", {"orcs", 3, c.friendsOnly}), std::nullopt);
        // The friends-only board of a fresh run first gets no slots.
        EXPECT_EQ(statementsSince(before),
                  std::vector<std::string>{c.friendsOnly ? "createLeaderBoardSlots(0);"
                                                         : "createLeaderBoardSlots(3);"});
        SteamClient::runCallbacks();
        std::vector<std::string> expected = c.statements;
        // The statement issued before the downloads arrived stays first, whichever slot count it
        // named.
        expected.insert(expected.begin(), statementsSince(before).front());
        EXPECT_EQ(statementsSince(before), expected);
    }
}

TEST_F(LeaderboardsTest, FailedOrForeignDownloadsChangeNoSlotsAndTheSecondFills) {
    mStats->setLeaderboardScore("WINS_OVERALL", 10, 50);
    startUp();
    // Index 0 is the overall board, the only one given a score in this test.
    const uint64_t handle = steamLeaderboardHelper().boardHandle(0);
    // The two records, taken from the stand-in.
    std::optional<LeaderboardScoresDownloaded> entries, own;
    SteamCallResult<LeaderboardScoresDownloaded> first, second;
    first.set(mStats->downloadLeaderboardEntries(handle, SteamUserStats::cRequestGlobal, 1, 5),
              [&](const LeaderboardScoresDownloaded& got, bool) { entries = got; });
    second.set(mStats->downloadLeaderboardEntriesForUsers(handle, {mSelf}),
               [&](const LeaderboardScoresDownloaded& got, bool) { own = got; });
    SteamClient::runCallbacks();
    ASSERT_TRUE(entries && own);

    SteamLeaderboardHelper& helper = steamLeaderboardHelper();
    LeaderboardScoresDownloaded foreign = *entries;
    foreign.mLeaderboard = 999;
    const size_t before = statements().size();
    testing::internal::CaptureStdout();
    // Passing true as the failure flag, and a board handle of 999 that no found board has, must
    // each print a warning and leave the page alone.
    helper.onSelfScoreDownloaded(*own, true);
    helper.onSelfScoreDownloaded(foreign, false);
    helper.onScoresDownloaded(*entries, true);
    helper.onScoresDownloaded(foreign, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Steam DownloadSelfScore Error.\n"
              "Warning: Steam Downloaded SelfScore for unknown leaderboard.\n"
              "Warning: Steam DownloadScores Error.\n"
              "Warning: Steam Downloaded Score for unknown leaderboard.\n");
    EXPECT_EQ(statements().size(), before);
    // The own entry arriving first waits for the entries.
    helper.onSelfScoreDownloaded(*own, false);
    EXPECT_EQ(statements().size(), before);
    helper.onScoresDownloaded(*entries, false);
    EXPECT_EQ(statementsSince(before),
              (std::vector<std::string>{"createLeaderBoardSlots(1);",
                                        "fillLeaderboardSlot(0,1,\"[unknown]\",50, 0);"}));
}

TEST_F(LeaderboardsTest, APersonaNameWithQuotesAndABackslashArrivesIntact) {
    const std::string name = "say \"hi\" \\o/ 'x'";
    SteamClient::friends()->setPersonaName(name);
    mStats->setLeaderboardScore("WINS_OVERALL", mSelf, 7);
    startUp();
    const size_t before = statements().size();
    // The team name total selects the overall board, where this user holds score 7.
    call("showLeaderboard", {"total", 1, false});
    SteamClient::runCallbacks();
    PageScript page;
    ASSERT_TRUE(page.run("var createLeaderBoardSlots = keep, fillLeaderboardSlot = keep;"));
    for (const std::string& statement : statementsSince(before))
        ASSERT_TRUE(page.run(statement)) << statement;
    // Read in order, the array gives both calls' arguments: 1 slot, then slot 0, rank 1, the name
    // exactly as set, score 7 and the own-user flag 1.
    EXPECT_EQ(page.text("JSON.stringify(received)"),
              nlohmann::json::array({1, 1, 0, 1, name, 7, 1}).dump());
}

TEST_F(LeaderboardsTest, TheBridgeMapsTeamNamesExactly) {
    startUp();
    const size_t before = statements().size();
    testing::internal::CaptureStdout();
    // Names are matched exactly: the capitalised "Total" gives only a warning and no statement.
    call("showLeaderboard", {"Total", 5, false});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: no leaderboard defined for Total.\n");
    EXPECT_EQ(statements().size(), before);
    call("showLeaderboard", {"kx4a", 5, false});
    EXPECT_EQ(statementsSince(before), std::vector<std::string>{"createLeaderBoardSlots(5);"});
    // Not signed in to the platform: nothing happens.
    SteamClient::shutdown();
    // Once the platform client is shut down, the same call that created five slots adds no
    // statement.
    call("showLeaderboard", {"kx4a", 5, false});
    EXPECT_EQ(statements().size(), before + 1);
}
