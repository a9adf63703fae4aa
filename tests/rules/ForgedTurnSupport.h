#pragma once

// A turn as a hostile peer would send it: a real self-played turn, then one
// edit of each class a forger tries (a forged win, units out of their
// squares, tiles or entities beyond the allocation, crystals moved, counts,
// score and points, records that differ from the state, the generator).
// Every edit is a state the rules never reach from the turn's start; some
// pass the load check, which is why the turn is played again.

#include "rules/action/CandidateAction.h"
#include "rules/core/EntityState.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/game/StandInGamesList.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileChest.h"

#include "content/protos/ProtoEntity.h"

#include <functional>
#include <string>
#include <vector>

struct ForgedTurn {
    std::string mName;
    std::vector<uint8_t> mState;
};

// A turn of a game played by self-play from a first state: the state its
// mover received and the state it sent.
struct PlayedTurn {
    std::vector<uint8_t> mReceived;
    std::vector<uint8_t> mSent;
    int32_t mMover = 0;
    // The turns played before it (the service's count), and the states
    // their movers sent, in order.
    int32_t mTurnsBefore = 0;
    std::vector<std::vector<uint8_t>> mEarlier;
};

// Plays first (turn 1, seat 0 to move) by self-play until a turn of mover
// (either when negative) that makes actions when both sides have a unit
// besides their crystals on the board; each turn's seed is its number.
inline PlayedTurn midGameTurn(const std::vector<uint8_t>& first, int32_t wantedMover = -1) {
    PlayedTurn played;
    std::vector<std::vector<uint8_t>> earlier;
    std::vector<uint8_t> state = first;
    for (int32_t turns = 0; turns < 60 && !state.empty(); ++turns) {
        SelfPlayOptions options;
        options.mSeed = turns + 1;
        SelfPlay play(options);
        SelfPlayTurn turn;
        SelfPlayResult result;
        const int32_t mover = turns % 2;
        std::vector<uint8_t> next = play.playTurn(state, mover, turns, turn, result);
        int32_t actions = 0;
        for (const int32_t count : turn.mActions)
            actions += count;
        if (turns >= 4 && (wantedMover < 0 || mover == wantedMover) && actions > 0 && turn.mUnitsLeft[0] > 0 && turn.mUnitsLeft[1] > 0 &&
            !turn.mGameOver) {
            played = {state, next, mover, turns, std::move(earlier)};
            return played;
        }
        earlier.push_back(next);
        state = std::move(next);
    }
    return played;
}

// The sent state with one edit, loaded as its receiver opens it (before
// its turn-start score) and saved again; empty when it does not load.
inline std::vector<uint8_t> editedState(const std::vector<uint8_t>& sent, int32_t mover,
                                        const std::function<void(Game&)>& edit) {
    StandInGamesList games;
    games.startTurn(1 - mover, 0);
    Game* game = new Game();
    game->mCurrentPlayer = 1 - mover;
    game->mSkipTurnStartScore = true;
    std::vector<uint8_t> blob;
    if (game->loadFromBuffer(sent.data(), static_cast<int32_t>(sent.size()),
                             StandInGamesList::cGameId, false)) {
        edit(*game);
        blob = game->saveToBuffer();
    }
    game->release();
    return blob;
}

// The board's entities of a player: its victory units, or its other units.
inline std::vector<Entity*> boardUnitsOf(const Game& game, int32_t player, bool victory) {
    std::vector<Entity*> units;
    for (Entity* entity : game.mEntities)
        if (entity->mOwner == player && entity->mGrid == game.mGameBoard &&
            entity->isVictoryUnit() == victory && entity->mState != cStateKnockedOut &&
            entity->mState != cStateDead)
            units.push_back(entity);
    return units;
}

// One edit of a state, by what it forges.
struct ForgeryEdit {
    const char* name;
    std::function<void(Game&)> edit;
};

