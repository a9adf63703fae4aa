// Headers the HTTP library would act on by itself, sent to a running
// tarnwick-server by a logged-in player on a game of its own: thousands of
// byte ranges, compressed replies asked for, a compressed body, megabytes of
// header lines. The server serves none of them: the reply is the plain one,
// whole, under its true length, and the server goes on answering.

#include "RawConnectionSupport.h"
#include "ServerProcessSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include <zlib.h>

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
