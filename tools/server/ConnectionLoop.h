#pragma once

// The loopback server's connections, in front of its workers. One thread
// watches every connection (epoll): it makes the TLS handshake, reads each
// request until it has arrived whole (RequestFraming), and only then hands
// it to a worker (WorkerPool); once the worker is done, it writes the reply
// out. A slow or idle client therefore holds a connection, a few bytes and
// its share of the request budget, but never a worker, and the workers
// serve the requests that have arrived, in turn by address.
//
// A request must start within the idle bound (from the connection's start or
// the previous reply) and arrive whole within the arrival bound of its first
// byte, and a reply must be taken within the reply bound; each connection
// serves requestsPerConnection requests at most. Request bytes held beyond
// the first cFreeRequestBytes of each request are counted in the server's
// body budget as they come (a declared length at once): when the budget has
// no room, the request goes to the worker cut (NoRoom), which refuses it.
//
// One address holds cConnectionsPerAddress connections at most and all
// addresses maxConnections: a connection beyond that takes the place of the
// one of its address (or of the address holding most) that has waited
// longest without a byte moving, and one not in a worker; when there is
// none, it is closed unread (answered 503 "TooManyConnections" first over
// plain HTTP).

#include "tools/server/ConnectionLimits.h"
#include "tools/server/ConnectionStream.h"
#include "tools/server/PeerLimits.h"
#include "tools/server/RequestFraming.h"
#include "tools/server/WorkerPool.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class ConnectionLoop {
public:
    static constexpr size_t cConnectionsPerAddress = 64;
    static constexpr size_t cMaxConnections = 2048;
    // The workers, which only requests that have arrived whole reach: the
    // share of eight addresses at once. One client runs seven requests at
    // once at most (the main thread's, the list poll, matchmaking, chat,
    // news, colour and avatar), so the share leaves room for a few clients
    // behind one address; beyond it, an address's requests wait, and a free
    // worker goes to the waiting address that has used the least time.
    static constexpr size_t cWorkersPerAddress = 16;
    static constexpr size_t cWorkers = 8 * cWorkersPerAddress;
    static constexpr size_t cFreeRequestBytes = size_t(16) << 10;

    // Handles one request on the stream (httplib's process_request): false
    // to end the connection; closed is set when the request asked for that.
    using Process = std::function<bool(httplib::Stream& stream, bool last, bool& closed)>;

    // tls: the context for HTTPS, or null. bodies: the server's budget of
    // request bytes held at once.
    ConnectionLoop(const ConnectionLimits& limits, SSL_CTX* tls, ByteBudget& bodies,
                   Process process);
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;
    ~ConnectionLoop();

    // Takes an accepted socket over; from any thread.
    void add(int socket);
    // Ends the workers and the loop and closes every connection.
    void stop();

private:
    enum class Phase { Handshake, Waiting, Reading, Working, Writing, Draining };
    struct Connection {
        uint64_t id = 0;
        int socket = -1;
        SSL* ssl = nullptr;
        std::string address;
        Phase phase = Phase::Waiting;
        std::chrono::steady_clock::time_point deadline;
        // When a byte last moved, or the connection or its phase began.
        std::chrono::steady_clock::time_point progress;
        uint32_t events = 0; // what epoll watches for; 0: not registered
        std::string pending; // bytes read past the current request
        std::optional<RequestFraming> framing;
        HeldExchange exchange;
        size_t replyOffset = 0; // into the first block of the reply
        size_t reserved = 0;    // of the body budget
        size_t served = 0;
        size_t drained = 0;
        bool closeAfter = false;
        bool drop = false;
        std::function<void()> afterReply;
    };
    using Clock = std::chrono::steady_clock;

    void run();
    void admit(int socket);
    // The connection to close for a newcomer of address; null when none.
    Connection* victimFor(const std::string& address);
    // Runs work on the connection; closes it when memory runs out.
    void guarded(Connection& connection, const std::function<void(Connection&)>& work);
    void event(Connection& connection, uint32_t events);
    void handshake(Connection& connection);
    void readRequest(Connection& connection);
    // Takes data into the request; false when the connection was closed.
    bool take(Connection& connection, std::string_view data);
    bool cover(Connection& connection, size_t bytes);
    void dispatch(Connection& connection);
    void serve(Connection& connection);
    void finished(uint64_t id);
    void writeReply(Connection& connection);
    void startDrain(Connection& connection);
    void drain(Connection& connection);
    void sweep();
    void watch(Connection& connection, uint32_t events);
    void close(Connection& connection);
    // recv or SSL_read: > 0 bytes, 0 at the end, -1 on failure, -2 when
    // nothing is there yet.
    ssize_t receive(Connection& connection, char* buffer, size_t size);

    const ConnectionLimits mLimits;
    SSL_CTX* const mTls;
    ByteBudget& mBodies;
    const Process mProcess;
    size_t mMaxConnections = cMaxConnections;

    int mEpoll = -1;
    int mWake = -1;
    std::atomic<bool> mStopping{false};
    std::thread mThread;
    WorkerPool mWorkers{cWorkers, cWorkersPerAddress};

    // Handed over to the loop's thread.
    std::mutex mMutex;
    std::vector<int> mAccepted;
    std::vector<uint64_t> mFinished;

    // The loop's own.
    uint64_t mNextId = 1;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> mConnections;
    std::map<std::string, std::vector<Connection*>, std::less<>> mByAddress;
    Clock::time_point mLastSweep;
    // Connections to read again without an event (their TLS session holds
    // bytes already).
    std::vector<uint64_t> mAgain;
    std::array<char, 65536> mScratch{};
};
