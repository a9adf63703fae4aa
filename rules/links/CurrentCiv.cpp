/*
 * Looks up the civ id for the name "kx4a" and compares it with the current player's civ id.
 */
#include "rules/links/CurrentCiv.h"

#include "rules/game/Game.h"
#include "rules/game/Player.h"

#include "content/settings/SettingsManager.h"

#include <cstdint>

bool currentPlayerIsKx4a() {
    const Player* player = gCurrentGame != nullptr ? gCurrentGame->getCurrentPlayer() : nullptr;
    if (player == nullptr)
        return false;
    int32_t kx4a = -1;
    // A failed lookup or a negative id yields false for every player.
    return SettingsManager::instance().civIDForName("kx4a", kx4a) && kx4a >= 0 &&
           player->mCivId == kx4a;
}
