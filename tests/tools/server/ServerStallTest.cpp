// Attacks that would stall the loopback server for every player, made
// against a running server on 127.0.0.1 as a hostile client makes them, from
// an address of its own where it matters (127.0.0.2 and up): requests that
// arrive a line at a time, hundreds of connections, bodies too large to
// hold at once, replies not taken, a chunked body without end, a friends
// list made to be amplified, and list polls, state reads and chat lines on
// games with large states while others write. Each is refused, cut or
// bounded, and meanwhile a second player's requests are answered; the times
// of those requests are printed beside the same requests' times without the
// attack, as figures (not checked; server-siege measures them).

#include "RawConnectionSupport.h"
#include "ServerProcessSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include "tools/server/ConnectionLimits.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include "service/GameRecordReader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class ServerStallTest : public ServerFolderTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed = writeSeed("seed.xml", cAliceAndBobSeed);
        // Short bounds keep the test short; the attacks are the same.
        options.limits.idle = std::chrono::seconds(2);
        options.limits.arrival = mArrival;
        options.limits.reply = mReply;
        mServer = std::make_unique<LoopbackServer>(options);
        ASSERT_TRUE(mServer->start()) << mServer->error();
        for (const char* name : {"alice", "bob"}) {
            mClients.emplace(name, ServiceClient(mServer->baseUrl()));
            ASSERT_TRUE(mClients.at(name).login(name, "pw"));
        }
    }
    const ServiceClient& as(const std::string& name) const { return mClients.at(name); }

    // From a request's first byte to its last, and to write one reply.
    std::chrono::seconds mArrival{3};
    ConnectionLimits::Duration mReply = ConnectionLimits{}.reply;

    // One list poll of Bob's: its time in milliseconds; false when it was
    // not answered with the list.
    bool bobPolls(double& milliseconds) const {
        const Clock::time_point start = Clock::now();
        const bool answered = as("bob").post("Game/getGameList", {{"gameshash", ""}}).mRoot ==
                              "Games";
        milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return answered;
    }
    // The median of count polls without any attack.
    double floorMedian(int count = 20) const {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            double ms = 0;
            EXPECT_TRUE(bobPolls(ms));
            times.push_back(ms);
        }
        return medianOf(times);
    }
    // Bob polls while running() holds (at least once, at most 400 times):
    // every poll answered, and their median.
    double pollWhile(const std::atomic<bool>& running, int& unanswered) const {
        std::vector<double> times;
        unanswered = 0;
        do {
            double ms = 0;
            if (!bobPolls(ms))
                ++unanswered;
            times.push_back(ms);
        } while (running && times.size() < 400);
        return medianOf(times);
    }

    // Waits (10 s at most) until read() gives value; what it gives last.
    static size_t waitUntil(const std::function<size_t()>& read, size_t value) {
        const Clock::time_point start = Clock::now();
        while (read() != value && Clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return read();
    }

    std::unique_ptr<LoopbackServer> mServer;
    std::map<std::string, ServiceClient> mClients;
};

} // namespace

