// Headers the HTTP library would act on by itself, sent to a running
// tarnwick-server by a logged-in player on a game of its own: thousands of
// byte ranges, compressed replies asked for, a compressed body, megabytes of
// header lines. The server serves none of them: the reply is the plain one,
// whole, under its true length, and the server goes on answering.

#include "RawConnectionSupport.h"
#include "ServerProcessSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include <poll.h>
#include <zlib.h>

#include <thread>

using ServerHeaderTest = ServerFolderTest;

TEST_F(ServerHeaderTest, RangesAndEncodingsAreNotServed) {
    // A 64 KB state: 2,500 ranges would make the library send 2,500 copies.
    std::vector<uint8_t> state(64u << 10);
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    const std::string seed =
        writeSeed("seed.xml",
                  "<ServerSeed><Account login='alice' password='pw' nickname='Alice'/>"
                  "<Account login='bob' password='pw' nickname='Bob'/>"
                  "<Game id='1' created='2026-03-01 10:00:00' creator='Alice' "
                  "turnPlayer='Alice' state='" +
                      base64(state) +
                      "'><Player name='Alice' civ='orcs'/><Player name='Bob' civ='humans'/>"
                      "</Game></ServerSeed>")
            .string();
    ServerProcess server(
        {"--port", "0", "--db", (mFolder / "server.sqlite3").string(), "--seed", seed});
    const int port = server.readPort();
    ASSERT_GT(port, 0);
    ServiceClient alice("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(alice.login("alice", "pw"));
    const ServiceReplyText plain = alice.post("Game/getGameState", {}, {}, {{"gameid", "1"}});
    ASSERT_EQ(plain.mRoot, "Game");
    ASSERT_NE(plain.mBody.find(base64(state)), std::string::npos);

    std::string ranges = "bytes=0-";
    for (int i = 1; i < 2500; ++i)
        ranges += ",0-";
    // A compressed form whose chat line would inflate to 64 MB.
    std::string inflated =
        signedBody(alice.authKey(), {{"gameid", "1"}, {"chat", std::string(64u << 20, 'a')}});
    std::string deflated(compressBound(static_cast<uLong>(inflated.size())), '\0');
    uLongf deflatedSize = static_cast<uLongf>(deflated.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize,
                       reinterpret_cast<const Bytef*>(inflated.data()),
                       static_cast<uLong>(inflated.size())),
              Z_OK);
    deflated.resize(deflatedSize);
    inflated.clear();
    const std::string body = signedBody(alice.authKey(), {{"gameid", "1"}});
    const struct {
        const char* name;
        std::string headers;
    } rows[] = {
        {"2,500 ranges", "Range: " + ranges + "\r\n"},
        {"one range", "Range: bytes=10-20\r\n"},
        {"a range on a condition", "Range: bytes=0-,0-,0-\r\nIf-Range: x\r\n"},
        {"brotli or gzip", "Accept-Encoding: br, gzip, deflate\r\n"},
        {"gzip", "Accept-Encoding: gzip\r\n"},
    };
    for (const auto& row : rows) {
        const RawReply reply =
            rawExchange(port, postText("Game/getGameState", body, row.headers + "Connection: close\r\n"));
        EXPECT_EQ(reply.status, 200) << row.name;
        EXPECT_EQ(reply.header("Content-Encoding"), "") << row.name;
        EXPECT_EQ(reply.header("Content-Length"), std::to_string(plain.mBody.size())) << row.name;
        EXPECT_EQ(reply.body, plain.mBody) << row.name;
    }
    // A compressed body is taken as it came, which is no form.
    const RawReply inflatedReply =
        rawExchange(port, postText("Chat/addGameChat", deflated,
                                "Content-Encoding: deflate\r\nConnection: close\r\n"));
    EXPECT_EQ(inflatedReply.status, 400);
    EXPECT_NE(inflatedReply.body.find("MalformedForm"), std::string::npos);

    // A form of more parts than any the client sends.
    RawFields parts = {{"gameid", "1"}, {"chat", "hello"}};
    for (int i = 0; i < 70; ++i)
        parts.emplace_back("p" + std::to_string(i), "");
    EXPECT_EQ(rawExchange(port, postText("Chat/addGameChat", signedBody(alice.authKey(), parts)))
                  .body,
              "<Error>MalformedForm</Error>");

    // 16 MB of header lines, which the library would keep each as a header
    // of its own (some 40 bytes of memory per 5 bytes sent): the request is
    // cut at its headers' bound, and the server's peak size barely moves.
    const std::string pid = std::to_string(server.pid());
    resetPeak(pid);
    const long before = peakKib(pid);
    const int fd = connectTo(port);
    sendAll(fd, "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n");
    std::string lines;
    while (lines.size() < (1u << 20))
        lines += "a:b\r\n";
    for (int i = 0; i < 16 && sendAll(fd, lines); ++i) {
    }
    close(fd);
    EXPECT_EQ(alice.post("Game/getGameState", {}, {}, {{"gameid", "1"}}).mBody, plain.mBody);
    EXPECT_LT(peakKib(pid) - before, 32 * 1024);
}

