/*
 * Forwards the rules' leaderboard hook to the shell's refresh, passing the held web service.
 */
#include "shell/app/ShellSceneServices.h"

#include "shell/games/Leaderboards.h"

void ShellSceneServices::updateCivLeaderboards() {
    ::updateCivLeaderboards(mService);
}
