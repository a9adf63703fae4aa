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
// A first state (a new game, an accepted invitation) has no turn to play
// again: it counts only if set-up makes it from its own generator. Set-up
// seeds the generator and draws far fewer than the 624 words a reload
// makes, so the words a first state saves are the ones set-up started
// from: the generator is rewound to the first of them, set-up runs again
// (the civs the state names, seat 0 then seat 1; the board, the chests'
// order and the racks follow from the generator) and the saved blobs are
// compared byte for byte. An acceptance is its stored state with the
// acceptor's first state added the same way.
//
// Left free: the seed (a sender may try seeds until the chest's order
// suits it), and which tiles a random entry of an allocation keeps (drawn
// from the cosmetic generator; read off the sent state's tiles).
//
// Both run on any thread, several threads at once, and leave no trace on
// the thread: its games list, scene, undo stack, statistics, sound and
// cosmetic generator are as they were. What play writes is each thread's
// own (thread_local): the current game and scene, the cosmetic generator,
// the sound switch (off on any thread but the audio engine's), the undo
// stack, the stat tracker, the games list a check installs, the hit-delay
// list, and the rules' scratch lists and counts (a cast's touched ids and
// allies, the damage intake's chain, the depth of linked attaches, the
// buffs' collect lists). What the threads share is listed, each with why
// it is safe, in tests/rules/threads/SharedStatics.txt, which the test
// rules_shared_statics holds to the built libraries' symbol tables: filled
// once before any thread plays (the content, options, strings, paths,
// preferences, seams, constant tables), atomic (the generators' seeding
// counter), under a named lock (the game lock, the missing files
// reported), or written by the client's main thread only on roads no
// check takes (drawing, playback, touches, sound: the director, the
// autorelease pool, puppets, effect groups, the renderer).
// A sent state is bounded before it is read: its archive by the state it
// follows and what a turn adds, or by what set-up makes.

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
    // nextTurn, when given, takes the next state's turn count (0 when it
    // does not load) and playedAgain whether the check played a turn again
    // or set a first state up (else a reader must bound the state by what
    // it knows of the game, as the client does by its record's count).
    static std::string checkFollowing(std::span<const uint8_t> previous, int32_t previousTurn,
                                      std::span<const uint8_t> next, int32_t* nextTurn = nullptr,
                                      bool* playedAgain = nullptr);

    // checkFollowing for a client that knows the game's record: a state the
    // check does not play again (two turns on, or older) must be the turn
    // the service stores, its record's count plus one (a count below 1
    // bounds nothing). When it is not and stateBehind (a games-list refresh
    // put a newer count beside the state kept), nothing is refused and
    // refetch is set: the state is fetched again and checked once more,
    // then with stateBehind false. Empty when it passes.
    static std::string checkFollowingRecord(std::span<const uint8_t> previous,
                                            int32_t previousTurn, std::span<const uint8_t> next,
                                            int32_t recordTurnCount, bool stateBehind,
                                            bool& refetch);

    // Checks an acceptance: accepted must be stored (the state as the
    // invitation stands, its creator's first turn perhaps played) with the
    // first state of the player at seat for civId added, as that player's
    // client adds it. Empty when it passes; else what differs.
    static std::string checkAcceptance(std::span<const uint8_t> stored,
                                       std::span<const uint8_t> accepted, int32_t seat,
                                       int32_t civId);

    // Checks a state no turn has been played on: set-up makes it from its
    // generator's words for the players whose civ is assigned. Empty when
    // it does; else what differs.
    static std::string checkFirstState(std::span<const uint8_t> state);

    // Checks a new game's state as its creator sends it: seat 0's first
    // state, of civId, seat 1's still to come, made by set-up
    // (checkFirstState). Empty when it is; else what differs.
    static std::string checkNewGame(std::span<const uint8_t> state, int32_t civId);
};
