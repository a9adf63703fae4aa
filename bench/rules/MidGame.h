#pragma once

// The games the rules benchmarks run on, played once from the shipped
// content: one self-played game of humans against orcs from a fixed seed,
// each turn loaded from the last as the opener loads it (SelfPlay, as
// tarnwick-cli selfplay and endgame play). The mid-game is the state as
// its 21st turn's player (player 0) opens it: units of both sides out,
// tiles in the rack, the previous turn's actions recorded. The long turn is the largest state
// a turn from the 21st on leaves (its recorded actions with the most
// results), as the next player receives it.

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"

#include "content/DataPath.h"
#include "content/RegisteredOptions.h"
#include "content/protos/Database.h"
#include "content/settings/SettingsManager.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// Built once by midGame(); the benchmarks share it.
class MidGame {
public:
    static constexpr int32_t cSeed = 11;
    static constexpr int32_t cMidTurn = 21;

    MidGame() {
        if (registeredOptionCount() != cRegisteredOptionCount)
            fail("options not registered");
        setBaseFolder(TARNWICK_SOURCE_DIR);
        if (!Database::init() || !SettingsManager::instance().init())
            fail("the shipped content does not load");
        SelfPlayOptions options;
        options.mSeed = cSeed;
        if (!SettingsManager::instance().civIDForName("humans", options.mCivs[0]) ||
            !SettingsManager::instance().civIDForName("orcs", options.mCivs[1]))
            fail("no humans or orcs");
        SelfPlay play(options);
        // Turn n's state is the blob saved at the end of turn n - 1.
        std::vector<std::vector<uint8_t>> turns;
        play.mCheckSavedTurn = [&turns](const std::vector<uint8_t>& blob, int64_t, int32_t) {
            turns.push_back(blob);
            return std::string();
        };
        play.run();
        if (turns.size() < cMidTurn)
            fail("the self-played game ended before the mid-game");
        mBlob = turns[cMidTurn - 2];
        mLongTurn = cMidTurn - 2;
        for (size_t n = cMidTurn - 2; n < turns.size(); ++n)
            if (rawSize(turns[n]) > rawSize(turns[mLongTurn]))
                mLongTurn = n;
        mLongTurnBlob = turns[mLongTurn];
        mTurns = std::move(turns);
        mGame = load(mBlob, (cMidTurn - 1) % 2);
        // Played on one board, as the board program plays it: its touches
        // are the player's whose turn it is.
        mGame->mFlags |= cGameLocal;
        const int32_t player = mGame->mCurrentPlayer;
        EntityGrid* rack = mGame->getGrid(cGridTileRack, player);
        for (int32_t i = 0; i < rack->getSlotCount(); ++i)
            if (Entity* tile = rack->getEntityAtIndex(i))
                mRackTiles.push_back(tile);
        for (int32_t i = 0; i < mGame->mGameBoard->getSlotCount(); ++i) {
            Entity* unit = mGame->mGameBoard->getEntityAtIndex(i);
            if (unit != nullptr && unit->mOwner == player && unit->isAlive())
                mUnits.push_back(unit);
        }
        if (mRackTiles.empty() || mUnits.empty())
            fail("the mid-game has no rack tiles or no units");
    }

    // The size of the archive inside a blob.
    static uint32_t rawSize(const std::vector<uint8_t>& blob) {
        return static_cast<uint32_t>(blob[8] | blob[9] << 8 | blob[10] << 16) |
               static_cast<uint32_t>(blob[11]) << 24;
    }

    // A game loaded from blob with player to move, as the opener loads it;
    // released by the caller.
    static Game* load(const std::vector<uint8_t>& blob, int32_t player) {
        Game* game = new Game();
        game->mCurrentPlayer = player;
        if (!game->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), -1, false))
            fail("a self-played turn does not load");
        return game;
    }

    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "bench set-up failed: %s\n", what);
        std::exit(1);
    }

    // The mid-game, loaded for its player to move.
    Game* mGame = nullptr;
    std::vector<uint8_t> mBlob;
    std::vector<uint8_t> mLongTurnBlob;
    // Every state of the game in order: mTurns[k] is the state its
    // (k + 2)th turn starts from, which the player of turn k + 1 (seat k % 2)
    // sent; the long turn's is mTurns[mLongTurn].
    std::vector<std::vector<uint8_t>> mTurns;
    size_t mLongTurn = 0;
    std::vector<Entity*> mRackTiles;
    std::vector<Entity*> mUnits;
};

inline MidGame& midGame() {
    static MidGame game;
    return game;
}
