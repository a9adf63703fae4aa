#include "platform/browser/PageProxy.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// How long the test sites' endless replies really go on: past any whole
// time the tests give the proxy, and short of the tests' own timeout.
constexpr auto kEndlessFor = 20s;

std::string gzipped(const std::string& text) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A site that drips its headers, a line every 50 ms, for kEndlessFor.
class DrippingSite {
public:
    DrippingSite() {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(mSocket, 64) != 0 ||
            getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { serve(); });
    }
    ~DrippingSite() {
        mStopping = true;
        mThread.join();
        for (std::thread& drip : mDrips)
            drip.join();
        close(mSocket);
    }
    int port() const { return mPort; }

private:
    void serve() {
        while (!mStopping) {
            pollfd ready{mSocket, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            const int connection = accept(mSocket, nullptr, nullptr);
            if (connection >= 0)
                mDrips.emplace_back([this, connection] { drip(connection); });
        }
    }
    void drip(int connection) {
        const auto end = std::chrono::steady_clock::now() + kEndlessFor;
        std::string line = "HTTP/1.1 200 OK\r\n";
        while (!mStopping && std::chrono::steady_clock::now() < end &&
               send(connection, line.data(), line.size(), MSG_NOSIGNAL) > 0) {
            line = "X-Drip: 1\r\n";
            std::this_thread::sleep_for(50ms);
        }
        const std::string last = "Content-Length: 0\r\n\r\n";
        send(connection, last.data(), last.size(), MSG_NOSIGNAL);
        close(connection);
    }

    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStopping{false};
    std::thread mThread;
    std::vector<std::thread> mDrips;
};

class PageProxyTest : public ::testing::Test {
protected:
    static constexpr const char* kText = "<html><body>the news of the day</body></html>";

    void SetUp() override {
        mSite.Get("/hello", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("hello", "text/plain");
        });
        mSite.Get("/gzip-unasked", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(gzipped(kText), "text/html");
            reply.set_header("Content-Encoding", "gzip");
        });
        mSite.Get("/zstd", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("(\xb5/\xfd not really", "text/html");
            reply.set_header("Content-Encoding", "zstd");
        });
        mSite.Get("/endless-body", [this](const httplib::Request&, httplib::Response& reply) {
            const auto end = std::chrono::steady_clock::now() + kEndlessFor;
            reply.set_chunked_content_provider("text/plain", [this, end](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(50ms);
                if (mStopping || std::chrono::steady_clock::now() >= end) {
                    sink.done();
                    return true;
                }
                return sink.write("x", 1);
            });
        });
        mSite.new_task_queue = [] { return new httplib::ThreadPool(64); };
        mSitePort = mSite.bind_to_any_port("127.0.0.1");
        ASSERT_GT(mSitePort, 0);
        mSiteThread = std::thread([this] { mSite.listen_after_bind(); });
    }
    void TearDown() override {
        mStopping = true;
        mSite.stop();
        mSiteThread.join();
    }

    // A GET of that site's path through the proxy, as the engine sends it.
    static httplib::Result get(const PageProxy& proxy, int sitePort, const std::string& path) {
        httplib::Client client("127.0.0.1", sitePort);
        client.set_proxy("127.0.0.1", proxy.port());
        client.set_read_timeout(60, 0);
        return client.Get(path);
    }

    httplib::Server mSite;
    int mSitePort = 0;
    std::thread mSiteThread;
    std::atomic<bool> mStopping{false};
};

// A site's own compression, asked for or not, reaches the engine decoded
// once, whatever the engine accepts; an encoding the proxy cannot decode
// is refused rather than passed on to be encoded again.
TEST_F(PageProxyTest, ASitesCompressionIsUndoneNeverDoubled) {
    PageProxy proxy;
    ASSERT_GT(proxy.port(), 0);
    for (const char* accepted : {"gzip, deflate", "br", "identity", ""}) {
        SCOPED_TRACE(std::string("the engine accepts \"") + accepted + "\"");
        httplib::Client client("127.0.0.1", mSitePort);
        client.set_proxy("127.0.0.1", proxy.port());
        httplib::Headers headers;
        if (*accepted)
            headers.emplace("Accept-Encoding", accepted);
        const httplib::Result result = client.Get("/gzip-unasked", headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, kText);
        EXPECT_LE(result->get_header_value_count("Content-Encoding"), 1u);
    }
    const httplib::Result odd = get(proxy, mSitePort, "/zstd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->status, 502);
    EXPECT_EQ(proxy.takeUndecodableReplies(), 1u);
}

// Replies that never end, whether the site drips its headers or its body,
// are cut off at the proxy's whole time; while they hang, the page's other
// loads are served at once.
TEST_F(PageProxyTest, EndlessRepliesAreCutOffAndHoldUpNoOtherLoad) {
    DrippingSite dripping;
    ASSERT_GT(dripping.port(), 0);
    // Whole times short enough for a test, long enough that every endless
    // request is surely under way before the first is cut off.
    const auto wholeTime = 8s;
    PageProxy proxy(wholeTime);
    ASSERT_GT(proxy.port(), 0);
    constexpr int kEndless = 24;
    std::atomic<int> ended{0};
    std::vector<int> statuses(kEndless, 0);
    std::vector<std::thread> frames;
    for (int i = 0; i < kEndless; ++i)
        frames.emplace_back([&, i] {
            const httplib::Result result = i % 2 == 0 ? get(proxy, mSitePort, "/endless-body")
                                                      : get(proxy, dripping.port(), "/");
            statuses[size_t(i)] = result ? result->status : -1;
            ++ended;
        });
    // Let the endless requests take their threads, then load something else.
    std::this_thread::sleep_for(500ms);
    const httplib::Result hello = get(proxy, mSitePort, "/hello");
    const int endedBeforeHello = ended;
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->status, 200);
    EXPECT_EQ(hello->body, "hello");
    EXPECT_EQ(endedBeforeHello, 0) << "the other load waited for endless ones to be cut off";
    for (std::thread& frame : frames)
        frame.join();
    for (int i = 0; i < kEndless; ++i)
        EXPECT_EQ(statuses[size_t(i)], 504) << (i % 2 == 0 ? "a dripping body" : "dripping headers");
    EXPECT_EQ(proxy.takeLateReplies(), uint64_t(kEndless));
}

} // namespace
