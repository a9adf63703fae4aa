// CandidateAction: playback of the actions that hit, heal or cast a power.
// The hits' timing comes from the attack tags of the source puppet's
// animation (the process-wide hit-delay list); the records' entities react
// at those times. A unit's own record takes no reaction animation: its view
// plays the action itself.

#include "rules/action/CandidateAction.h"

#include "rules/action/ActionEffects.h"
#include "rules/action/PlaybackEffects.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/Database.h"
#include "content/protos/ProjectileInfo.h"
#include "content/protos/ProtoAttackInfo.h"
#include "content/protos/ProtoEntity.h"
#include "puppet/EffectGroup.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetAnimEntry.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "puppet/PuppetTag.h"
#include "scene/sound/SoundPlayback.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCProtocols.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using cocos2d::CCPoint;

namespace {

// The single hit's gap when the played attack animation has no attack tags; playHits then plays
// exactly one hit at 0.4 s.
constexpr float cHitWithoutTags = 0.4f;   // seconds
// The heal's hit time when the ability animation has no attack tags.
constexpr float cHealWithoutTags = 0.52f; // seconds

// Null when the entity is null, has no link, or its link has no main node; every caller checks
// before touching the node.
cocos2d::CCNode* viewNodeOf(const Entity* entity) {
    const CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr;
    return view != nullptr ? view->getMainNode() : nullptr;
}

// A negative state is rejected before the size_t cast, so both an unknown puppet and an index
// outside its entries give null.
const PuppetAnimEntry* puppetEntry(const Entity& entity, int32_t state) {
    const PuppetDefinition* puppet = PuppetRegistry::getPuppet(entity.getPuppetHandle());
    if (puppet == nullptr || state < 0 ||
        state >= static_cast<int32_t>(puppet->mAnimEntries.size()))
        return nullptr;
    return puppet->mAnimEntries[static_cast<size_t>(state)].get();
}

// Unlike puppetEntry, this asks the puppet through getAnimForState instead of indexing its
// entries.
bool puppetDefines(const Entity& entity, int32_t state) {
    const PuppetDefinition* puppet = PuppetRegistry::getPuppet(entity.getPuppetHandle());
    return puppet != nullptr && puppet->getAnimForState(state) != nullptr;
}

// The times of the attack tags of the entity's animation for the state.
std::vector<float> attackTagTimes(const Entity& entity, int32_t state) {
    std::vector<float> times;
    if (const PuppetAnimEntry* entry = puppetEntry(entity, state)) {
        std::vector<const PuppetTag*> tags;
        entry->getTagsOfType(cTagAttack, tags);
        // The times stay in the order getTagsOfType returns them. playHits turns each pair of
        // neighbours into a gap, so this order sets the hit sequence.
        for (const PuppetTag* tag : tags)
            times.push_back(tag->mTime);
    }
    return times;
}

// A negative coordinate marks a record's slot as unset; callers fall back to the entity's current
// slot or to no movement.
bool isValid(const GridSlot& slot) {
    return slot.x >= 0 && slot.y >= 0;
}

} // namespace

// An attack's playback in the order it runs: what the attack is (ranged,
// big, special), the source's animation (or its consume and upgrade), the
// hits' times with their slashes and projectiles, each record's reaction at
// the first hit, then the banner, the chain and the score.
struct CandidateAction::AttackPlayback {
    // Keeps references to the action and both entities, so it lives only within playAttack. Every
    // flag starts at its default and is set by classify and playSource.
    AttackPlayback(CandidateAction& action, Entity& source, Entity& target);

    void placeSource();
    void classify();
    // The animation the attack asks of the source, before its variants.
    int32_t requestedAnimation() const;
    void playSource();
    void playHits();
    // Each record's reaction; the ids of the chain's targets.
    std::vector<int32_t> playVictims();
    // A unit raised from the dead: it comes back instead of reacting.
    bool playRaised(Entity& entity, const ActionResultInfo& result);
    void playReaction(Entity& entity, const ActionResultInfo& result);
    void finish(const std::vector<int32_t>& chain);

