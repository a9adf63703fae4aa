// The game lock: recursive on its owner's thread, exclusive across threads,
// and taken by the load of a game while it reads the game's listed record.

#include "ExecuteTestSupport.h"
#include "GameArchiveTestSupport.h"

#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

TEST(GameLockTest, IsRecursiveOnOneThreadAndBlocksAnother) {
    // gameDataMutex returns one shared recursive mutex; each test takes and releases it in
    // balanced pairs so that later tests find it free.
    boost::recursive_mutex& lock = gameDataMutex();
    lock.lock();
    // Being recursive, the owning thread can lock it again, and it must unlock once per lock,
    // hence the two unlocks below.
    EXPECT_TRUE(lock.try_lock());
    bool otherGotIt = true;
    // try_lock from a second thread returns false instead of waiting, so the check cannot hang
    // while this thread holds the lock.
    std::thread([&] { otherGotIt = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    lock.unlock();
    lock.unlock();
    // With both locks released, another thread can get it; that thread unlocks at once so the
    // mutex is left free.
    std::thread([&] {
        otherGotIt = lock.try_lock();
        if (otherGotIt)
            lock.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

class GameLockLoadTest : public ExecuteTest {};

TEST_F(GameLockLoadTest, ALoadOfAListedGameWaitsWhileAnotherThreadHoldsTheLock) {
    FakeGamesList list;
    list.addRecord(42, 0, 0).mTurnCount = 1;
    const std::vector<uint8_t> blob = mGame->saveToBuffer();
    Game* opened = new Game();

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The holder keeps the lock until release is set. The main thread waits on held so the loader
    // starts only after the lock is taken.
    std::thread holder([&] {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        held = true;
        while (!release.load())
            std::this_thread::sleep_for(1ms);
    });
    while (!held.load())
        std::this_thread::sleep_for(1ms);

    std::atomic<bool> loaded{false};
    std::thread loader([&] { loaded = archive_test::load(*opened, blob); });
    // The loader gets 200 ms to show that it waits; a load that ignored the lock would set loaded
    // within that time.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(loaded.load());
    // Joining holder first lets it drop the lock, after which the loader can finish.
    release = true;
    holder.join();
    loader.join();
    EXPECT_TRUE(loaded.load());
    opened->release();
}

TEST(GameLockTest, TellsWhetherTheCallingThreadHoldsIt) {
    EXPECT_FALSE(gameDataMutexHeldHere());
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        EXPECT_TRUE(gameDataMutexHeldHere());
        bool heldThere = true;
        // The answer is per thread: while this thread holds the lock, a thread that does not own
        // it gets false.
        std::thread([&] { heldThere = gameDataMutexHeldHere(); }).join();
        EXPECT_FALSE(heldThere);
    }
    EXPECT_FALSE(gameDataMutexHeldHere());
}
