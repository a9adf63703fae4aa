// The bridge's per-frame update on a stepped 32-bit clock, and the page's
// workers against the loopback server.

#include "../BridgeTestSupport.h"

#include "shell/bridge/BridgeUpdate.h"
#include "shell/page/GamesListPage.h"
#include "shell/page/GamesPageHooks.h"
#include "shell/page/TimeTexts.h"

#include "rules/game/Game.h"
#include "service/BSecureStorage.h"
#include "service/ListNotifications.h"
#include "service/ServiceWorkers.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

namespace {

class BridgeUpdateTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        setShellMillisecondClock([this] { return mNow; });
        mHandler->setWorkers(mWorkers);
        // A login the server knows: the polls the passes start are answered
        // (a key it does not know would end the login).
        mStore.setStoredUsername("alice@example.com");
        mStore.setStoredPassword("pw");
        ASSERT_EQ(mClient.registerWithNickname("alice@example.com", "pw", "alice"), 0);
        ASSERT_EQ(mClient.login(), 0);
        // The cases' clock is the client's own.
        mClient.setServerTimeOffset(0);
        gAppRunning = true;
    }
    void TearDown() override {
        mWorkers.quit();
        setListNotificationHook({});
        setShellMillisecondClock({});
        resetGamesPageHooks();
        BridgeTest::TearDown();
    }

    // One update after moving the clock on (wrapping).
    void pass(uint32_t advance = 0) {
        mNow += advance;
        mHandler->update();
    }
    // The statements run since the last call.
    std::vector<std::string> newStatements() {
        std::vector<std::string> out(statements().begin() + ptrdiff_t(mSeen), statements().end());
        mSeen = statements().size();
        return out;
    }
    size_t count(const std::string& call) const {
        const std::vector<std::string> calls = shellCalls();
        return size_t(std::count(calls.begin(), calls.end(), call));
    }

    // A listed game of alice against bob; alice to move when aliceToMove.
    void listGame(int64_t id, bool aliceToMove) {
        mClient.insertGame(aliceAgainstBob(id, aliceToMove));
    }

    uint32_t mNow = 1000000;
    size_t mSeen = 0;
    ServiceWorkers mWorkers;
};

const std::string cOpening = "showCurrentGameEntryByGameID('42'); ";

} // namespace

TEST_F(BridgeUpdateTest, LoggedOutNothingRunsAndAPendingOpeningRunsOnTheFirstPassAfterLogin) {
    mClient.mLoggedIn = false;
    mHandler->mCurrentGameID = 9;
    mHandler->mRebuildGamesList = true;
    call("selectGame", {"42", false});
    for (int i = 0; i < 3; ++i)
        pass(100000);
    EXPECT_TRUE(newStatements().empty());
    EXPECT_EQ(count("rebuildGamesList") + count("refreshChat(9, false)"), 0u);
    EXPECT_EQ(mHandler->mLastGamesListPollTime, 0u);
    EXPECT_EQ(mHandler->mGameToOpen, 42);

    mClient.mLoggedIn = true;
    pass(1);
    const std::vector<std::string> ran = newStatements();
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.front(), cOpening);
    EXPECT_EQ(mHandler->mGameToOpen, 0);
    EXPECT_EQ(mHandler->mLastGamesListPollTime, mNow);
    EXPECT_EQ(count("rebuildGamesList"), 1u);
}

