/*
 * Connects achievement ids to the Steam user statistics. Each function looks up the id's row in
 * the achievement table and does nothing while the statistics are unavailable. setAchievementStat
 * writes the row's stat, then unlocks the achievement or shows its progress against the row's
 * goal, and stores.
 */
#include "rules/achievements/AchievementStats.h"

#include "rules/achievements/AchievementTable.h"

#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamUserStats.h"

#include <cstdio>

// Null both without a stats object and before the current stats have arrived; every function below
// checks this first.
SteamUserStats* platformUserStats() {
    SteamUserStats* stats = SteamClient::userStats();
    return stats != nullptr && stats->hasCurrentStats() ? stats : nullptr;
}

int32_t getAchievementStatValue(int32_t id) {
    const AchievementRow* row = findAchievementRow(id);
    const SteamUserStats* stats = platformUserStats();
    int32_t value = 0;
    // A row without a stat name, or no statistics, gives 0.
    if (row != nullptr && stats != nullptr && !row->mStatName.empty())
        stats->getStat(row->mStatName, value);
    return value;
}

bool isAchievementUnlocked(int32_t id) {
    const AchievementRow* row = findAchievementRow(id);
    const SteamUserStats* stats = platformUserStats();
    bool achieved = false;
    return row != nullptr && stats != nullptr && stats->getAchievement(row->mApiName, achieved) &&
           achieved;
}

void setAchievementStat(int32_t id, int32_t value) {
    SteamUserStats* stats = platformUserStats();
    if (stats == nullptr) {
        std::printf("Warning: Not logged into steam.\n");
        return;
    }
    const AchievementRow* row = findAchievementRow(id);
    // Rows without an API name return here, before anything is set or stored.
    if (row == nullptr || row->mApiName.empty())
        return;
    // The stat is read back before it is set: "greater than it" compares
    // with the value the platform held.
    const int32_t previous = getAchievementStatValue(id);
    if (!row->mStatName.empty())
        stats->setStat(row->mStatName, value);
    if (!isAchievementUnlocked(id)) {
        // A goal of 0 or 1 unlocks the achievement on any set.
        if (row->mGoal <= 1) {
            stats->setAchievement(row->mApiName);
        } else if (value > previous) {
            const auto goal = static_cast<uint32_t>(row->mGoal);
            // With a goal of 10 and value 12, progress shows 10 of 10 and the achievement unlocks.
            if (value >= row->mGoal) {
                stats->indicateAchievementProgress(row->mApiName, goal, goal);
                stats->setAchievement(row->mApiName);
                stats->storeStats();
                return;
            }
            // With a goal of 50, values 1, 5, 10, 15 … show progress; 7 is only stored below.
            if (value == 1 || value % 5 == 0) {
                stats->indicateAchievementProgress(row->mApiName, static_cast<uint32_t>(value),
                                                   goal);
                stats->storeStats();
                return;
            }
        }
    }
    // Reached when the achievement is already unlocked, the value did not rise, or the value shows
    // no progress; each path stores exactly once.
    stats->storeStats();
}
