#include "rules/archive/FollowedState.h"

#include "rules/game/Game.h"

namespace {

thread_local const FollowedState* gFollowed = nullptr;

} // namespace

FollowedState::FollowedState(const Game& held, int32_t turns)
    : mEntities(static_cast<int64_t>(held.mEntities.size())), mTurns(turns), mOuter(gFollowed) {
    gFollowed = this;
}

FollowedState::~FollowedState() {
    gFollowed = mOuter;
}

const FollowedState* FollowedState::current() {
    return gFollowed;
}
