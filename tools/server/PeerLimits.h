#pragma once

// What one peer address may take of the loopback server: bytes held at
// once (ByteBudget) and requests of a kind per time (RateLimiter). An address
// is the text of an IPv4 address, or of the /64 network of an IPv6 one (what
// one subscriber is given), as peerAddress gives it.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// The address of a peer's IP address text, as above.
std::string addressOf(std::string_view ip);
// The address of a connected socket's peer; empty when it has none.
std::string peerAddress(int socket);

// Bytes held at once: total at most, perAddress of them by one address.
class ByteBudget {
public:
    ByteBudget(size_t total, size_t perAddress) : mTotal(total), mPerAddress(perAddress) {}

    // Counts bytes more for address; false (nothing counted) when either
    // bound would be passed.
    bool reserve(const std::string& address, size_t bytes);
    void release(const std::string& address, size_t bytes);
    size_t held() const;

private:
    const size_t mTotal;
    const size_t mPerAddress;
    mutable std::mutex mMutex;
    size_t mHeld = 0;
    std::map<std::string, size_t, std::less<>> mHeldBy;
};

// A bucket of tokens per address: burst at most, one more every refill. An
// address that has not been seen, or whose bucket is full again, is
// forgotten, so the table stays small.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double burst, Clock::duration refill) : mBurst(burst), mRefill(refill) {}

    // Takes one token of address; false (nothing taken) when it has none.
    bool take(std::string_view address);
    // Gives a token taken back (the request turned out not to count).
    void giveBack(std::string_view address);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
    };
    // Tops the bucket up for the time since it was last updated.
    void refill(Bucket& bucket, Clock::time_point now) const;

    const double mBurst;
    const Clock::duration mRefill;
    std::mutex mMutex;
    std::map<std::string, Bucket, std::less<>> mBuckets;
};
