// The chat panel's statements: when a refresh fetches, the lines last to
// first with their seat marks, the scrolls, the unread count and the entry
// sent again, a fetch that loses the game, and the panel's preparation.

#include "../GamesListTestSupport.h"

#include "shell/page/ChatPage.h"

namespace {

// Ann sits first, Ada (local) second; both play.
constexpr const char* cChatGame = "<Game id='20' current_turn_player='Ada'><players>"
                                  "<p name='Ann' status='active' civ_name='orcs'/>"
                                  "<p name='Ada' status='active' civ_name='humans' "
                                  "new_chat_count='%d'/></players><chats>"
                                  "<c from='Ann'>one</c><c from='Ada'>say \"hi\"</c>"
                                  "<c from='Ann'>three</c></chats></Game>";

// Fills the one "%d" in cChatGame with Ada's unread count: find locates it and replace overwrites
// its two characters, so chatReply(2) carries new_chat_count='2'.
std::string chatReply(int unread) {
    std::string body = cChatGame;
    body.replace(body.find("%d"), 2, std::to_string(unread));
    return body;
}

} // namespace

class ChatPageTest : public GamesListTest {
protected:
    // Game 20 listed with one line of its own and Ada's unread count.
    GameRecord& listChatGame(int unread) {
        GameRecord& game = list(20, 100, {{"Ann", "orcs"}, {"Ada"}});
        // Seat 1 is Ada, the local player, so her count is the unread count that the refresh reads
        // and clears.
        game.mPlayers[1]->mNewChatCount = unread;
        // A "kept" line lets a test tell the listed lines from fetched ones: it reaches the page
        // only when the fetch fails.
        game.mChats.push_back(std::make_unique<ChatRecord>(ChatRecord{"Ada", "kept", 0}));
        return game;
    }
};

// Neither an unforced refresh with zero unread nor a forced refresh of unlisted game 21 makes a
// request or a statement.
TEST_F(ChatPageTest, WithoutForceOrUnreadLinesNothingIsFetchedOrSent) {
    listChatGame(0);
    refreshChat(*mHandler, 20, false);
    refreshChat(*mHandler, 21, true); // not listed
    EXPECT_TRUE(mServer.requests().empty());
    EXPECT_TRUE(statements().empty());
}