    CandidateAction& action;
    Game* game;
    Entity& source;
    Entity& target;
    cocos2d::CCNode* sourceNode = nullptr;
    const ProtoEntity* proto = nullptr;
    const ProtoAttackInfo* attack = nullptr;
    // The source's own record; null when the action recorded nothing for the source.
    const ActionResultInfo* own = nullptr;
    bool cutDown = false;
    bool exploded = false;
    // Counted over the records of entities whose owner differs from the source's: damagedEnemies
    // counts records whose health fell, movedEnemies those whose final slot differs from the
    // initial one.
    int32_t damagedEnemies = 0;
    int32_t movedEnemies = 0;
    // special is a raise, an execute, or a spotted or backstabbing source. It forces the ability
    // animation and rules out ranged.
    bool special = false;
    bool ranged = false;
    // big starts from classify and can only be raised later, by playSource when the chosen variant
    // is a big attack.
    bool big = false;
    bool bigMelee = false;
    bool magic = false;
    // The animation the source really plays. playHits reads the attack tags of this state, so
    // playSource must run first.
    int32_t played = cAnimStateAttack;
    // Absolute hit times in seconds, the running sums of the hit-delay list; firstHit and lastHit
    // are its first and last entries.
    std::vector<float> hitTimes;
    float firstHit = 0.0f;
    float lastHit = 0.0f;
};

CandidateAction::AttackPlayback::AttackPlayback(CandidateAction& action, Entity& source,
                                                Entity& target)
    : action(action), game(action.mGame), source(source), target(target) {}

// The order matters: playSource needs the node from placeSource and the flags from classify,
// playHits needs played, and playVictims and finish time everything by firstHit and lastHit.
void CandidateAction::playAttack(Entity& source) {
    Entity* target = mGame->getEntity(mTargetEntity);
    // With no target entity there is nothing to animate, and the source goes to finishUnplayed
    // instead.
    if (target == nullptr) {
        finishUnplayed(source);
        return;
    }
    AttackPlayback playback(*this, source, *target);
    playback.placeSource();
    playback.classify();
    playback.playSource();
    playback.playHits();
    playback.finish(playback.playVictims());
}

// The view starts from the action's source slot, not from the entity's current slot; with no board
// or node it is left where it is.
void CandidateAction::AttackPlayback::placeSource() {
    sourceNode = viewNodeOf(&source);
    if (sourceNode != nullptr && game->mGameBoard != nullptr)
        sourceNode->setPosition(game->mGameBoard->pointForCoords(action.mSourceSlot, true));
}

void CandidateAction::AttackPlayback::classify() {
    proto = source.getProto();
    attack = proto != nullptr ? proto->mAttackInfo.get() : nullptr;
    own = action.findResult(source.mId);
    const bool raised = action.raisedDead();
    const bool executed = action.executedLowHealthTarget();
    cutDown = action.cutDownHealthyTarget();
    exploded = action.explodedCorpse();
    // Records of entities that no longer exist, or that share the source's owner, add to neither
    // count.
    for (const ActionResultInfo* result : action.mResults) {
        const Entity* entity = game->getEntity(result->mEntityID);
        if (entity == nullptr || entity->mOwner == source.mOwner)
            continue;
        damagedEnemies += result->mHealthChange < 0 ? 1 : 0;
        movedEnemies += result->mFinalSlot != result->mInitialSlot ? 1 : 0;
    }

    special = raised || executed || (own != nullptr && (own->mSpotted || own->mBackstabbed));
    // Ranged when the Manhattan distance exceeds 1, or when the proto reaches beyond 1 and the
    // source has no record or an unset final state. Example: source (2,3), target (2,5) gives 0 +
    // 2 = 2, so ranged.
    const int64_t dx = std::abs(slotDelta(action.mSourceSlot.x, action.mTargetSlot.x));
    const int64_t dy = std::abs(slotDelta(action.mSourceSlot.y, action.mTargetSlot.y));
    ranged = !special && (dx + dy > 1 || (proto != nullptr && proto->mMaxRange > 1 &&
                                          (own == nullptr || own->mFinalState < 0)));
    // A ranged attack asks the animation variant. Melee compares power instead: with proto power
    // 100, threshold 1.5 and a recorded power of 160, 160 > 150 is big; exactly 150 is not.
    if (ranged) {
        big = action.isBigAttackVariant();
    } else if (proto != nullptr && source.getPuppetHandle() >= 0) {
        // A recorded power of 0 or less falls back to the source's current power.
        const int32_t power =
            own != nullptr && own->mPower > 0 ? own->mPower : source.getPower(nullptr);
        big = static_cast<float>(power) >
              static_cast<float>(proto->mPower) * proto->mBigAttackMultiplierThreshold;
    }
    // The big melee animation is used only when the puppet defines it; otherwise a big melee plays
    // the plain big attack.
    bigMelee = big && !ranged && puppetDefines(source, cAnimStateAttackBigMelee);
    magic = proto != nullptr && proto->mDamageType == cDamageMagic;
}

