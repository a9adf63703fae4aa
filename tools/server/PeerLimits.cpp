/*
 * Turns a peer's socket or IP text into the address that the limits count by, and keeps the two
 * per-address limits, each behind its own mutex. ByteBudget drops an address's entry once it holds
 * nothing. RateLimiter tops a bucket up from elapsed steady-clock time only when the bucket is
 * touched.
 */
#include "tools/server/PeerLimits.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Buckets kept before the full ones are dropped.
constexpr size_t cPruneAbove = 4096;

} // namespace

// IPv4 text fails the IPv6 parse and is returned as it stands. A mapped IPv4 address becomes its
// dotted form. Any other IPv6 address keeps its first 8 bytes, so "2001:db8::1" gives
// "2001:db8::/64".
std::string addressOf(std::string_view ip) {
    const std::string text(ip);
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
        return text;
    char out[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        in_addr v4{};
        std::memcpy(&v4, v6.s6_addr + 12, sizeof v4);
        inet_ntop(AF_INET, &v4, out, sizeof out);
        return out;
    }
    std::memset(v6.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &v6, out, sizeof out);
    return std::string(out) + "/64";
}

std::string peerAddress(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                  sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                  sizeof text);
    // A family other than these two leaves text empty, and addressOf returns it empty.
    return addressOf(text);
}

bool ByteBudget::reserve(const std::string& address, size_t bytes) {
    const std::lock_guard lock(mMutex);
    size_t& mine = mHeldBy[address];
    // mine never passes mPerAddress and mHeld never passes mTotal, so neither subtraction wraps. A
    // refused new address leaves no entry.
    if (bytes > mTotal - mHeld || bytes > mPerAddress - mine) {
        if (mine == 0)
            mHeldBy.erase(address);
        return false;
    }
    mHeld += bytes;
    mine += bytes;
    return true;
}

size_t ByteBudget::held() const {
    const std::lock_guard lock(mMutex);
    return mHeld;
}

void ByteBudget::release(const std::string& address, size_t bytes) {
    const std::lock_guard lock(mMutex);
    const auto found = mHeldBy.find(address);
    if (found == mHeldBy.end())
        return;
    // Clamped, so a release larger than what is held cannot wrap either count.
    bytes = std::min(bytes, found->second);
    mHeld -= bytes;
    if ((found->second -= bytes) == 0)
        mHeldBy.erase(found);
}

void RateLimiter::refill(Bucket& bucket, Clock::time_point now) const {
    // Tokens come fractionally. With a 6 s refill, 3 s idle adds 0.5 token, capped at burst.
    const double gained = std::chrono::duration<double>(now - bucket.updated).count() /
                          std::chrono::duration<double>(mRefill).count();
    bucket.tokens = std::min(mBurst, bucket.tokens + gained);
    bucket.updated = now;
}

bool RateLimiter::take(std::string_view address) {
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(mMutex);
    // Dropping full buckets loses nothing, because a new bucket starts full.
    if (mBuckets.size() > cPruneAbove)
        for (auto entry = mBuckets.begin(); entry != mBuckets.end();) {
            refill(entry->second, now);
            entry = entry->second.tokens >= mBurst ? mBuckets.erase(entry) : std::next(entry);
        }
    auto found = mBuckets.find(address);
    if (found == mBuckets.end())
        found = mBuckets.emplace(std::string(address), Bucket{mBurst, now}).first;
    refill(found->second, now);
    if (found->second.tokens < 1)
        return false;
    found->second.tokens -= 1;
    return true;
}

void RateLimiter::giveBack(std::string_view address) {
    const std::lock_guard lock(mMutex);
    const auto found = mBuckets.find(address);
    if (found != mBuckets.end())
        found->second.tokens = std::min(mBurst, found->second.tokens + 1);
}
