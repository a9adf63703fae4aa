/*
 * Maps the win counts per civ onto six Steam leaderboards and their paired achievement stats, and
 * fills the page's leaderboard slots. Board handles are found asynchronously by name and stored by
 * position in kLeaderboardNames. Uploads and views need the handle; when it is missing they start
 * a find and do nothing more. Showing a board starts two downloads, the listed entries and the
 * user's own. The slots are filled only once both results have arrived, in whichever order they
 * come. reset cancels every pending call and forgets all handles, so the boards must be found
 * again.
 */
#include "shell/games/Leaderboards.h"

#include "shell/app/ShellState.h"
#include "shell/page/PageHost.h"

#include "content/settings/SettingsManager.h"
#include "platform/browser/PageText.h"
#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamFriends.h"
#include "platform/steam/SteamUserStats.h"
#include "rules/achievements/AchievementStats.h"
#include "rules/achievements/AchievementTable.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/core/NoCase.h"
#include "rules/seams/SceneServices.h"
#include "service/WebService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Positions here are the board indexes used throughout: the name is sent to find-or-create, and
// onFindResult maps the returned board's name back to its index.
const std::array<const char*, cLeaderboardCount> kLeaderboardNames = {
    "WINS_OVERALL", "WINS_COUNCIL", "WINS_DARKELVES", "WINS_DWARVES", "WINS_TRIBE", "WINS_KX4"};

// For each board, the two achievements whose stats track its wins; the first one's row also names
// the stat that is set directly when the win count is zero or less.
const std::array<std::array<int32_t, 2>, cLeaderboardCount> kBoardAchievements = {{
    {cAchievementWin25, cAchievementWin100},
    {cAchievementCouncilWin, cAchievementCouncilWin50},
    {cAchievementDarkElvesWin, cAchievementDarkElvesWin50},
    {cAchievementDwarvesWin, cAchievementDwarvesWin50},
    {cAchievementTribeWin, cAchievementTribeWin50},
    {cAchievementKxFourWin, cAchievementKxFourWin50},
}};

bool gAllBoardsFound = false;

namespace {

// The civ each board 1 to 5 counts (compared ignoring case).
constexpr const char* cBoardCivs[cLeaderboardCount] = {"",        "humans", "darkelves",
                                                       "dwarves", "orcs",   "kx4a"};

// Built before the main function: the callback is registered from the start.
SteamUserStatsLoaded gStatsLoaded;
// The one helper behind steamLeaderboardHelper; its find and download callbacks capture this
// object's address.
SteamLeaderboardHelper gHelper;

// Flushes after each line so the output shows up at once, even when stdout is buffered.
void print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

bool validBoard(int32_t board) {
    return board >= 0 && board < cLeaderboardCount;
}

} // namespace

SteamUserStatsLoaded::SteamUserStatsLoaded()
    : mCallback([this](const UserStatsReceived& record) { onUserStatsReceived(record); }) {}

// Only a successful stats request turns queued achievement flushing on and sends the queue; a
// failure leaves flushing as it was.
void SteamUserStatsLoaded::onUserStatsReceived(const UserStatsReceived& record) {
    if (record.mResult != cSteamResultOK) {
        std::printf("Steam RequestStats - failed, Result: %d.\n", record.mResult);
        std::fflush(stdout);
        return;
    }
    std::printf("Steam RequestStats - Succeeded, Result: %d.\n", record.mResult);
    std::fflush(stdout);
    AchievementTracker::setFlushEnabled(true);
    AchievementTracker::flushQueue();
}

SteamLeaderboardHelper& steamLeaderboardHelper() {
    return gHelper;
}

SteamUserStatsLoaded& steamUserStatsLoaded() {
    return gStatsLoaded;
}

int32_t leaderboardIndexByName(const char* name) {
    if (name == nullptr)
        return -1;
    for (int32_t board = 0; board < cLeaderboardCount; ++board)
        if (std::strcmp(kLeaderboardNames[board], name) == 0)
            return board;
    return -1;
}

void SteamLeaderboardHelper::findLeaderboards() {
    for (int32_t board = 0; board < cLeaderboardCount; ++board)
        findLeaderboard(board);
}