// The first matching case wins. Whirlwind example: two or three damaged enemies ask for Ability,
// four or more for Ability2, and a big whirlwind asks for AbilityBig whatever the count.
int32_t CandidateAction::AttackPlayback::requestedAnimation() const {
    int32_t request = cAnimStateAttack;
    if (special)
        request = cAnimStateAbility;
    else if (cutDown || exploded)
        request = big ? cAnimStateAttackBig : cAnimStateAbility;
    else if (attack != nullptr && attack->mIntercept > 0 && own != nullptr &&
             own->mFinalSlot != own->mInitialSlot)
        request = cAnimStateAttackMove;
    else if (attack != nullptr && attack->mWhirlwind && damagedEnemies > 1)
        request = big ? cAnimStateAbilityBig
                      : (damagedEnemies <= 3 ? cAnimStateAbility : cAnimStateAbility2);
    else if (attack != nullptr && attack->mMagnetRange > 0 && movedEnemies > 0)
        request = big ? cAnimStateAbilityBig : cAnimStateAbility;
    else if (proto != nullptr && proto->mSoulLeech && action.findResult(target.mId) != nullptr &&
             action.findResult(target.mId)->mInitialState == cStateKnockedOut)
        request = cAnimStateConsume;
    else if (attack != nullptr && (ranged ? attack->mRangedAnim : attack->mMeleeAnim) >= 0)
        request = ranged ? attack->mRangedAnim : attack->mMeleeAnim;
    // Only a request still at the plain attack is upgraded, and only for melee; a ranged big
    // attack keeps its animation.
    if (request == cAnimStateAttack && big && !ranged)
        request = bigMelee ? cAnimStateAttackBigMelee : cAnimStateAttackBig;
    return request;
}

void CandidateAction::AttackPlayback::playSource() {
    const int32_t newLevel = own != nullptr ? own->mFinalPuppetUpgradeLevel : 0;
    // A larger upgrade base after the action means the unit consumed. The sequence faces the
    // target, plays the consume animation when the node is a puppet instance, and then calls
    // upgradeStep with the new level packed into the user-data pointer.
    if (own != nullptr && own->mInitialUpgradeBase < own->mFinalUpgradeBase) {
        // The unit consumes and turns into its upgrade; no attack is shown.
        played = cAnimStateConsume;
        if (sourceNode != nullptr) {
            cocos2d::CCFiniteTimeAction* face = nullptr;
            cocos2d::CCFiniteTimeAction* back = nullptr;
            source.makeFacingActions(action.mSourceSlot, action.mTargetSlot, &face, &back);
            auto* puppet = dynamic_cast<PuppetInstance*>(sourceNode);
            sourceNode->runAction(cocos2d::CCSequence::actions(
                face,
                puppet != nullptr
                    ? PuppetAnimAction::actionWithAnim(cAnimStateConsume, false, 0.0f, -1.0f, -1,
                                                       PuppetInstance::cDefaultBlend, puppet)
                    : nullptr,
                cocos2d::CCCallFuncND::actionWithTarget(
                    &action, callfuncND_selector(CandidateAction::upgradeStep),
                    reinterpret_cast<void*>(static_cast<intptr_t>(newLevel)))));
        } else {
            // Without a view node the consume sequence cannot run, so the step is reported at
            // once.
            action.reportStepAfter(source, 0.0f);
        }
        return;
    }
    const int32_t request = requestedAnimation();
    // A variant that comes back as the plain attack means no variant applied, so the requested
    // animation stands.
    played = source.chooseAnimationVariant(request, own, false);
    if (played == cAnimStateAttack)
        played = request;
    // A variant that turned out big also makes the banner and the hit effects big.
    big = big || played == cAnimStateAttackBig || played == cAnimStateAttackBigMelee;
    // The animation is given an end square only when the source's own record shows a real move;
    // otherwise the slot is left unset.
    const GridSlot end =
        own != nullptr && isValid(own->mFinalSlot) && own->mFinalSlot != own->mInitialSlot
            ? own->mFinalSlot
            : GridSlot();
    source.playAnimation(played, action.mSourceSlot, action.mTargetSlot, 0.0f, end);
}

