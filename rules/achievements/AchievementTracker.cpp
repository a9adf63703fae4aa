/*
 * Keeps the achievement state of each thread: pending records and counters tagged with the scope
 * they were made in, plus a queue of records for the platform. After each action pushScope raises
 * the scope; popScope rolls back the pending values and counter increments of the scope it returns
 * to, while commitPending moves pending values into the queue. flushQueue hands queued records to
 * setAchievementStat when flushing is enabled and the statistics are available, else they wait.
 * saveState and restoreState copy the whole state out and back.
 */
#include "rules/achievements/AchievementTracker.h"

#include "rules/achievements/AchievementStats.h"
#include "rules/achievements/AchievementTable.h"

#include "platform/steam/SteamUserStats.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace AchievementTracker {
namespace {

struct TrackerState {
    int32_t scope = 0;
    bool flushEnabled = false;
    std::vector<Record> pending;
    std::vector<Record> queue;
    std::vector<Counter> counters;
};

// Each thread's own: the client records from its main thread.
TrackerState& state() {
    // thread_local: records made on another thread go to that thread's own tracker and are never
    // flushed from the main one.
    thread_local TrackerState tracker;
    return tracker;
}

void flushIfEnabled() {
    if (state().flushEnabled)
        flushQueue();
}

} // namespace

void setPendingValue(int32_t id, int32_t value) {
    std::vector<Record>& pending = state().pending;
    // At most one pending record per id. An update keeps the record's first scope, so popping a
    // later scope leaves the record and its new value.
    const auto found =
        std::find_if(pending.begin(), pending.end(), [id](const Record& r) { return r.mId == id; });
    if (found != pending.end())
        found->mValue = value;
    else
        pending.push_back({state().scope, id, value});
}

void commitPending() {
    TrackerState& tracker = state();
    // Each record is queued in the current scope and flushed at once when enabled; the queue
    // itself is kept by the clear below.
    for (const Record& record : tracker.pending) {
        tracker.queue.push_back({tracker.scope, record.mId, record.mValue});
        flushIfEnabled();
    }
    // Clears pending records and counters and sets the scope to -1.
    popScope(true);
}

SavedState saveState() {
    const TrackerState& tracker = state();
    return {tracker.scope, tracker.pending, tracker.queue, tracker.counters};
}

void restoreState(SavedState saved) {
    TrackerState& tracker = state();
    tracker.scope = saved.mScope;
    tracker.pending = std::move(saved.mPending);
    tracker.queue = std::move(saved.mQueue);
    tracker.counters = std::move(saved.mCounters);
}

void pushScope() {
    ++state().scope;
}