// Sixteen connections from another address each send a request line and
// then one header line every half second, for ever: the server cuts each
// once its request has not arrived whole within the bound, and while they
// are all held, Bob's requests are answered.
TEST_F(ServerStallTest, RequestsThatArriveALineAtATimeAreCutAndOthersAreAnsweredMeanwhile) {
    const double floor = floorMedian();
    constexpr int cSlow = 16;
    std::atomic<int> connected{0};
    std::atomic<bool> anyEnded{false};
    std::vector<int> cut(cSlow, 0);
    std::vector<double> lasted(cSlow, 0);
    std::vector<std::thread> slow;
    for (int i = 0; i < cSlow; ++i)
        slow.emplace_back([&, i] {
            const int fd = connectTo(mServer->port(), "127.0.0.2");
            if (fd < 0 || !sendAll(fd, "POST /Game/getGameList HTTP/1.1\r\nHost: x\r\n")) {
                ++connected;
                return;
            }
            ++connected;
            const Clock::time_point start = Clock::now();
            // At most 20 lines: 10 s, well past the server's bound.
            for (int line = 0; line < 20; ++line) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (serverEnded(fd) ||
                    !sendAll(fd, "X-Slow-" + std::to_string(line) + ": waiting\r\n")) {
                    cut[i] = 1;
                    break;
                }
            }
            lasted[i] = std::chrono::duration<double>(Clock::now() - start).count();
            anyEnded = true;
            close(fd);
        });
    while (connected < cSlow)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Ten polls while every slow request is still held.
    std::vector<double> during;
    bool answeredWhileHeld = true;
    for (int i = 0; i < 10; ++i) {
        double ms = 0;
        EXPECT_TRUE(bobPolls(ms));
        answeredWhileHeld = answeredWhileHeld && !anyEnded;
        during.push_back(ms);
    }
    EXPECT_TRUE(answeredWhileHeld);
    for (std::thread& thread : slow)
        thread.join();
    EXPECT_EQ(std::count(cut.begin(), cut.end(), 1), cSlow);
    std::printf("%d slow requests cut after %.1f s at most (bound 2 s idle + 3 s); Bob's list "
                "polls meanwhile: median %.2f ms, %.2f ms without the attack\n",
                cSlow, *std::max_element(lasted.begin(), lasted.end()), medianOf(during), floor);
}