// The hit times follow the attack tags of the animation played (one hit
// without tags); the process-wide delay list holds the gaps between them.
void CandidateAction::AttackPlayback::playHits() {
    std::vector<float>& delays = hitDelays();
    delays.clear();
    float previous = 0.0f;
    for (float time : attackTagTimes(source, played)) {
        delays.push_back(time - previous);
        previous = time;
    }
    if (delays.empty())
        delays.push_back(cHitWithoutTags);
    // Example: tags at 0.3 and 0.5 give delays 0.3 and 0.2, and the sums give hit times 0.3 and
    // 0.5, so firstHit is 0.3 and lastHit is 0.5.
    float sum = 0.0f;
    for (float delay : delays)
        hitTimes.push_back(sum += delay);
    firstHit = hitTimes.front();
    lastHit = hitTimes.back();
    const ProjectileInfo* projectile = proto != nullptr ? proto->mProjectileInfo.get() : nullptr;
    // Each hit gets its own slash, marked as not the last except for the final one, and its own
    // projectile. Chain projectiles launch none here, and a big attack skips projectiles that hide
    // for it.
    for (size_t i = 0; i < hitTimes.size(); ++i) {
        if (proto != nullptr && proto->mShowMeleeSlashEffect)
            playMeleeSlash(&source, &target, big, i + 1 < hitTimes.size(), hitTimes[i]);
        if (ranged && projectile != nullptr && projectile->mMoveType != cProjectileChain &&
            !(big && projectile->mHideForBigAttack))
            launchProjectile(&action, action.mSourceSlot, action.mTargetSlot, big, hitTimes[i]);
    }
}

// The records play in their stored order, the source's own among them. Chain targets are gathered
// whether or not the entity was raised.
std::vector<int32_t> CandidateAction::AttackPlayback::playVictims() {
    std::vector<int32_t> chain;
    for (const ActionResultInfo* result : action.mResults) {
        Entity* entity = game->getEntity(result->mEntityID);
        if (entity == nullptr)
            continue;
        if (result->mChainTarget)
            chain.push_back(entity->mId);
        if (!playRaised(*entity, *result))
            playReaction(*entity, *result);
    }
    return chain;
}

// A raise applies only to an entity of the source's raise-dead proto that started this action
// dead.
bool CandidateAction::AttackPlayback::playRaised(Entity& entity, const ActionResultInfo& result) {
    if (proto == nullptr || proto->mRaiseDeadProto < 0 ||
        entity.mProtoId != proto->mRaiseDeadProto || result.mInitialState != cStateDead)
        return false;
    // The view is moved to the entity's current square and made visible, then revived in place
    // with no delay.
    cocos2d::CCNode* node = viewNodeOf(&entity);
    if (node != nullptr && game->mGameBoard != nullptr) {
        node->setPosition(game->mGameBoard->pointForCoords(entity.mSlot, true));
        node->setIsVisible(true);
    }
    entity.playAnimation(cAnimStateRevived, entity.mSlot, entity.mSlot, 0.0f);
    if (CocosEntityLink* view = entity.getEntityLink())
        view->applyPremiumTileAura(&result, 0.0f);
    return true;
}

