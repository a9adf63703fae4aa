#pragma once

// The largest values the rules can give the numbers of a game, worked out
// from the content (protos and their items) and the settings: what a saved
// game's numbers are checked against. Content that is not loaded (a game
// built by hand) bounds nothing beyond the rules' own constants.

#include <cstdint>

class Game;

struct GameBounds {
    // Worked out for the game's content, settings and size.
    static GameBounds of(const Game& game);

    // Action points a player starts a turn with at most (the first turn's
    // and a puzzle's included).
    int32_t mTurnActionPoints = 0;
    // The highest health and maximum-health bonus any entity can have.
    int32_t mHealth = 0;
    int32_t mHealthBonus = 0;
    // The highest attack or heal power a record can hold.
    int32_t mPower = 0;
    int32_t mShields = 0;
    int32_t mCharge = 0;
    // Every square coordinate a record names is below this (the board's
    // sides, the rack's width, a list grid's length).
    int32_t mSquare = 0;
    // The turns a unit stays knocked out at most.
    int32_t mKnockedOutTurns = 0;
    // The most score a player gains in one of its turns (its units' award
    // on score squares at the turn's start, what its actions and the
    // sub-actions they set off score, what the turn's end scores), and what
    // every train the game made scored, each at the highest multiplier the
    // board's squares give. Without scoring settings, the rules' constant.
    int64_t mTurnScore = 0;
    int64_t mTrainScore = 0;

    // The most score a player can hold once turnCount turns have begun:
    // every other turn is its, and it may have moved first.
    int64_t mostScore(int32_t turnCount) const;

    // A game longer than this was not played: a turn a minute for two
    // years.
    static constexpr int32_t cMaxTurnCount = 1 << 20;
    // Scores stay far below this.
    static constexpr int32_t cMaxScore = 1 << 24;
};