// The result slot for the board keeps the pending call, so a repeated find for the same board
// replaces the earlier one in its slot.
void SteamLeaderboardHelper::findLeaderboard(int32_t board) {
    SteamUserStats* stats = SteamClient::userStats();
    if (stats == nullptr || !validBoard(board))
        return;
    mFindResults[board].set(stats->findOrCreateLeaderboard(kLeaderboardNames[board],
                                                           SteamUserStats::cSortDescending,
                                                           SteamUserStats::cDisplayNumeric),
                            [this](const LeaderboardFindResult& record, bool ioFailure) {
                                onFindResult(record, ioFailure);
                            });
}

// The board is identified by the name Steam returns for the handle, not by which request this was;
// a name outside kLeaderboardNames is ignored.
void SteamLeaderboardHelper::onFindResult(const LeaderboardFindResult& record, bool ioFailure) {
    SteamUserStats* stats = SteamClient::userStats();
    if (!record.mFound || ioFailure || stats == nullptr) {
        print("Warning: Steam Find Leaderboard Error.\n");
        return;
    }
    const std::string name = stats->getLeaderboardName(record.mLeaderboard);
    const int32_t board = leaderboardIndexByName(name.c_str());
    if (board < 0)
        return;
    print("Steam Leaderboard found: '" + name + "'\n");
    mBoards[board] = record.mLeaderboard;
    const bool allFound =
        std::all_of(mBoards.begin(), mBoards.end(), [](uint64_t handle) { return handle != 0; });
    // The civ boards are refreshed only once, the first time all six handles are known; after
    // reset clears the flag, the next complete set of finds refreshes them again.
    if (allFound && !gAllBoardsFound) {
        gAllBoardsFound = true;
        sceneServices().updateCivLeaderboards();
    }
}

bool SteamLeaderboardHelper::uploadScore(int32_t board, int32_t score) {
    SteamUserStats* stats = SteamClient::userStats();
    if (stats == nullptr || !validBoard(board))
        return false;
    // A handle of 0 means the board is not found yet: a find starts, and this score is not kept or
    // retried, so the caller sees false.
    if (mBoards[board] == 0) {
        findLeaderboard(board);
        return false;
    }
    mUploadResults[board].set(
        stats->uploadLeaderboardScore(mBoards[board], SteamUserStats::cUploadForceUpdate, score),
        [this](const LeaderboardScoreUploaded& record, bool ioFailure) {
            onScoreUploaded(record, ioFailure);
        });
    return true;
}

void SteamLeaderboardHelper::onScoreUploaded(const LeaderboardScoreUploaded& record,
                                             bool ioFailure) {
    SteamUserStats* stats = SteamClient::userStats();
    if (!record.mSuccess || ioFailure || stats == nullptr) {
        print("Warning: Steam UploadScore Error.\n");
        return;
    }
    std::printf("Uploaded Leaderboard: Score:%d, PrevRank:%d, NewRank:%d on '%s'.\n", record.mScore,
                record.mGlobalRankPrevious, record.mGlobalRankNew,
                stats->getLeaderboardName(record.mLeaderboard).c_str());
    std::fflush(stdout);
}

uint64_t SteamLeaderboardHelper::boardHandle(int32_t board) const {
    return validBoard(board) ? mBoards[board] : 0;
}

// 0 is the handle of a board not yet found, so it never matches; any other handle gives its
// position in mBoards.
int32_t SteamLeaderboardHelper::boardOfHandle(uint64_t handle) const {
    if (handle == 0)
        return -1;
    const auto found = std::find(mBoards.begin(), mBoards.end(), handle);
    return found == mBoards.end() ? -1 : static_cast<int32_t>(found - mBoards.begin());
}