void CandidateAction::AttackPlayback::playReaction(Entity& entity, const ActionResultInfo& result) {
    CocosEntityLink* view = entity.getEntityLink();
    cocos2d::CCNode* node = viewNodeOf(&entity);
    // Auras, bloodrage and charge update at the first hit, however many hits the attack has.
    updateAuras(game, &result, firstHit);
    playBloodrageGain(game, &result, firstHit);
    if (view != nullptr)
        view->setCharge(result.mFinalCharge);
    const bool moved = isValid(result.mFinalSlot) && result.mFinalSlot != result.mInitialSlot;
    int32_t request = -1;
    // Priority: newly knocked out, then dead, then damaged, then moved without damage. A healed
    // entity that did not move gets no reaction animation.
    if (result.mInitialState != cStateKnockedOut && result.mFinalState == cStateKnockedOut)
        request = cAnimStateKnockedOut;
    else if (result.mFinalState == cStateDead)
        request = cAnimStateDeath;
    else if (result.mHealthChange < 0)
        request = magic ? (big ? cAnimStateDamagedMagicBig : cAnimStateDamagedMagic)
                        : (entity.getDefense() < 0.000001f ? cAnimStateDamaged
                                                           : cAnimStateDamagedUpgrade);
    else if (moved)
        request =
            result.mInitialState == cStateKnockedOut ? cAnimStateKnockedOutIdle : cAnimStateDamaged;
    // The source is never given a reaction, since its own view plays the attack.
    if (request >= 0 && &entity != &source) {
        const int32_t state = entity.resolveAnimationState(request, true);
        const GridSlot from = isValid(result.mInitialSlot) ? result.mInitialSlot : entity.mSlot;
        const GridSlot toward = moved ? result.mFinalSlot : from;
        // A single hit, or an entity whose health did not change, plays once at the first hit.
        // Several hits on a damaged entity go through playHitAnimation.
        if (hitTimes.size() < 2 || result.mHealthChange == 0)
            entity.playAnimation(state, from, toward, firstHit);
        else
            entity.playHitAnimation(state, from, toward);
    }
    playImpactEffect(&entity, &action, magic, ranged, big, result.mHealthChange, firstHit);
    if (result.mHealthChange < 0) {
        showHealthChange(&entity, result.mHealthChange, &action, firstHit);
        // A source that hurt itself gets a spike effect 0.2 s after the first hit, 10 above its
        // view in z-order.
        if (&entity == &source && node != nullptr)
            playEffectPuppet(playback_effects::cSpikeDamage, node->getPosition(),
                             node->getZOrder() + 10, firstHit + 0.2f, false);
    } else if (result.mHealthChange > 0) {
        showHealthChange(&entity, result.mHealthChange, &action, firstHit);
    }
    if (entity.isVictoryUnit()) {
        showPlayerHealth(&entity, &action, result.mFinalHealthFraction, firstHit);
        if (result.mHealthChange < 0)
            playCrystalShardBurst(&action, &source, &entity, firstHit);
    }
    if (moved)
        playKnockbackEffect(&result, &source, firstHit);
    // Slow motion starts only when the state changed into knocked out or dead.
    if ((result.mFinalState == cStateKnockedOut || result.mFinalState == cStateDead) &&
        result.mInitialState != result.mFinalState)
        gGameScene->startSlowMotion(0.1f, 0.8f, firstHit);
    // The explosion marks a corpse that was knocked out at the start and is dead at the end.
    if (exploded && result.mInitialState == cStateKnockedOut && result.mFinalState == cStateDead &&
        node != nullptr)
        playEffectPuppet(big ? playback_effects::cCorpseExplosionBig
                             : playback_effects::cCorpseExplosion,
                         node->getPosition(), node->getZOrder() + 10, firstHit, false);
    // A stomped entity plays its death animation on its current square, and a stomp effect is
    // drawn just above its view.
    if (result.mKilled && &entity != &source) {
        entity.playAnimationInPlace(cAnimStateDeath, entity.mSlot, firstHit);
        playCorpseStompEffect(&entity, &source, &action,
                              node != nullptr ? node->getZOrder() + 1 : 1, firstHit);
    }
}

// The banner stands 60 points above the source. The alternate name is used only for the big melee
// animation and only when it is not empty. Score flyouts come 0.8 s after the last hit.
void CandidateAction::AttackPlayback::finish(const std::vector<int32_t>& chain) {
    action.showFinalDebuffs(0.0f);
    if (big && proto != nullptr) {
        const std::string& alt = proto->mAltPowerAttackDisplayName;
        const std::string& text = played == cAnimStateAttackBigMelee && !alt.empty()
                                      ? alt
                                      : proto->mPowerAttackDisplayName;
        const CCPoint at = sourceNode != nullptr ? sourceNode->getPosition() : CCPoint();
        gGameScene->showBigAttackBanner(text, CCPoint(at.x, at.y + 60.0f), nullptr, 0.0f, 1.0f);
    }
    if (!chain.empty())
        playChainLightning(&source, chain, big, firstHit);
    playScoreFlyouts(&action, lastHit + 0.8f);
}

