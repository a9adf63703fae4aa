#pragma once

// Our own stand-in for the game's web service, over HTTP or HTTPS on a local
// port: what the tests, the README's main job and CI talk to.
//
// Tests may have every request kept (path, method, headers, form parts in
// arrival order) and wait for a number of them; the server otherwise keeps
// none. A request whose signature "h" does not match is answered with an
// "Error" reply. Then a reply scripted for the path, if any is queued, is
// given (status, body, delay, or a dropped connection); otherwise a path the
// client signs without its signature is refused, and the path's handler
// answers from the database in one transaction (a read snapshot of its own
// for the list poll, a game's state and the clock, which only read). Only
// GET and POST are served (405 otherwise, before the body is read). A
// malformed form is answered with 400, a request over the size limit with
// 413, and one whose body the server has no room for now with 503
// ("ServerBusy"): request bytes hold 256 MB at once at most, 80 MB of them
// for one peer address, besides the first 16 KB of each, judged by a
// declared length before the body is read, as a chunked body arrives
// otherwise (ConnectionLoop.h). Replies over 64 KB are held within 256 MB,
// 128 MB for one address, from before what they are built from is read
// (RouteContext::reserveReply) until they are taken; beyond that a request
// is answered 503 too. One peer address may fail 10 logins, make 10
// registrations and 5 password changes at once, then one more every 6 s,
// 30 s and 30 s: beyond that a login is refused ("LoginError") and a
// registration or change too ("RegisterError") before any password is
// hashed; a change is hashed only for a known auth key. An option text
// (Server.cfg) that selects the turn record submit, which the routes
// refuse, is refused at start. With a bot, every committed request wakes
// it.

#include "tools/server/ConnectionLimits.h"
#include "tools/server/PeerLimits.h"
#include "tools/server/ServerBot.h"
#include "tools/server/ServerDatabase.h"
#include "tools/server/ServerRoutes.h"

#include <chrono>
#include <optional>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ReplyReservation;

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

struct LoopbackServerOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::filesystem::path database = ":memory:";
    std::filesystem::path seed;           // applied to a new database only
    std::filesystem::path tlsCertificate; // both set: HTTPS
    std::filesystem::path tlsKey;
    // The opponent bot's nickname; empty: no bot. The bot plays with the
    // rules on the content the process has loaded (ServerContent.h).
    std::string bot;
    // Keeps every request, bodies included, for requests(): for tests.
    bool keepRequests = false;
    // How long a request may take to start and to arrive, and a reply to be
    // taken (the byte cap is the server's own).
    ConnectionLimits limits;
    // The civ names games may take; empty: those of the content the process
    // has loaded (SettingsManager), if any, taken at start.
    std::vector<std::string> civs;
    // A server checks every state a route stores with the rules on the
    // content the process has loaded (ServerContent.h), and does not start
    // without it. Set, it starts without content and then stores states
    // unchecked: for tests of the framing and the routes with stand-in
    // states only; tarnwick-server never sets it.
    bool startWithoutContent = false;
};

// A reply given instead of the handler's, once.
struct ScriptedReply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool dropConnection = false; // close the connection without a reply
};

class LoopbackServer {
public:
    explicit LoopbackServer(LoopbackServerOptions options = {});
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    // Opens the database and starts listening; false with error() on failure.
    bool start();
    void stop();
    const std::string& error() const { return mError; }
    int port() const { return mPort; }
    // "http://host:port/" (or https).
    std::string baseUrl() const;

    // Queues a reply for path (without its leading '/').
    void script(const std::string& path, ScriptedReply reply);
    // The requests kept (see keepRequests), in arrival order.
    std::vector<ReceivedRequest> requests() const;
    // Waits until count requests have arrived; false after timeout.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    ServerDatabase& database() { return mDatabase; }
    // The bytes of request bodies held now beyond each one's first
    // megabyte.
    size_t heldBodyBytes() const { return mBodies.held(); }
    // The bytes of replies over a megabyte not yet taken by their clients.
    size_t heldReplyBytes() const { return mReplies.held(); }
    // Null without a bot.
    ServerBot* bot() { return mBot.get(); }

private:
    void handle(const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader* content);
    // The reply to a request whose signature holds; scripted is the reply
    // scripted for it, if any.
    ServerReply answer(const ReceivedRequest& request, std::optional<ScriptedReply> scripted,
                       bool& dropped, ReplyReservation& replies);
    // Sleeps for delay or until the server stops; false when stopped.
    bool waitOrStop(std::chrono::milliseconds delay);

    LoopbackServerOptions mOptions;
    ServerDatabase mDatabase;
    ServerRoutes mRoutes;
    std::unique_ptr<ServerBot> mBot;
    std::unique_ptr<httplib::Server> mServer;
    std::thread mListener;
    int mPort = 0;
    std::string mError;

    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    std::vector<ReceivedRequest> mRequests;
    size_t mRequestCount = 0;
    std::map<std::string, std::deque<ScriptedReply>, std::less<>> mScripted;
    std::vector<std::string> mCivs;
    bool mStopping = false;

    // Per peer address: failed logins (a password guessed) and
    // registrations.
    RateLimiter mFailedLogins{10, std::chrono::seconds(6)};
    RateLimiter mRegistrations{10, std::chrono::seconds(30)};
    // Per peer address: password changes of a known auth key (each hashes
    // the new password).
    RateLimiter mPasswordChanges{5, std::chrono::seconds(30)};
    // The request bodies, and the replies not yet taken, held at once
    // (LoopbackServer.cpp).
    ByteBudget mBodies;
    ByteBudget mReplies;
};
