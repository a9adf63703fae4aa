#pragma once

// httplib's server (plain or TLS) with its connections run by a
// ConnectionLoop instead of a thread each: httplib's own loop only accepts
// them, and its request handling runs on the loop's workers once a request
// has arrived whole.

#include "tools/server/ConnectionLoop.h"

#include <httplib.h>

#include <memory>
#include <type_traits>
#include <utility>

template <typename Base> class BoundedServer : public Base {
public:
    template <typename... Args>
    BoundedServer(const ConnectionLimits& limits, ByteBudget& bodies, Args&&... args)
        : Base(std::forward<Args>(args)...), mLimits(limits), mBodies(bodies) {
        // Made when listening starts, ended when it stops (httplib owns the
        // queue).
        this->new_task_queue = [this] { return new LoopQueue(*this); };
    }

    // Once bound: lets the system queue as many connections as it takes
    // (httplib asks for 5), so that a burst of them is accepted and sorted
    // here instead of waiting out the client's retries.
    void widenBacklog() { listen(this->svr_sock_, SOMAXCONN); }

private:
    // What httplib's accept loop hands each accepted socket to.
    class LoopQueue final : public httplib::TaskQueue {
    public:
        explicit LoopQueue(BoundedServer& server) : mServer(server) {
            SSL_CTX* tls = nullptr;
            if constexpr (std::is_base_of_v<httplib::SSLServer, Base>)
                tls = server.ssl_context();
            server.mLoop = std::make_unique<ConnectionLoop>(
                server.mLimits, tls, server.mBodies,
                [&server](httplib::Stream& stream, bool last, bool& closed) {
                    return server.process_request(stream, last, closed, &dropServedHeaders);
                });
        }
        // Runs process_and_close_socket below at once.
        void enqueue(std::function<void()> accepted) override { accepted(); }
        void shutdown() override { mServer.mLoop.reset(); }

    private:
        BoundedServer& mServer;
    };

    bool process_and_close_socket(int socket) override {
        mLoop->add(socket);
        return true;
    }

    ConnectionLimits mLimits;
    ByteBudget& mBodies;
    std::unique_ptr<ConnectionLoop> mLoop;
};
