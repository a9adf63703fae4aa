/*
 * Picks which animation an entity's puppet plays, and passes playback on to the scene services.
 * getPuppetHandle loads the puppet on first use and caches its handle on the proto.
 * resolveAnimationState finds this entity's result record in the action now playing back and hands
 * it to chooseAnimationVariant. That method maps a generic state to a variant from the entity's
 * place, the turn, its health, the attack's power or a random roll. makeFacingActions builds the
 * short scale actions that turn the puppet toward a square and back.
 */
#include "rules/action/CandidateAction.h"
#include "rules/core/RNG.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/SceneServices.h"

#include "content/protos/Database.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"

#include "platform/engine/CCActionScale.h"

namespace {

// Whether the puppet has an animation for the state.
bool puppetDefines(int32_t puppetHandle, int32_t state) {
    // False both when the registry does not know the handle and when the puppet lacks the state,
    // so callers fall back to a plainer state.
    const PuppetDefinition* puppet = PuppetRegistry::getPuppet(puppetHandle);
    return puppet != nullptr && puppet->getAnimForState(state) != nullptr;
}

} // namespace

int32_t Entity::getPuppetHandle() const {
    ProtoEntity* proto = getProto();
    if (proto == nullptr)
        return -1;
    // The handle is cached on the shared proto, so every entity of that proto reuses it. A proto
    // with no puppet name stays at -1, and a failed load is tried again on the next call.
    if (proto->mPuppetHandle < 0 && !proto->mPuppetName.empty())
        proto->mPuppetHandle = PuppetRegistry::loadPuppet(proto->mPuppetName);
    return proto->mPuppetHandle;
}

ActionResultInfo* Entity::getPlayingActionResult() const {
    if (mGame == nullptr)
        return nullptr;
    // The restoring-initial-state playback wins over the normal one. The result is null when
    // neither action exists or the action holds no record for this id.
    CandidateAction* action = mGame->findAction(cPlaybackRestoringInitialState);
    if (action == nullptr)
        action = mGame->findAction(cPlaybackPlaying);
    return action != nullptr ? action->findResult(mId) : nullptr;
}

int32_t Entity::resolveAnimationState(int32_t state, bool useFinalHealth) const {
    // With no puppet the state comes back unchanged; chooseAnimationVariant checks this again for
    // its direct callers.
    if (getPuppetHandle() < 0)
        return state;
    return chooseAnimationVariant(state, getPlayingActionResult(), useFinalHealth);
}

