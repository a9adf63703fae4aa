// The games list page's statements: the rebuild's order of sections and
// entries, each entry's arguments as the page receives them, the list
// notifications, what follows a rebuild, the puzzle mark, the purge from a
// worker and the build version text.

#include "../GamesListTestSupport.h"

#include "shell/page/GamesListPage.h"
#include "shell/page/TimeTexts.h"

#include <limits>
#include <regex>
#include <thread>

namespace {

// The ids of the games whose entries were sent, in order, with "select N"
// for a selection.
std::vector<std::string> entryOrder(const std::vector<std::string>& statements) {
    // Takes the quoted id after "addGameEntry('", negatives included, and accepts a selection only
    // as a whole statement. Other statements are skipped, so the output for "addGameEntry('3',…"
    // and "selectGameIfNotActive('3');" is {"3", "select 3"}.
    const std::regex entry(R"(^addGameEntry\('(-?\d+)')");
    const std::regex select(R"(^selectGameIfNotActive\('(-?\d+)'\);$)");
    std::vector<std::string> out;
    std::smatch match;
    for (const std::string& statement : statements) {
        if (std::regex_search(statement, match, entry))
            out.push_back(match[1]);
        else if (std::regex_search(statement, match, select))
            out.push_back("select " + match[1].str());
    }
    return out;
}

// Ada, the local player, against Bo.
void seatAdaAndBo(GameRecord& game) {
    for (const char* name : {"Ada", "Bo"}) {
        auto player = std::make_unique<PlayerRecord>();
        player->mName = name;
        // Ada is local by name, and neither seat gets a civ.
        player->mIsLocal = std::string(name) == "Ada";
        game.mPlayers.push_back(std::move(player));
    }
}

} // namespace

TEST_F(GamesListTest, AnEmptyListSendsTheCreateEntryFourTitlesAndTheStyleCall) {
    // The nickname tests escaping: the quote becomes \' and < becomes &lt; while > stays as it is.
    // Each of the four titles is the same statement.
    mClient.setNickname("O'Brien <b>");
    rebuildGamesList(*mHandler);
    const std::string title = R"($('#YourTurnText').html('O\'Brien &lt;b>\'s Turn'))";
    EXPECT_EQ(statements(), (std::vector<std::string>{"addCreateEntry();", title, title, title,
                                                      title, "overrideStyleByLayoutType();"}));
    EXPECT_TRUE(mHandler->mGamesListBuilt);
    ASSERT_TRUE(runStatements());
    // On the page the backslash is gone, but &lt; stays.
    EXPECT_EQ(mScript.text("calls[1]"), R"(#YourTurnText.html["O'Brien &lt;b>'s Turn"])");
}