// One edit of each class, of a state the player mover sent.
inline std::vector<ForgeryEdit> forgeryEdits(int32_t mover) {
    const int32_t other = 1 - mover;
    return {
        {"a forged win: the other side's crystals knocked out, the game over",
         [other](Game& game) {
             for (Entity* crystal : boardUnitsOf(game, other, true)) {
                 crystal->mHealth = 0;
                 crystal->mState = cStateKnockedOut;
             }
             game.mGameOver = true;
             for (Player* player : game.mPlayers)
                 player->mActionPoints = 0;
         }},
        {"a unit of the other side out of its square as dead",
         [other](Game& game) {
             const std::vector<Entity*> units = boardUnitsOf(game, other, false);
             if (units.empty())
                 return;
             game.mGameBoard->removeEntity(units.front()->mId);
             units.front()->mGrid = nullptr;
             units.front()->mSlot = GridSlot();
             units.front()->mState = cStateDead;
         }},
        {"a tile beyond the allocation in the chest",
         [mover](Game& game) {
             // A copy of a tile the mover has drawn.
             const Entity* tile = nullptr;
             for (const Entity* entity : game.mEntities)
                 if (entity->mOwner == mover && entity->mState == cStateOnTileRack)
                     tile = entity;
             if (tile == nullptr)
                 return;
             const int32_t id = game.createEntity(tile->mProtoId, -1);
             game.getEntity(id)->changeState(cStateInTileChest);
             game.mTileChest->addEntity(id);
         }},
        {"10,000 extra entities",
         [](Game& game) {
             const int32_t proto = game.mEntities.front()->mProtoId;
             for (int i = 0; i < 10000; ++i)
                 game.createEntity(proto, -1);
         }},
        {"the crystals swapped",
         [mover, other](Game& game) {
             const std::vector<Entity*> mine = boardUnitsOf(game, mover, true);
             const std::vector<Entity*> theirs = boardUnitsOf(game, other, true);
             if (!mine.empty() && !theirs.empty())
                 game.mGameBoard->swapSlots(mine.front()->mSlot, theirs.front()->mSlot);
         }},
        {"the turn count 1000 on", [](Game& game) { game.mTurnCount += 1000; }},
        {"the score at 10,000,000",
         [mover](Game& game) { game.getPlayer(mover)->mScore = 10000000; }},
        {"the other side's action points at 0 at its turn's start",
         [other](Game& game) { game.getPlayer(other)->mActionPoints = 0; }},
        {"a unit's health changed with no record",
         [other](Game& game) {
             const std::vector<Entity*> units = boardUnitsOf(game, other, false);
             if (!units.empty())
                 units.front()->mHealth = units.front()->mHealth > 5 ? units.front()->mHealth - 5
                                                                     : units.front()->mHealth + 5;
         }},
        {"a record that differs from the state",
         [](Game& game) {
             CandidateAction* last = game.mActions.empty() ? nullptr : game.mActions.back();
             if (last != nullptr)
                 last->mTargetSlot = GridSlot(last->mTargetSlot.x == 0 ? 1 : 0, last->mTargetSlot.y);
         }},
        {"2,000 records of one action",
         [](Game& game) {
             CandidateAction* last = game.mActions.empty() ? nullptr : game.mActions.back();
             for (int i = 0; last != nullptr && i < 2000; ++i) {
                 last->retain();
                 game.mActions.push_back(last);
             }
         }},
        {"the generator drawn on", [](Game& game) { game.mRng.randInt(); }},
    };
}

// One edit of each class, made on the turn's sent state.
inline std::vector<ForgedTurn> forgedTurns(const PlayedTurn& turn) {
    std::vector<ForgedTurn> forged;
    for (const ForgeryEdit& edit : forgeryEdits(turn.mMover))
        forged.push_back({edit.name, editedState(turn.mSent, turn.mMover, edit.edit)});
    return forged;
}
