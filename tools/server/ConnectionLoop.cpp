/*
 * Runs every accepted connection on one epoll thread and hands each complete request to a worker
 * pool, so a slow client never holds a thread. add() and finished() come from other threads: they
 * push onto mAccepted or mFinished under mMutex and wake the loop through the eventfd. Otherwise a
 * connection moves through its phases only on the loop thread: TLS handshake, Waiting, Reading
 * (bytes fed to RequestFraming and stored in blocks, with body room reserved from the ByteBudget),
 * Working (owned by a worker running mProcess), Writing, then Waiting again or Draining and close.
 * While Working, the loop neither watches, sweeps nor evicts the connection, so the worker's
 * pointer stays valid.
 */
#include "tools/server/ConnectionLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

// Blocks of a request as it is read.
constexpr size_t cRequestBlock = size_t(256) << 10;
// Body bytes are counted in the budget in steps of this.
constexpr size_t cBudgetStep = size_t(1) << 20;
// After a reply that ends the connection, what still comes is read and
// dropped for this long (or this many bytes, so that a client sending
// without end does not keep the loop busy), so that closing on unread bytes
// does not reset the connection before the client has the reply.
constexpr auto cDrainTime = std::chrono::seconds(1);
constexpr size_t cDrainBytes = size_t(256) << 10;
// What is read from one connection before the others get their turn.
constexpr size_t cReadTurn = size_t(256) << 10;
// How often the deadlines are looked at.
constexpr auto cSweepEvery = std::chrono::milliseconds(100);

// The epoll id of the eventfd, so connection ids must differ from it.
constexpr uint64_t cWakeId = 0;

// Fills the peer or local end of a socket; when the lookup fails, ip is empty and port is -1.
void ipAndPort(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int result = peer ? getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                            : getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ip.clear();
    port = -1;
    if (result != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in.sin6_addr, text, sizeof text);
        port = ntohs(in.sin6_port);
    }
    // text starts zeroed, so a family other than IPv4 or IPv6 leaves ip empty while port keeps -1.
    ip = text;
}