// A heal has one hit. A sub-action plays Ability2, but the hit time always comes from the tags of
// Ability.
void CandidateAction::playHeal(Entity& source) {
    if (mGame->getEntity(mTargetEntity) == nullptr) {
        finishUnplayed(source);
        return;
    }
    source.playAnimation(mIsSubAction ? cAnimStateAbility2 : cAnimStateAbility, mSourceSlot,
                         mSourceSlot, 0.0f);
    const std::vector<float> tags = attackTagTimes(source, cAnimStateAbility);
    const float hit = tags.empty() ? cHealWithoutTags : tags.front();
    hitDelays().assign(1, hit);
    std::vector<int32_t> chain;
    for (const ActionResultInfo* result : mResults) {
        Entity* entity = mGame->getEntity(result->mEntityID);
        if (entity == nullptr)
            continue;
        CocosEntityLink* view = entity->getEntityLink();
        playBloodrageGain(mGame, result, hit);
        updateAuras(mGame, result, hit);
        // The flag is read only when the flags vector is long enough to hold its index.
        if (view != nullptr && result->mFinalFlags.size() > ActionResultInfo::cFlagEquipped &&
            result->mFinalFlags[ActionResultInfo::cFlagEquipped])
            view->rebuildEquipmentDisplay();
        // The source is not animated. A knocked-out target is revived at the hit, and any other
        // target returns to its idle variant.
        if (entity != &source) {
            if (result->mInitialState == cStateKnockedOut) {
                entity->playAnimation(cAnimStateRevived, entity->mSlot, entity->mSlot, hit);
                playReviveEffect(entity, hit);
            } else {
                entity->playAnimation(entity->chooseAnimationVariant(cAnimStateIdle, result, true),
                                      entity->mSlot, entity->mSlot, hit);
            }
        }
        // Every record shows its health change at the hit, a zero change included.
        showHealthChange(entity, result->mHealthChange, this, hit);
        if (entity->isVictoryUnit())
            showPlayerHealth(entity, this, result->mFinalHealthFraction, hit);
        if (view != nullptr)
            view->applyPremiumTileAura(result, hit);
        if (result->mChainTarget)
            chain.push_back(entity->mId);
    }
    showFinalDebuffs(hit);
    if (!chain.empty())
        playChainLightning(&source, chain, false, hit);
    playScoreFlyouts(this, hit);
}

namespace {

// The train's view runs down its column: it comes on one square past the
// board's last row, moves a square every cTrainRowTime so that it is at
// each row as the units there react (at 0.8 s on the target row, earlier
// on the rows after it), leaves one square past row 0, fades and is hidden.
constexpr float cTrainRowTime = 0.1f;
// The time at which the train reaches the target row, counted from the start of playback.
constexpr float cTrainAtTarget = 0.8f;
// The train's fade-out after it leaves past row 0.
constexpr float cTrainFade = 0.2f;
// Above the board's units and their effects, below the HUD's dialogs.
constexpr int32_t cTrainZOrder = 900;

// Example: with 8 rows and target row 3 the start is 0.8 - 0.1 × 5 = 0.3 s. Row r is then reached
// at 0.3 + 0.1 × (8 - r), which gives row 3 at 0.8 s. When the start clamps to 0, the target row
// is reached later than 0.8 s.
void playTrainRun(GameBoard* board, cocos2d::CCNode* node, const GridSlot& target) {
    if (board == nullptr || node == nullptr)
        return;
    const int32_t rows = board->getHeight();
    // Two rows are needed to extrapolate a point past either end.
    if (rows < 2)
        return;
    const int32_t column = target.x;
    // A row's centre on the column; one row past either end continues the
    // last step.
    const auto rowPoint = [&](int32_t row) {
        // Row -1 lies at row 0 plus the step from row 1 to row 0; row rows lies at the last row
        // plus the step from the row before it.
        if (row < 0) {
            const CCPoint first = board->pointForCoords(GridSlot(column, 0), true);
            const CCPoint next = board->pointForCoords(GridSlot(column, 1), true);
            return ccpAdd(first, ccpSub(first, next));
        }
        if (row >= rows) {
            const CCPoint last = board->pointForCoords(GridSlot(column, rows - 1), true);
            const CCPoint before = board->pointForCoords(GridSlot(column, rows - 2), true);
            return ccpAdd(last, ccpSub(last, before));
        }
        return board->pointForCoords(GridSlot(column, row), true);
    };
    const float start = std::max(
        0.0f, cTrainAtTarget - cTrainRowTime * static_cast<float>(rows - target.y));
    node->stopAllActions();
    node->setIsVisible(false);
    node->setPosition(rowPoint(rows));
    // One square wide, over the units it runs down.
    const float width = node->getContentSize().width;
    // The neighbouring column on the right, or on the left for the last column; the gap to it
    // gives one square's width.
    const int32_t beside = column + 1 < board->getWidth() ? column + 1 : column - 1;
    const float square =
        std::fabs(board->pointForCoords(GridSlot(beside, target.y), true).x -
                  board->pointForCoords(GridSlot(column, target.y), true).x);
    // Without a content width or a measurable square, the node keeps its current scale.
    const float scale = width > 0.0f && square > 0.0f ? square / width : node->getScale();
    node->setScale(scale);
    if (node->getParent() != nullptr)
        node->getParent()->reorderChild(node, cTrainZOrder);
    if (auto* colored = cocos2d::ccRGBAProtocolOf(node))
        colored->setOpacity(255);
    // rows + 1 moves take the train from past the last row down to one past row 0. The array is
    // released once the sequence has been built from it.
    auto* steps = new cocos2d::CCMutableArray<cocos2d::CCFiniteTimeAction*>();
    steps->addObject(cocos2d::CCDelayTime::actionWithDuration(start));
    steps->addObject(cocos2d::CCShow::action());
    // The view's own reactions may scale it back meanwhile: each step holds
    // the train's size.
    for (int32_t row = rows - 1; row >= -1; --row)
        steps->addObject(cocos2d::CCSpawn::actionOneTwo(
            cocos2d::CCMoveTo::actionWithDuration(cTrainRowTime, rowPoint(row)),
            cocos2d::CCScaleTo::actionWithDuration(cTrainRowTime, scale)));
    steps->addObject(cocos2d::CCFadeOut::actionWithDuration(cTrainFade));
    steps->addObject(cocos2d::CCHide::action());
    node->runAction(cocos2d::CCSequence::actionsWithArray(steps));
    steps->release();
}

} // namespace

