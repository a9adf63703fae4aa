#pragma once

// What one peer address may take of the loopback server: requests of a kind
// per time (RateLimiter). Addresses are texts as the socket gives them.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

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
