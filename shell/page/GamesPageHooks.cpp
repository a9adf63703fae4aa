/*
 * Keeps one process-wide GamesPageHooks whose defaults only record their calls. gamesPageHooks
 * hands it out so the program can replace the hooks, and resetGamesPageHooks restores the
 * defaults.
 */
#include "shell/page/GamesPageHooks.h"

#include "shell/app/ShellState.h"

#include <string>

namespace {

GamesPageHooks recordingHooks() {
    GamesPageHooks hooks;
    hooks.rebuildGamesList = [](CocosV8Handler&) { recordShellCall("rebuildGamesList"); };
    hooks.refreshTimeTexts = [](CocosV8Handler&) { recordShellCall("refreshTimeTexts"); };
    hooks.refreshChat = [](CocosV8Handler&, int64_t gameId, bool force) {
        recordShellCall("refreshChat(" + std::to_string(gameId) + (force ? ", true)" : ", false)"));
    };
    hooks.prepChat = [](CocosV8Handler&, int64_t gameId, bool) {
        recordShellCall("prepChat(" + std::to_string(gameId) + ")");
    };
    return hooks;
}

GamesPageHooks& hookStorage() {
    // A function-local static: built on the first call and shared by both public functions.
    static GamesPageHooks hooks = recordingHooks();
    return hooks;
}

} // namespace

GamesPageHooks& gamesPageHooks() {
    return hookStorage();
}

void resetGamesPageHooks() {
    hookStorage() = recordingHooks();
}
