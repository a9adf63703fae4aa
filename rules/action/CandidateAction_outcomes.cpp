/*
 * Derives flags about an action that has already executed, so that playback can choose animations
 * and delays. Most checks look up the attack info of the source's proto through sourceAttack and
 * return false when the attack field they need is off. They then scan mResults for a record whose
 * entity, initial and final states or initial health fraction match. isBigAttackVariant asks the
 * source which attack animation its own record selects, and getVisualDelay uses that answer for
 * magnet attacks. All of them are const and read only the game and the records.
 */
#include "rules/action/CandidateAction.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"

#include "content/protos/ProtoEntity.h"

namespace {

// The source's attack info; null without a source, proto or attack.
const ProtoAttackInfo* sourceAttack(const CandidateAction& action, const Entity** outSource) {
    const Entity* source =
        action.mGame != nullptr ? action.mGame->getEntity(action.mSourceEntity) : nullptr;
    const ProtoEntity* proto = source != nullptr ? source->getProto() : nullptr;
    if (outSource != nullptr)
        *outSource = source;
    return proto != nullptr ? proto->mAttackInfo.get() : nullptr;
}

} // namespace

// Arcing knockback waits 0.6 s. A magnet attack waits 1.0 s for its big variant and 0.3 s
// otherwise. Anything else, including a source without attack info, waits 0.1 s.
float CandidateAction::getVisualDelay() const {
    const ProtoAttackInfo* attack = sourceAttack(*this, nullptr);
    if (attack == nullptr)
        return 0.1f;
    if (attack->mArcingKnockback)
        return 0.6f;
    if (attack->mMagnetRange > 0)
        return isBigAttackVariant() ? 1.0f : 0.3f;
    return 0.1f;
}

bool CandidateAction::isBigAttackVariant() const {
    const Entity* source = nullptr;
    if (sourceAttack(*this, &source) == nullptr)
        return false;
    // Without the source's own record no variant can be chosen, so the attack counts as not big.
    const ActionResultInfo* result = findResult(mSourceEntity);
    if (result == nullptr)
        return false;
    const int32_t variant = source->chooseAnimationVariant(cAnimStateAttack, result, false);
    return variant == cAnimStateAttackBig || variant == cAnimStateAttackBigMelee;
}

bool CandidateAction::raisedDead() const {
    const Entity* source = mGame != nullptr ? mGame->getEntity(mSourceEntity) : nullptr;
    const ProtoEntity* proto = source != nullptr ? source->getProto() : nullptr;
    if (proto == nullptr || proto->mRaiseDeadProto < 0)
        return false;
    // A record counts only if its entity has the raise-dead proto and started this action dead.
    for (const ActionResultInfo* result : mResults) {
        const Entity* entity = result != nullptr ? mGame->getEntity(result->mEntityID) : nullptr;
        if (entity != nullptr && entity->mProtoId == proto->mRaiseDeadProto &&
            result->mInitialState == cStateDead)
            return true;
    }
    return false;
}

bool CandidateAction::executedLowHealthTarget() const {
    const ProtoAttackInfo* attack = sourceAttack(*this, nullptr);
    if (attack == nullptr || !attack->mExecute)
        return false;
    for (const ActionResultInfo* result : mResults) {
        const Entity* entity = result != nullptr ? mGame->getEntity(result->mEntityID) : nullptr;
        // An entity counts only if it started deployed on the board, ended knocked out or dead,
        // and was low on health by its starting fraction.
        if (entity != nullptr && result->mInitialState == cStateDeployedToGameBoard &&
            (result->mFinalState == cStateKnockedOut || result->mFinalState == cStateDead) &&
            entity->isLowHealth(result->mInitialHealthFraction))
            return true;
    }
    return false;
}

bool CandidateAction::cutDownHealthyTarget() const {
    const ProtoAttackInfo* attack = sourceAttack(*this, nullptr);
    if (attack == nullptr || attack->mCutdownBonus <= 0)
        return false;
    for (const ActionResultInfo* result : mResults) {
        const Entity* entity = result != nullptr ? mGame->getEntity(result->mEntityID) : nullptr;
        // The source's own record is skipped. Any other entity that started above low health
        // counts, whether or not it was hurt.
        if (entity != nullptr && result->mEntityID != mSourceEntity &&
            !entity->isLowHealth(result->mInitialHealthFraction))
            return true;
    }
    return false;
}

bool CandidateAction::explodedCorpse() const {
    const ProtoAttackInfo* attack = sourceAttack(*this, nullptr);
    if (attack == nullptr || attack->mCorpseExplosion == 0.0f)
        return false;
    for (const ActionResultInfo* result : mResults) {
        const Entity* entity = result != nullptr ? mGame->getEntity(result->mEntityID) : nullptr;
        if (entity != nullptr && result->mInitialState == cStateKnockedOut &&
            result->mFinalState == cStateDead)
            return true;
    }
    return false;
}
