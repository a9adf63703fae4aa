#pragma once

// Games made and turns played with the rules as a client makes and plays
// them, under the server's rules lock (an in-process bot shares the model):
// for the server's tests and server-siege, on content loaded beforehand
// (loadServerContent).

#include "tools/server/ServerBot.h"

#include "rules/core/RNG.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/game/StandInGamesList.h"

#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

inline int32_t civIdOf(const std::string& name) {
    int32_t id = -1;
    SettingsManager::instance().civIDForName(name, id);
    return id;
}

// A game built by the rules as self-play sets one up: the cosmetic generator
// and the game seeded with seed, then the first states of the (seat, civ)
// pairs, saved.
inline std::vector<uint8_t> firstState(int32_t seed,
                                       const std::vector<std::pair<int32_t, std::string>>& seats) {
    gRng.seed(static_cast<uint32_t>(seed));
    Game* game = new Game();
    std::vector<uint8_t> blob;
    if (game->init(seed)) {
        bool set = true;
        for (const auto& [seat, civ] : seats)
            set = set && game->setUpFirstState(seat, civIdOf(civ));
        if (set)
            blob = game->saveToBuffer();
    }
    game->release();
    return blob;
}

// The acceptance of an invitation whose state is stored, as the client of
// the player at seat builds it: the state opened by that player, its first
// state of civ added, saved.
inline std::vector<uint8_t> acceptance(const std::vector<uint8_t>& stored, int32_t seat,
                                       const std::string& civ) {
    const StandInGamesList games;
    Game* game = new Game();
    game->mCurrentPlayer = seat;
    std::vector<uint8_t> blob;
    if (game->loadFromBuffer(stored.data(), static_cast<int32_t>(stored.size()),
                             StandInGamesList::cGameId, false) &&
        game->setUpFirstState(seat, civIdOf(civ)))
        blob = game->saveToBuffer();
    game->release();
    return blob;
}

// The turn of the player at seat on state, as self-play plays it; winner
// gets the winner after it (-1 none) and the reason (0 the game goes on),
// problems what self-play found wrong. Empty when the turn was not played.
inline std::vector<uint8_t> selfPlayedTurn(const std::vector<uint8_t>& state, int32_t seat,
                                           int32_t seed, int32_t turns,
                                           std::pair<int32_t, int32_t>* winner,
                                           std::vector<std::string>* problems) {
    SelfPlayOptions options;
    options.mSeed = seed;
    gRng.seed(static_cast<uint32_t>(seed));
    SelfPlay play(options);
    SelfPlayTurn turn;
    SelfPlayResult result;
    std::vector<uint8_t> next = play.playTurn(state, seat, turns, turn, result);
    if (problems != nullptr)
        *problems = result.mProblems;
    if (winner != nullptr)
        *winner = {result.mWinner, turn.mGameOver ? std::max(result.mReason, 1) : result.mReason};
    return next;
}

// The turn count of the game the blob holds: what a client submitting that
// blob sends as its "currentTurnCount"; -1 when it does not load.
inline int32_t turnCountOf(const std::vector<uint8_t>& blob) {
    Game* game = new Game();
    const bool loaded =
        game->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), 1, false);
    const int32_t count = loaded ? game->mTurnCount : -1;
    game->release();
    return count;
}
