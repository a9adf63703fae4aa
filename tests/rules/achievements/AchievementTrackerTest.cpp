/*
 * Checks the achievement tracker, which records values and counters while the player acts and
 * keeps them until the turn is submitted. Values set during an action stay pending in the scope
 * that action ran in, so popScope(false) can undo them. commitPending moves pending values into a
 * queue, and flushQueue delivers that queue to the platform's user statistics, which persist to
 * userstats.txt in a per-test folder. Other tests check the static achievement table and how
 * setAchievementStat reports progress and unlocks. Every fixture test starts at scope 0 with
 * nothing recorded and flushing off.
 */
#include "rules/achievements/AchievementTracker.h"
#include "rules/achievements/AchievementStats.h"
#include "rules/achievements/AchievementTable.h"

#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamUserStats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace AT = AchievementTracker;

namespace {

// A tracker in the state of a fresh turn (scope 0, nothing recorded, no
// flushing) and a platform stand-in whose files live in a scratch folder.
class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Joining the process id and the test name keeps parallel test processes, and separate
        // tests, from sharing one statistics file.
        mFolder = std::filesystem::temp_directory_path() /
                  ("tarnwick-tracker-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run left, so the statistics file starts absent and each test
        // reads only what it wrote.
        std::filesystem::remove_all(mFolder);
        SteamClient::setUserDataFolder(mFolder);
        // reset puts the scope at 0. popScope(true) then clears everything and takes the scope to
        // -1, and pushScope brings it back to 0, the state a fresh turn starts in.
        AT::reset();
        AT::popScope(true);
        AT::pushScope();
        // With flushing off, a commit leaves its records in the queue where the test can read
        // them. The flush test switches it on to see immediate delivery.
        AT::setFlushEnabled(false);
    }
    void TearDown() override {
        AT::reset();
        AT::setFlushEnabled(false);
        // The platform is shut down before its folder is unset and deleted, so nothing is written
        // into a removed folder.
        SteamClient::shutdown();
        SteamClient::setUserDataFolder({});
        std::filesystem::remove_all(mFolder);
    }

    // Signs the user in and delivers the stored statistics.
    SteamUserStats* signIn() {
        SteamClient::init();
        SteamUserStats* stats = SteamClient::userStats();
        // requestCurrentStats only asks for the statistics; runCallbacks delivers them. Flushes
        // are refused until then, as AFlushWithoutThePlatformKeepsTheQueue shows.
        EXPECT_TRUE(stats->requestCurrentStats());
        SteamClient::runCallbacks();
        return stats;
    }