// The service takes GET and POST only. Any other method is answered 405 from
// its head alone and the connection closed, whatever body it declares or
// sends: 64 such requests of 60 MB bodies at once leave the server's peak
// size where it was, and the server goes on answering.
TEST_F(ServerHeaderTest, OtherMethodsAreRefusedBeforeTheirBodyIsRead) {
    ServerProcess server({"--port", "0", "--db", (mFolder / "server.sqlite3").string()});
    const int port = server.readPort();
    ASSERT_GT(port, 0);
    const std::string pid = std::to_string(server.pid());
    resetPeak(pid);
    const long before = peakKib(pid);
    const std::string megabyte(1u << 20, 'x');
    const struct {
        const char* method;
        const char* framing;
    } rows[] = {
        {"PUT", "Content-Length: 62914560\r\n"},
        {"DELETE", "Content-Length: 62914560\r\n"},
        {"PATCH", "Transfer-Encoding: chunked\r\n"},
        {"PRI", "Content-Length: 62914560\r\n"},
        {"OPTIONS", "Content-Length: 62914560\r\n"},
        {"HEAD", "Content-Length: 62914560\r\n"},
    };
    for (const auto& row : rows) {
        std::vector<int> sockets;
        for (int i = 0; i < 64; ++i) {
            const std::string source = "127.0.0." + std::to_string(2 + i % 4);
            const int fd = connectTo(port, source.c_str());
            ASSERT_GE(fd, 0);
            sendAll(fd, std::string(row.method) + " /Chat/addGameChat HTTP/1.1\r\nHost: x\r\n" +
                            row.framing + "\r\n");
            sockets.push_back(fd);
        }
        for (const int fd : sockets) {
            // What the server takes of the body before it closes.
            for (int i = 0; i < 4; ++i)
                send(fd, megabyte.data(), megabyte.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            const RawReply reply = readRawReply(fd, std::chrono::seconds(10));
            EXPECT_EQ(reply.status, 405) << row.method;
            EXPECT_EQ(reply.header("Allow"), "GET, POST") << row.method;
            if (std::string_view(row.method) != "HEAD") {
                EXPECT_EQ(reply.body, "<Error>MethodNotAllowed</Error>") << row.method;
            }
            // The server ends the connection.
            char scrap[4096];
            pollfd entry{fd, POLLIN, 0};
            ssize_t got = 1;
            while (got > 0 && poll(&entry, 1, 10000) > 0)
                got = recv(fd, scrap, sizeof scrap, 0);
            EXPECT_LE(got, 0) << row.method;
            close(fd);
        }
    }
    EXPECT_LT(peakKib(pid) - before, 64 * 1024);
    EXPECT_EQ(rawExchange(port, "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
}

// Framing headers a proxy in front could read otherwise than the server
// (two Content-Lengths that differ, a length beside chunks, a length that
// is not one plain decimal, a coding other than one "chunked", a blank
// before a name's colon, a GET with a body, which the server would read as
// the next request) are refused with 400 and the connection closed:
// what follows the head is never read as a request of its own. Two equal
// lengths are one length, and so is a list of equal ones.
TEST_F(ServerHeaderTest, ConflictingFramingHeadersAreRefusedAndTheConnectionClosed) {
    ServerProcess server({"--port", "0", "--db", (mFolder / "server.sqlite3").string()});
    const int port = server.readPort();
    ASSERT_GT(port, 0);
    const std::string clock = "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n\r\n";
    // A body that is itself a request: answered only if read as one.
    const std::string smuggled = std::string(clock.size() + 10, 'x').replace(10, clock.size(), clock);
    const std::string head = "POST /Accounts/getTime HTTP/1.1\r\nHost: x\r\n";
    const struct {
        const char* name;
        std::string request;
        int status;
    } rows[] = {
        {"0 then 55", head + "Content-Length: 0\r\nContent-Length: " +
                          std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled, 400},
        {"55 then 0", head + "Content-Length: " + std::to_string(smuggled.size()) +
                          "\r\nContent-Length: 0\r\n\r\n" + smuggled, 400},
        {"a length and chunks", head + "Content-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                    "0\r\n\r\n" + clock, 400},
        {"chunks and a length", head + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n" +
                                    "0\r\n\r\n" + clock, 400},
        {"a GET with two lengths", "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n"
                                   "Content-Length: 0\r\nContent-Length: 31\r\n\r\n" + clock, 400},
        {"a list of two lengths", head + "Content-Length: 10, " + std::to_string(smuggled.size()) +
                                      "\r\n\r\n" + smuggled, 400},
        {"a length with a sign", head + "Content-Length: +10\r\n\r\n" + smuggled, 400},
        {"a length in hex", head + "Content-Length: 0x0a\r\n\r\n" + smuggled, 400},
        {"a length and more", head + "Content-Length: 10;x\r\n\r\n" + smuggled, 400},
        {"an empty length", head + "Content-Length:\r\n\r\n" + smuggled, 400},
        {"an empty length beside one", head + "Content-Length: 10\r\nContent-Length: \r\n\r\n" +
                                           smuggled, 400},
        {"a blank before the colon", head + "Content-Length : " + std::to_string(smuggled.size()) +
                                         "\r\n\r\n" + smuggled, 400},
        {"a blank before the second colon",
         head + "Content-Length: 0\r\nContent-Length\t: " + std::to_string(smuggled.size()) +
             "\r\n\r\n" + smuggled, 400},
        {"a blank before another name's colon", head + "Accept : */*\r\n\r\n" + clock, 400},
        {"a blank before the coding's colon",
         head + "Transfer-Encoding : chunked\r\nContent-Length: 10\r\n\r\n" + smuggled, 400},
        {"an unknown coding", head + "Transfer-Encoding: gzip\r\n\r\n" + clock, 400},
        {"a list of codings", head + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + clock,
         400},
        {"an empty coding", head + "Transfer-Encoding:\r\n\r\n" + clock, 400},
        {"chunks twice", head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
                             "0\r\n\r\n" + clock, 400},
        {"a GET with a body", "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                  std::to_string(clock.size()) + "\r\n\r\n" + clock, 400},
        {"a GET with chunks", "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + clock, 400},
        {"chunks, then another coding", head + "Transfer-Encoding: chunked\r\n"
                                               "Transfer-Encoding: identity\r\n\r\n0\r\n\r\n" + clock,
         400},
    };
    for (const auto& row : rows) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        sendAll(fd, row.request);
        // Everything the server sends until it closes.
        std::string replies;
        char buffer[4096];
        pollfd entry{fd, POLLIN, 0};
        ssize_t got = 1;
        while (got > 0 && poll(&entry, 1, 10000) > 0)
            if ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
                replies.append(buffer, static_cast<size_t>(got));
        close(fd);
        EXPECT_EQ(got, 0) << row.name << ": the server closes";
        EXPECT_EQ(replies.rfind("HTTP/1.1 " + std::to_string(row.status), 0), 0u) << row.name;
        EXPECT_EQ(replies.find("HTTP/1.1", 1), std::string::npos)
            << row.name << ": one reply only, nothing after the head read as a request";
    }
    // Two equal lengths frame one body: answered as usual.
    const std::string twice = "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n"
                              "Content-Length: 0\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(rawExchange(port, twice).status, 200);
    const std::string same = "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n"
                             "Content-Length:0 , 0\t\r\n\r\n";
    EXPECT_EQ(rawExchange(port, same).status, 200);
    EXPECT_EQ(rawExchange(port, clock).status, 200);
}

// However a request is framed, as long as HTTP allows it and it comes whole
// within the bounds, it is answered: a declared length, chunks, two requests
// in one send, one sent a few bytes at a time.
TEST_F(ServerHeaderTest, RequestsAreAnsweredWhateverTheirFraming) {
    auto server = startSeededServer(cAliceAndBobSeed);
    ASSERT_NE(server, nullptr);
    // A registration form of its own for each row.
    const auto form = [](char row) {
        const std::string name = std::string("carol") + row;
        return multipartBody({{"reqUsername", name},
                              {"password", "pw"},
                              {"nickname", name},
                              {"reqDevice", "d"},
                              {"ver", "1"}});
    };
    const auto chunked = [](const std::string& body) {
        std::string chunks;
        for (size_t at = 0; at < body.size(); at += 40) {
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", std::min<size_t>(40, body.size() - at));
            chunks += size + body.substr(at, 40) + "\r\n";
        }
        return chunks;
    };
    const std::string head = "POST /Accounts/registerWithNickname HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: multipart/form-data; boundary=" +
                             std::string(cRawBoundary) + "\r\n";
    const auto length = [](const std::string& body) {
        return "Content-Length: " + std::to_string(body.size());
    };
    const std::string clock = "GET /Accounts/getTime HTTP/1.1\r\nHost: x\r\n\r\n";
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        int replies;
    } rows[] = {
        {"a declared length", {head + length(form('a')) + "\r\n\r\n" + form('a')}, 1},
        {"chunks", {head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(form('b')) + "0\r\n\r\n"},
         1},
        {"two requests in one send", {clock + clock}, 2},
        {"a few bytes at a time",
         {head.substr(0, 20), head.substr(20) + length(form('d')),
          "\r\n\r\n" + form('d').substr(0, 30), form('d').substr(30)},
         1},
    };
    for (const auto& row : rows) {
        const int fd = connectTo(server->port());
        ASSERT_GE(fd, 0);
        for (const std::string& piece : row.pieces) {
            sendAll(fd, piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Every reply, until the server closes after the client's end.
        shutdown(fd, SHUT_WR);
        std::string replies;
        char buffer[4096];
        pollfd entry{fd, POLLIN, 0};
        for (ssize_t got = 1; got > 0 && poll(&entry, 1, 10000) > 0;)
            if ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
                replies.append(buffer, static_cast<size_t>(got));
        close(fd);
        int answered = 0;
        for (size_t at = 0; (at = replies.find("HTTP/1.1 200 OK", at)) != std::string::npos; ++at)
            ++answered;
        EXPECT_EQ(answered, row.replies) << row.name << ": " << replies;
        EXPECT_EQ(replies.find("MalformedForm"), std::string::npos) << row.name;
    }
}
