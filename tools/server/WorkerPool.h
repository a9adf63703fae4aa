#pragma once

// The loopback server's workers: threads with small stacks that run jobs
// (each a request that has arrived whole) by peer address. Each address has
// its own queue; a free worker takes the first job of the waiting address
// that has used the least processor time lately (each job's time counts,
// halved every cUsageHalfLife), so an address that sends many costly
// requests waits behind itself while one that sends a few, cheap ones is
// served next. One address has at most perAddress jobs running at once.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

class WorkerPool {
public:
    // Each thread's stack, half the 8 MB a thread gets by default (6 MB
    // with AddressSanitizer). The deepest users are httplib's regular
    // expressions, which recurse once a character over a header line (8 KB
    // at most): a Range of thousands of ranges, or a form part's header,
    // take some 3 MB.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t cStackBytes = size_t(6) << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr size_t cStackBytes = size_t(6) << 20;
#else
    static constexpr size_t cStackBytes = size_t(4) << 20;
#endif
#else
    static constexpr size_t cStackBytes = size_t(4) << 20;
#endif
    // How fast an address's used time is forgotten.
    static constexpr std::chrono::seconds cUsageHalfLife{2};

    WorkerPool(size_t workers, size_t perAddress);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Ends the threads (stop).
    ~WorkerPool();

    void post(const std::string& address, std::function<void()> job);
    // Drops the jobs still waiting, lets those running end and ends the
    // threads.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Address {
        std::deque<std::function<void()>> waiting;
        size_t running = 0;
        // Processor seconds used, as of usedAt.
        double used = 0;
        Clock::time_point usedAt;
    };
    static void* run(void* pool);
    void work();
    // The address's used time now.
    static double usedNow(const Address& address, Clock::time_point now);
    // Forgets idle addresses whose used time has faded.
    void forgetIdle(Clock::time_point now);

    const size_t mPerAddress;
    std::mutex mMutex;
    std::condition_variable mReady;
    std::map<std::string, Address, std::less<>> mAddresses;
    // The addresses with waiting jobs, in the order they began to wait.
    std::deque<std::string> mTurns;
    Clock::time_point mLastForget;
    bool mStopping = false;
    std::vector<pthread_t> mThreads;
};
