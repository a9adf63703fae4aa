#include "tools/server/ConnectionStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

thread_local bool tOverByteLimit = false;
thread_local bool tCloseAfterReply = false;
// Set once the request's headers have been read (dropServedHeaders).
thread_local bool tHeadersRead = false;
// The bytes of the calling worker's request read so far.
thread_local size_t tRequestBytes = 0;
thread_local std::function<void()> tAfterReply;

void runAfterReply() {
    if (tAfterReply) {
        const std::function<void()> done = std::move(tAfterReply);
        tAfterReply = nullptr;
        done();
    }
}

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for events or deadline passes.
bool waitReady(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{socket, events, 0};
        const int ready =
            poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

void addressOf(int socket, bool peer, std::string& ip, int& port) {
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
    ip = text;
}

// The TLS handshake within deadline on the non-blocking socket.
bool acceptTls(SSL* ssl, int socket, Clock::time_point deadline) {
    for (;;) {
        const int result = SSL_accept(ssl);
        if (result == 1)
            return true;
        const int error = SSL_get_error(ssl, result);
        if (error == SSL_ERROR_WANT_READ) {
            if (!waitReady(socket, POLLIN, deadline))
                return false;
        } else if (error == SSL_ERROR_WANT_WRITE) {
            if (!waitReady(socket, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
}

} // namespace

bool requestOverByteLimit() {
    return tOverByteLimit;
}

size_t requestBytesRead() {
    return tRequestBytes;
}

void closeAfterReply() {
    tCloseAfterReply = true;
}

void afterReply(std::function<void()> done) {
    runAfterReply();
    tAfterReply = std::move(done);
}

ConnectionStream::ConnectionStream(int socket, SSL* ssl, const ConnectionLimits& limits)
    : mSocket(socket), mSsl(ssl), mLimits(limits) {
    mReadDeadline = Clock::now() + mLimits.idle;
    mWriteDeadline = mReadDeadline;
}

bool ConnectionStream::beginRequest() {
    runAfterReply();
    const Clock::time_point idleEnd = Clock::now() + mLimits.idle;
    if (mBufferStart == mBufferEnd) {
        // One byte read ahead, so that a TLS record is taken whole.
        const ssize_t got = transfer(mBuffer, sizeof mBuffer, true, idleEnd);
        if (got <= 0)
            return false;
        mBufferStart = 0;
        mBufferEnd = static_cast<size_t>(got);
    }
    mReadDeadline = Clock::now() + mLimits.arrival;
    mRequestBytes = mBufferEnd - mBufferStart;
    tRequestBytes = mRequestBytes;
    mWriting = false;
    tOverByteLimit = false;
    tCloseAfterReply = false;
    tHeadersRead = false;
    return true;
}

bool ConnectionStream::is_readable() const {
    if (mBufferStart < mBufferEnd || (mSsl != nullptr && SSL_pending(mSsl) > 0))
        return true;
    return waitReady(mSocket, POLLIN, mReadDeadline);
}

bool ConnectionStream::is_writable() const {
    return waitReady(mSocket, POLLOUT, mWriting ? mWriteDeadline : Clock::now() + mLimits.reply);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (size == 0)
        return 0;
    if (mBufferStart == mBufferEnd) {
        const size_t cap = tHeadersRead ? mLimits.maxRequestBytes
                                        : std::min(mLimits.maxHeaderBytes, mLimits.maxRequestBytes);
        if (mRequestBytes >= cap) {
            tOverByteLimit = true;
            return -1;
        }
        const size_t room = cap - mRequestBytes;
        // Large reads go straight to the caller; small ones (httplib reads
        // the header a byte at a time) through the buffer.
        if (size >= sizeof mBuffer) {
            const ssize_t got = transfer(ptr, std::min(size, room), true, mReadDeadline);
            if (got > 0)
                mRequestBytes += static_cast<size_t>(got);
            tRequestBytes = mRequestBytes;
            return got;
        }
        const ssize_t got =
            transfer(mBuffer, std::min(sizeof mBuffer, room), true, mReadDeadline);
        if (got <= 0)
            return got;
        mRequestBytes += static_cast<size_t>(got);
        tRequestBytes = mRequestBytes;
        mBufferStart = 0;
        mBufferEnd = static_cast<size_t>(got);
    }
    const size_t count = std::min(size, mBufferEnd - mBufferStart);
    std::memcpy(ptr, mBuffer + mBufferStart, count);
    mBufferStart += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (!mWriting) {
        mWriting = true;
        mWriteDeadline = Clock::now() + mLimits.reply;
    }
    size_t written = 0;
    while (written < size) {
        const ssize_t sent =
            transfer(const_cast<char*>(ptr) + written, size - written, false, mWriteDeadline);
        if (sent <= 0)
            return -1;
        written += static_cast<size_t>(sent);
    }
    return static_cast<ssize_t>(written);
}

ssize_t ConnectionStream::transfer(char* ptr, size_t size, bool reading,
                                   Clock::time_point deadline) {
    size = std::min<size_t>(size, INT_MAX);
    for (;;) {
        short waitFor = reading ? POLLIN : POLLOUT;
        if (mSsl != nullptr) {
            const int count = static_cast<int>(size);
            const int result = reading ? SSL_read(mSsl, ptr, count) : SSL_write(mSsl, ptr, count);
            if (result > 0)
                return result;
            const int error = SSL_get_error(mSsl, result);
            if (error == SSL_ERROR_ZERO_RETURN)
                return 0;
            if (error == SSL_ERROR_WANT_READ)
                waitFor = POLLIN;
            else if (error == SSL_ERROR_WANT_WRITE)
                waitFor = POLLOUT;
            else
                return -1;
        } else {
            const ssize_t result =
                reading ? recv(mSocket, ptr, size, 0) : send(mSocket, ptr, size, MSG_NOSIGNAL);
            if (result >= 0)
                return result;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return -1;
        }
        if (!waitReady(mSocket, waitFor, deadline))
            return -1;
    }
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    addressOf(mSocket, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    addressOf(mSocket, false, ip, port);
}

void dropServedHeaders(httplib::Request& request) {
    tHeadersRead = true;
    request.ranges.clear();
    for (const char* name : {"Range", "If-Range", "Accept-Encoding", "Content-Encoding"})
        request.headers.erase(name);
}

void refuseConnection(int socket, bool plain) {
    if (plain) {
        static constexpr std::string_view cReply =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/xml\r\n"
            "Content-Length: 33\r\nConnection: close\r\n\r\n<Error>TooManyConnections</Error>";
        [[maybe_unused]] const ssize_t sent =
            send(socket, cReply.data(), cReply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    shutdown(socket, SHUT_RDWR);
    close(socket);
}

void serveBoundedConnection(int socket, SSL_CTX* ctx, const ConnectionLimits& limits,
                            const std::function<bool()>& running,
                            const std::function<bool(httplib::Stream&, bool, bool&)>& process) {
    const int flags = fcntl(socket, F_GETFL, 0);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    SSL* ssl = nullptr;
    bool ready = true;
    if (ctx != nullptr) {
        ssl = SSL_new(ctx);
        ready = ssl != nullptr && SSL_set_fd(ssl, socket) == 1 &&
                acceptTls(ssl, socket, Clock::now() + limits.idle);
    }
    if (ready) {
        ConnectionStream stream(socket, ssl, limits);
        for (size_t served = 0; served < limits.requestsPerConnection && running(); ++served) {
            if (!stream.beginRequest())
                break;
            bool closed = false;
            const bool last = served + 1 == limits.requestsPerConnection;
            if (!process(stream, last, closed) || closed || tCloseAfterReply)
                break;
        }
    }
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    runAfterReply();
    if (tCloseAfterReply) {
        // The refused body may still be coming: closing on it would reset
        // the connection before the peer has read the refusal. The rest is
        // read and dropped for a second at most.
        shutdown(socket, SHUT_WR);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
        char scrap[16384];
        while (waitReady(socket, POLLIN, end) && recv(socket, scrap, sizeof scrap, 0) > 0) {
        }
    }
    tOverByteLimit = false;
    tCloseAfterReply = false;
    shutdown(socket, SHUT_RDWR);
    close(socket);
}
