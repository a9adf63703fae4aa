#include "tools/server/ServerRulesChecks.h"

#include "rules/core/RNG.h"
#include "rules/game/Game.h"
#include "rules/game/GameBounds.h"
#include "rules/game/StandInGamesList.h"
#include "rules/game/TurnReplayCheck.h"

#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <span>

namespace {

// A game released when it goes out of scope.
struct GameHolder {
    GameHolder() : mGame(new Game()) {}
    ~GameHolder() { mGame->release(); }
    GameHolder(const GameHolder&) = delete;
    GameHolder& operator=(const GameHolder&) = delete;
    Game* operator->() const { return mGame; }
    Game* mGame;
};

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

bool civId(const std::string& name, int32_t& id) {
    return SettingsManager::instance().civIDForName(name, id) && id >= 0;
}

std::span<const uint8_t> bytesOfText(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A check of the rules: what the check says, or the error
// that stopped it. Empty (passed) without content, which only a server
// started for tests without it has (LoopbackServerOptions).
std::string checkUnderRules(const std::function<std::string()>& check) {
    if (!SettingsManager::instance().mInitialized)
        return {};
    try {
        return check();
    } catch (const std::exception& e) {
        return std::string("the state cannot be played: ") + e.what();
    }
}

} // namespace

// The stored blob with the first state of the player at seat added, as the
// player accepting an invitation builds it; empty when it does not load.
std::vector<uint8_t> acceptedState(const ServerGame& game, int seat, const std::string& civ) {
    int32_t civIndex = -1;
    if (!civId(civ, civIndex))
        return {};
    // The cosmetic generator picks the random entries of a chest's tiles.
    gRng.seed(static_cast<uint32_t>(game.mId));
    const StandInGamesList games;
    GameHolder holder;
    holder->mCurrentPlayer = seat;
    const std::vector<uint8_t> blob = bytesOf(game.mState);
    if (!holder->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), game.mId, false) ||
        !holder->setUpFirstState(seat, civIndex))
        return {};
    return holder->saveToBuffer();
}

// The first state of a matched game that has none, as the player to move
// first builds it: seeded by the id's low 32 bits, the first states of the
// player at firstSeat and then of the other.
std::vector<uint8_t> matchedGameState(const ServerGame& game, int firstSeat) {
    gRng.seed(static_cast<uint32_t>(game.mId));
    const StandInGamesList games;
    GameHolder holder;
    if (game.mPlayers.size() != 2 || !holder->init(static_cast<int32_t>(game.mId)))
        return {};
    for (const int seat : {firstSeat, 1 - firstSeat}) {
        int32_t civIndex = -1;
        if (!civId(game.mPlayers[seat].mCiv, civIndex) || !holder->setUpFirstState(seat, civIndex))
            return {};
    }
    return holder->saveToBuffer();
}

int64_t mostSentArchiveBytes(std::string_view previous, bool firstStateAdded) {
    // Without content the states go unchecked (tests of the routes).
    if (!SettingsManager::instance().mInitialized)
        return GameBounds::cMaxArchiveBytes;
    const std::span<const uint8_t> held(reinterpret_cast<const uint8_t*>(previous.data()),
                                        previous.size());
    const int64_t heldBytes = Game::archiveBytesOf(held);
    if (firstStateAdded)
        return std::max<int64_t>(heldBytes, 0) + GameBounds::mostFirstStateBytes();
    if (heldBytes < 0)
        return GameBounds::mostFirstStateBytes();
    return GameBounds::mostArchiveBytesAfter(heldBytes, 1);
}

int64_t sentArchiveBytes(std::string_view sent, int64_t most) {
    // A state too short to hold a header inflates nothing (the rules'
    // check refuses it).
    const int64_t bytes =
        std::max<int64_t>(Game::archiveBytesOf(std::span<const uint8_t>(
                              reinterpret_cast<const uint8_t*>(sent.data()), sent.size())),
                          0);
    return bytes <= most ? bytes : -1;
}

int32_t stateWinner(std::string_view blob, int32_t mover) {
    if (!SettingsManager::instance().mInitialized || blob.empty() ||
        blob.size() > static_cast<size_t>(INT32_MAX))
        return -2;
    try {
        const StandInGamesList games;
        GameHolder holder;
        // The load checks the state as the mover left it: a knock-out
        // there is one of the mover's units.
        holder->mCurrentPlayer = mover;
        if (!holder->loadFromBuffer(reinterpret_cast<const uint8_t*>(blob.data()),
                                    static_cast<int32_t>(blob.size()), StandInGamesList::cGameId,
                                    false))
            return -2;
        return holder->getWinner(nullptr);
    } catch (const std::exception&) {
        return -2;
    }
}

std::string checkSubmittedTurn(std::string_view previous, std::string_view submitted, int32_t mover,
                               int32_t taunt) {
    // Bounded before it is inflated or read.
    if (sentArchiveBytes(submitted, mostSentArchiveBytes(previous, false)) < 0)
        return "the state is larger than a turn makes";
    return checkUnderRules([&] {
        return TurnReplayCheck::checkTurn(bytesOfText(previous), bytesOfText(submitted), mover,
                                          taunt);
    });
}

std::string matchedFirstState(const ServerGame& game, int mover) {
    if (!SettingsManager::instance().mInitialized || (mover != 0 && mover != 1))
        return {};
    try {
        const std::vector<uint8_t> state = matchedGameState(game, mover);
        return {state.begin(), state.end()};
    } catch (const std::exception&) {
        return {};
    }
}

std::string checkAcceptance(std::string_view stored, std::string_view accepted, int32_t seat,
                            const std::string& civ) {
    if (sentArchiveBytes(accepted, mostSentArchiveBytes(stored, true)) < 0)
        return "the state is larger than set-up makes";
    return checkUnderRules([&]() -> std::string {
        int32_t civIndex = -1;
        if (!civId(civ, civIndex))
            return "no such civ";
        return TurnReplayCheck::checkAcceptance(bytesOfText(stored), bytesOfText(accepted), seat,
                                                civIndex);
    });
}

std::string checkNewGame(std::string_view state, const std::string& civ) {
    if (sentArchiveBytes(state, mostSentArchiveBytes({}, true)) < 0)
        return "the state is larger than set-up makes";
    return checkUnderRules([&]() -> std::string {
        int32_t civIndex = -1;
        if (!civId(civ, civIndex))
            return "no such civ";
        return TurnReplayCheck::checkNewGame(bytesOfText(state), civIndex);
    });
}
