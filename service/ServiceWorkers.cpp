/*
 * Runs each job on its own thread and keeps the threads in a list, each with a done flag set under
 * the mutex. start and quit join ended threads through reapDone. The shared atomic mQuitting both
 * refuses new jobs and reaches running requests as their cancel flag.
 */
#include "service/ServiceWorkers.h"

#include <memory>
#include <utility>
#include <vector>

ServiceWorkers::~ServiceWorkers() {
    quit();
}

namespace {

std::function<void()> gJobEndedHook;

} // namespace

void ServiceWorkers::setJobEndedHook(std::function<void()> hook) {
    gJobEndedHook = std::move(hook);
}

bool ServiceWorkers::start(Job job) {
    std::unique_lock lock(mMutex);
    reapDone(lock);
    if (mQuitting.load())
        return false;
    // A std::list keeps this element's address stable while others are added or erased, which the
    // thread's captured reference relies on.
    Worker& worker = mWorkers.emplace_back();
    worker.thread = std::thread([this, &worker, job = std::move(job)]() mutable {
        job(mQuitting);
        // Destroying the job here frees what it captured, such as a sendAndForget request, before
        // done is set, so quit() returns only after those are gone.
        job = nullptr;
        if (gJobEndedHook)
            gJobEndedHook();
        const std::lock_guard ended(mMutex);
        worker.done = true;
        mEnded.notify_all();
    });
    return true;
}

bool ServiceWorkers::sendAndForget(ServerRequest&& request) {
    // std::function needs a copyable callable and ServerRequest is move-only, so the request is
    // held through a shared_ptr.
    auto owned = std::make_shared<ServerRequest>(std::move(request));
    return start([owned](const std::atomic<bool>& quitting) {
        owned->setCancelFlag(&quitting);
        (*owned)();
    });
}

void ServiceWorkers::quit() {
    std::unique_lock lock(mMutex);
    mQuitting.store(true);
    mEnded.wait(lock, [this] {
        for (const Worker& worker : mWorkers)
            if (!worker.done)
                return false;
        return true;
    });
    reapDone(lock);
}

void ServiceWorkers::reopen() {
    std::unique_lock lock(mMutex);
    reapDone(lock);
    if (mWorkers.empty())
        mQuitting.store(false);
}

size_t ServiceWorkers::runningCount() const {
    const std::lock_guard lock(mMutex);
    size_t running = 0;
    for (const Worker& worker : mWorkers)
        running += worker.done ? 0 : 1;
    return running;
}

void ServiceWorkers::reapDone(std::unique_lock<std::mutex>& lock) {
    std::vector<std::thread> ended;
    for (auto it = mWorkers.begin(); it != mWorkers.end();) {
        if (it->done) {
            ended.push_back(std::move(it->thread));
            it = mWorkers.erase(it);
        } else {
            ++it;
        }
    }
    // An ended worker only has its last unlock left: joined without the lock.
    lock.unlock();
    for (std::thread& thread : ended)
        thread.join();
    lock.lock();
}

ServiceWorkers& serviceWorkers() {
    // Built on the first call and destroyed at exit, when its destructor quits.
    static ServiceWorkers workers;
    return workers;
}