// 300 connections from one address, each sending its request a line at a
// time: the address holds its share of 64, every other one is closed at
// once, and Bob, at another address, is answered all along. A player at the
// attacker's own address is answered too: his connection takes the place of
// the one that has waited longest without a byte.
TEST_F(ServerStallTest, OneAddressHoldsItsShareOfConnectionsAndANewcomerTakesTheLongestWaiting) {
    // Within the 1024 descriptors a process may have by default, both ends
    // being here.
    constexpr int cSockets = 300;
    constexpr int cShare = 64;
    std::vector<int> sockets;
    for (int i = 0; i < cSockets; ++i) {
        const int fd = connectTo(mServer->port(), "127.0.0.2");
        ASSERT_GE(fd, 0) << i;
        sendAll(fd, "POST /Game/getGameList HTTP/1.1\r\nHost: x\r\n");
        sockets.push_back(fd);
    }
    const auto ended = [&] {
        return std::count_if(sockets.begin(), sockets.end(), [](int fd) { return serverEnded(fd); });
    };
    // Every socket is either held or closed within a second or two.
    const Clock::time_point start = Clock::now();
    while (ended() < cSockets - cShare && Clock::now() - start < std::chrono::seconds(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ended(), cSockets - cShare);
    std::vector<double> during;
    for (int i = 0; i < 10; ++i) {
        double ms = 0;
        EXPECT_TRUE(bobPolls(ms));
        for (int fd : sockets)
            if (!serverEnded(fd))
                sendAll(fd, "X-Slow: waiting\r\n");
        during.push_back(ms);
    }
    EXPECT_EQ(ended(), cSockets - cShare);
    const RawReply beside = rawExchange(
        mServer->port(),
        postText("Game/getGameList", signedBody(as("bob").authKey(), {{"gameshash", ""}})),
        "127.0.0.2");
    EXPECT_EQ(beside.status, 200);
    EXPECT_EQ(beside.body.rfind("<Games", 0), 0u) << beside.body;
    EXPECT_EQ(ended(), cSockets - cShare + 1);
    for (int fd : sockets)
        close(fd);
    std::printf("%d slow sockets from one address, %d held; Bob's list polls meanwhile: median "
                "%.2f ms, max %.2f ms\n",
                cSockets, cShare, medianOf(during), *std::max_element(during.begin(), during.end()));
}

// Requests that have arrived whole wait for a worker in turn by address: 64
// requests from one address that each take 1.5 s run 16 at a time, and
// meanwhile Bob's polls from another address go first. With all 64 of its
// connections at work, a further connection of that address is refused at
// once (503, "TooManyConnections").
TEST_F(ServerStallTest, RequestsWaitForWorkersInTurnByAddress) {
    constexpr int cRequests = 64;
    for (int i = 0; i < cRequests; ++i)
        mServer->script("Accounts/getTime",
                        {200, "<root t=\"1\"/>", std::chrono::milliseconds(1500)});
    const std::string request = "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<int> sockets;
    for (int i = 0; i < cRequests; ++i) {
        sockets.push_back(connectTo(mServer->port(), "127.0.0.3"));
        sendAll(sockets.back(), request);
    }
    ASSERT_TRUE(mServer->waitForRequests(16, std::chrono::seconds(10)));
    std::vector<double> during;
    for (int i = 0; i < 5; ++i) {
        double ms = 0;
        EXPECT_TRUE(bobPolls(ms));
        during.push_back(ms);
    }
    const int extra = connectTo(mServer->port(), "127.0.0.3");
    const RawReply refused = readRawReply(extra, std::chrono::seconds(5));
    close(extra);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "<Error>TooManyConnections</Error>");
    const Clock::time_point start = Clock::now();
    int answered = 0;
    for (const int fd : sockets) {
        answered += readRawReply(fd, std::chrono::seconds(30)).body == "<root t=\"1\"/>";
        close(fd);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(answered, cRequests);
    // Four rounds of 16 at 1.5 s each, not one of 64.
    EXPECT_GT(seconds, 3.0);
    std::printf("64 requests of 1.5 s from one address answered within %.1f s; Bob's list polls "
                "meanwhile: median %.2f ms, max %.2f ms\n",
                seconds, medianOf(during), *std::max_element(during.begin(), during.end()));
}

// The cases that hold bodies and replies or send large bodies have long
// arrival and reply bounds, so that only the bounds they test end a request:
// a fast sender's body reaches the size cap within them even on a loaded
// machine under the sanitizers (64 MB took over 3 s there), and the bodies
// and replies a case holds outlast its steps, which took longer than the
// usual bounds on such a machine.
class ServerBodyBoundsTest : public ServerStallTest {
protected:
    ServerBodyBoundsTest() {
        mArrival = std::chrono::seconds(60);
        mReply = std::chrono::seconds(600);
    }
};

// Bodies held at once are bounded: one address holds 80 MB of them, all
// together 256 MB (each request's first 16 KB aside, counted in steps of a
// megabyte). A declared length
// that does not fit is refused with 503 before a byte of it is read, one
// over the cap with 413, and a chunked body with 503 once it outgrows what
// is left; Bob's small requests are answered all along, and a body's room
// is given back when it ends.
TEST_F(ServerBodyBoundsTest, BodiesHeldAtOnceAreBoundedAndTheRestRefusedBeforeReading) {
    constexpr size_t cMB = 1u << 20;
    const auto startBody = [&](const char* source, const std::string& framing) {
        const int fd = connectTo(mServer->port(), source);
        sendAll(fd, "POST /Chat/addGameChat HTTP/1.1\r\nHost: x\r\n"
                    "Content-Type: multipart/form-data; boundary=XYZ\r\n" +
                        framing + "\r\n");
        return fd;
    };
    const auto declared = [&](const char* source, size_t length) {
        return startBody(source, "Content-Length: " + std::to_string(length) + "\r\n");
    };
    const auto holds = [&](size_t bytes) {
        return waitUntil([&] { return mServer->heldBodyBytes(); }, bytes);
    };
    const auto refusal = [](int fd) {
        const RawReply reply = readRawReply(fd, std::chrono::seconds(10));
        close(fd);
        return std::to_string(reply.status) + " " + reply.body;
    };
    const std::string busy = "503 <Error>ServerBusy</Error>";

    std::vector<int> held = {declared("127.0.0.2", 60 * cMB)};
    EXPECT_EQ(holds(60 * cMB), 60 * cMB);
    EXPECT_EQ(refusal(declared("127.0.0.2", 30 * cMB)), busy);

    // A chunked body from the same address: refused once it passes the 20 MB
    // left to it, and none of it kept.
    const int chunked = startBody("127.0.0.2", "Transfer-Encoding: chunked\r\n");
    std::string reply;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t got; (got = recv(chunked, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<size_t>(got));
    });
    const std::string part = "--XYZ\r\nContent-Disposition: form-data; name=\"chat\"\r\n\r\n";
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    bool open = sendAll(chunked, size + part + "\r\n");
    std::snprintf(size, sizeof size, "%zx\r\n", cMB);
    size_t sent = 0;
    for (const std::string chunk(cMB, 'x'); open && sent < 40 * cMB; sent += cMB)
        open = sendAll(chunked, size) && sendAll(chunked, chunk) && sendAll(chunked, "\r\n");
    shutdown(chunked, SHUT_WR);
    reader.join();
    close(chunked);
    EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply.substr(0, 80);
    EXPECT_NE(reply.find("<Error>ServerBusy</Error>"), std::string::npos);
    EXPECT_EQ(holds(60 * cMB), 60 * cMB);

    for (const char* source : {"127.0.0.3", "127.0.0.4", "127.0.0.5"})
        held.push_back(declared(source, 60 * cMB));
    EXPECT_EQ(holds(4 * 60 * cMB), 4 * 60 * cMB);
    EXPECT_EQ(refusal(declared("127.0.0.6", 60 * cMB)), busy);
    EXPECT_EQ(refusal(declared("127.0.0.7", (64 * cMB) + 1)),
              "413 <Error>RequestTooLarge</Error>");
    double ms = 0;
    EXPECT_TRUE(bobPolls(ms));
    EXPECT_EQ(as("bob").post("Chat/addGameChat", {{"gameid", "1"}, {"chat", "still here"}}).mRoot,
              "Success");

    close(held[1]);
    EXPECT_EQ(holds(3 * 60 * cMB), 3 * 60 * cMB);
    held[1] = declared("127.0.0.6", 60 * cMB);
    EXPECT_EQ(holds(4 * 60 * cMB), 4 * 60 * cMB);
    for (const int fd : held)
        close(fd);
    EXPECT_EQ(holds(0), 0u);
}