    std::string statsFileText() const {
        // Reads the whole file at once. A missing file gives an empty string.
        std::ifstream file(mFolder / "userstats.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path mFolder;
};

using Records = std::vector<AT::Record>;

} // namespace

// Each row's id must equal its index. Row 59 is the last, so 60 and -1 both fall outside the table
// and find nothing. Exactly 14 rows carry a stat name.
TEST(AchievementTable, RowsHoldTheirIdsAndTheStatRowsTheirGoals) {
    for (int32_t id = 0; id < cAchievementCount; ++id)
        EXPECT_EQ(kAchievementTable[static_cast<size_t>(id)].mId, id);
    EXPECT_EQ(kAchievementTable[0].mApiName, "USE_UNDO");
    EXPECT_EQ(kAchievementTable[59].mApiName, "KX4_PUZZLES");
    EXPECT_EQ(kAchievementTable[4].mGoal, 100);
    EXPECT_EQ(kAchievementTable[4].mStatName, "TURNS_SUBMITTED");
    EXPECT_EQ(kAchievementTable[53].mStatName, "WINS_KXFOUR");
    EXPECT_EQ(findAchievementRow(60), nullptr);
    EXPECT_EQ(findAchievementRow(-1), nullptr);
    int stats = 0;
    for (const AchievementRow& row : kAchievementTable)
        stats += row.mStatName.empty() ? 0 : 1;
    EXPECT_EQ(stats, 14);
}

TEST_F(TrackerTest, ScopesKeepUndoCommitAndClearWhatWasRecorded) {
    struct Case {
        const char* name;
        std::function<void()> run;
        // Records compare as {scope, id, value}.
        Records pending;
        Records queued;
        int32_t scope;
    };
    // pushScope closes an action. popScope(false) returns to the scope of the last closed action
    // and drops what that action recorded; for example, going 2 → 1 drops id 8, which was set in
    // scope 1. A second set of the same id changes the value but keeps the scope in which the
    // record was first made.
    const std::vector<Case> cases = {
        {"set twice in two actions keeps the first scope",
         [] {
             AT::setPendingValue(5, 1);
             AT::pushScope();
             AT::setPendingValue(5, 2);
             AT::pushScope();
             AT::popScope(false);
         },
         {{0, 5, 2}},
         {},
         1},
        {"undo drops what the undone action set",
         [] {
             AT::setPendingValue(7, 0);
             AT::pushScope();
             AT::setPendingValue(8, 3);
             AT::pushScope();
             AT::popScope(false);
         },
         {{0, 7, 0}},
         {},
         1},
        {"commit queues in the current scope and closes the turn",
         [] {
             AT::setPendingValue(3, 4);
             AT::pushScope();
             AT::setPendingValue(9, 0);
             AT::pushScope();
             AT::commitPending();
         },
         {},
         {{2, 3, 4}, {2, 9, 0}},
         -1},
        {"after a commit the next turn records in scope -1",
         [] {
             AT::commitPending();
             AT::setPendingValue(1, 0);
             AT::pushScope();
         },
         {{-1, 1, 0}},
         {},
         0},
        {"leaving without submitting clears everything",
         [] {
             AT::setPendingValue(1, 0);
             AT::incrementCounter(2, 1, 1);
             AT::popScope(true);
         },
         {},
         {},
         -1},
        {"queued values bypass the pending stage; special ids queue too",
         [] {
             AT::queueValue(AT::cResetAllStats, 0);
             AT::pushScope();
             AT::queueValue(AT::cIgnoredRecord, 0);
         },
         {},
         {{0, -2, 0}, {1, -1, 0}},
         1},
    };
    // The cases share one test body, so each case reruns SetUp and TearDown by hand to start
    // fresh. gtest still calls both once more around the whole body.
    for (const Case& c : cases) {
        SetUp();
        c.run();
        EXPECT_EQ(AT::pendingRecords(), c.pending) << c.name;
        EXPECT_EQ(AT::queuedRecords(), c.queued) << c.name;
        EXPECT_EQ(AT::currentScope(), c.scope) << c.name;
        TearDown();
    }
}

// Counters are keyed by three numbers. Each increment remembers its scope, so an undo can roll
// back the increments made in the undone scope and remove counters that were created there.
TEST_F(TrackerTest, UndoRemovesNewCountersAndRollsBackIncrementsOfOlderOnes) {
    AT::incrementCounter(1, 10, 1); // first action: the counter is made in scope 0
    AT::pushScope();
    AT::incrementCounter(1, 10, 1); // second action
    AT::incrementCounter(1, 10, 1);
    AT::incrementCounter(2, 3, 4); // made in scope 1
    AT::pushScope();
    EXPECT_EQ(AT::getCounter(1, 10), 3);
    EXPECT_EQ(AT::countCounters(2, -1), 1);

    AT::popScope(false); // undo of the second action
    // Counter (2, 3, 4) was made in scope 1 and is gone. Counter (1, 10, 1) loses its two scope-1
    // increments, leaving 1.
    ASSERT_EQ(AT::counters().size(), 1u);
    EXPECT_EQ(AT::getCounter(1, 10), 1);
    EXPECT_EQ(AT::counters()[0].mIncrementScopes, std::vector<int32_t>{0});
    EXPECT_EQ(AT::countCounters(2, -1), 0);
    AT::popScope(false); // undo of the first
    EXPECT_TRUE(AT::counters().empty());
    EXPECT_EQ(AT::currentScope(), 0);
}

TEST_F(TrackerTest, ResetForgetsTheScopeDepth) {
    AT::pushScope();
    AT::pushScope();
    AT::reset();
    EXPECT_EQ(AT::currentScope(), 0);
}

// Counters are indexed in creation order: 0 (6,1,100), 1 (6,1,200), 2 (6,2,100), 3 (7,1,100). A -1
// matches anything, and findCounter returns the first match. So (6,-1,100) finds 0, and (6,3,-1)
// finds nothing.
TEST_F(TrackerTest, CountersMatchKeysAndSubKeysWithNegativesAsWildcards) {
    AT::incrementCounter(6, 1, 100);
    AT::incrementCounter(6, 1, 200);
    AT::incrementCounter(6, 2, 100);
    AT::incrementCounter(7, 1, 100);
    EXPECT_EQ(AT::findCounter(6, 1, 200), 1);
    EXPECT_EQ(AT::findCounter(6, -1, 100), 0);
    EXPECT_EQ(AT::findCounter(6, 2, -1), 2);
    EXPECT_EQ(AT::findCounter(6, 3, -1), -1);
    // findOrAddCounter appends at index 4 when nothing matches. The new counter holds 0 until it
    // is incremented, and it counts toward (6,-1), which makes 4.
    EXPECT_EQ(AT::findOrAddCounter(6, 3, 5), 4);
    EXPECT_EQ(AT::countCounters(6, -1), 4);
    EXPECT_EQ(AT::countCounters(6, 1), 2);
    EXPECT_EQ(AT::getCounter(6, 3), 0);
    EXPECT_EQ(AT::getCounter(8, 1), 0);
}

TEST_F(TrackerTest, ProgressReadsThePendingValueElseThePlatformStat) {
    testing::internal::CaptureStdout();
    // When not signed in, the tracker prints a warning and reports 0.
    EXPECT_EQ(AT::getProgress(3), 0); // not signed in
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Not logged into steam.\n");

    SteamUserStats* stats = signIn();
    // Row 4's stat is TURNS_SUBMITTED, so the platform value answers until a pending value for id
    // 4 exists. After that, the pending value wins.
    stats->setStat("TURNS_SUBMITTED", 12);
    EXPECT_EQ(AT::getProgress(4), 12);
    AT::setPendingValue(4, 13);
    EXPECT_EQ(AT::getProgress(4), 13);

    for (const int32_t id : {60, -5, 0}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(AT::getProgress(id), 0) << id;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("no associated stat"),
                  std::string::npos);
    }
    AT::setPendingValue(0, 9); // no stat, but a pending value still answers
    testing::internal::CaptureStdout();
    EXPECT_EQ(AT::getProgress(0), 9);
    testing::internal::GetCapturedStdout();