TEST_F(BridgeUpdateTest, OpeningsComeAtLeast2000msAfterThePreviousOneFinished) {
    // The opening itself takes 5 s (the clock moves while its frame is drawn).
    uint32_t openingTime = 0;
    mPage.setDrawHandler([&] { mNow += openingTime; });
    struct Case {
        uint32_t advance; // after the previous opening finished
        uint32_t openingTime;
        int64_t current; // the game on screen
        std::vector<std::string> expected;
    };
    const std::vector<std::string> marked{"showCurrentGameEntryByGameID('7');"};
    const Case cases[] = {
        {100000, 5000, 0, {cOpening}}, // opens, finishing 5 s later
        {1000, 0, 7, marked},          // 1 s after: dropped, the game on screen marked again
        {2000, 0, 0, {}},              // 2000 ms after: dropped, nothing on screen
        {2001, 0, 0, {cOpening}},      // 2001 ms after: opens
        {2000, 0, 0, {}},              // a failed opening counts too
    };
    for (const Case& c : cases) {
        mHandler->mCurrentGameID = c.current;
        call("selectGame", {"42", false});
        newStatements();
        openingTime = c.openingTime;
        const uint32_t finished = mHandler->mLastGameOpenTime;
        mNow = finished + c.advance;
        pass();
        std::vector<std::string> ran = newStatements();
        if (!ran.empty() && ran.front() == cOpening)
            ran.resize(1);
        EXPECT_EQ(ran, c.expected) << c.advance;
        EXPECT_EQ(mHandler->mGameToOpen, 0);
        if (!c.expected.empty() && c.expected.front() == cOpening) {
            EXPECT_EQ(mHandler->mLastGameOpenTime, mNow) << "taken after the opening";
        }
    }
}

TEST_F(BridgeUpdateTest, AnOpeningShowsItsLoadingFrameBeforeTheGameAndThenDropsIt) {
    struct Case {
        bool overlay;
        int64_t current;
        std::vector<std::string> calls;
        std::string second; // the statement after the entry's
    };
    const Case cases[] = {
        {true,
         0,
         {"page:showLoadingScreen", "page:drawPage", "page:drawLoadingScreen",
          "page:releaseLoadingScreen"},
         "$('#GameBoard').show(); cef.uiapp.showGameView();  "},
        {false, 7, {"page:drawPage"}, "hideBoardOverlays();"},
    };
    for (const Case& c : cases) {
        mHandler->mCurrentGameID = c.current;
        call("selectGame", {"42", c.overlay});
        newStatements();
        clearShellCalls();
        pass(100000);
        std::vector<std::string> calls;
        for (const std::string& made : shellCalls())
            if (made.rfind("page:", 0) == 0 && made != "page:runStatement")
                calls.push_back(made);
        EXPECT_EQ(calls, c.calls) << c.overlay;
        const std::vector<std::string> ran = newStatements();
        ASSERT_GE(ran.size(), 2u);
        EXPECT_EQ(ran[0], cOpening);
        EXPECT_EQ(ran[1], c.second);
    }
}

TEST_F(BridgeUpdateTest, PollIntervalsByIdleTierListAndRequestOnTheWrappingClock) {
    struct Case {
        int idleTier;
        bool enabled;
        bool requested;
        uint32_t interval;
    };
    const Case cases[] = {
        {0, true, false, 30000},   {1, true, false, 60000},   {2, true, false, 120000},
        {3, true, false, 240000},  {0, false, false, 60000},  {1, false, false, 120000},
        {2, false, false, 240000}, {3, false, false, 480000}, {3, false, true, 1000},
    };
    script(Endpoint::GetGameList, {200, "<Games/>"});
    for (const uint32_t start : {1000000u, 0xFFFFFFFFu - 500u}) {
        for (const Case& c : cases) {
            mPage.setIdleTier(c.idleTier);
            mHandler->mGamesListEnabled = c.enabled;
            if (c.requested)
                call("manualRequestGamesList");
            mNow = start;
            mHandler->mLastGamesListPollTime = start;
            pass(c.interval);
            EXPECT_EQ(mHandler->mLastGamesListPollTime, start) << c.interval;
            EXPECT_EQ(mHandler->mGamesListRequested, c.requested);
            pass(1);
            EXPECT_EQ(mHandler->mLastGamesListPollTime, uint32_t(start + c.interval + 1))
                << c.interval << " from " << start;
            EXPECT_FALSE(mHandler->mGamesListRequested);
        }
    }
}