// Replies of a large state that their client does not take are held within
// 128 MB for one address, and what building one takes (the state and its
// text, about 2.35 times the state) is reserved before the state is read:
// Alice asks for her 10 MB state (a reply of 14 MB) eight times without
// reading; the ninth time is answered 503, although its reply would fit in
// the 20 MB left, as building it would not. Nor is her turn with a 24 MB
// state from there decoded: its bytes are held the same way first. Bob at
// another address is served meanwhile, and once her connections close, she
// is served again, and her turn is taken.
TEST_F(ServerBodyBoundsTest, RepliesNotTakenAreBoundedPerAddress) {
    std::string big(10u << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 131 + (i >> 10));
    mServer->database().transaction([&] {
        ServerGames games(mServer->database());
        std::optional<ServerGame> game = games.find(1);
        ASSERT_TRUE(game);
        game->setState(big);
        games.store(*game);
    });
    const std::string request =
        postText("Game/getGameState", signedBody(as("alice").authKey(), {{"gameid", "1"}}));
    const size_t reply =
        as("alice").post("Game/getGameState", {}, {}, {{"gameid", "1"}}).mBody.size();
    ASSERT_GT(reply, big.size());
    const auto holds = [&](size_t bytes) {
        return waitUntil([&] { return mServer->heldReplyBytes(); }, bytes);
    };
    std::vector<int> unread;
    for (size_t i = 1; i <= 8; ++i) {
        unread.push_back(connectTo(mServer->port(), "127.0.0.2"));
        sendAll(unread.back(), request);
        ASSERT_EQ(holds(i * reply), i * reply);
    }
    ASSERT_LT(8 * reply + reply, size_t(128) << 20) << "the reply itself would fit";
    ASSERT_GT(8 * reply + stateReplyBytes(int64_t(big.size())), size_t(128) << 20);
    const RawReply refused = rawExchange(mServer->port(), request, "127.0.0.2");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "<Error>ServerBusy</Error>");
    const std::string turn = postText(
        "Game/submitTurn",
        signedBody(as("alice").authKey(), {{"gameid", "1"},
                                           {"currentTurnCount", "2"},
                                           {"state", encodeBase64(std::string(24u << 20, 't'))},
                                           {"status", "none"}}));
    ASSERT_GT(8 * reply + (24u << 20), size_t(128) << 20);
    const RawReply busyTurn = rawExchange(mServer->port(), turn, "127.0.0.2");
    EXPECT_EQ(busyTurn.status, 503);
    EXPECT_EQ(busyTurn.body, "<Error>ServerBusy</Error>");
    double ms = 0;
    EXPECT_TRUE(bobPolls(ms));
    EXPECT_EQ(as("bob").post("Game/getGameState", {}, {}, {{"gameid", "1"}}).mBody.size(), reply);
    for (const int fd : unread)
        close(fd);
    EXPECT_EQ(holds(0), 0u);
    EXPECT_EQ(rawExchange(mServer->port(), request, "127.0.0.2").body.size(), reply);
    EXPECT_EQ(rawExchange(mServer->port(), turn, "127.0.0.2").body.rfind("<Game", 0), 0u);
    EXPECT_EQ(holds(0), 0u);
}

