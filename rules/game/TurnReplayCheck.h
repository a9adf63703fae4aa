#pragma once

// A turn counts only if the rules make it. Every state a player receives was
// written by the other player's client, so the load check alone cannot tell
// a reachable state from a forged one: the turn is played again instead.
// The state the mover received is opened as the mover's client opens it
// (the mover to move, the local player of a stand-in games list), the
// submitted state's actions are dropped again through Game::dropEntity in
// their order, the turn is ended with the taunt request, and the outcome is
// compared with the submitted state on everything the rules decide.
//
// Left free, and so left out of the comparison: the order of the mover's
// rack (a "Place" drop makes no action) with the rack squares the actions
// record, and the taunts' animation variants (drawn from the cosmetic
// generator, which no state carries).
//
// A first state (a new game, an accepted invitation, a matched game's first
// state) has no turn to play again: it is checked against what set-up
// decides (the board's pieces, the victory units, the chests' tiles as the
// allocations give them, no actions, the first turn), on top of the load
// check. Its generator's state and the board it chose stay unverified.
//
// Both run on any thread that holds the rules (one model per process) and
// leave no trace in the process: the games list, the scene, the undo stack,
// the statistics, the sound and the cosmetic generator are as they were.

#include <cstdint>
#include <span>
#include <string>

class TurnReplayCheck {
public:
    // Checks the turn mover played on previous (the state as it received
    // it) that ended in submitted. tauntCount is the submit's taunt request;
    // negative: taken from the submitted state (1 when it queues taunts).
    // Empty when the turn is one the rules make; else what differs.
    static std::string checkTurn(std::span<const uint8_t> previous,
                                 std::span<const uint8_t> submitted, int32_t mover,
                                 int32_t tauntCount);

    // Checks a state that follows previous, the state a client holds for the
    // game on its board (the state its turn started from, or the turn it
    // submitted), whose turn count is previousTurn: one turn on, that turn
    // played again (by the player whose turn it was: seat 0 at odd counts);
    // at the first turn's count, a first state (an acceptance); more than
    // two turns on, refused. A state two turns on (the player's own turn
    // sent from elsewhere, then the other's), or older, is left to the load
    // check. Empty when it passes; else what differs.
    static std::string checkFollowing(std::span<const uint8_t> previous, int32_t previousTurn,
                                      std::span<const uint8_t> next);

    // Checks an acceptance: accepted must be stored (the state as the
    // invitation stands, its creator's first turn perhaps played) with the
    // first state of the player at seat for civId added, as that player's
    // client adds it. With chests of their own (filled from the cosmetic
    // generator) only what set-up decides is checked (checkFirstState).
    // Empty when it passes; else what differs.
    static std::string checkAcceptance(std::span<const uint8_t> stored,
                                       std::span<const uint8_t> accepted, int32_t seat,
                                       int32_t civId);

    // Checks a state no turn has been played on: it loads, and holds what
    // set-up decides for the players whose civ is assigned. Empty when it
    // does; else what differs.
    static std::string checkFirstState(std::span<const uint8_t> state);
};