// Closes a connection there is no room for; over plain HTTP, answers it 503
// first if the socket takes that at once.
void refuseConnection(int socket, bool plain) {
    // Only a plain client can read this text; a TLS client expects a handshake first. MSG_DONTWAIT
    // keeps the refusal from blocking the loop.
    if (plain) {
        static constexpr std::string_view cReply =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/xml\r\n"
            "Content-Length: 33\r\nConnection: close\r\n\r\n<Error>TooManyConnections</Error>";
        [[maybe_unused]] const ssize_t sent =
            send(socket, cReply.data(), cReply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // shutdown before close so the peer sees the end even if the 503 was not sent.
    shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

} // namespace

ConnectionLoop::ConnectionLoop(const ConnectionLimits& limits, SSL_CTX* tls, ByteBudget& bodies,
                               Process process)
    : mLimits(limits), mTls(tls), mBodies(bodies), mProcess(std::move(process)) {
    // Below the descriptors the process may open, leaving some for the
    // database, the listening socket and the rest.
    rlimit files{};
    // For example, with a soft limit of 1024 the cap becomes at most 896, and with a limit of 100
    // it becomes 16; an unlimited or unreadable limit keeps the default.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        mMaxConnections = std::min<size_t>(
            mMaxConnections, files.rlim_cur > 128 ? static_cast<size_t>(files.rlim_cur) - 128 : 16);
    // A write to the eventfd by add(), finished() or stop() makes epoll_wait return under cWakeId.
    mEpoll = epoll_create1(EPOLL_CLOEXEC);
    mWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = cWakeId;
    epoll_ctl(mEpoll, EPOLL_CTL_ADD, mWake, &wake);
    mLastSweep = Clock::now();
    // Started last, once the epoll set and the eventfd exist.
    mThread = std::thread([this] { run(); });
}

ConnectionLoop::~ConnectionLoop() {
    // stop() is idempotent, so an earlier explicit stop is fine; the descriptors close only after
    // the loop thread has ended.
    stop();
    ::close(mWake);
    ::close(mEpoll);
}

// Called from httplib's accept thread; from here the loop owns the socket and closes it.
void ConnectionLoop::add(int socket) {
    {
        const std::lock_guard lock(mMutex);
        mAccepted.push_back(socket);
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(mWake, &one, sizeof one);
}

void ConnectionLoop::stop() {
    // Only the first caller does the work.
    if (mStopping.exchange(true))
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(mWake, &one, sizeof one);
    // Joined before mConnections is touched, since the loop thread uses it without a lock.
    if (mThread.joinable())
        mThread.join();
    // The requests in a worker end first: their connections are closed
    // below.
    mWorkers.stop();
    // Every remaining connection gives back its TLS session, socket, reply callback and budget, as
    // close() does.
    for (auto& [id, connection] : mConnections) {
        if (connection->ssl != nullptr)
            SSL_free(connection->ssl);
        ::close(connection->socket);
        if (connection->afterReply)
            connection->afterReply();
        mBodies.release(connection->address, connection->reserved);
    }
    mConnections.clear();
    mByAddress.clear();
    // Sockets added after the last wake are still queued; add() may run concurrently, hence the
    // lock.
    const std::lock_guard lock(mMutex);
    for (const int socket : mAccepted)
        ::close(socket);
    mAccepted.clear();
}

// Each round reads the TLS connections carried over from the last round, handles the ready
// descriptors, then checks deadlines at most once per cSweepEvery.
void ConnectionLoop::run() {
    std::array<epoll_event, 256> events{};
    while (!mStopping) {
        // Zero timeout when mAgain holds connections with buffered TLS data, so they are read
        // without waiting; otherwise the timeout bounds how late a deadline is noticed.
        const int count = epoll_wait(mEpoll, events.data(), static_cast<int>(events.size()),
                                     mAgain.empty() ? static_cast<int>(cSweepEvery.count()) : 0);
        // Swapped out first, so readRequest can queue the same connection again for the next
        // round.
        std::vector<uint64_t> again;
        again.swap(mAgain);
        for (const uint64_t id : again) {
            const auto found = mConnections.find(id);
            // The connection may have closed or moved on since it was queued.
            if (found != mConnections.end() &&
                (found->second->phase == Phase::Waiting || found->second->phase == Phase::Reading))
                guarded(*found->second, [&](Connection& connection) { readRequest(connection); });
        }
        for (int i = 0; i < count && !mStopping; ++i) {
            // (epoll_event is packed: its fields are copied, not referred to.)
            const uint64_t id = events[i].data.u64;
            const uint32_t ready = events[i].events;
            if (id == cWakeId) {
                // One read empties the eventfd counter however many writes came before it.
                uint64_t value = 0;
                [[maybe_unused]] const ssize_t got = read(mWake, &value, sizeof value);
                std::vector<int> accepted;
                std::vector<uint64_t> finished;
                {
                    const std::lock_guard lock(mMutex);
                    accepted.swap(mAccepted);
                    finished.swap(mFinished);
                }
                // A dropped exchange closes without a reply; otherwise the worker's reply is
                // written under the reply deadline.
                for (const uint64_t done : finished) {
                    const auto found = mConnections.find(done);
                    if (found == mConnections.end())
                        continue;
                    Connection& connection = *found->second;
                    if (connection.drop) {
                        close(connection);
                        continue;
                    }
                    connection.phase = Phase::Writing;
                    connection.progress = Clock::now();
                    connection.deadline = connection.progress + mLimits.reply;
                    writeReply(connection);
                }
                for (const int socket : accepted)
                    admit(socket);
                continue;
            }
            // An id closed earlier in this batch is no longer found and is skipped.
            const auto found = mConnections.find(id);
            if (found != mConnections.end())
                guarded(*found->second, [&](Connection& connection) { event(connection, ready); });
        }
        if (Clock::now() - mLastSweep >= cSweepEvery)
            sweep();
    }
}

// Only bad_alloc is caught. The connection is found again by id because work may already have
// closed and erased it before throwing.
void ConnectionLoop::guarded(Connection& connection, const std::function<void(Connection&)>& work) {
    const uint64_t id = connection.id;
    try {
        work(connection);
    } catch (const std::bad_alloc&) {
        // No memory for this connection's bytes: it ends, the server goes
        // on.
        const auto found = mConnections.find(id);
        if (found != mConnections.end())
            close(*found->second);
    }
}

// Non-blocking, since every read and write runs on the loop thread.
void ConnectionLoop::admit(int socket) {
    const int flags = fcntl(socket, F_GETFL, 0);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    const std::string address = peerAddress(socket);
    // Over the per-address or server-wide limit, an existing connection is evicted to make room;
    // if none can go, the new one is refused.
    if (mByAddress[address].size() >= cConnectionsPerAddress ||
        mConnections.size() >= mMaxConnections) {
        Connection* victim = victimFor(address);
        if (victim == nullptr) {
            // operator[] above created the entry; an address with no connections keeps none.
            if (mByAddress[address].empty())
                mByAddress.erase(address);
            refuseConnection(socket, mTls == nullptr);
            return;
        }
        close(*victim);
    }
    // Heap-owned so that the pointers in mByAddress and in worker jobs stay valid while
    // mConnections changes.
    auto owned = std::make_unique<Connection>();
    Connection& connection = *owned;
    connection.id = mNextId++;
    connection.socket = socket;
    connection.address = address;
    connection.progress = Clock::now();
    connection.deadline = connection.progress + mLimits.idle;
    ipAndPort(socket, true, connection.exchange.peerIp, connection.exchange.peerPort);
    ipAndPort(socket, false, connection.exchange.localIp, connection.exchange.localPort);
    mConnections.emplace(connection.id, std::move(owned));
    mByAddress[address].push_back(&connection);
    // Partial and moving writes let writeReply resume a TLS write from a new position in the
    // block.
    if (mTls != nullptr) {
        connection.ssl = SSL_new(mTls);
        if (connection.ssl == nullptr || SSL_set_fd(connection.ssl, socket) != 1) {
            close(connection);
            return;
        }
        SSL_set_mode(connection.ssl,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        SSL_set_accept_state(connection.ssl);
        connection.phase = Phase::Handshake;
        handshake(connection);
        return;
    }
    connection.phase = Phase::Waiting;
    watch(connection, EPOLLIN);
}

// If the address is at its own limit, its own connections are candidates; otherwise the server is
// full and the address holding most gives one (the first largest found wins ties). For example,
// with A holding 3 and B holding 5, a new client from C evicts from B. The candidate with the
// oldest progress is chosen; Working ones are never chosen, so this may return null.
ConnectionLoop::Connection* ConnectionLoop::victimFor(const std::string& address) {
    const std::vector<Connection*>* among = &mByAddress[address];
    if (among->size() < cConnectionsPerAddress) {
        // The whole server is full: the address that holds most gives one.
        for (const auto& [other, connections] : mByAddress)
            if (connections.size() > among->size())
                among = &connections;
    }
    Connection* victim = nullptr;
    for (Connection* connection : *among)
        if (connection->phase != Phase::Working &&
            (victim == nullptr || connection->progress < victim->progress))
            victim = connection;
    return victim;
}

void ConnectionLoop::event(Connection& connection, uint32_t events) {
    // A Working connection is not watched, so an event for it is ignored.
    switch (connection.phase) {
    case Phase::Handshake:
        handshake(connection);
        break;
    case Phase::Waiting:
    case Phase::Reading:
        // With TLS, EPOLLOUT matters too: receive() waits for writability when SSL_read needs to
        // write.
        if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 ||
            (connection.ssl != nullptr && (events & EPOLLOUT) != 0))
            readRequest(connection);
        break;
    case Phase::Writing:
        writeReply(connection);
        break;
    case Phase::Draining:
        drain(connection);
        break;
    case Phase::Working:
        break;
    }
}

void ConnectionLoop::handshake(Connection& connection) {
    const int result = SSL_do_handshake(connection.ssl);
    // On success, reading starts at once: request bytes may already be buffered behind the
    // handshake.
    if (result == 1) {
        connection.phase = Phase::Waiting;
        watch(connection, EPOLLIN);
        readRequest(connection);
        return;
    }
    const int error = SSL_get_error(connection.ssl, result);
    if (error == SSL_ERROR_WANT_READ)
        watch(connection, EPOLLIN);
    else if (error == SSL_ERROR_WANT_WRITE)
        watch(connection, EPOLLOUT);
    else
        close(connection);
}

// Returns the byte count, 0 at an orderly end, -2 when the socket must be waited on (the right
// event is then watched), and -1 on error.
ssize_t ConnectionLoop::receive(Connection& connection, char* buffer, size_t size) {
    if (connection.ssl != nullptr) {
        const int result =
            SSL_read(connection.ssl, buffer, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        if (result > 0)
            return result;
        const int error = SSL_get_error(connection.ssl, result);
        if (error == SSL_ERROR_ZERO_RETURN)
            return 0;
        if (error == SSL_ERROR_WANT_READ) {
            watch(connection, EPOLLIN);
            return -2;
        }
        if (error == SSL_ERROR_WANT_WRITE) {
            watch(connection, EPOLLOUT);
            return -2;
        }
        return -1;
    }
    const ssize_t result = recv(connection.socket, buffer, size, 0);
    if (result >= 0)
        return result;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -2 : -1;
}

// Bytes left from the previous request (pipelined) are taken first. Stop once take refuses, or
// once the request is complete and dispatched.
void ConnectionLoop::readRequest(Connection& connection) {
    if (!connection.pending.empty()) {
        const std::string pending = std::move(connection.pending);
        connection.pending.clear();
        if (!take(connection, pending) || connection.phase != Phase::Reading)
            return;
    }
    // turn counts bytes read, so one connection reads about cReadTurn plus one scratch buffer
    // before yielding.
    for (size_t turn = 0; turn < cReadTurn;) {
        const ssize_t got = receive(connection, mScratch.data(), mScratch.size());
        if (got == -2)
            return;
        // A zero-byte end or an error before a request is complete closes the connection.
        if (got <= 0) {
            close(connection);
            return;
        }
        turn += static_cast<size_t>(got);
        if (!take(connection, std::string_view(mScratch.data(), static_cast<size_t>(got))) ||
            connection.phase != Phase::Reading)
            return;
    }
    // The others' turn. A plain socket with more to read is reported again;
    // what the TLS session holds already is not, so it is read next round.
    if (connection.ssl != nullptr && SSL_pending(connection.ssl) > 0)
        mAgain.push_back(connection.id);
}

// Feeds bytes to the current request's framing and stores what belongs to it; bytes past its end
// wait in pending. Returns false when the connection was refused here.
bool ConnectionLoop::take(Connection& connection, std::string_view data) {
    const Clock::time_point now = Clock::now();
    connection.progress = now;
    // The first byte of the next request runs the previous reply's callback and starts a new
    // framing and arrival deadline.
    if (connection.phase == Phase::Waiting) {
        if (connection.afterReply) {
            const std::function<void()> done = std::move(connection.afterReply);
            connection.afterReply = nullptr;
            done();
        }
        connection.phase = Phase::Reading;
        connection.deadline = now + mLimits.arrival;
        connection.framing.emplace(mLimits.maxHeaderBytes, mLimits.maxBodyBytes);
        connection.exchange.cut = RequestCut::None;
    }
    RequestFraming& framing = *connection.framing;
    const size_t used = framing.feed(data);
    std::deque<std::string>& blocks = connection.exchange.request;
    // Stored in blocks of cRequestBlock: for example, 600 KiB arriving at once becomes blocks of
    // 256, 256 and 88 KiB.
    for (std::string_view rest = data.substr(0, used); !rest.empty();) {
        if (blocks.empty() || blocks.back().size() >= cRequestBlock)
            blocks.emplace_back();
        const size_t count = std::min(rest.size(), cRequestBlock - blocks.back().size());
        blocks.back().append(rest.substr(0, count));
        rest.remove_prefix(count);
    }
    connection.pending.append(data.substr(used));

    const RequestFraming::Outcome outcome = framing.outcome();
    // A reply made here, without a worker; the connection closes after it.
    const auto refuseAtOnce = [&](std::string_view reply) {
        connection.exchange.request.clear();
        connection.pending.clear();
        connection.exchange.reply.emplace_back(reply);
        connection.closeAfter = true;
        connection.phase = Phase::Writing;
        connection.deadline = now + mLimits.reply;
        writeReply(connection);
    };
    if (outcome == RequestFraming::Outcome::Conflicting) {
        // Where this request ends is not known: nothing after its head is
        // read as a request.
        static constexpr std::string_view cConflicting =
            "HTTP/1.1 400 Bad Request\r\nContent-Type: text/xml\r\n"
            "Content-Length: 31\r\nConnection: close\r\n\r\n<Error>MalformedRequest</Error>";
        refuseAtOnce(cConflicting);
        return false;
    }
    // A TooLarge request is dispatched without reserving room, since its body is cut anyway.
    if (outcome != RequestFraming::Outcome::TooLarge &&
        !cover(connection, framing.expectedBytes())) {
        if (!framing.headRead()) {
            // Not even the head has room: the connection is refused as it
            // stands.
            static constexpr std::string_view cBusy =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/xml\r\n"
                "Content-Length: 25\r\nConnection: close\r\n\r\n<Error>ServerBusy</Error>";
            refuseAtOnce(cBusy);
            return false;
        }
        // The head is known, so the handler gets the request marked as cut and can answer it.
        connection.exchange.cut = RequestCut::NoRoom;
        dispatch(connection);
        return true;
    }
    if (outcome == RequestFraming::Outcome::TooLarge)
        connection.exchange.cut = RequestCut::TooLarge;
    // An Open request waits for more bytes.
    if (outcome != RequestFraming::Outcome::Open)
        dispatch(connection);
    return true;
}

// The first cFreeRequestBytes of a request need no reservation; beyond that, room is reserved in
// whole cBudgetStep units. For example, 1 byte over reserves 1 MiB, and 1 MiB plus 1 byte over
// reserves 2 MiB.
bool ConnectionLoop::cover(Connection& connection, size_t bytes) {
    if (bytes <= cFreeRequestBytes + connection.reserved)
        return true;
    const size_t missing = bytes - cFreeRequestBytes - connection.reserved;
    const size_t step = (missing + cBudgetStep - 1) / cBudgetStep * cBudgetStep;
    if (!mBodies.reserve(connection.address, step))
        return false;
    connection.reserved += step;
    return true;
}

// No events for the connection while the worker owns it. The job's pointer stays valid because the
// loop closes no Working connection before mWorkers.stop().
void ConnectionLoop::dispatch(Connection& connection) {
    connection.phase = Phase::Working;
    watch(connection, 0);
    Connection* const job = &connection;
    mWorkers.post(connection.address, [this, job] {
        serve(*job);
        finished(job->id);
    });
}

// Runs on a worker thread. For example, with requestsPerConnection 5 and served 4, this request is
// the last one.
void ConnectionLoop::serve(Connection& connection) {
    HeldExchange& exchange = connection.exchange;
    bool ended = true;
    bool closed = false;
    bool readAll = false;
    try {
        ConnectionStream stream(exchange);
        const bool last = connection.served + 1 >= mLimits.requestsPerConnection;
        ended = !mProcess(stream, last, closed) || last;
        readAll = stream.readAll();
        connection.drop = ConnectionStream::dropping();
        // Any of these conditions closes after the reply: the handler or the limit ends the
        // connection, the stream asks to close, the body was not read to its end, or the request
        // was cut or not framed whole.
        connection.closeAfter = ended || closed || ConnectionStream::closing() || !readAll ||
                                exchange.cut != RequestCut::None ||
                                connection.framing->outcome() != RequestFraming::Outcome::Whole;
        connection.afterReply = ConnectionStream::takeAfterReply();
    } catch (const std::exception&) {
        // Out of memory while the reply was made or kept: the connection
        // ends without one.
        connection.drop = true;
        connection.afterReply = ConnectionStream::takeAfterReply();
        exchange.reply.clear();
    }
    exchange.request.clear();
    ++connection.served;
    // The request's bytes are gone, and what the handler made of them with
    // them.
    mBodies.release(connection.address, connection.reserved);
    connection.reserved = 0;
}

// Called on the worker thread; the loop picks the id up on its next wake.
void ConnectionLoop::finished(uint64_t id) {
    {
        const std::lock_guard lock(mMutex);
        mFinished.push_back(id);
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(mWake, &one, sizeof one);
}

// Writes blocks from replyOffset until the socket would block, then waits for the event it needs.
// A fully written reply leads either to draining or to waiting for the next request.
void ConnectionLoop::writeReply(Connection& connection) {
    std::deque<std::string>& blocks = connection.exchange.reply;
    while (!blocks.empty()) {
        const std::string& block = blocks.front();
        const char* data = block.data() + connection.replyOffset;
        const size_t size = block.size() - connection.replyOffset;
        ssize_t sent = 0;
        if (connection.ssl != nullptr) {
            const int result =
                SSL_write(connection.ssl, data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
            if (result <= 0) {
                const int error = SSL_get_error(connection.ssl, result);
                if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
                    watch(connection, error == SSL_ERROR_WANT_WRITE ? EPOLLOUT : EPOLLIN);
                    return;
                }
                close(connection);
                return;
            }
            sent = result;
        } else {
            sent = send(connection.socket, data, size, MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    watch(connection, EPOLLOUT);
                    return;
                }
                close(connection);
                return;
            }
        }
        connection.progress = Clock::now();
        connection.replyOffset += static_cast<size_t>(sent);
        // Only a finished block is dropped, so a partial write resumes where it stopped.
        if (connection.replyOffset == block.size()) {
            blocks.pop_front();
            connection.replyOffset = 0;
        }
    }
    // What waits for the reply to be taken runs when the next request
    // begins or the connection ends: the bytes written may still lie in the
    // system's buffers.
    if (connection.closeAfter) {
        startDrain(connection);
        return;
    }
    connection.phase = Phase::Waiting;
    connection.progress = Clock::now();
    connection.deadline = connection.progress + mLimits.idle;
    // Cleared so that take() builds a new framing for the next request.
    connection.framing.reset();
    watch(connection, EPOLLIN);
    // A request may have come behind the last one already (or be held by
    // the TLS session).
    readRequest(connection);
}

// The TLS close is sent once without waiting for the peer's answer, and the session is freed so
// draining reads raw bytes. SHUT_WR sends the end of the stream while reading goes on.
void ConnectionLoop::startDrain(Connection& connection) {
    if (connection.ssl != nullptr) {
        SSL_shutdown(connection.ssl);
        SSL_free(connection.ssl);
        connection.ssl = nullptr;
    }
    shutdown(connection.socket, SHUT_WR);
    connection.phase = Phase::Draining;
    connection.pending.clear();
    connection.deadline = Clock::now() + cDrainTime;
    watch(connection, EPOLLIN);
    drain(connection);
}

// Ends on the peer's close, an error, more than cDrainBytes, or the cDrainTime deadline checked by
// sweep.
void ConnectionLoop::drain(Connection& connection) {
    for (size_t turn = 0; turn < cReadTurn; turn += mScratch.size()) {
        const ssize_t got = recv(connection.socket, mScratch.data(), mScratch.size(), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0 || (connection.drained += static_cast<size_t>(got)) > cDrainBytes) {
            close(connection);
            return;
        }
    }
}

// Late connections are gathered first because close() erases from mConnections. Working ones have
// no deadline here.
void ConnectionLoop::sweep() {
    const Clock::time_point now = Clock::now();
    mLastSweep = now;
    std::vector<Connection*> late;
    for (auto& [id, connection] : mConnections)
        if (connection->phase != Phase::Working && connection->deadline <= now)
            late.push_back(connection.get());
    for (Connection* connection : late)
        close(*connection);
}

// The last set is cached; 0 means not in the epoll set, so the first nonzero set adds the socket
// and later ones modify it. The watch is level-triggered.
void ConnectionLoop::watch(Connection& connection, uint32_t events) {
    if (events == connection.events)
        return;
    epoll_event entry{};
    entry.events = events;
    entry.data.u64 = connection.id;
    if (events == 0)
        epoll_ctl(mEpoll, EPOLL_CTL_DEL, connection.socket, nullptr);
    else
        epoll_ctl(mEpoll, connection.events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.socket,
                  &entry);
    connection.events = events;
}

void ConnectionLoop::close(Connection& connection) {
    // Removed from epoll before the descriptor closes, so a reused descriptor number is not
    // confused with this one.
    watch(connection, 0);
    if (connection.ssl != nullptr)
        SSL_free(connection.ssl);
    ::close(connection.socket);
    if (connection.afterReply)
        connection.afterReply();
    mBodies.release(connection.address, connection.reserved);
    const auto list = mByAddress.find(connection.address);
    if (list != mByAddress.end()) {
        std::erase(list->second, &connection);
        if (list->second.empty())
            mByAddress.erase(list);
    }
    // Destroys the connection, so callers must not use it after close().
    mConnections.erase(connection.id);
}