    // incrementProgress queues the current progress plus one (13 + 1 = 14) at scope 0, skipping
    // the pending stage.
    AT::incrementProgress(4);
    EXPECT_EQ(AT::queuedRecords(), (Records{{0, 4, 14}}));
}

TEST_F(TrackerTest, AFlushWithoutThePlatformKeepsTheQueue) {
    AT::queueValue(17, 1);
    AT::queueValue(AT::cResetAllStats, 0);
    testing::internal::CaptureStdout();
    AT::flushQueue();
    // Without sign-in, the flush warns and keeps both records for a later try.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Not logged into steam.\n");
    EXPECT_EQ(AT::queuedRecords().size(), 2u);
    // Signed in but the statistics not yet delivered: still kept.
    SteamClient::init();
    testing::internal::CaptureStdout();
    AT::flushQueue();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(AT::queuedRecords().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "userstats.txt"));
}

TEST_F(TrackerTest, AFlushDeliversTheQueueToTheStatisticsFile) {
    SteamUserStats* stats = signIn();
    stats->setStat("WINS_OVERALL", 3);
    stats->setAchievement("TAUNT");
    // The queue is applied in order. The reset record at its head clears WINS_OVERALL and TAUNT
    // before the later records write. The ignored record (-1) writes nothing.
    AT::queueValue(AT::cResetAllStats, 0);
    AT::queueValue(AT::cIgnoredRecord, 0);
    AT::queueValue(17, 1);
    AT::queueValue(3, 5);
    testing::internal::CaptureStdout();
    AT::flushQueue();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(AT::queuedRecords().empty());
    EXPECT_EQ(statsFileText(), "# user statistics of the platform stand-in\n"
                               "stat TURNS_SUBMITTED 5\n"
                               "stat WINS_COUNCIL 1\n"
                               "achievement COUNCIL_WIN\n"
                               "achievement SUBMIT_5_TURNS\n");

    // With flushing enabled, a commit delivers at once.
    AT::setFlushEnabled(true);
    // Row 0 has no stat, and a commit with flushing on delivers at once, so USE_UNDO (row 0)
    // unlocks and the queue is empty again.
    AT::setPendingValue(0, 0);
    AT::commitPending();
    EXPECT_TRUE(AT::queuedRecords().empty());
    bool undone = false;
    ASSERT_TRUE(stats->getAchievement("USE_UNDO", undone));
    EXPECT_TRUE(undone);
}

TEST_F(TrackerTest, StatsUnlockAtTheGoalAndShowProgressAtOneAndEveryFifth) {
    SteamUserStats* stats = signIn();
    struct Step {
        int32_t id;
        int32_t value;
        int32_t stat;
        bool unlocked;
        size_t notices;
    };
    const Step steps[] = {
        {4, 1, 1, false, 1},    // 1 of 100
        {4, 3, 3, false, 1},    // no notice
        {4, 2, 2, false, 1},    // not above the stat: stored only
        {4, 10, 10, false, 2},  // 10 of 100
        {4, 100, 100, true, 3}, // unlocked
        {4, 105, 105, true, 3}, // already unlocked: the stat still moves
    };
    for (const Step& step : steps) {
        testing::internal::CaptureStdout();
        // Output is captured only so the progress messages stay off the test log. The notice
        // counts come from the platform object instead.
        setAchievementStat(step.id, step.value);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(getAchievementStatValue(step.id), step.stat) << step.value;
        EXPECT_EQ(isAchievementUnlocked(step.id), step.unlocked) << step.value;
        EXPECT_EQ(stats->progressNotices().size(), step.notices) << step.value;
    }
    // An achievement without a stat unlocks on any value; id 60 has no row and changes nothing.
    // The two unlocked achievements are those of rows 4 and 12.
    setAchievementStat(12, 0); // no stat: unlocks at once
    EXPECT_TRUE(isAchievementUnlocked(12));
    setAchievementStat(60, 1); // no such row: nothing
    EXPECT_EQ(stats->achievements().size(), 2u);
    // Everything was stored: a new session reads it back.
    SteamClient::shutdown();
    SteamUserStats* again = signIn();
    EXPECT_EQ(again->stats().at("TURNS_SUBMITTED"), 105);
    EXPECT_EQ(again->achievements().size(), 2u);
}