void popScope(bool clearAll) {
    TrackerState& tracker = state();
    if (clearAll) {
        tracker.pending.clear();
        tracker.counters.clear();
        tracker.scope = -1;
        return;
    }
    // Records of action k carry scope k and pushScope then moves to k + 1, so leaving scope 3
    // drops the records tagged 2.
    const int32_t scope = --tracker.scope;
    // New records always carry the current scope, which only rises between pops, so those of the
    // scope left sit at the back.
    while (!tracker.pending.empty() && tracker.pending.back().mScope == scope)
        tracker.pending.pop_back();
    std::vector<Counter>& counters = tracker.counters;
    // Walks backwards so erasing index i never shifts an entry still to be visited.
    for (size_t i = counters.size(); i-- > 0;) {
        Counter& counter = counters[i];
        if (counter.mScope == scope) {
            counters.erase(counters.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A counter made in an earlier scope survives with the increments of the scope left taken
        // back.
        while (!counter.mIncrementScopes.empty() && counter.mIncrementScopes.back() == scope) {
            --counter.mCount;
            counter.mIncrementScopes.pop_back();
        }
    }
}

int32_t findCounter(int32_t id, int32_t key, int32_t subKey) {
    const std::vector<Counter>& counters = state().counters;
    for (size_t i = 0; i < counters.size(); ++i) {
        const Counter& c = counters[i];
        // A negative key or sub-key matches any value; the first match wins.
        if (c.mId == id && (key < 0 || c.mKey == key) && (subKey < 0 || c.mSubKey == subKey))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t findOrAddCounter(int32_t id, int32_t key, int32_t subKey) {
    const int32_t found = findCounter(id, key, subKey);
    if (found >= 0)
        return found;
    std::vector<Counter>& counters = state().counters;
    // A new counter starts at 0 in the current scope, so popping that scope erases it.
    counters.push_back({state().scope, id, key, subKey, 0, {}});
    return static_cast<int32_t>(counters.size()) - 1;
}

void incrementCounter(int32_t id, int32_t key, int32_t subKey) {
    // The reference is taken after any push_back in findOrAddCounter, so it points into the grown
    // vector.
    Counter& counter = state().counters[static_cast<size_t>(findOrAddCounter(id, key, subKey))];
    ++counter.mCount;
    counter.mIncrementScopes.push_back(state().scope);
}

void countToward(int32_t id, int32_t key, int32_t goal) {
    incrementCounter(id, key, -1);
    // With goal 3, the third increment under the key sets id pending with value 0; later ones set
    // it again, replacing the same record.
    if (getCounter(id, key) >= goal)
        setPendingValue(id, 0);
}

int32_t getCounter(int32_t id, int32_t key) {
    const int32_t found = findCounter(id, key, -1);
    return found >= 0 ? state().counters[static_cast<size_t>(found)].mCount : 0;
}

int32_t countCounters(int32_t id, int32_t key) {
    const std::vector<Counter>& counters = state().counters;
    return static_cast<int32_t>(
        std::count_if(counters.begin(), counters.end(),
                      [&](const Counter& c) { return c.mId == id && (key < 0 || c.mKey == key); }));
}

int32_t getProgress(int32_t id) {
    const AchievementRow* row = findAchievementRow(id);
    const bool hasStat = row != nullptr && row->mId == id && !row->mStatName.empty();
    if (!hasStat)
        std::printf("Warning: Requesting progress for an achievement with no associated stat. Are "
                    "you sure this is a progressive achievement?\n");
    // A pending value from this turn wins over the platform stat, even for an achievement without
    // a stat.
    for (const Record& record : state().pending)
        if (record.mId == id)
            return record.mValue;
    if (!hasStat)
        return 0;
    SteamUserStats* stats = platformUserStats();
    if (stats == nullptr) {
        std::printf("Warning: Not logged into steam.\n");
        return 0;
    }
    int32_t value = 0;
    stats->getStat(row->mStatName, value);
    return value;
}

void queueValue(int32_t id, int32_t value) {
    state().queue.push_back({state().scope, id, value});
    flushIfEnabled();
}

void incrementProgress(int32_t id) {
    // With a stat of 4 and nothing pending, 5 is queued; queued values are not read back, so a
    // second call before flushing also queues 5.
    queueValue(id, getProgress(id) + 1);
}

void flushQueue() {
    std::vector<Record>& queue = state().queue;
    if (queue.empty())
        return;
    SteamUserStats* stats = platformUserStats();
    if (stats == nullptr) {
        // Nothing can be delivered now: the records wait for the next flush.
        std::printf("Warning: Not logged into steam.\n");
        return;
    }
    std::vector<Record> records;
    // Swapping empties the queue before delivery; records are delivered in order, cResetAllStats
    // resets every stat and cIgnoredRecord is dropped.
    records.swap(queue);
    for (const Record& record : records) {
        if (record.mId == cResetAllStats)
            stats->resetAllStats(true);
        else if (record.mId != cIgnoredRecord)
            setAchievementStat(record.mId, record.mValue);
    }
}

void reset() {
    TrackerState& tracker = state();
    tracker.pending.clear();
    tracker.queue.clear();
    tracker.counters.clear();
    // Scope returns to 0, unlike popScope(true), which sets -1; the flush setting is kept.
    tracker.scope = 0;
}

void setFlushEnabled(bool enabled) {
    state().flushEnabled = enabled;
}

bool isFlushEnabled() {
    return state().flushEnabled;
}

int32_t currentScope() {
    return state().scope;
}

const std::vector<Record>& pendingRecords() {
    return state().pending;
}

const std::vector<Record>& queuedRecords() {
    return state().queue;
}

const std::vector<Counter>& counters() {
    return state().counters;
}

} // namespace AchievementTracker
