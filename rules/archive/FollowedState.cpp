/*
 * Keeps a per-thread stack of FollowedState objects: each constructor saves the current one in
 * mOuter and becomes current, and the destructor restores mOuter. They must therefore end in
 * reverse order of construction on the thread that made them. current() gives the innermost, or
 * null when none is alive.
 */
#include "rules/archive/FollowedState.h"

#include "rules/game/Game.h"

namespace {

thread_local const FollowedState* gFollowed = nullptr;

} // namespace

FollowedState::FollowedState(const Game& held, int32_t turns, int64_t heldArchiveBytes)
    : FollowedState(static_cast<int64_t>(held.mEntities.size()), turns, heldArchiveBytes) {}

FollowedState::FollowedState(int64_t heldEntities, int32_t turns, int64_t heldArchiveBytes)
    : mEntities(heldEntities), mTurns(turns), mArchiveBytes(heldArchiveBytes), mOuter(gFollowed) {
    gFollowed = this;
}

FollowedState::FollowedState(FirstState) : mFirstState(true), mOuter(gFollowed) {
    gFollowed = this;
}

FollowedState::~FollowedState() {
    gFollowed = mOuter;
}

const FollowedState* FollowedState::current() {
    return gFollowed;
}
