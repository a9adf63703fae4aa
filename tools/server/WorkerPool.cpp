#include "tools/server/WorkerPool.h"

WorkerPool::WorkerPool(size_t workers, size_t perAddress) : mPerAddress(perAddress) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, cStackBytes);
    for (size_t i = 0; i < workers; ++i) {
        pthread_t thread;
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

void WorkerPool::work() {
    std::unique_lock lock(mMutex);
    for (;;) {
        // The next address in turn that may run one more job.
        std::function<void()> job;
        std::string address;
        for (size_t i = 0; i < mTurns.size() && !job; ++i) {
            address = std::move(mTurns.front());
            mTurns.pop_front();
            Address& queue = mAddresses[address];
            if (queue.running < mPerAddress) {
                job = std::move(queue.waiting.front());
                queue.waiting.pop_front();
                ++queue.running;
            }
            if (!queue.waiting.empty())
                mTurns.push_back(address);
        }
        if (!job) {
            if (mStopping)
                return;
            mReady.wait(lock);
            continue;
        }
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        Address& queue = mAddresses[address];
        if (--queue.running == 0 && queue.waiting.empty())
            mAddresses.erase(address);
        if (mStopping)
            mReady.notify_all();
        else if (mTurns.size() > 0)
            // A job of this address may have waited for the one that ended.
            mReady.notify_one();
    }
}
