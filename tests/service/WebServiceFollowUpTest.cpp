// The requests that need the game's content: settling a finished game with
// the service (and the won game's statistics from its real state) and the
// wins per civ, over the self-play content of tests/fixtures/rules/selfplay
// (civs "humans" and "orcs").

#include "../rules/ActionsTestSupport.h"
#include "LoopbackTestSupport.h"

#include "service/GameRecordReader.h"

#include "rules/achievements/AchievementTable.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/game/SelfPlay.h"

namespace {

const std::string cSelfPlayFixture = std::string(TARNWICK_FIXTURES_DIR) + "/rules/selfplay";

// The fixture builds its game from the self-play content (ActionsGameTest) and talks to a scripted
// loopback server (LoopbackClient). The achievement queue is emptied at both ends of each test, so
// queuedIds shows only what that test's settling queued.
class FollowUpTest : public ActionsGameTest, protected LoopbackClient {
protected:
    FollowUpTest() : ActionsGameTest(cSelfPlayFixture) {}

    void SetUp() override {
        ActionsGameTest::SetUp();
        startLoopback();
        mClient.setNickname("alice");
        // Records left queued by an earlier test would otherwise show up in this test's queuedIds
        // checks.
        AchievementTracker::reset();
    }
    void TearDown() override {
        AchievementTracker::reset();
        ActionsGameTest::TearDown();
    }

    // Lists game 9 of alice (local, first) and bob with their status and
    // substatus.
    void listGame(int32_t aliceStatus, int32_t aliceSubstatus, int32_t bobSubstatus) {
        // Both players start inactive with bobSubstatus, and alice's values then replace hers, so
        // bob is always inactive and only his substatus varies. For example, listGame(cGameActive,
        // cSubstatusNone, cSubstatusResigned) gives alice active with no substatus and bob
        // inactive and resigned.
        auto record = std::make_unique<GameRecord>();
        record->mGameID = 9;
        for (const char* name : {"alice", "bob"}) {
            auto player = std::make_unique<PlayerRecord>();
            player->mName = name;
            player->mStatus = cGameInactive;
            player->mSubstatus = bobSubstatus;
            player->mIsLocal = player->mName == "alice";
            if (player->mIsLocal) {
                player->mStatus = aliceStatus;
                player->mSubstatus = aliceSubstatus;
            }
            record->mPlayers.push_back(std::move(player));
        }
        mClient.insertGame(std::move(record));
    }

    // The replies of a status update and the fetch that follows it; the
    // fetched game carries state when it is not empty.
    void scriptSettling(const std::string& update, const std::string& state) {
        // The replies are scripted in the order a full settling sends its requests, which is the
        // order of cSettled. The fetched game always names alice the winner with civ "humans" and
        // bob resigned with "orcs", so any civ-based achievement comes from this record.
        script(Endpoint::UpdatePlayerStatus, {200, update});
        script(Endpoint::GetGameList, {200, "<Games hash='h'/>"});
        script(Endpoint::GetGameState,
               {200, "<Game id='9' current_turn_player='bob'><players>"
                     "<p name='alice' status='inactive' substatus='won' civ_name='humans'/>"
                     "<p name='bob' status='inactive' substatus='resigned' civ_name='orcs'/>"
                     "</players>" +
                         (state.empty() ? "" : "<state>" + encodeBase64(state) + "</state>") +
                         "</Game>"});
    }

    // Holds every path the server received since the test began, in arrival order, which is why
    // the case loop below slices from the count it saw before each case.
    std::vector<std::string> paths() {
        std::vector<std::string> sent;
        for (const ReceivedRequest& request : mServer.requests())
            sent.push_back(request.path);
        return sent;
    }

    static std::vector<int32_t> queuedIds() {
        std::vector<int32_t> ids;
        for (const AchievementTracker::Record& queued : AchievementTracker::queuedRecords())
            ids.push_back(queued.mId);
        return ids;
    }

    // The last blob of a self-played game that someone won.
    static std::string wonGameBlob() {
        // Self-play sets its new game up before it installs its own games
        // list: meanwhile the game asks the client's list, under its lock.
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        // Tries seeds 1 to 49, with civ indices 0 and 1 and a 40-turn cap, and returns the final
        // state of the first game that ends with a winner. It returns an empty string if none
        // does.
        for (int32_t seed = 1; seed < 50; ++seed) {
            SelfPlayOptions options;
            options.mSeed = seed;
            options.mCivs = {0, 1};
            options.mMaxTurns = 40;
            const SelfPlayResult result = SelfPlay(options).run();
            // A negative mWinner means no one won within the turn cap; the blob's bytes are copied
            // into a string so scriptSettling can encode them.
            if (result.mWinner >= 0)
                return std::string(result.mFinalBlob.begin(), result.mFinalBlob.end());
        }
        return {};
    }
};

const std::vector<std::string> cSettled = {"/Game/updatePlayerStatus", "/Game/getGameList",
                                           "/Game/getGameState"};

} // namespace

TEST_F(FollowUpTest, ALossNotSeenIsSettledAsLostAndFetched) {
    listGame(cGameInactive, cSubstatusLostNotSeen, cSubstatusWon);
    scriptSettling("<Success/>", "");
    EXPECT_TRUE(mClient.followUpGameStatus(9));
    EXPECT_EQ(paths(), cSettled);
    // Each test starts on a fresh loopback, so the first received request is this settling's
    // status update.
    const ReceivedRequest update = mServer.requests()[0];
    EXPECT_EQ(*update.field("status"), "inactive");
    EXPECT_EQ(*update.field("substatus"), "lost");
    // The local player lost and no state was fetched, so nothing is queued.
    EXPECT_TRUE(queuedIds().empty());
}

