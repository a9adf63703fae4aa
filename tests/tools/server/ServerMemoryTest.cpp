// tarnwick-server's resident memory stays within a fixed bound however many
// large states are submitted: it keeps no request once it has answered it.
// The states are no game's, so each is read, refused by the rules' check and
// not stored.

#include "ServerProcessSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include <cstdio>
#include <cstdlib>

using ServerMemoryTest = ServerFolderTest;

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool cSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool cSanitized = true;
#else
constexpr bool cSanitized = false;
#endif
#else
constexpr bool cSanitized = false;
#endif
} // namespace

TEST_F(ServerMemoryTest, ResidentSizeStaysBoundedOverAHundredLargeSubmits) {
    const std::string seed =
        writeSeed("seed.xml",
                  "<ServerSeed>"
                  "<Account login='alice' password='pw' nickname='Alice'/>"
                  "<Account login='bob' password='pw' nickname='Bob'/>"
                  "<Game id='1' created='2026-03-01 10:00:00' creator='Alice' "
                  "turnPlayer='Alice' state='c3RhcnQ='>"
                  "<Player name='Alice' civ='orcs'/><Player name='Bob' civ='humans'/></Game>"
                  "</ServerSeed>")
            .string();
    // The sanitizer holds freed blocks back before it uses their memory
    // again (its quarantine, 256 MB unless set): the server's is made one the
    // warm-up fills, so that what grows after it is the server's own.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::string options = inherited != nullptr ? inherited : "";
    if (cSanitized)
        setenv("ASAN_OPTIONS", (options + ":quarantine_size_mb=16").c_str(), 1);
    ServerProcess server(
        {"--port", "0", "--db", (mFolder / "server.sqlite3").string(), "--seed", seed});
    if (cSanitized)
        setenv("ASAN_OPTIONS", options.c_str(), 1);
    const int port = server.readPort();
    ASSERT_GT(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    ServiceClient alice(url);
    ASSERT_TRUE(alice.login("alice", "pw"));

    // 2 MB states, each a little different, for Alice's turn.
    std::vector<uint8_t> state(2u << 20);
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<uint8_t>(i * 131 + (i >> 12));
    int count = 1;
    const auto submit = [&] {
        ++count;
        state[static_cast<size_t>(count)] ^= 0x5a;
        return submitState(alice, "1", 2, state).mText;
    };
    // Warm up: the database's cache and the allocator's pools fill first.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(submit(), "InvalidTurn");
    const long before = server.residentKib();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(submit(), "InvalidTurn") << "submit " << i;
    const long after = server.residentKib();
    std::printf("resident size: %ld KiB after the warm-up, %ld KiB after 100 submits of 2 MB\n",
                before, after);
    ASSERT_GT(before, 0);
    // Keeping the requests would add over 270 MB (each body is 2.7 MB).
    // The sanitizer's allocator keeps more for itself (about 50 MB here,
    // against 6 MB without it), still far below that.
    constexpr long cGrowthKib = cSanitized ? 128 * 1024 : 48 * 1024;
    EXPECT_LT(after - before, cGrowthKib);
}