void SteamLeaderboardHelper::showLeaderboard(int32_t board, int32_t slotCount, bool friendsOnly) {
    // Clearing the two entry handles makes fillSlots wait for both of the new downloads, so no
    // result from an earlier board is combined with this one.
    mEntries = 0;
    mEntryCount = 0;
    mSelfEntry = 0;
    SteamUserStats* stats = SteamClient::userStats();
    if (stats == nullptr || !validBoard(board))
        return;
    if (mBoards[board] == 0) {
        findLeaderboard(board);
        return;
    }
    mEntriesResult.set(stats->downloadLeaderboardEntries(mBoards[board],
                                                         friendsOnly
                                                             ? SteamUserStats::cRequestFriends
                                                             : SteamUserStats::cRequestGlobal,
                                                         1, slotCount),
                       [this](const LeaderboardScoresDownloaded& record, bool ioFailure) {
                           onScoresDownloaded(record, ioFailure);
                       });
    mSelfResult.set(
        stats->downloadLeaderboardEntriesForUsers(mBoards[board], {SteamClient::accountId()}),
        [this](const LeaderboardScoresDownloaded& record, bool ioFailure) {
            onSelfScoreDownloaded(record, ioFailure);
        });
    // Slots are created right away as placeholders: the requested count for the global view, the
    // remembered friends count for the friends view. fillSlots creates them again with the
    // downloaded count.
    runInPage("createLeaderBoardSlots(" +
              std::to_string(friendsOnly ? mFriendsSlotCount : slotCount) + ");");
}

void SteamLeaderboardHelper::onScoresDownloaded(const LeaderboardScoresDownloaded& record,
                                                bool ioFailure) {
    if (ioFailure) {
        print("Warning: Steam DownloadScores Error.\n");
        return;
    }
    if (boardOfHandle(record.mLeaderboard) < 0) {
        print("Warning: Steam Downloaded Score for unknown leaderboard.\n");
        return;
    }
    // The slots are filled only when the user's own entry has arrived too; otherwise
    // onSelfScoreDownloaded fills them when it comes.
    mEntries = record.mEntries;
    mEntryCount = record.mEntryCount;
    if (mSelfEntry != 0)
        fillSlots();
}

void SteamLeaderboardHelper::onSelfScoreDownloaded(const LeaderboardScoresDownloaded& record,
                                                   bool ioFailure) {
    if (ioFailure) {
        print("Warning: Steam DownloadSelfScore Error.\n");
        return;
    }
    if (boardOfHandle(record.mLeaderboard) < 0) {
        print("Warning: Steam Downloaded SelfScore for unknown leaderboard.\n");
        return;
    }
    mSelfEntry = record.mEntries;
    if (mEntries != 0)
        fillSlots();
}

void SteamLeaderboardHelper::fillSlots() {
    SteamUserStats* stats = SteamClient::userStats();
    SteamFriends* friends = SteamClient::friends();
    if (stats == nullptr || friends == nullptr)
        return;
    const int32_t count = std::max(mEntryCount, 0);
    runInPage("createLeaderBoardSlots(" + std::to_string(count) + ");");
    // The first fill stores the count, and later fills keep the smaller value. For example, fills
    // of 10, then 4, then 7 leave 4. This happens on every fill, global or friends.
    mFriendsSlotCount = mFriendsSlotCount == 0 ? count : std::min(mFriendsSlotCount, count);
    const uint64_t self = SteamClient::accountId();
    bool selfSeen = false;
    for (int32_t i = 0; i < count; ++i) {
        SteamUserStats::LeaderboardEntry entry;
        bool isSelf = false;
        // The last slot shows the user's own entry when the user is not
        // among the listed ones; a user without an entry leaves the listed
        // one there.
        if (i == count - 1 && !selfSeen &&
            stats->getDownloadedLeaderboardEntry(mSelfEntry, 0, entry)) {
            isSelf = true;
        } else {
            // An entry that cannot be read leaves its slot unfilled on the page.
            if (!stats->getDownloadedLeaderboardEntry(mEntries, i, entry))
                continue;
            isSelf = entry.mUserId == self;
            selfSeen = selfSeen || isSelf;
        }
        const std::string name = escapedForPage(friends->getFriendPersonaName(entry.mUserId));
        runInPage("fillLeaderboardSlot(" + std::to_string(i) + "," +
                  std::to_string(entry.mGlobalRank) + ",\"" + name + "\"," +
                  std::to_string(entry.mScore) + ", " + (isSelf ? "1" : "0") + ");");
    }
}