TEST_F(BridgeUpdateTest, ChatRefreshesAtMostEvery2000msAndOnlyWithACurrentGame) {
    struct Case {
        int64_t current;
        bool force;
        uint32_t advance;
        std::string refresh; // empty: none
    };
    const Case cases[] = {
        {0, false, 100000, ""}, {5, true, 1, "refreshChat(5, true)"},
        {5, false, 2000, ""},   {5, false, 1, "refreshChat(5, false)"},
        {0, false, 5000, ""},
    };
    for (const Case& c : cases) {
        mHandler->mCurrentGameID = c.current;
        if (c.force)
            mHandler->mForceChatRefresh = true;
        clearShellCalls();
        pass(c.advance);
        std::vector<std::string> refreshes;
        for (const std::string& made : shellCalls())
            if (made.rfind("refreshChat", 0) == 0)
                refreshes.push_back(made);
        EXPECT_EQ(refreshes, c.refresh.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.refresh})
            << c.advance;
        EXPECT_FALSE(mHandler->mForceChatRefresh && !c.refresh.empty());
    }
}

TEST_F(BridgeUpdateTest, TheShownGameIsProtectedDuringTheFetchOnlyOnItsPlayersTurn) {
    struct Case {
        int64_t current;
        int64_t protectedDuringFetch;
    };
    const Case cases[] = {{5, 5}, {6, 0}, {8, 0}, {0, 0}};
    std::atomic<int64_t> seen{-1};
    setListNotificationHook([&](const std::string&) { seen = mClient.mProtectedGameId.load(); });
    for (const Case& c : cases) {
        mClient.clearGames(0);
        listGame(5, true);
        listGame(6, false);
        script(Endpoint::GetGameList, {200, "<Games/>"});
        mHandler->mCurrentGameID = c.current;
        seen = -1;
        gamesListThreadProc(mHandler.get(), mClient);
        EXPECT_EQ(seen, c.protectedDuringFetch) << c.current;
        EXPECT_EQ(mClient.mProtectedGameId, 0) << c.current;
    }
}

