#pragma once

// A whole game self-played from a seed by the content's first two civs, as
// `tarnwick-cli selfplay` plays it: each saved turn is handed on as the next
// mover receives it, with that mover.

#include "rules/game/SelfPlay.h"

#include "content/settings/SettingsManager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a test makes of one saved turn and the player who opens it; a text
// that is not empty is a problem the game reports.
using SavedTurnSeen = std::function<std::string(const std::vector<uint8_t>& blob, int32_t opener)>;

// Plays the seed's game, maxTurns turns at most, handing each saved turn to
// seen.
inline void playFirstCivsGame(int32_t seed, int32_t maxTurns, const SavedTurnSeen& seen) {
    SelfPlayOptions options;
    options.mSeed = seed;
    options.mCivs = {SettingsManager::instance().mCivs[0]->mId,
                     SettingsManager::instance().mCivs[1]->mId};
    options.mMaxTurns = maxTurns;
    SelfPlay play(options);
    play.mCheckSavedTurn = [&](const std::vector<uint8_t>& blob, int64_t, int32_t opener) {
        return seen(blob, opener);
    };
    play.run();
}

// The saved turns of that game in order; openers[k], when given, is the
// mover of states[k].
inline std::vector<std::vector<uint8_t>>
firstCivsGameStates(int32_t seed, int32_t maxTurns, std::vector<int32_t>* openers = nullptr) {
    std::vector<std::vector<uint8_t>> states;
    playFirstCivsGame(seed, maxTurns, [&](const std::vector<uint8_t>& blob, int32_t opener) {
        states.push_back(blob);
        if (openers != nullptr)
            openers->push_back(opener);
        return std::string();
    });
    return states;
}