void SteamLeaderboardHelper::reset() {
    for (auto& slot : mFindResults)
        slot.cancel();
    for (auto& slot : mUploadResults)
        slot.cancel();
    mEntriesResult.cancel();
    mSelfResult.cancel();
    mBoards.fill(0);
    mEntries = 0;
    mEntryCount = 0;
    mSelfEntry = 0;
    mFriendsSlotCount = 0;
    gAllBoardsFound = false;
}

// The board's score upload is attempted in both branches. Without a found handle, uploadScore only
// starts a find.
void setLeaderboardStat(int32_t board, int64_t wins) {
    if (!validBoard(board))
        return;
    const auto value = static_cast<int32_t>(wins);
    // With wins, both achievement stats get the same value.
    if (wins > 0) {
        setAchievementStat(kBoardAchievements[board][0], value);
        setAchievementStat(kBoardAchievements[board][1], value);
    } else {
        // With no wins, the first achievement's raw stat is set and stored directly through the
        // platform stats.
        SteamUserStats* stats = platformUserStats();
        if (stats == nullptr) {
            print("Warning: Not logged into steam.\n");
            return;
        }
        const AchievementRow* row = findAchievementRow(kBoardAchievements[board][0]);
        stats->setStat(row->mStatName, value);
        stats->storeStats();
    }
    steamLeaderboardHelper().uploadScore(board, value);
}

void updateCivLeaderboards(WebService& service) {
    if (SteamClient::userStats() == nullptr || !service.isLoggedIn())
        return;
    // wins is indexed by the settings' civ list position; a non-zero result code leaves every
    // board untouched.
    std::vector<int64_t> wins;
    if (service.getMyWinStatsByCiv(wins) != 0)
        return;
    const SettingsManager& settings = SettingsManager::instance();
    int64_t total = 0;
    // For example, wins {3, 0, 5} for civs humans, darkelves and dwarves set boards 1, 2 and 3 to
    // 3, 0 and 5, and board 0 to the total 8. A civ past the settings list gets an empty name,
    // matches no board, and is warned about, but its wins still count toward the total.
    for (size_t i = 0; i < wins.size(); ++i) {
        total += wins[i];
        const std::string name = i < settings.mCivs.size() ? settings.mCivs[i]->mName : "";
        const auto* board =
            std::find_if(std::begin(cBoardCivs) + 1, std::end(cBoardCivs),
                         [&name](const char* civ) { return equalsNoCase(civ, name); });
        if (board == std::end(cBoardCivs)) {
            print("WARNING: no leaderboard defined for " + name + "\n");
            continue;
        }
        setLeaderboardStat(static_cast<int32_t>(board - std::begin(cBoardCivs)), wins[i]);
    }
    // The overall board: with no wins its stat is set without the
    // achievements.
    setLeaderboardStat(0, total);
}

void showLeaderboard(int32_t board, int32_t slotCount, bool friendsOnly) {
    steamLeaderboardHelper().showLeaderboard(board, slotCount, friendsOnly);
}

// Stats are requested before the boards are looked up; the stats callback and each find callback
// come back separately and in no fixed order.
void requestStatsAndFindLeaderboards() {
    recordShellCall("requestStatsAndFindLeaderboards");
    SteamUserStats* stats = SteamClient::userStats();
    if (stats == nullptr)
        return;
    stats->requestCurrentStats();
    steamLeaderboardHelper().findLeaderboards();
}

// The page's team text must match exactly (case counts), and "total" selects the overall board 0.
// Argument 1 is the slot count and argument 2 chooses friends only. The page always gets no value
// back.
BridgeResult bridgeShowLeaderboard(CocosV8Handler&, const BridgeArguments& arguments) {
    constexpr const char* cTeams[cLeaderboardCount] = {"total",   "humans", "darkelves",
                                                       "dwarves", "orcs",   "kx4a"};
    const std::string team = arguments.text(0);
    const auto* found = std::find(std::begin(cTeams), std::end(cTeams), team);
    if (found == std::end(cTeams)) {
        print("WARNING: no leaderboard defined for " + team + ".\n");
        return std::nullopt;
    }
    showLeaderboard(static_cast<int32_t>(found - std::begin(cTeams)), arguments.integer(1),
                    arguments.boolean(2));
    return std::nullopt;
}