TEST_F(GamesListTest, SectionsComeInOrderEachByLastTurnWithTheCurrentGameSelectedOnlyInMyTurn) {
    // Games 2, 3 and 1 come first, in order of their second list() argument (100, 200, 300). Game
    // 4, listed with "Foe" as a fifth argument, comes next, then game 5 with Ada inactive, then
    // game 6 without Ada.
    const Seat ada{"Ada"}, foe{"Foe", "orcs"};
    list(1, 300, {ada, foe});
    list(2, 100, {ada, foe});
    list(3, 200, {foe, ada});
    list(4, 50, {ada, foe}, "Foe");
    list(5, 10, {{"Ada", "humans", cGameInactive}, {"Ann", "orcs"}});
    list(6, 20, {{"Bo"}, foe});
    const struct {
        int64_t current;
        std::vector<std::string> order;
    } cases[] = {
        {3, {"2", "select 3", "3", "1", "4", "5", "6"}},
        {4, {"2", "3", "1", "4", "5", "6"}},
        {0, {"2", "3", "1", "4", "5", "6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        mark();
        mHandler->mCurrentGameID = c.current;
        rebuildGamesList(*mHandler);
        EXPECT_EQ(entryOrder(sent()), c.order);
    }
}

TEST_F(GamesListTest, AnEntryCarriesTheThirteenArgumentsOfItsGame) {
    const struct {
        const char* localCiv;
        const char* opponentCiv;
        const char* emblems;
    } cases[] = {
        {"humans", "orcs", R"("Civ/Humans/Emblem.png","Civ/Orcs/PlayerCardEmblem.png")"},
        {"Random", "orcs", R"("UI/Random-Emblem-hd.png","UI/Random-Emblem-hd.png")"},
        {"humans", "elves", R"("Civ/Humans/Emblem.png","UI/Random-Emblem-hd.png")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localCiv);
        mark();
        GameRecord game;
        game.mGameID = 77;
        // The largest time reads "Created: unknown", and a last turn five seconds old reads
        // "Moments ago".
        game.mCreationTime = std::numeric_limits<int64_t>::max(); // no calendar shows it
        game.mLastTurnTime = unixTimeNow() - 5;
        game.mHasLastTurnTime = true;
        for (const Seat& seat :
             {Seat{"O'Brien \"x\" \\", c.opponentCiv}, Seat{"Ada", c.localCiv}}) {
            auto player = std::make_unique<PlayerRecord>();
            player->mName = seat.name;
            player->mCivName = seat.civ;
            player->mIsLocal = seat.name == "Ada";
            // The -hd suffix is dropped from the avatar on the page, and a _Color path is added.
            player->mAvatar = "UI/Avatars/Council02-hd.png";
            player->mColor = player->mIsLocal ? 2 : 6;
            // Only the local player's count, 3, ends the arguments, after the opponent's color 6;
            // the opponent's 9 is not sent.
            player->mNewChatCount = player->mIsLocal ? 3 : 9;
            game.mPlayers.push_back(std::move(player));
        }
        // A Random local civ puts the random emblem in both places. An elves opponent gets it only
        // in the opponent's place, and known civs map to their own emblem paths.
        addGameEntry(game, cOpponentsTurn);
        ASSERT_EQ(sent().size(), 1u);
        // The raw statement is checked before running, with its space before the closing
        // parenthesis.
        EXPECT_TRUE(sent()[0].ends_with(", false, 1, 6, 3 )")) << sent()[0];
        ASSERT_TRUE(runStatements());
        EXPECT_EQ(pageCalls(),
                  std::string(R"(addGameEntry["77","O'Brien \"x\" \\",)") +
                      R"("UI/Avatars/Council02.png","UI/Avatars/Council02_Color.png",)" +
                      R"(2,"Last move: Moments ago","Created: unknown",)" + c.emblems +
                      ",false,1,6,3]");
    }
}

TEST_F(GamesListTest, AGameNobodyMovedInYetSaysSoInPlaceOfALastMoveTime) {
    // A new game, a matched one and an invitation carry no last-turn time
    // (their time reads 0).
    GameRecord game;
    game.mGameID = 78;
    seatAdaAndBo(game);
    mark();
    addGameEntry(game, cMyTurn);
    ASSERT_TRUE(runStatements());
    // With no last-turn time, "No move yet" takes the place of the last-move text.
    EXPECT_NE(pageCalls().find(R"(1,"No move yet","Created: )"), std::string::npos) << pageCalls();
    EXPECT_EQ(pageCalls().find("Last move"), std::string::npos) << pageCalls();
}

// The service's clock runs ahead of this one: a game it created five
// minutes ago (by its clock) reads as created at a time of today, not as a
// date in the future, and its last move as minutes ago.
TEST_F(GamesListTest, AgesAreTakenOnTheServicesClock) {
    // The service's clock is 600 s ahead: creation at now + 600 - 300 is five minutes old on that
    // clock, so the last move reads "5 minutes ago".
    mClient.setServerTimeOffset(600);
    GameRecord game;
    game.mGameID = 79;
    game.mCreationTime = unixTimeNow() + 600 - 300;
    game.mLastTurnTime = game.mCreationTime;
    game.mHasLastTurnTime = true;
    seatAdaAndBo(game);
    mark();
    addGameEntry(game, cMyTurn);
    ASSERT_TRUE(runStatements());
    EXPECT_NE(pageCalls().find("\"Last move: 5 minutes ago\",\"Created: " +
                               formatLocalTime(game.mCreationTime) + "\""),
              std::string::npos)
        << pageCalls();
    // Put back at the end so later tests see no offset.
    mClient.setServerTimeOffset(0);
}

// A game with just a local player, and one with no players, both send nothing.
TEST_F(GamesListTest, AGameWithoutALocalPlayerAndAnOpponentGetsNoEntry) {
    GameRecord alone;
    alone.mPlayers.push_back(std::make_unique<PlayerRecord>());
    alone.mPlayers.back()->mIsLocal = true;
    GameRecord empty;
    addGameEntry(alone, cMyTurn);
    addGameEntry(empty, cNotInGame);
    EXPECT_TRUE(statements().empty());
}

// After a build, an unchanged notification leaves the flag down, and the lowercase "updated" name
// raises it. "clear" marks the list unbuilt, so the next unchanged notification raises the flag
// again. LargestNewsIDUpdated leaves it down.
TEST_F(GamesListTest, AnUnchangedListRedrawsOnlyOnceAfterThePageAskedForAFreshOne) {
    const struct {
        const char* step; // a notification, "rebuild" or "clear" (the page asks again)
        bool rebuildFlag;
    } steps[] = {
        {"AsyncGamesListUpdatedAndUnchanged", true}, // nothing built yet
        {"rebuild", false},
        {"AsyncGamesListUpdatedAndUnchanged", false},
        {"asyncgameslistupdated", true},
        {"rebuild", false},
        {"clear", false},
        {"AsyncGamesListUpdatedAndUnchanged", true},
        {"rebuild", false},
        {"AsyncGamesListUpdatedAndUnchanged", false},
        {"LargestNewsIDUpdated", false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const std::string step = s.step;
        if (step == "rebuild") {
            // As the per-frame update does.
            mHandler->mRebuildGamesList = false;
            rebuildGamesList(*mHandler);
        } else if (step == "clear") {
            mHandler->mGamesListBuilt = false;
        } else {
            onGamesListNotification(*mHandler, step);
        }
        EXPECT_EQ(mHandler->mRebuildGamesList, s.rebuildFlag);
    }
}

// The first rebuild hands deferred game 9 to mGameToOpen, zeroes it and prepares no chat. The
// second, with nothing deferred, prepares current game 8's chat, ending in 1.
TEST_F(GamesListTest, ARebuildOpensTheDeferredGameOrElsePreparesTheCurrentGamesChat) {
    list(8, 100, {{"Ada"}, {"Foe", "orcs"}});
    mHandler->mCurrentGameID = 8;
    mHandler->mDeferredGameID = 9;
    rebuildGamesList(*mHandler);
    EXPECT_EQ(mHandler->mGameToOpen, 9);
    EXPECT_EQ(mHandler->mDeferredGameID, 0);
    EXPECT_FALSE(statements().back().starts_with("prepChat("));

    rebuildGamesList(*mHandler);
    EXPECT_EQ(mHandler->mGameToOpen, 9);
    ASSERT_TRUE(statements().back().starts_with("prepChat(")) << statements().back();
    EXPECT_TRUE(statements().back().ends_with(", 1);")) << statements().back();
}

// The button id is NavPuzzleButton<category>-<index>, with 0-0 allowed. A -1 in either part sends
// nothing.
TEST_F(GamesListTest, ThePuzzleMarkNamesItsButtonUnlessAnIndexIsMinusOne) {
    const struct {
        int32_t category, index;
        std::vector<std::string> sent;
    } cases[] = {
        {2, 5, {"showCurrentPuzzleEntry(\"NavPuzzleButton2-5\"); "}},
        {0, 0, {"showCurrentPuzzleEntry(\"NavPuzzleButton0-0\"); "}},
        {2, -1, {}},
        {-1, 5, {}},
    };
    for (const auto& c : cases) {
        mark();
        showCurrentPuzzleEntry(c.category, c.index);
        EXPECT_EQ(sent(), c.sent) << c.category << "-" << c.index;
    }
}

TEST_F(GamesListTest, APurgeOnAWorkerReachesThePageOnTheMainThread) {
    installGamesListHooks();
    list(12, 100, {{"Ada"}, {"Foe"}});
    // The game leaves the list on the worker, but its statement waits until doWork runs on this
    // thread.
    std::thread worker([this] { mClient.removeGame(12); });
    worker.join();
    EXPECT_TRUE(statements().empty());
    EXPECT_TRUE(listedIds().empty());
    mPage.doWork();
    // The purge also hides the board and shows the games list screen.
    EXPECT_EQ(statements(),
              (std::vector<std::string>{"purgeGameFromAll('12'); hideBoardElements(); "
                                        "$('#GamesListScreen').show(); "}));
}

TEST_F(GamesListTest, TheBuildVersionTextCarriesTheFourVersionNumbers) {
    EXPECT_EQ(buildVersionText(), "Build version: 1.0.0.1039");
    installGamesListHooks();
    // Once the hooks are installed, the seams give the same text as the direct call.
    EXPECT_EQ(shellSeams().buildVersionText(), "Build version: 1.0.0.1039");
}
