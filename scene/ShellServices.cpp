/*
 * Holds the built-in shell services and the switch between them and an installed set.
 * shellServices hands out whatever setShellServices last installed, and falls back to a
 * function-local static default when nothing is installed. The defaults run a job and its
 * completion at once on the calling thread and print each navigation request to stdout. They also
 * decline both hot-seat play and kept turns.
 */
#include "scene/ShellServices.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Null until setShellServices installs services; it is not owned, so the installer keeps them
// alive.
ShellServices* gInstalled = nullptr;

} // namespace

ShellServices::~ShellServices() = default;

void ShellServices::runWithProgressHUD(const std::function<int()>& job, const std::string& /*text*/,
                                       const std::function<void(int)>& completion) {
    // A null job counts as success, so the completion then receives 0.
    const int result = job ? job() : 0;
    if (completion)
        completion(result);
}

// Without a shell the navigation only reports itself.
void ShellServices::gotoGame(int64_t gameId, bool followUp) {
    std::printf("**> gotoGame %" PRId64 " %d\n", gameId, followUp ? 1 : 0);
}

void ShellServices::startNewGameFromRecord(int64_t gameId, bool flag) {
    std::printf("**> startNewGameFromRecord %" PRId64 " %d\n", gameId, flag ? 1 : 0);
}

void ShellServices::launchPuzzleScene(int32_t categoryIndex, int32_t puzzleIndex) {
    std::printf("**> launchPuzzleScene %d %d\n", categoryIndex, puzzleIndex);
}

void ShellServices::showTeamSelectForOpponent(int64_t gameId) {
    std::printf("**> showTeamSelectForOpponent %" PRId64 "\n", gameId);
}

void ShellServices::showTeamDetailsFromBoard(int32_t civId) {
    std::printf("**> showTeamDetailsFromBoard %d\n", civId);
}

bool ShellServices::keepTurnForNextLogin(RefusedTurn /*turn*/) {
    return false;
}

bool ShellServices::runsHotSeat() const {
    return false;
}

bool ShellServices::hotSeatEndToShow() const {
    return false;
}

void ShellServices::passHotSeatTurn() {
    std::printf("**> passHotSeatTurn\n");
}

void ShellServices::resignHotSeat() {
    std::printf("**> resignHotSeat\n");
}

void ShellServices::rematchHotSeat() {
    std::printf("**> rematchHotSeat\n");
}

ShellServices& shellServices() {
    static ShellServices builtIn;
    // The check is made on each call, so an install or reset reaches later calls but not a
    // reference already taken.
    return gInstalled != nullptr ? *gInstalled : builtIn;
}

void setShellServices(ShellServices* services) {
    gInstalled = services;
}

void ShellServices::shownStateReplaced(int64_t, int64_t) {}
