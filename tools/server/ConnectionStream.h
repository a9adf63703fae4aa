#pragma once

// One request as a worker of the loopback server sees it. The connection
// loop (ConnectionLoop.h) reads each request whole before a worker takes it,
// and writes each reply out after the worker is done: a worker never waits
// on a socket, so a slow or idle client holds none. The worker runs httplib's
// request handling on a ConnectionStream, which reads the request's bytes
// from memory (freeing them as they are read) and keeps the reply's bytes
// for the loop.
//
// The functions below speak of the request the calling worker handles.

#include <httplib.h>

#include <deque>
#include <functional>
#include <string>

// Where the loop stopped reading a request before its end.
enum class RequestCut {
    None,
    TooLarge, // the body is over the size cap (declared, or as it came)
    NoRoom,   // the bodies held at once left no room for this one
};

// What the loop found of the request.
RequestCut requestCut();
// Ends the connection once its reply is written: the handler refused a
// body it has not read.
void closeAfterReply();
// Ends the connection without a reply (a scripted drop, for tests).
void dropWithoutReply();
// Runs done once the reply has been taken (when the connection's next
// request begins, or the connection ends); on the loop's thread.
void afterReply(std::function<void()> done);
// The reply's body, which the reply may take over instead of copying it
// when httplib writes it whole; the string is then left empty.
void replyBodyMayBeTaken(std::string& body);

// A request's bytes, as the loop read them, and the reply's.
struct HeldExchange {
    std::deque<std::string> request;
    std::deque<std::string> reply;
    RequestCut cut = RequestCut::None;
    std::string peerIp;
    int peerPort = -1;
    std::string localIp;
    int localPort = -1;
};

class ConnectionStream final : public httplib::Stream {
public:
    explicit ConnectionStream(HeldExchange& exchange);
    ~ConnectionStream() override;

    // True when httplib read the request to its last byte and no further.
    bool readAll() const { return mExchange.request.empty() && !mReadPastEnd; }
    // The thread's per-request state after the request: whether the reply
    // closes the connection, and what runs once it is written.
    static bool closing();
    static bool dropping();
    static std::function<void()> takeAfterReply();

    bool is_readable() const override { return !mExchange.request.empty(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    // No socket: the loop does every read and write of it. (httplib only
    // compares this with FD_SETSIZE.)
    int socket() const override { return -1; }

private:
    HeldExchange& mExchange;
    size_t mOffset = 0; // into the first block of the request
    bool mReadPastEnd = false;
};

// Drops what httplib would act on by itself from a request's headers: the
// service serves no byte ranges (httplib would build one copy of the reply
// per range asked for), compresses no reply and takes no compressed body
// (httplib would inflate it without bound).
void dropServedHeaders(httplib::Request& request);
