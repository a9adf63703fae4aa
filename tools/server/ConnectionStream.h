#pragma once

// The loopback server's connections. httplib's own loop bounds each read by a
// time-out, so a client that sends a header line now and then holds a worker
// for as long as it likes, and a chunked body has no size limit. Here each
// connection runs through a ConnectionStream: a request must start within the
// idle bound and arrive whole (request line, headers and body) within the
// arrival bound, its bytes are capped, whatever its framing, and a reply must
// be taken within the reply bound. The socket is non-blocking, so neither a
// half-sent TLS record nor a client that stops reading can block a worker.
//
// BoundedServer<httplib::Server> and BoundedServer<httplib::SSLServer> run
// every accepted connection that way, on a pool of cWorkers threads, of
// which one peer address holds cWorkersPerAddress at most: a connection
// beyond that is answered 503 at once, unread, and closed, so that slow or
// idle sockets from one address leave the other players the rest.

#include "tools/server/ConnectionLimits.h"
#include "tools/server/PeerLimits.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

// True when the request that the calling worker thread reads went over its
// byte cap (the handler then answers 413).
bool requestOverByteLimit();
// The bytes of the request that the calling worker reads, read so far
// (line, headers and body as they came, framing included).
size_t requestBytesRead();
// Ends the calling worker's connection once its reply is written: the
// handler refused a body it has not read.
void closeAfterReply();
// Runs done once the calling worker's reply has been written or given up
// (when the connection's next request begins, or the connection ends).
void afterReply(std::function<void()> done);

class ConnectionStream final : public httplib::Stream {
public:
    // ssl: the connection's TLS session once its handshake is done, or null.
    ConnectionStream(int socket, SSL* ssl, const ConnectionLimits& limits);

    // Waits for the next request's first byte within the idle bound and
    // starts its bounds; false when none came or the peer closed.
    bool beginRequest();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return mSocket; }

private:
    using Clock = std::chrono::steady_clock;
    // Reads or writes at most size bytes from or to the peer, waiting until
    // deadline; -1 on failure or time-out, 0 when the peer closed.
    ssize_t transfer(char* ptr, size_t size, bool reading, Clock::time_point deadline);

    int mSocket;
    SSL* mSsl;
    ConnectionLimits mLimits;
    Clock::time_point mReadDeadline;
    Clock::time_point mWriteDeadline;
    bool mWriting = false;
    size_t mRequestBytes = 0;
    char mBuffer[4096];
    size_t mBufferStart = 0;
    size_t mBufferEnd = 0;
};

// Closes a connection that its address may not have; with plain, first
// answers it 503 ("TooManyConnections") if the socket takes that at once.
void refuseConnection(int socket, bool plain);

// httplib's server (plain or TLS) with every connection bounded as above.
template <typename Base>
class BoundedServer : public Base {
public:
    static constexpr size_t cWorkers = 64;
    static constexpr size_t cWorkersPerAddress = 16;

    template <typename... Args>
    explicit BoundedServer(const ConnectionLimits& limits, Args&&... args)
        : Base(std::forward<Args>(args)...), mLimits(limits) {
        this->new_task_queue = [] { return new httplib::ThreadPool(cWorkers); };
    }

    // Once bound: lets the system queue as many connections as it takes
    // (httplib asks for 5), so that a burst of them is accepted and sorted
    // here instead of waiting out the client's retries.
    void widenBacklog() { listen(this->svr_sock_, SOMAXCONN); }

private:
    bool process_and_close_socket(int socket) override {
        const std::string address = peerAddress(socket);
        if (!mPeers.enter(address)) {
            refuseConnection(socket, !std::is_base_of_v<httplib::SSLServer, Base>);
            return true;
        }
        SSL_CTX* ctx = nullptr;
        if constexpr (std::is_base_of_v<httplib::SSLServer, Base>)
            ctx = this->ssl_context();
        runConnection(socket, ctx);
        mPeers.leave(address);
        return true;
    }
    void runConnection(int socket, SSL_CTX* ctx);

    ConnectionLimits mLimits;
    PeerSlots mPeers{cWorkersPerAddress};
};


// Drops what httplib would act on by itself from a request's headers: the
// service serves no byte ranges (httplib would build one copy of the reply
// per range asked for), compresses no reply and takes no compressed body
// (httplib would inflate it without bound). Called once the headers are
// read: from then on the request may take its whole byte cap, before that
// only maxHeaderBytes.
void dropServedHeaders(httplib::Request& request);

// Runs one accepted connection: the TLS handshake when ctx is given, then up
// to requestsPerConnection requests, each within the limits, while running()
// holds; closes the socket. process(stream, closeConnection, closed) handles
// one request (httplib's process_request) and gives false to end the
// connection.
void serveBoundedConnection(int socket, SSL_CTX* ctx, const ConnectionLimits& limits,
                            const std::function<bool()>& running,
                            const std::function<bool(httplib::Stream&, bool, bool&)>& process);

template <typename Base>
void BoundedServer<Base>::runConnection(int socket, SSL_CTX* ctx) {
    serveBoundedConnection(
        socket, ctx, mLimits, [this] { return this->svr_sock_ != INVALID_SOCKET; },
        [this](httplib::Stream& stream, bool closeConnection, bool& closed) {
            return this->process_request(stream, closeConnection, closed, &dropServedHeaders);
        });
}