TEST_F(ChatPageTest, TheLinesReachThePageLastToFirstMarkedBySeatThenTheCountIsRead) {
    const std::string three = R"(showChat("1", "three");)";
    const std::string hi = R"(showChat("0", "say \"hi\"");)";
    const std::string one = R"(showChat("1", "one");)";
    const std::string kept = R"(showChat("0", "kept");)";
    const std::string scroll = "$('#ChatText').scrollTop(10000);";
    // Each case gives the listed unread count, the force flag, the reply to GetGameChats and the
    // lines expected between the opening empty() and the closing redraw of the entry. Fetched
    // lines arrive as three, hi, one: last to first. Ada's own line is marked "0" and Ann's lines
    // "1". The cases with one listed unread line scroll twice, and the forced case scrolls once.
    const struct {
        const char* name;
        int listedUnread;
        bool force;
        ScriptedReply reply;
        std::vector<std::string> lines;
    } cases[] = {
        {"forced, all read", 0, true, {200, chatReply(0)}, {three, hi, one, scroll}},
        {"unread lines", 1, false, {200, chatReply(2)}, {three, hi, one, scroll, scroll}},
        {"failed fetch", 1, false, {200, "<Error>NotLoggedIn</Error>"}, {kept, scroll, scroll}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case lists a fresh game 20, so the count cleared by the last case does not carry
        // over.
        mClient.clearGames(0);
        GameRecord& game = listChatGame(c.listedUnread);
        script(Endpoint::GetGameChats, c.reply);
        // mark() starts the window that sent() reports, so statements from earlier cases drop out.
        mark();
        refreshChat(*mHandler, 20, c.force);
        std::vector<std::string> expected{"$('#ChatText').empty();"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        std::vector<std::string> drawn = sent();
        // One statement more than expected: the refresh ends by redrawing game 20's entry. Its
        // opponent and its trailing count are checked here, and then it is removed before the
        // comparison.
        ASSERT_EQ(drawn.size(), expected.size() + 1);
        EXPECT_TRUE(drawn.back().starts_with("addGameEntry('20', 'Ann'")) << drawn.back();
        EXPECT_TRUE(drawn.back().ends_with(", 0 )")) << drawn.back();
        drawn.pop_back();
        EXPECT_EQ(drawn, expected);
        // Every case, the failed fetch included, leaves Ada's count at 0.
        EXPECT_EQ(game.mPlayers[1]->mNewChatCount, 0);
    }
    // Run in the page, the listed "kept" line from the failed fetch reaches showChat with both of
    // its arguments.
    ASSERT_TRUE(runStatements());
    EXPECT_NE(pageCalls().find(R"(showChat["0","kept"])"), std::string::npos) << pageCalls();
    mark();
    script(Endpoint::GetGameChats, {200, chatReply(0)});
    refreshChat(*mHandler, 20, true);
    ASSERT_TRUE(runStatements());
    // The backslash-escaped quotes of the fetched line reach the page as quotes inside the string
    // argument.
    EXPECT_NE(pageCalls().find(R"(showChat["0","say \"hi\""])"), std::string::npos) << pageCalls();
}

// The reply's line has a sent_datetime that does not read, so the client drops game 20. The
// request is made, but no statement follows, not even the panel's empty().
TEST_F(ChatPageTest, AFetchThatLosesTheGameStopsTheRefresh) {
    listChatGame(1);
    // A game whose lines do not read: the client drops it.
    script(Endpoint::GetGameChats, {200, "<Game><chats><c sent_datetime='soon'/></chats></Game>"});
    refreshChat(*mHandler, 20, false);
    EXPECT_TRUE(requested(Endpoint::GetGameChats));
    EXPECT_TRUE(listedIds().empty());
    EXPECT_TRUE(statements().empty());
}

TEST_F(ChatPageTest, ThePanelIsPreparedWithBothPlayersForAGameOfTwo) {
    // The first name holds a single quote, a double quote and a backslash to exercise the
    // escaping. The colors 4 and 2 must reach the statement unchanged.
    GameRecord& game = list(30, 100, {{"O'Brien \"x\" \\", "orcs"}, {"Ada"}});
    game.mPlayers[0]->mColor = 4;
    game.mPlayers[1]->mColor = 2;
    game.mPlayers[1]->mAvatar = "UI/Avatars/Tribe01.png";
    // Game 31 seats only Ada and game 32 is not listed, so game 30 yields the one statement. The
    // first player has no avatar and gets the Council01 pictures, and Ada's avatar is paired with
    // its _Color path.
    list(31, 100, {{"Ada"}});
    prepChat(*mHandler, 30, false);
    prepChat(*mHandler, 31, true);
    prepChat(*mHandler, 32, true); // not listed
    ASSERT_EQ(
        statements(),
        (std::vector<std::string>{
            R"(prepChat('O\'Brien \"x\" \\', 'tarnwick://data/UI/Avatars/Council01-hd.png', )"
            R"('UI/Avatars/Council01_Color-hd.png',4,'Ada', )"
            R"('tarnwick://data/UI/Avatars/Tribe01.png', 'UI/Avatars/Tribe01_Color.png',2, 0);)"}));
    // On the page the name arrives with its quotes and backslash restored.
    ASSERT_TRUE(runStatements());
    EXPECT_EQ(
        pageCalls(),
        R"(prepChat["O'Brien \"x\" \\","tarnwick://data/UI/Avatars/Council01-hd.png",)"
        R"("UI/Avatars/Council01_Color-hd.png",4,"Ada","tarnwick://data/UI/Avatars/Tribe01.png",)"
        R"("UI/Avatars/Tribe01_Color.png",2,0])");
}