TEST_F(BridgeUpdateTest, ListFetchesNeverOverlapAndQuittingStopsAndWaitsForWorkers) {
    for (int i = 0; i < 2; ++i)
        script(Endpoint::GetGameList, {200, "<Games/>", 400ms});
    // The login's requests came before.
    const size_t login = mServer.requests().size();
    ASSERT_TRUE(startGamesListWorker(*mHandler));
    ASSERT_TRUE(startGamesListWorker(*mHandler));
    ASSERT_TRUE(mServer.waitForRequests(login + 1, 5s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(mServer.requests().size(), login + 1) << "the second fetch waits for the first";
    ASSERT_TRUE(mServer.waitForRequests(login + 2, 5s));

    // Quitting waits for the running worker; none starts afterwards.
    mWorkers.quit();
    EXPECT_EQ(mWorkers.runningCount(), 0u);
    EXPECT_FALSE(startGamesListWorker(*mHandler));
    // A worker that begins once the program quits returns at once.
    gAppRunning = false;
    gamesListThreadProc(mHandler.get(), mClient);
    gAppRunning = true;
    EXPECT_EQ(mServer.requests().size(), login + 2);
}

// The list's time texts age without a request: once a list is drawn they
// are written again when 30 s passed since they were last written, a
// rebuild counting as a writing; each game's texts read as they do now.
TEST_F(BridgeUpdateTest, TheListsTimeTextsAreWrittenAgainWithoutARequest) {
    gamesPageHooks().refreshTimeTexts = refreshTimeTexts;
    auto moved = aliceAgainstBob(7, true);
    moved->mLastTurnTime = unixTimeNow() - 300;
    moved->mHasLastTurnTime = true;
    mClient.insertGame(std::move(moved));
    listGame(8, false); // nobody moved yet
    mClient.setNickname("alice");
    mHandler->mLastTimeTextsTime = mNow;
    // Passes that poll nothing: the list is not asked for again.
    const auto pass = [this](uint32_t advance) {
        mHandler->mLastGamesListPollTime = mNow + advance;
        BridgeUpdateTest::pass(advance);
    };
    const auto timeStatements = [this] {
        std::vector<std::string> out;
        for (const std::string& made : newStatements())
            if (made.find("setGameEntryTimes(") != std::string::npos)
                out.push_back(made);
        return out;
    };
    pass(cTimeTextsInterval + 1);
    EXPECT_TRUE(timeStatements().empty()) << "no list drawn yet";
    mHandler->mRebuildGamesList = true;
    mHandler->mGamesListBuilt = true;
    pass(1); // the rebuild writes them
    EXPECT_TRUE(timeStatements().empty());
    pass(cTimeTextsInterval);
    EXPECT_TRUE(timeStatements().empty());
    pass(1);
    const std::vector<std::string> written = timeStatements();
    ASSERT_EQ(written.size(), 1u);
    const std::string& texts = written[0];
    EXPECT_NE(texts.find("setGameEntryTimes('7', 'Last move: 5 minutes ago', 'Created: "),
              std::string::npos)
        << texts;
    EXPECT_NE(texts.find("setGameEntryTimes('8', 'No move yet', 'Created: "), std::string::npos)
        << texts;
    EXPECT_EQ(count("refreshTimeTexts") + count("rebuildGamesList"), 1u) << "one rebuild";
    pass(cTimeTextsInterval + 1);
    EXPECT_EQ(timeStatements().size(), 1u);
}

// A loop at rest sleeps until the update's next work: asked just before,
// the update does nothing; asked then, it does the work.
TEST_F(BridgeUpdateTest, TheUpdateSaysWhenItsNextWorkIsDue) {
    script(Endpoint::GetGameList, {200, "<Games/>"});
    mClient.mLoggedIn = false;
    EXPECT_EQ(mHandler->millisecondsToWork(mNow), cNoBridgeWork);
    mClient.mLoggedIn = true;
    pass();
    // What the update last did, to tell whether a pass did anything.
    const auto done = [this] {
        return std::vector<uint32_t>{mHandler->mLastGamesListPollTime,
                                     mHandler->mLastChatRefreshTime,
                                     mHandler->mLastTimeTextsTime};
    };
    struct Case {
        int64_t current; // the game on screen
        bool listBuilt;
        uint32_t due;
    };
    const uint32_t poll = gamesListPollInterval(*mHandler, 0) + 1;
    const Case cases[] = {
        {0, false, poll},
        {5, false, cChatRefreshInterval + 1},
        {0, true, cTimeTextsInterval + 1},
    };
    for (const Case& c : cases) {
        mHandler->mCurrentGameID = c.current;
        mHandler->mGamesListBuilt = c.listBuilt;
        mHandler->mLastGamesListPollTime = mHandler->mLastChatRefreshTime =
            mHandler->mLastTimeTextsTime = mNow;
        EXPECT_EQ(mHandler->millisecondsToWork(mNow), c.due);
        const std::vector<uint32_t> before = done();
        pass(c.due - 1);
        EXPECT_EQ(done(), before) << c.due;
        EXPECT_EQ(mHandler->millisecondsToWork(mNow), 1u);
        pass(1);
        EXPECT_NE(done(), before) << c.due;
        mWorkers.quit();
    }
    // Work a worker or the page left waits for no interval.
    mHandler->mRebuildGamesList = true;
    EXPECT_EQ(mHandler->millisecondsToWork(mNow), 0u);
    pass();
    EXPECT_GT(mHandler->millisecondsToWork(mNow), 0u);
    mHandler->mGameToOpen = 42;
    EXPECT_EQ(mHandler->millisecondsToWork(mNow), 0u);
}

// One account on this client and on a second copy on this device: the
// copy's login ends this one at the service. The update tells the page once
// ("loginEnded();", the login form saying why), never while a turn played
// on the board waits unsent, and logs out here as a logout does. A login on
// another device ends nothing.
TEST_F(BridgeUpdateTest, ALoginTheServiceEndedIsToldOnceAndNeverOverAnUnsentTurn) {
    ASSERT_TRUE(mClient.logout());
    ASSERT_EQ(mClient.registerWithNickname("ann@example.com", "secret", "Ann"), 0);
    mStore.setStoredUsername("ann@example.com");
    mStore.setStoredPassword("secret");
    ASSERT_EQ(mClient.login(), 0);
    const auto otherClient = [this](const std::string& device) {
        auto store = std::make_unique<BSecureStorage>();
        auto client = std::make_unique<WebService>();
        client->setSecureStorage(store.get());
        client->setDeviceIdProvider([device] { return device; });
        client->setBaseUrls(mServer.baseUrl(), mServer.baseUrl(), mServer.baseUrl(),
                            mServer.baseUrl());
        store->setStoredUsername("ann@example.com");
        store->setStoredPassword("secret");
        EXPECT_EQ(client->login(), 0);
        return std::make_pair(std::move(store), std::move(client));
    };
    // Polls until the workers are done, then one more pass for their result.
    const auto poll = [this] {
        pass(cBasePollInterval * 16 + 1);
        for (int i = 0; i < 500 && mWorkers.runningCount() > 0; ++i)
            std::this_thread::sleep_for(10ms);
        pass();
        pass();
    };
    const auto told = [this] {
        const std::vector<std::string> made = newStatements();
        return std::count(made.begin(), made.end(), "loginEnded();");
    };
    newStatements();

    const auto elsewhere = otherClient("device-02");
    poll();
    EXPECT_EQ(told(), 0);
    EXPECT_TRUE(mClient.isLoggedIn());

    const auto copy = otherClient("device-01");
    // A turn is played on the board and not sent: nobody is sent to the
    // login form, whatever the polls hear.
    Game* played = new Game();
    played->mFlags |= cGameHasActions;
    gCurrentGame = played;
    poll();
    poll();
    EXPECT_TRUE(mClient.loginEnded());
    EXPECT_EQ(told(), 0);
    EXPECT_NE(mHandler->millisecondsToWork(mNow), 0u) << "the loop rests while the turn waits";
    // The turn is gone (sent elsewhere, reset): told once.
    gCurrentGame = nullptr;
    played->release();
    EXPECT_EQ(mHandler->millisecondsToWork(mNow), 0u);
    pass();
    EXPECT_EQ(told(), 1);
    EXPECT_FALSE(mClient.isLoggedIn());
    EXPECT_TRUE(mStore.getStoredAuthKey().empty());
    poll();
    poll();
    EXPECT_EQ(told(), 0);
    // Both other logins hold.
    EXPECT_EQ(elsewhere.second->getGameList(), 0);
    EXPECT_EQ(copy.second->getGameList(), 0);
    EXPECT_FALSE(elsewhere.second->loginEnded());
}

// A chat line the service did not store is not shown as sent: its line in
// the chat of its game says so (the page puts the text back in the input),
// and a line of a game no longer shown is told by a notice.
TEST_F(BridgeUpdateTest, AChatLineTheServiceRefusedIsToldAsNotSent) {
    const struct {
        const char* name;
        ScriptedReply reply;
        int64_t shownAfter;
        std::vector<std::string> statements;
    } cases[] = {
        {"stored", {200, "<Success/>"}, 5, {}},
        {"refused", {200, "<Error>InvalidChat</Error>"}, 5, {"chatNotSent(\"good luck\");"}},
        {"no answer", {200, "", 0ms, true}, 5, {"chatNotSent(\"good luck\");"}},
        {"another game shown",
         {500, "busy"},
         6,
         {"locAlert('Your chat line was not sent.');"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(Endpoint::AddGameChat, c.reply);
        mHandler->mCurrentGameID = 5;
        mHandler->mLastChatRefreshTime = mNow;
        mHandler->mLastGamesListPollTime = mNow;
        call("chatTyped", {"good luck"});
        newStatements();
        for (int i = 0; i < 500 && mWorkers.runningCount() > 0; ++i)
            std::this_thread::sleep_for(10ms);
        mHandler->mCurrentGameID = c.shownAfter;
        EXPECT_EQ(mHandler->millisecondsToWork(mNow) == 0, !c.statements.empty());
        pass();
        std::vector<std::string> made = newStatements();
        std::erase_if(made, [](const std::string& s) { return s.find("NotSent") == s.npos &&
                                                              s.find("not sent") == s.npos; });
        EXPECT_EQ(made, c.statements);
    }
}