int32_t Entity::chooseAnimationVariant(int32_t state, const ActionResultInfo* result,
                                       bool useFinalHealth) const {
    const int32_t puppet = getPuppetHandle();
    if (puppet < 0)
        return state;
    const ProtoEntity* proto = getProto();
    switch (state) {
    case cAnimStateIdle: {
        // A tile in the chest or on the rack sleeps when the local player cannot act: there is no
        // game, it is the other side's turn, or the turn is finished.
        const bool idleTile = mState == cStateInTileChest || mState == cStateOnTileRack;
        const bool opponentsTurn =
            mGame == nullptr || !mGame->isLocalTurn() || (mGame->mFlags & cGameTurnFinished) != 0;
        if (idleTile && opponentsTurn && puppetDefines(puppet, cAnimStateSleep))
            return cAnimStateSleep;
        if (mState == cStateOnTileRack && puppetDefines(puppet, cAnimStateIdleTileRack))
            return cAnimStateIdleTileRack;
        // Health is the current fraction unless a result is given. Then the initial fraction is
        // used, or with useFinalHealth the final one when it is not negative. Example: initial 0.4
        // and final 1.0 give 0.4, or with useFinalHealth 1.0, which picks IdleFull when 1.0 does
        // not count as low health.
        float health = getHealthFraction();
        if (result != nullptr) {
            if (!useFinalHealth)
                health = result->mInitialHealthFraction;
            else if (result->mFinalHealthFraction >= 0.0f)
                health = result->mFinalHealthFraction;
        }
        if (isLowHealth(health))
            return cAnimStateIdleWeak;
        if (health >= 1.0f)
            return cAnimStateIdleFull;
        return cAnimStateIdle;
    }
    case cAnimStateAttack:
    case cAnimStateAttackMelee: {
        if (result == nullptr)
            return state;
        // A result power of zero or less falls back to getPower. Example: a threshold of 1.5 and a
        // proto power of 200 make any power of 300 or more a big attack. Only the melee big
        // variant checks that the puppet has it.
        const int32_t power = result->mPower > 0 ? result->mPower : getPower(nullptr);
        if (static_cast<float>(power) >=
            proto->mBigAttackMultiplierThreshold * static_cast<float>(proto->mPower)) {
            if (state == cAnimStateAttackMelee && puppetDefines(puppet, cAnimStateAttackBigMelee))
                return cAnimStateAttackBigMelee;
            return cAnimStateAttackBig;
        }
        // Dual wielding is only reached when the attack is not big.
        const CocosEntityLink* view = getEntityLink();
        if (view != nullptr && view->isDualWielding())
            return cAnimStateAttackUpgrade;
        return state;
    }
    case cAnimStateDamagedUpgrade:
    case cAnimStateDamagedMagic:
    case cAnimStateDamagedMagicBig:
        // A puppet without the specific damage variant plays plain Damaged.
        return puppetDefines(puppet, state) ? state : cAnimStateDamaged;
    case cAnimStateTaunt:
        return cAnimStateTaunt + static_cast<int32_t>(gRng.randInt(2));
    case cAnimStateDefeated: {
        // Bands of r: above 0.9 gives Defeated5, above 0.75 up to 0.9 gives 4, above 0.55 up to
        // 0.75 gives 3, up to 0.3 gives plain Defeated, and above 0.3 up to 0.55 gives 2.
        const double r = gRng.rand();
        if (r > 0.9)
            return cAnimStateDefeated5;
        if (r > 0.75)
            return cAnimStateDefeated4;
        if (r > 0.55)
            return cAnimStateDefeated3;
        if (r <= 0.3)
            return cAnimStateDefeated;
        return cAnimStateDefeated2;
    }
    default:
        return state;
    }
}

void Entity::playAnimation(int32_t state, const GridSlot& own, const GridSlot& toward, float delay,
                           const GridSlot& end) {
    sceneServices().playEntityAnimation(this, state, own, toward, delay, end);
}

void Entity::playAnimationInPlace(int32_t state, const GridSlot& toward, float delay) {
    sceneServices().playEntityAnimationInPlace(this, state, toward, delay);
}

void Entity::playHitAnimation(int32_t state, const GridSlot& own, const GridSlot& toward) {
    sceneServices().playEntityHitAnimation(this, state, own, toward);
}

bool Entity::makeFacingActions(const GridSlot& own, const GridSlot& toward,
                               cocos2d::CCFiniteTimeAction** outFace,
                               cocos2d::CCFiniteTimeAction** outBack) const {
    const CocosEntityLink* view = getEntityLink();
    const auto* puppet =
        dynamic_cast<const PuppetInstance*>(view != nullptr ? view->getMainNode() : nullptr);
    // A flipped puppet swaps which side counts as behind. Example: unflipped, own.x 3 and toward.x
    // 1 is behind, so x scales to -1.
    const bool mirrored = puppet != nullptr && puppet->isFlipX();
    const bool behind = mirrored ? toward.x > own.x : toward.x < own.x;
    const float x = behind ? -1.0f : 1.0f;
    if (outFace != nullptr)
        *outFace = cocos2d::CCScaleTo::actionWithDuration(0.01f, x, 1.0f);
    if (outBack != nullptr)
        *outBack = cocos2d::CCScaleTo::actionWithDuration(0.01f, 1.0f, 1.0f);
    return true;
}
