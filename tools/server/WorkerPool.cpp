/*
 * Runs posted jobs on a fixed set of pthreads, with every decision taken under one mutex. post
 * queues a job under its address and puts the address at the back of mTurns when its queue was
 * empty. A free worker picks, from mTurns, the address with the least decayed processor time that
 * is below its running cap, and runs that address's oldest job unlocked. It then folds the job's
 * thread time into the address's total and, at most once a half-life, drops idle addresses. stop
 * clears the waiting jobs, wakes all workers and joins them; the destructor calls it.
 */
#include "tools/server/WorkerPool.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace {

// The calling thread's processor time, in seconds.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Used time below this is as good as none: an idle address is forgotten.
constexpr double cFadedSeconds = 1e-4;

} // namespace

WorkerPool::WorkerPool(size_t workers, size_t perAddress) : mPerAddress(perAddress) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, cStackBytes);
    for (size_t i = 0; i < workers; ++i) {
        pthread_t thread;
        // A failed create ends the loop, so the pool may hold fewer threads than asked; stop joins
        // only those in mThreads.
        if (pthread_create(&thread, &attributes, &WorkerPool::run, this) != 0)
            break;
        mThreads.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
}

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::post(const std::string& address, std::function<void()> job) {
    {
        const std::lock_guard lock(mMutex);
        Address& queue = mAddresses[address];
        // Only an empty queue adds its address, so mTurns names each waiting address once.
        if (queue.waiting.empty())
            mTurns.push_back(address);
        queue.waiting.push_back(std::move(job));
    }
    mReady.notify_one();
}

void WorkerPool::stop() {
    {
        const std::lock_guard lock(mMutex);
        mStopping = true;
        mTurns.clear();
        for (auto& [address, queue] : mAddresses)
            queue.waiting.clear();
    }
    mReady.notify_all();
    for (const pthread_t thread : mThreads)
        pthread_join(thread, nullptr);
    mThreads.clear();
}

void* WorkerPool::run(void* pool) {
    static_cast<WorkerPool*>(pool)->work();
    return nullptr;
}

double WorkerPool::usedNow(const Address& address, Clock::time_point now) {
    if (address.used <= 0)
        return 0;
    const double age = std::chrono::duration<double>(now - address.usedAt).count();
    const double halfLife = std::chrono::duration<double>(cUsageHalfLife).count();
    // Example: used 1 s, age 4 s, half-life 2 s gives 1 × 2^-2 = 0.25 s; a negative age counts as
    // zero, so the value never grows.
    return address.used * std::exp2(-std::max(age, 0.0) / halfLife);
}

void WorkerPool::forgetIdle(Clock::time_point now) {
    // Once a half-life at most: the map holds the addresses of the last
    // few half-lives.
    if (now - mLastForget < cUsageHalfLife)
        return;
    mLastForget = now;
    std::erase_if(mAddresses, [&](const auto& entry) {
        const Address& address = entry.second;
        return address.running == 0 && address.waiting.empty() &&
               usedNow(address, now) < cFadedSeconds;
    });
}

void WorkerPool::work() {
    std::unique_lock lock(mMutex);
    for (;;) {
        // The waiting address that may run one more job and has used the
        // least time; the one that began waiting first among equals.
        const Clock::time_point now = Clock::now();
        auto chosen = mTurns.end();
        double least = 0;
        for (auto turn = mTurns.begin(); turn != mTurns.end(); ++turn) {
            const Address& queue = mAddresses[*turn];
            if (queue.running >= mPerAddress)
                continue;
            const double used = usedNow(queue, now);
            // Strict less keeps the earliest address in mTurns among equal totals.
            if (chosen == mTurns.end() || used < least) {
                chosen = turn;
                least = used;
            }
        }
        if (chosen == mTurns.end()) {
            // After stop, mTurns is empty, so each worker returns here once its own job has ended.
            if (mStopping)
                return;
            mReady.wait(lock);
            continue;
        }
        // A copy, since chosen is erased below and the lock is released during the job.
        const std::string address = *chosen;
        Address& queue = mAddresses[address];
        std::function<void()> job = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        ++queue.running;
        if (queue.waiting.empty())
            mTurns.erase(chosen);
        lock.unlock();
        const double start = threadSeconds();
        job();
        job = nullptr;
        const double spent = threadSeconds() - start;
        lock.lock();
        // Looked up again because the map may have changed while unlocked; forgetIdle kept the
        // entry, as its running count was above zero.
        Address& ended = mAddresses[address];
        const Clock::time_point end = Clock::now();
        // The old total decays to the end time before this job's seconds are added.
        ended.used = usedNow(ended, end) + std::max(spent, 0.0);
        ended.usedAt = end;
        --ended.running;
        forgetIdle(end);
        if (mStopping)
            mReady.notify_all();
        else if (!mTurns.empty())
            // A job of this address may have waited for the one that ended.
            mReady.notify_one();
    }
}
