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
// - a reply larger than kMostProxiedReplyBytes, which ends as an empty 502.
//
// Only the absolute "http://" targets an engine sends a proxy are served;
// anything else (a page addressing the proxy itself) gets a 400. Requests of
// "https:" do not come here: their redirects are beyond the proxy's sight.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

namespace httplib {
class Client;
class Server;
struct Request;
struct Response;
} // namespace httplib

inline constexpr uint64_t kMostProxiedReplyBytes = 16 << 20;

// Whether a page may follow a redirect to that Location, read as the engine
// reads it: an address of http or https, or one relative to the request's
// own (which stays on http).
bool isWebRedirect(std::string_view location);

class PageProxy {
public:
    // Listens on a free loopback port; port() is 0 when it could not.
    PageProxy();
    // Cuts the requests under way short and stops.
    ~PageProxy();
    PageProxy(const PageProxy&) = delete;
    PageProxy& operator=(const PageProxy&) = delete;

    int port() const { return mPort; }
    // The redirects and the oversized replies refused since the last call;
    // from any thread.
    uint64_t takeRefusedRedirects() { return mRefusedRedirects.exchange(0); }
    uint64_t takeOversizedReplies() { return mOversizedReplies.exchange(0); }

private:
    void forward(const httplib::Request& request, httplib::Response& reply);

    std::unique_ptr<httplib::Server> mServer;
    std::thread mThread;
    int mPort = 0;
    std::atomic<uint64_t> mRefusedRedirects{0};
    std::atomic<uint64_t> mOversizedReplies{0};
    // The requests under way, cut short when the proxy stops.
    std::mutex mUpstreamMutex;
    std::set<httplib::Client*> mUpstreams;
    bool mStopping = false;
};