// A chunked body that never ends is read up to the size cap and answered
// 413, as a declared length over the cap is; meanwhile Bob is answered.
TEST_F(ServerBodyBoundsTest, AChunkedBodyOverTheCapIsRefusedWith413) {
    const double floor = floorMedian();
    resetPeak();
    const long before = peakKib();
    const int fd = connectTo(mServer->port());
    ASSERT_GE(fd, 0);
    std::string reply;
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            reply.append(buffer, static_cast<size_t>(got));
        }
    });
    std::atomic<bool> sending{true};
    size_t sent = 0;
    std::thread sender([&] {
        const std::string part = "--XYZ\r\nContent-Disposition: form-data; name=\"state\"\r\n\r\n";
        const std::string chunk(1u << 20, 'x');
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        bool open = sendAll(fd, "POST /Game/submitTurn HTTP/1.1\r\nHost: x\r\n"
                                "Content-Type: multipart/form-data; boundary=XYZ\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n" +
                                    std::string(size) + part + "\r\n");
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        // 300 MB at most.
        for (int i = 0; open && i < 300; ++i) {
            open = sendAll(fd, size) && sendAll(fd, chunk) && sendAll(fd, "\r\n");
            if (open)
                sent += chunk.size();
        }
        shutdown(fd, SHUT_WR);
        sending = false;
    });
    int unanswered = 0;
    const double during = pollWhile(sending, unanswered);
    sender.join();
    reader.join();
    close(fd);
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply.substr(0, 80);
    EXPECT_NE(reply.find("<Error>RequestTooLarge</Error>"), std::string::npos);
    EXPECT_LT(sent, size_t(300) << 20);
    EXPECT_EQ(as("alice").post("Game/getGameState", {}, {}, {{"gameid", "1"}}).attribute("turn_count"),
              "0");
    std::printf("chunked body cut after %zu MB of 300, peak resident size +%ld MB; Bob's list "
                "polls meanwhile: median %.2f ms, %.2f ms without the attack\n",
                sent >> 20, (peakKib() - before) >> 10, during, floor);
}