// The win statistics come from loading the fetched state. Win25 and Win100 are checked by
// position, so they must be queued first. The council win depends on the civ that the fetched
// record gives alice.
TEST_F(FollowUpTest, AResignationIsSettledAsWonWithTheStatisticsOfTheRealGame) {
    const std::string blob = wonGameBlob();
    ASSERT_FALSE(blob.empty());
    listGame(cGameActive, cSubstatusNone, cSubstatusResigned);
    scriptSettling("<Success/>", blob);
    EXPECT_TRUE(mClient.followUpGameStatus(9));
    EXPECT_EQ(paths(), cSettled);
    EXPECT_EQ(*mServer.requests()[0].field("substatus"), "won");
    const std::vector<int32_t> ids = queuedIds();
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(ids[0], cAchievementWin25);
    EXPECT_EQ(ids[1], cAchievementWin100);
    // The fetched record's civ for the local player.
    EXPECT_NE(std::find(ids.begin(), ids.end(), cAchievementCouncilWin), ids.end());
}

// A refused update skips the list refresh but still fetches the state, so that case's paths go
// straight from the update to getGameState. Its state is a real won game, so the empty queue shows
// that the refusal alone keeps statistics from being recorded.
TEST_F(FollowUpTest, ARefusedUpdateOrAStateThatDoesNotLoadRecordsNothing) {
    const struct {
        const char* name;
        const char* update;
        std::string state;
        std::vector<std::string> paths;
    } cases[] = {
        {"refused",
         "<Error>Busy</Error>",
         wonGameBlob(),
         {"/Game/updatePlayerStatus", "/Game/getGameState"}},
        {"damaged state", "<Success/>", "not a game", cSettled},
        {"no state", "<Success/>", "", cSettled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's request log grows across the cases; before marks where this case's requests
        // begin.
        const size_t before = mServer.requests().size();
        // Empties the list so that listGame can insert game 9 afresh on each pass.
        mClient.clearGames(0);
        listGame(cGameActive, cSubstatusNone, cSubstatusResigned);
        scriptSettling(c.update, c.state);
        EXPECT_TRUE(mClient.followUpGameStatus(9));
        const std::vector<std::string> sent = paths();
        EXPECT_EQ(
            std::vector<std::string>(sent.begin() + static_cast<ptrdiff_t>(before), sent.end()),
            c.paths);
        EXPECT_TRUE(queuedIds().empty());
    }
}

// Nothing is settled or sent in three cases: when game 9 is not listed, when no one resigned or
// lost, and when the local player was already inactive as the resignation appeared.
TEST_F(FollowUpTest, OtherGamesAreLeftAlone) {
    EXPECT_FALSE(mClient.followUpGameStatus(9));
    listGame(cGameActive, cSubstatusNone, cSubstatusNone);
    EXPECT_FALSE(mClient.followUpGameStatus(9));
    mClient.clearGames(0);
    // A resignation seen after the local player left the game.
    listGame(cGameInactive, cSubstatusNone, cSubstatusResigned);
    EXPECT_FALSE(mClient.followUpGameStatus(9));
    EXPECT_TRUE(mServer.requests().empty());
}

TEST_F(FollowUpTest, WinsAreMatchedToCivsIgnoringCaseAndUnknownCivsSkipped) {
    std::vector<int64_t> wins = {5, 5, 5, 5};
    // Only civ elements directly under stats count, and names are matched ignoring case. "ORCS"
    // gives 7 and "Humans" gives 4. The unknown civ, the other element and the civ under more are
    // skipped, so the result is {4, 7}.
    script(Endpoint::GetMyWinStatsByCiv,
           {200, "<player><stats><civ name='ORCS' wins='7'/><civ name='elves' wins='3'/>"
                 "<other name='humans' wins='9'/><civ name='Humans' wins='4'/></stats>"
                 "<more><civ name='orcs' wins='1'/></more></player>"});
    EXPECT_EQ(mClient.getMyWinStatsByCiv(wins), 0);
    EXPECT_EQ(wins, (std::vector<int64_t>{4, 7}));

    // With no stats, the vector shrinks from four entries to the content's two civs, both set to
    // zero.
    script(Endpoint::GetMyWinStatsByCiv, {200, "<player/>"});
    EXPECT_EQ(mClient.getMyWinStatsByCiv(wins), 0);
    EXPECT_EQ(wins, (std::vector<int64_t>{0, 0}));

    // A civ element without a wins attribute counts as zero.
    script(Endpoint::GetMyWinStatsByCiv,
           {200, "<player><stats><civ name='orcs'/></stats></player>"});
    EXPECT_EQ(mClient.getMyWinStatsByCiv(wins), 0);
    EXPECT_EQ(wins, (std::vector<int64_t>{0, 0}));

    wins = {3};
    script(Endpoint::GetMyWinStatsByCiv, {200, "<Error>NotLoggedIn</Error>"});
    // A refused request returns 1, yet the vector is still reset to two zeros.
    EXPECT_EQ(mClient.getMyWinStatsByCiv(wins), 1);
    EXPECT_EQ(wins, (std::vector<int64_t>{0, 0}));
}