// Both proto ids are looked up once per process; a name that is not found gives a negative id, and
// the matching flag stays false.
void CandidateAction::playCastPower(Entity& power) {
    static const int32_t typhoon = Database::getProtoIdByName("typhoon");
    static const int32_t train = Database::getProtoIdByName(cTrainHazardProto);
    const bool isTyphoon = typhoon >= 0 && power.mProtoId == typhoon;
    const bool isTrain = train >= 0 && power.mProtoId == train;
    cocos2d::CCNode* powerNode = viewNodeOf(&power);
    // Any power other than the train hides its own view and plays the drop.
    if (!isTrain) {
        if (powerNode != nullptr)
            powerNode->setIsVisible(false);
        playCastPowerDrop(this);
        // The drop reports the step only for a puppet.
        if (powerNode == nullptr || power.getPuppetHandle() < 0)
            reportStepAfter(power, 0.0f);
    }

    float lastReaction = 0.0f;
    for (const ActionResultInfo* result : mResults) {
        Entity* entity = mGame->getEntity(result->mEntityID);
        // The power's own record and entities without a link are skipped, so view is never null
        // below.
        if (entity == nullptr || entity == &power || !entity->hasLink())
            continue;
        CocosEntityLink* view = entity->getEntityLink();
        cocos2d::CCNode* node = view->getMainNode();
        // Healed entities react at 1.0 s. For others, typhoon adds 0.06 s per column from the
        // target (3 columns gives 0.48 s), and train adds 0.1 s per row above the target row (row
        // 4 against target row 2 gives 1.0 s).
        float d = 1.0f;
        if (result->mHealthChange < 1) {
            if (isTyphoon)
                d = 0.3f + 0.06f * static_cast<float>(
                                       std::abs(slotDelta(mTargetSlot.x, result->mInitialSlot.x)));
            else if (isTrain)
                d = 0.8f +
                    0.1f * static_cast<float>(slotDelta(result->mInitialSlot.y, mTargetSlot.y));
        }
        // The latest reaction; a train's step is reported after it.
        lastReaction = std::max(lastReaction, d);
        updateAuras(mGame, result, d);
        playBloodrageGain(mGame, result, d);
        const GridSlot final = isValid(result->mFinalSlot) ? result->mFinalSlot : entity->mSlot;
        const bool knockedOut =
            result->mInitialState != cStateKnockedOut && result->mFinalState == cStateKnockedOut;
        if (knockedOut) {
            entity->playAnimation(cAnimStateKnockedOut, final, final, d);
        } else if (result->mFinalState == cStateDead) {
            entity->playAnimation(cAnimStateDeath, final, final, d);
            playCorpseStompEffect(entity, &power, this, node != nullptr ? node->getZOrder() + 1 : 1,
                                  d);
            // A dead unit's view sinks 500 points over 1 s, starting at its reaction time.
            if (node != nullptr)
                node->runAction(cocos2d::CCSequence::actions(
                    cocos2d::CCDelayTime::actionWithDuration(d),
                    cocos2d::CCMoveBy::actionWithDuration(1.0f, CCPoint(0.0f, -500.0f))));
        } else if (result->mFinalState == cStateOnTileRack && !mGame->isReplaying()) {
            if (node != nullptr && entity->mGrid != nullptr)
                node->setPosition(entity->mGrid->pointForCoords(entity->mSlot, true));
            entity->playAnimation(cAnimStateRevived, entity->mSlot, entity->mSlot, d);
            playReviveEffect(entity, d);
            if (node != nullptr)
                playEffectPuppet(playback_effects::cActionPointSpawn, node->getPosition(),
                                 node->getZOrder() + 10, d, false);
        } else if (result->mHealthChange < 0) {
            // The reaction moves the view to its toward square: the square the
            // power left the unit on, not the power's own.
            const GridSlot from = isValid(result->mInitialSlot) ? result->mInitialSlot : final;
            entity->playAnimation(cAnimStateDamaged, from, final, d);
        } else if (result->mHealthChange == 0 && final != result->mInitialSlot) {
            entity->playAnimation(result->mFinalState == cStateKnockedOut ? cAnimStateKnockedOutIdle
                                                                          : cAnimStateDamaged,
                                  result->mInitialSlot, final, d);
        } else if (result->mHealthChange > 0 && result->mInitialState == cStateKnockedOut) {
            entity->playAnimation(cAnimStateRevived, final, final, d);
        }
        showHealthChange(entity, result->mHealthChange, this, d);
        if (result->mHealthChange != 0)
            showPlayerHealth(entity, this, result->mFinalHealthFraction, d);
        if (entity->isVictoryUnit() && result->mHealthChange < 0)
            playCrystalShardBurst(this, &power, entity, d);
        // The armour-breaking effect plays only when the destroyed proto is gear.
        const ProtoEntity* gear = result->mDestroyedGearProtoID >= 0
                                      ? mGame->getProto(result->mDestroyedGearProtoID)
                                      : nullptr;
        if (gear != nullptr && gear->mType == cEntityGear && node != nullptr)
            playEffectPuppet(playback_effects::cArmorBuster, node->getPosition(), 10000, d, false);
        view->applyPremiumTileAura(result, d);
        // Slow motion starts when a unit is newly knocked out or newly dead.
        if (knockedOut ||
            (result->mInitialState != cStateDead && result->mFinalState == cStateDead))
            gGameScene->startSlowMotion(0.1f, 0.8f, d);
    }

    const CCPoint targetPoint = mGame->mGameBoard != nullptr
                                    ? mGame->mGameBoard->pointForCoords(mTargetSlot, true)
                                    : CCPoint();
    if (isTyphoon)
        playTyphoon(this, mTargetSlot);
    // Effects are spawned at the target square's centre on an effect layer at z 1000.
    cocos2d::CCNode* layer = createEffectLayer(1000);
    const ProtoEntity* proto = power.getProto();
    if (proto != nullptr && !proto->mDeployEffect.empty() && layer != nullptr) {
        const int32_t group = EffectGroup::load(proto->mDeployEffect);
        if (group >= 0)
            EffectGroup::spawn(EffectGroup::get(group), layer, targetPoint, 0, 0.0f, false,
                               power.getTeamColor());
    }
    if (proto != nullptr && !proto->mDeploySound.empty())
        playSoundEffectPanned(proto->mDeploySound.str(), targetPoint, nullptr, false);
    playScoreFlyouts(this, 0.0f);
    // Final debuffs appear at 0.7 s, before the default 1.0 s reactions.
    showFinalDebuffs(0.7f);
    // No view reports a train's step: it ends with the last reaction.
    if (isTrain) {
        // The train's view runs its column, and the step is reported after the last reaction
        // rather than by the view.
        playTrainRun(mGame->mGameBoard, powerNode, mTargetSlot);
        reportStepAfter(power, lastReaction);
    }
}
