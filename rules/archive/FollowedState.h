#pragma once

// A reader that holds the state the next one follows (the turn check holds
// the state the mover received) says so while it reads: every load of a
// game state on the thread, while a FollowedState lives, refuses a state
// with more entities than the turns after the held one can add to its, at
// their count and before one of them is read. A state forged with
// thousands of entities then costs no more to refuse than its count. The
// held state's archive size bounds the next one's the same way, before it
// is inflated; a reader that expects a first state (no turn played) says
// so, and the state is bounded by what set-up makes.

#include <cstdint>

class Game;

class FollowedState {
public:
    // The state read next is at most turns turns after held.
    // heldArchiveBytes: the held state's archive size, -1 when not known.
    FollowedState(const Game& held, int32_t turns, int64_t heldArchiveBytes = -1);
    // The same for a held state known by its entity count (-1: not known)
    // and archive size only.
    FollowedState(int64_t heldEntities, int32_t turns, int64_t heldArchiveBytes);
    // The state read next is a first one.
    struct FirstState {};
    explicit FollowedState(FirstState);
    ~FollowedState();
    FollowedState(const FollowedState&) = delete;
    FollowedState& operator=(const FollowedState&) = delete;

    // The innermost one living on this thread; null when none is.
    static const FollowedState* current();

    int64_t mEntities = -1; // -1: no state held
    int32_t mTurns = 0;
    int64_t mArchiveBytes = -1;
    bool mFirstState = false;

private:
    const FollowedState* mOuter;
};
