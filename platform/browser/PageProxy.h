#pragma once

// The page's road to plain-HTTP sites (the news and whatever it frames): a
// forwarding proxy on the loopback that the page's engine sends each of its
// "http:" requests through, served on threads of its own. Requests and
// replies pass unchanged but for what the engine must never be handed:
//
// - a redirect out of the web (a Location of "file:", of our own scheme, of
//   any scheme but http and https): the engine ends the page's web process
//   when a frame's load is redirected to a local file, before any policy of
//   ours is asked, so the reply becomes an empty 403 and the frame stays
//   blank;
// - a reply larger than kMostProxiedReplyBytes, which ends as an empty 502;
// - a reply that takes longer than its whole time, kWholeReplyTime from the
//   request to the reply's last byte, however slowly the site drips its
//   headers or its body: cut off, it ends as an empty 504;
// - a body in an encoding the proxy cannot decode (an empty 502): the site's
//   own compression, asked for or not, is undone, so that the engine gets
//   the body in the one encoding the proxy's server gives it.
//
// Its threads leave room for more requests than a page makes at once, so
// that a few frames that never end hold up none of the page's other loads
// for longer than their whole time.
//
// Only the absolute "http://" targets an engine sends a proxy are served;
// anything else (a page addressing the proxy itself) gets a 400. Requests of
// "https:" do not come here: their redirects are beyond the proxy's sight.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace httplib {
class Client;
class Server;
struct Request;
struct Response;
} // namespace httplib

inline constexpr uint64_t kMostProxiedReplyBytes = 16 << 20;
inline constexpr std::chrono::milliseconds kWholeReplyTime{30000};

// Whether a page may follow a redirect to that Location, read as the engine
// reads it: an address of http or https, or one relative to the request's
// own (which stays on http).
bool isWebRedirect(std::string_view location);

class PageProxy {
public:
    // Listens on a free loopback port; port() is 0 when it could not.
    explicit PageProxy(std::chrono::milliseconds wholeReplyTime = kWholeReplyTime);
    // Cuts the requests under way short and stops.
    ~PageProxy();
    PageProxy(const PageProxy&) = delete;
    PageProxy& operator=(const PageProxy&) = delete;

    int port() const { return mPort; }
    // The redirects, the oversized, late and undecodable replies refused
    // since the last call; from any thread.
    uint64_t takeRefusedRedirects() { return mRefusedRedirects.exchange(0); }
    uint64_t takeOversizedReplies() { return mOversizedReplies.exchange(0); }
    uint64_t takeLateReplies() { return mLateReplies.exchange(0); }
    uint64_t takeUndecodableReplies() { return mUndecodableReplies.exchange(0); }

private:
    struct Upstream {
        std::chrono::steady_clock::time_point deadline;
        bool cut = false;
    };

    void forward(const httplib::Request& request, httplib::Response& reply);
    // Cuts off each request past its deadline, until the proxy stops.
    void watchDeadlines();

    const std::chrono::milliseconds mWholeReplyTime;
    std::unique_ptr<httplib::Server> mServer;
    std::thread mThread;
    int mPort = 0;
    std::atomic<uint64_t> mRefusedRedirects{0};
    std::atomic<uint64_t> mOversizedReplies{0};
    std::atomic<uint64_t> mLateReplies{0};
    std::atomic<uint64_t> mUndecodableReplies{0};
    // The requests under way, cut short at their deadline or when the proxy
    // stops.
    std::mutex mUpstreamMutex;
    std::condition_variable mUpstreamsChanged;
    std::map<httplib::Client*, Upstream> mUpstreams;
    std::thread mWatchThread;
    bool mStopping = false;
};