// The friends list is bounded in ids and bytes and answers each id once, in
// the order it first stands; a megabyte of one repeated id is refused at
// once, and Bob is answered while such lists keep coming.
TEST_F(ServerStallTest, AFriendsListIsBoundedAndAnswersEachIdOnce) {
    const std::string id = "76561197960287930";
    ASSERT_EQ(as("alice").post("Accounts/registerSteam", {{"steamID", id}}).mRoot,
              "RegisterSuccess");
    std::string repeated;
    while (repeated.size() < (1u << 20))
        repeated += id + ",";
    std::string distinct;
    for (int i = 0; i < 4001; ++i)
        distinct += std::to_string(76561197960000000LL + i) + ",";
    std::string thrice;
    for (int i = 0; i < 3000; ++i)
        thrice += id + ",";
    const struct {
        const char* name;
        std::string list;
        const char* reply;
    } rows[] = {
        {"a megabyte of one id", repeated, "<Error>InvalidList</Error>"},
        {"4001 ids", distinct, "<Error>InvalidList</Error>"},
        {"a piece that is no id", id + ",12x,", "<Error>InvalidList</Error>"},
        {"one id 3000 times", thrice, "<Success>Alice,</Success>"},
        {"an id again after another", id + ",5," + id + ",", "<Success>Alice,!,</Success>"},
        {"no id", "", "<Success></Success>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(as("bob").post("Accounts/getSteamFriends", {{"list", row.list}}).mBody, row.reply)
            << row.name;

    const double floor = floorMedian();
    std::atomic<bool> attacking{true};
    int refused = 0;
    std::thread attacker([&] {
        for (int i = 0; i < 40; ++i)
            refused += as("alice").post("Accounts/getSteamFriends", {{"list", repeated}}).mText ==
                       "InvalidList";
        attacking = false;
    });
    int unanswered = 0;
    const double during = pollWhile(attacking, unanswered);
    attacker.join();
    EXPECT_EQ(refused, 40);
    EXPECT_EQ(unanswered, 0);
    std::printf("40 friends lists of 1 MB refused; Bob's list polls meanwhile: median %.2f ms, "
                "%.2f ms without the attack\n",
                during, floor);
}

// The list poll and a game's state need no lock that a write holds: both
// are answered while a transaction stands open.
TEST_F(ServerStallTest, AListPollAndAStateReadWaitForNoWriter) {
    mServer->database().transaction([&] {
        mServer->database().exec("UPDATE games SET turn_count = 9");
        double ms = 0;
        EXPECT_TRUE(bobPolls(ms));
        const ServiceReplyText game = as("bob").post("Game/getGameState", {}, {}, {{"gameid", "1"}});
        EXPECT_EQ(game.attribute("turn_count"), "0");
        EXPECT_NE(game.mBody.find("<state>"), std::string::npos);
    });
}

// Game 1's state, read beside its row in a snapshot, is the one of that
// row: while Alice and Bob submit turn after turn, each with a state naming
// its turn count, every state Bob reads names the turn count of its own
// reply.
TEST_F(ServerStallTest, AStateReadIsTheOneOfItsRowWhileTurnsAreSubmitted) {
    std::atomic<bool> playing{true};
    int submitted = 0;
    std::thread players([&] {
        for (int count = 2; count < 32; ++count) {
            std::vector<uint8_t> state(256u << 10, static_cast<uint8_t>(count));
            const std::string text = "turn " + std::to_string(count - 1) + ";";
            std::copy(text.begin(), text.end(), state.begin());
            submitted +=
                submitState(as(count % 2 == 0 ? "alice" : "bob"), "1", count, state).mRoot == "Game";
        }
        playing = false;
    });
    int reads = 0;
    int mismatched = 0;
    while (playing || reads == 0) {
        const std::unique_ptr<GameRecord> game =
            as("bob").post("Game/getGameState", {}, {}, {{"gameid", "1"}}).game("Bob");
        ASSERT_NE(game, nullptr);
        ++reads;
        if (game->mTurnCount == 0)
            continue;
        const std::string named = "turn " + std::to_string(game->mTurnCount) + ";";
        mismatched += game->mStateData == nullptr || game->mStateSize != (256 << 10) ||
                      !std::equal(named.begin(), named.end(), game->mStateData.get());
    }
    players.join();
    EXPECT_EQ(submitted, 30);
    EXPECT_EQ(mismatched, 0) << "of " << reads;
}

// Six games of Alice's hold 16 MB states. Her list polls read no state (the
// hash is the same at every poll and changes when a state does), and a chat
// line writes the line and Bob's count and nothing of the game's row; Bob is
// answered while Alice floods both.
TEST_F(ServerStallTest, ListPollsAndChatLinesLeaveTheStatesAlone) {
    std::string big(16u << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 131 + (i >> 10));
    mServer->database().transaction([&] {
        ServerGames games(mServer->database());
        for (int64_t id = 2; id <= 7; ++id) {
            ServerGame game;
            game.mId = id;
            game.mCreationPlayer = "Alice";
            game.mCurrentTurnPlayer = "Alice";
            big[0] = static_cast<char>(id);
            game.setState(big);
            game.mPlayers.resize(2);
            game.mPlayers[0].mName = "Alice";
            game.mPlayers[1].mName = "Carol";
            games.store(game);
        }
        // Any write to a game's row is counted.
        mServer->database().exec(
            "CREATE TABLE game_row_writes (id INTEGER);"
            "CREATE TRIGGER count_game_row_writes AFTER UPDATE ON games "
            "BEGIN INSERT INTO game_row_writes VALUES (new.id); END");
    });
    const auto rowWrites = [&] {
        int64_t count = 0;
        mServer->database().transaction([&] {
            SqlStatement query = mServer->database().prepare("SELECT COUNT(*) FROM game_row_writes");
            count = query.step() ? query.columnInt64(0) : -1;
        });
        return count;
    };

    const ServiceReplyText first = as("alice").post("Game/getGameList", {{"gameshash", ""}});
    ASSERT_EQ(first.mRoot, "Games");
    EXPECT_EQ(first.mBody.find("<state>"), std::string::npos);
    EXPECT_EQ(as("alice").post("Game/getGameList", {{"gameshash", ""}}).attribute("hash"),
              first.attribute("hash"));

    const double floor = floorMedian();
    std::atomic<bool> attacking{true};
    int accepted = 0;
    std::thread attacker([&] {
        for (int i = 0; i < 30; ++i) {
            accepted += as("alice")
                            .post("Chat/addGameChat", {{"gameid", "1"}, {"chat", "hello"}})
                            .mRoot == "Success";
            accepted += as("alice").post("Game/getGameList", {{"gameshash", ""}}).mRoot == "Games";
        }
        attacking = false;
    });
    int unanswered = 0;
    const double during = pollWhile(attacking, unanswered);
    attacker.join();
    EXPECT_EQ(accepted, 60);
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(rowWrites(), 0);
    std::unique_ptr<GameRecord> bobs =
        as("bob").post("Game/getGameState", {}, {}, {{"gameid", "1"}}).game("Bob");
    ASSERT_NE(bobs, nullptr);
    EXPECT_EQ(bobs->getLocalPlayer()->mNewChatCount, 30);

    // A changed state changes the hash.
    ASSERT_EQ(as("alice")
                  .post("Game/submitTurn",
                        {{"gameid", "1"},
                         {"tauntRequest", "0"},
                         {"clientBuildVersion", "1039"},
                         {"currentTurnCount", "2"}},
                        {{"state", base64({1, 2, 3})}, {"status", "none"}, {"iscomplete", "0"}})
                  .mRoot,
              "Game");
    EXPECT_NE(as("alice").post("Game/getGameList", {{"gameshash", ""}}).attribute("hash"),
              first.attribute("hash"));
    std::printf("30 chat lines and 30 list polls on 6 games of 16 MB; Bob's list polls "
                "meanwhile: median %.2f ms, %.2f ms without the attack\n",
                during, floor);
}
