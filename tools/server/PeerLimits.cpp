#include "tools/server/PeerLimits.h"

#include <algorithm>
#include <iterator>

namespace {

// Buckets kept before the full ones are dropped.
constexpr size_t cPruneAbove = 4096;

} // namespace

void RateLimiter::refill(Bucket& bucket, Clock::time_point now) const {
    const double gained = std::chrono::duration<double>(now - bucket.updated).count() /
                          std::chrono::duration<double>(mRefill).count();
    bucket.tokens = std::min(mBurst, bucket.tokens + gained);
    bucket.updated = now;
}

bool RateLimiter::take(std::string_view address) {
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(mMutex);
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
