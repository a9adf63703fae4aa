#pragma once

// A reader that holds the state the next one follows (the turn check holds
// the state the mover received) says so while it reads: every load of a
// game state on the thread, while a FollowedState lives, refuses a state
// with more entities than the turns after the held one can add to its, at
// their count and before one of them is read. A state forged with
// thousands of entities then costs no more to refuse than its count.

#include <cstdint>

class Game;

class FollowedState {
public:
    // The state read next is at most turns turns after held.
    FollowedState(const Game& held, int32_t turns);
    ~FollowedState();
    FollowedState(const FollowedState&) = delete;
    FollowedState& operator=(const FollowedState&) = delete;

    // The innermost one living on this thread; null when none is.
    static const FollowedState* current();

    int64_t mEntities;
    int32_t mTurns;

private:
    const FollowedState* mOuter;
};
