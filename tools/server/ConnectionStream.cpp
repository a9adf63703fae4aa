/*
 * Serves one held request to httplib from memory and gathers its reply into blocks, with the
 * per-request flags in thread-local state. Building a ConnectionStream resets that state, so it
 * must be built on the worker's thread before the request's handlers run. The handlers set the
 * flags through the free functions, and the worker reads them back through the static accessors
 * once handling ends. The destructor clears the takeable body pointer, so it cannot outlive the
 * response.
 */
#include "tools/server/ConnectionStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Small writes (the status line, each header) go into blocks of this size.
constexpr size_t cReplyBlock = 64u << 10;

thread_local RequestCut tCut = RequestCut::None;
thread_local bool tCloseAfterReply = false;
thread_local bool tDrop = false;
thread_local std::function<void()> tAfterReply;
thread_local std::string* tTakeableBody = nullptr;

} // namespace

RequestCut requestCut() {
    return tCut;
}

void closeAfterReply() {
    tCloseAfterReply = true;
}

void dropWithoutReply() {
    tDrop = true;
}

void afterReply(std::function<void()> done) {
    const std::function<void()> before = std::move(tAfterReply);
    // Chains callbacks: each new one runs after every one registered before it, in the order they
    // were registered.
    tAfterReply = [before, done = std::move(done)] {
        if (before)
            before();
        done();
    };
}

void replyBodyMayBeTaken(std::string& body) {
    tTakeableBody = &body;
}

ConnectionStream::ConnectionStream(HeldExchange& exchange) : mExchange(exchange) {
    // The cut is copied from the exchange so that requestCut answers for this request alone.
    tCut = exchange.cut;
    tCloseAfterReply = false;
    tDrop = false;
    tAfterReply = nullptr;
    tTakeableBody = nullptr;
}

ConnectionStream::~ConnectionStream() {
    tTakeableBody = nullptr;
}

bool ConnectionStream::closing() {
    return tCloseAfterReply;
}

bool ConnectionStream::dropping() {
    return tDrop;
}

std::function<void()> ConnectionStream::takeAfterReply() {
    std::function<void()> done = std::move(tAfterReply);
    tAfterReply = nullptr;
    return done;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (size == 0)
        return 0;
    std::deque<std::string>& blocks = mExchange.request;
    if (blocks.empty()) {
        // The request ends here, whatever httplib expected.
        mReadPastEnd = true;
        return 0;
    }
    const std::string& block = blocks.front();
    // Copies only up to the end of the front block, so one call never spans two blocks and may
    // return fewer bytes than asked.
    const size_t count = std::min(size, block.size() - mOffset);
    std::memcpy(ptr, block.data() + mOffset, count);
    mOffset += count;
    if (mOffset == block.size()) {
        // Each block is freed as soon as it has been read whole.
        blocks.pop_front();
        mOffset = 0;
    }
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    std::deque<std::string>& blocks = mExchange.reply;
    // Only a write of exactly the registered body string, by pointer and size, is moved; a partial
    // write falls through and is copied.
    if (tTakeableBody != nullptr && size > 0 && ptr == tTakeableBody->data() &&
        size == tTakeableBody->size()) {
        // The reply's body, written whole: taken over, not copied.
        blocks.push_back(std::move(*tTakeableBody));
        tTakeableBody = nullptr;
        return static_cast<ssize_t>(size);
    }
    // A large write gets a block of its own instead of being split.
    if (size >= cReplyBlock) {
        blocks.emplace_back(ptr, size);
        return static_cast<ssize_t>(size);
    }
    // Example: with a last block of 60 KB, a 5 KB write would pass 64 KB, so a new block with 64
    // KB reserved is started.
    if (blocks.empty() || blocks.back().size() + size > cReplyBlock)
        blocks.emplace_back().reserve(cReplyBlock);
    blocks.back().append(ptr, size);
    return static_cast<ssize_t>(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = mExchange.peerIp;
    port = mExchange.peerPort;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    ip = mExchange.localIp;
    port = mExchange.localPort;
}

void dropServedHeaders(httplib::Request& request) {
    request.ranges.clear();
    for (const char* name : {"Range", "If-Range", "Accept-Encoding", "Content-Encoding"})
        request.headers.erase(name);
}
