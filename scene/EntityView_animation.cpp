// The entity animation driver: the engine actions an entity's main node runs
// for an animation state, a puppet's animations inside them, or for a sprite
// view moves, jumps, turns and sheet animations standing in for them.

#include "scene/EntityView.h"

#include "rules/action/CandidateAction.h"
#include "rules/core/RNG.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/ProtoEntity.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetAnimEntry.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetTag.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionRotate.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCAnimate.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace cocos2d;

namespace {

// Every puppet animation action this driver builds gets this as its blend argument.
constexpr float cBlend = 0.15f;

// Sets the health category of the puppet it runs on.
class SetHealthCategory : public CCActionInstant {
public:
    // Makes the action autoreleased, with the percent fixed now. The category is only applied when
    // the action runs, so a reaction queued behind a delay shows the health it was built with.
    static SetHealthCategory* action(int32_t percent) {
        auto* made = new SetHealthCategory();
        made->mPercent = percent;
        made->autorelease();
        return made;
    }
    // Carries the percent into the copy. Without it, a copied action would fall back to the
    // default of 100.
    CCObject* copyWithZone(CCZone* zone) override {
        auto* copy = static_cast<SetHealthCategory*>(
            ccCopyWithZoneAs<SetHealthCategory, CCActionInstant>(this, zone));
        copy->mPercent = mPercent;
        return copy;
    }
    // Runs once, as an instant action. On a target that is not a puppet, such as a sprite node, it
    // does nothing; damagedReaction only builds it when the view has a puppet.
    void update(ccTime) override {
        if (auto* puppet = dynamic_cast<PuppetInstance*>(mTarget))
            puppet->setHealthCategory(mPercent);
    }

private:
    // The value before action() sets it.
    int32_t mPercent = 100;
};

// Shorthand for a plain wait. Many sequences below use it to hold a step back by a given number of
// seconds.
CCFiniteTimeAction* delay(float seconds) {
    return CCDelayTime::actionWithDuration(seconds);
}

// Whether the entity's own attack arcs its victims.
bool arcsKnockback(const Entity* entity) {
    // A null entity, a missing proto or a proto without attack info all count as not arcing.
    const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
    return proto != nullptr && proto->mAttackInfo != nullptr &&
           proto->mAttackInfo->mArcingKnockback;
}

// The four idle variants. playAnimation sends them to playIdle, and reportsStep never counts them
// as steps.
bool isIdle(int32_t state) {
    return state == cAnimStateIdle || state == cAnimStateIdleWeak || state == cAnimStateIdleFull ||
           state == cAnimStateIdleTileRack;
}

// The four Damaged rows. All of them take damagedReaction, both in playAnimation and in
// playHitAnimation's multi-hit sequence.
bool isDamaged(int32_t state) {
    return state == cAnimStateDamaged || state == cAnimStateDamagedUpgrade ||
           state == cAnimStateDamagedMagic || state == cAnimStateDamagedMagicBig;
}

// The first Attack tag's time of the puppet's animation for the state; -1.
float attackTagTime(const PuppetInstance* puppet, int32_t state) {
    // Returns -1 when there is no puppet or definition, when the state lies outside 0 to
    // cAnimStateCount - 1, when the state has no entry, or when the entry has no Attack tag.
    const PuppetDefinition* definition = puppet != nullptr ? puppet->getPuppet() : nullptr;
    if (definition == nullptr || state < 0 || state >= cAnimStateCount ||
        definition->mAnimEntries[state] == nullptr)
        return -1.0f;
    std::vector<const PuppetTag*> tags;
    definition->mAnimEntries[state]->getTagsOfType(cTagAttack, tags);
    // Takes the first tag in the order getTagsOfType listed them.
    return tags.empty() ? -1.0f : tags.front()->mTime;
}

} // namespace

// CCMoveTo aims at an absolute point, so the result does not depend on where the node stands when
// the move starts.
CCActionInterval* EntityView::makeEasedMove(float duration, const CCPoint& point) {
    return CCEaseInOut::actionWithAction(CCMoveTo::actionWithDuration(duration, point), 2.0f);
}

// Nearly every play path calls this first, so a new state replaces whatever was running. The
// rotation reset matters because sprite paths tilt the node (±5 wobble, -10 lunge, -90 knockout,
// spins). An action stopped midway would otherwise leave the tile crooked.
void EntityView::stopNodeActions() {
    if (mNode == nullptr)
        return;
    mNode->stopAllActions();
    mNode->setRotation(0.0f);
}

// False for a sprite view, and for a puppet whose definition has no animation for the state.
bool EntityView::puppetDefines(int32_t state) const {
    const PuppetInstance* shown = puppet();
    const PuppetDefinition* definition = shown != nullptr ? shown->getPuppet() : nullptr;
    return definition != nullptr && definition->getAnimForState(state) != nullptr;
}

// Without an entity or a grid, the node's current position is used, which turns any move into a
// move in place. This fallback dereferences mNode, so callers reach it only after a node exists.
CCPoint EntityView::pointOf(const GridSlot& square) const {
    const Entity* shown = entity();
    return shown != nullptr && shown->mGrid != nullptr ? shown->mGrid->pointForCoords(square, true)
                                                       : mNode->getPosition();
}

// Plays the state once from time 0 and hands over to the idle that resolveAnimationState picks,
// then stays there. A sprite view gets null here, and its paths use animateOrWait instead.
CCFiniteTimeAction* EntityView::onceThenIdle(int32_t state) const {
    PuppetInstance* shown = puppet();
    if (shown == nullptr)
        return nullptr;
    const int32_t idle = entity()->resolveAnimationState(cAnimStateIdle, true);
    return PuppetAnimAction::actionWithAnim(state, false, 0.0f, -1.0f, idle, cBlend, shown);
}

// Keeps a sprite sequence's timing the same whether or not the sheet has an animation for the
// state.
CCFiniteTimeAction* EntityView::animateOrWait(float duration, int32_t state) const {
    CCAnimation* animation = getAnimation(state);
    if (animation == nullptr)
        return delay(duration);
    return CCAnimate::actionWithDuration(duration, animation, false);
}

// Lists exactly the states whose play paths end in reportTo(false): place, deploy, birth, move,
// attacks and the three abilities. Taunts report through tauntFinished instead and are not listed
// here.
bool EntityView::reportsStep(int32_t state) {
    return !isIdle(state) &&
           (state == cAnimStatePlace || state == cAnimStateDeploy || state == cAnimStateBirth ||
            state == cAnimStateMove || isAttackAnimState(state) || state == cAnimStateAbility ||
            state == cAnimStateAbility2 || state == cAnimStateAbilityBig);
}

// The entity itself goes to Game::visualStepDone as the call's data. Without a scene node or a
// game, nothing is scheduled and no step is reported.
void EntityView::reportStepWithoutView(Entity& entity, float delaySeconds) {
    CCNode* node = gGameScene != nullptr ? gGameScene->getSceneNode() : nullptr;
    if (node == nullptr || entity.mGame == nullptr)
        return;
    node->runAction(CCSequence::actions(
        delay(delaySeconds),
        CCCallFuncND::actionWithTarget(entity.mGame, callfuncND_selector(Game::visualStepDone),
                                       &entity)));
}

// Picks Game::tauntFinished or Game::visualStepDone and passes the shown entity as data.
CCFiniteTimeAction* EntityView::reportTo(bool taunt) const {
    Entity* shown = entity();
    Game* game = shown != nullptr ? shown->mGame : nullptr;
    if (game == nullptr)
        return nullptr;
    return CCCallFuncND::actionWithTarget(game,
                                          taunt ? callfuncND_selector(Game::tauntFinished)
                                                : callfuncND_selector(Game::visualStepDone),
                                          shown);
}

void EntityView::playAnimation(int32_t state, const GridSlot& own, const GridSlot& toward,
                               float delaySeconds, const GridSlot& end) {
    // With no entity there is nothing to report to, so even step states end silently.
    Entity* shown = entity();
    if (shown == nullptr)
        return;
    if (shown->mGrid == nullptr || mNode == nullptr) {
        if (reportsStep(state))
            reportStepWithoutView(*shown, delaySeconds);
        return;
    }
    // The squares may come from a saved game's record, any coordinates: no
    // step goes farther than across the grid.
    const auto dx = static_cast<double>(slotDelta(own.x, toward.x));
    const auto dy = static_cast<double>(slotDelta(own.y, toward.y));
    const auto across = static_cast<double>(shown->mGrid->getWidth() + shown->mGrid->getHeight());
    const auto squares = static_cast<int32_t>(std::min(std::sqrt(dx * dx + dy * dy), across));
    // During a replay, a 0.2 s wait is built. The place, move, attack and ability paths put it
    // just before the step report.
    CCFiniteTimeAction* leadIn =
        shown->mGame != nullptr && shown->mGame->isReplaying() ? delay(0.2f) : nullptr;

    // Idle is tested first, so an idle state never reaches the other branches.
    if (isIdle(state))
        playIdle(state, toward, delaySeconds);
    else if (state == cAnimStatePlace || state == cAnimStateDeploy || state == cAnimStateBirth)
        playPlace(state, own, leadIn);
    else if (state == cAnimStateMove)
        playMove(squares, own, toward, leadIn);
    else if (isAttackAnimState(state))
        playAttack(state, squares, own, toward, end, leadIn);
    else if (isDamaged(state)) {
        // The reaction waits the caller's delay. Damaged states report no step.
        stopNodeActions();
        mNode->runAction(
            CCSequence::actions(delay(delaySeconds), damagedReaction(state, own, toward)));
    } else if (state == cAnimStateKnockedOut || state == cAnimStateKnockedOutIdle)
        playKnockedOut(state, toward, delaySeconds);
    else if (state == cAnimStateDeath) {
        // The fade runs on the node after the delay. hideForDeath schedules the bar, equipment and
        // auras on their own timing, and death reports no step.
        stopNodeActions();
        mNode->runAction(CCSequence::actions(delay(delaySeconds), deathFade()));
        hideForDeath(delaySeconds);
    } else if (state == cAnimStateAbility || state == cAnimStateAbility2 ||
               state == cAnimStateAbilityBig)
        playAbility(state, own, toward, leadIn);
    else if (state == cAnimStateRevived)
        playRevived(delaySeconds);
    else if (state == cAnimStateTaunt || state == cAnimStateTaunt2 || state == cAnimStateTaunt3) {
        // A sprite view plays no taunt. It returns before stopping any action, and tauntFinished
        // is not called.
        if (puppet() == nullptr)
            return;
        stopNodeActions();
        mNode->runAction(
            CCSequence::actions(delay(delaySeconds), onceThenIdle(state), reportTo(true)));
    } else {
        // Any other state stops the node. A sprite view then simply stands still.
        stopNodeActions();
        if (puppet() != nullptr)
            mNode->runAction(CCSequence::actions(delay(delaySeconds), onceThenIdle(state)));
    }
}

// Uses the entity's current square as own, with no end square.
void EntityView::playAnimationInPlace(int32_t state, const GridSlot& toward, float delaySeconds) {
    const Entity* shown = entity();
    if (shown != nullptr)
        playAnimation(state, shown->mSlot, toward, delaySeconds, GridSlot());
}

// Without a puppet, or with one that has no Deploy animation, the node only scales back to 1 over
// 0.1 s. That undoes the 1.2 of a place or a lift.
void EntityView::playIdle(int32_t state, const GridSlot& toward, float delaySeconds) {
    stopNodeActions();
    PuppetInstance* shown = puppet();
    if (shown == nullptr || !puppetDefines(cAnimStateDeploy)) {
        mNode->runAction(CCScaleTo::actionWithDuration(0.1f, 1.0f));
        return;
    }
    // Snaps the node onto the toward square, then loops the idle from a random start value after
    // the delay.
    mNode->setPosition(pointOf(toward));
    const auto start = static_cast<float>(gRng.rand());
    mNode->runAction(CCSequence::actions(
        delay(delaySeconds),
        PuppetAnimAction::actionWithAnim(state, true, start, -1.0f, -1, cBlend, shown)));
}

// Starts at scale 1.2 and full opacity, so a node faded by an earlier death becomes visible again.
// The spawn lasts as long as its longest child: the once-then-idle on a puppet, or 0.5 s on a
// sprite. After that the lead-in and the step report follow.
void EntityView::playPlace(int32_t state, const GridSlot& own, CCFiniteTimeAction* leadIn) {
    stopNodeActions();
    mNode->setScale(1.2f);
    if (auto* colour = dynamic_cast<CCRGBAProtocol*>(mNode))
        colour->setOpacity(255);
    CCFiniteTimeAction* animation = puppet() != nullptr && puppetDefines(cAnimStateDeploy)
                                        ? onceThenIdle(state)
                                        : animateOrWait(0.5f, state);
    mNode->runAction(CCSequence::actions(
        CCSpawn::actions(
            animation, CCScaleTo::actionWithDuration(0.1f, 1.0f),
            CCEaseOut::actionWithAction(CCMoveTo::actionWithDuration(0.075f, pointOf(own)), 2.0f)),
        leadIn, reportTo(false)));
    // The bar flashes at once, whatever delay the caller asked for.
    flashHealthBar(0.0f);
}

void EntityView::playMove(int32_t squares, const GridSlot& own, const GridSlot& toward,
                          CCFiniteTimeAction* leadIn) {
    stopNodeActions();
    // 0.3 s per square: 5 squares take 1.5 s, and 0 squares make an instant move.
    const float time = static_cast<float>(squares) * 0.3f;
    CCFiniteTimeAction* settle =
        CCEaseOut::actionWithAction(CCScaleTo::actionWithDuration(0.075f, 1.0f), 2.0f);
    const CCPoint point = pointOf(toward);
    if (PuppetInstance* shown = puppet()) {
        CCFiniteTimeAction* face = nullptr;
        CCFiniteTimeAction* back = nullptr;
        entity()->makeFacingActions(own, toward, &face, &back);
        const int32_t idle = entity()->resolveAnimationState(cAnimStateIdle, true);
        // The looping Move runs as its own action, so it lasts through the whole sequence until
        // the idle action at arrival replaces it.
        mNode->runAction(PuppetAnimAction::actionWithAnim(cAnimStateMove, true, cBlend));
        mNode->runAction(CCSequence::actions(
            settle, face,
            CCEaseSineInOut::actionWithAction(CCMoveTo::actionWithDuration(time, point)),
            PuppetAnimAction::actionWithAnim(idle, true, cBlend), back, leadIn, reportTo(false)));
        (void)shown;
        return;
    }
    // The sprite path hops squares × 2 times, 10 high. It also wobbles ±5° once per square, each
    // wobble 0.15 + 0.15 s. For 3 squares that is 0.9 s of hops and 0.9 s of wobble, so the two
    // end together.
    CCFiniteTimeAction* travel = CCMoveTo::actionWithDuration(0.0f, point);
    if (squares > 0)
        travel =
            CCSpawn::actions(CCJumpTo::actionWithDuration(time, point, 10.0f, squares * 2),
                             CCRepeat::actionWithAction(
                                 CCSequence::actions(CCRotateTo::actionWithDuration(0.15f, 5.0f),
                                                     CCRotateTo::actionWithDuration(0.15f, -5.0f)),
                                 static_cast<unsigned int>(squares)));
    CCFiniteTimeAction* walk = CCSequence::actions(
        settle, travel, CCRotateTo::actionWithDuration(0.01f, 0.0f), leadIn, reportTo(false));
    // A sheet's Move animation runs alongside the walk for only 0.1 s.
    if (CCAnimation* sheet = getAnimation(cAnimStateMove))
        walk = CCSpawn::actions(walk, CCAnimate::actionWithDuration(0.1f, sheet, false));
    mNode->runAction(walk);
}

void EntityView::playAttack(int32_t state, int32_t squares, const GridSlot& own,
                            const GridSlot& toward, const GridSlot& end,
                            CCFiniteTimeAction* leadIn) {
    Entity* shown = entity();
    PuppetInstance* shownPuppet = puppet();
    if (shownPuppet != nullptr) {
        // The attack variant is resolved with the flag false, unlike the true that onceThenIdle
        // uses for its idle.
        const int32_t variant = shown->resolveAnimationState(state, false);
        stopNodeActions();
        // The attacker ends on the end square when one is given, and otherwise goes back to its
        // own square.
        const GridSlot stand = end.isNone() ? own : end;
        // 0.15 s per square: 4 squares take 0.6 s. For AttackMove, the Attack tag's time replaces
        // this, so the arrival lines up with that tag.
        float travel = static_cast<float>(squares) * 0.15f;
        if (state == cAnimStateAttackMove) {
            const float tag = attackTagTime(shownPuppet, cAnimStateAttackMove);
            if (tag >= 0.0f)
                travel = tag;
        }
        CCFiniteTimeAction* face = nullptr;
        CCFiniteTimeAction* back = nullptr;
        shown->makeFacingActions(own, toward, &face, &back);
        const int32_t idleBefore = shown->resolveAnimationState(cAnimStateIdle, false);
        mNode->runAction(CCSequence::actions(
            CCSpawn::actions(CCScaleTo::actionWithDuration(0.05f, 1.0f),
                             PuppetAnimAction::actionWithAnim(idleBefore, true, cBlend)),
            face,
            CCSpawn::actions(CCEaseSineIn::actionWithAction(
                                 CCMoveTo::actionWithDuration(travel, pointOf(stand))),
                             onceThenIdle(variant)),
            back, delay(arcsKnockback(shown) ? 0.4f : 0.01f), reportTo(false)));
        return;
    }
    // A plain sprite keeps the sheet's timing with waits where it has no
    // animations.
    stopNodeActions();
    const auto* sprite = dynamic_cast<const CCSprite*>(mNode);
    // f is -1 for a flipped sprite, so the lunge and tilt point the way the sprite faces.
    const float f = sprite != nullptr && sprite->isFlipX() ? -1.0f : 1.0f;
    // The start point is read before the lunge, so the sprite returns exactly there. This path
    // ignores squares, toward and end. Its steps take 0.05 + 0.25 + 0.1 + 0.25 + 0.1 + 0.5 = 1.25
    // s before the lead-in and the report.
    const CCPoint start = mNode->getPosition();
    mNode->runAction(CCSequence::actions(
        CCSpawn::actions(CCScaleTo::actionWithDuration(0.05f, 1.0f),
                         animateOrWait(0.05f, cAnimStateIdle)),
        CCSpawn::actions(CCEaseOut::actionWithAction(
                             CCMoveBy::actionWithDuration(0.25f, CCPoint(-10.0f * f, 0.0f)), 2.0f),
                         CCRotateTo::actionWithDuration(0.15f, -10.0f * f)),
        CCSpawn::actions(CCMoveBy::actionWithDuration(0.1f, CCPoint(20.0f * f, 0.0f)),
                         CCRotateTo::actionWithDuration(0.1f, 0.0f)),
        animateOrWait(0.25f, cAnimStateAttack),
        CCSpawn::actions(CCMoveTo::actionWithDuration(0.1f, start),
                         animateOrWait(0.1f, cAnimStateIdle)),
        delay(0.5f), leadIn, reportTo(false)));
}

CCFiniteTimeAction* EntityView::damagedMove(const GridSlot& own, const GridSlot& toward) const {
    // Dereferences the entity without a check; its callers run only once an entity exists.
    const Entity* shown = entity();
    const CandidateAction* playing =
        shown->mGame != nullptr ? shown->mGame->mPlayingAction : nullptr;
    const CCPoint point = pointOf(toward);
    // With no action playing, or when pushed nowhere, the move is a 0.1 s eased move to the toward
    // square.
    if (playing == nullptr || toward == own)
        return makeEasedMove(0.1f, point);
    // The push lasts as long as the playing action's visual delay. A source whose attacks arc
    // throws the victim in one 60-high jump with a full spin: +360 toward a higher x, -360
    // otherwise.
    const float time = playing->getVisualDelay();
    if (arcsKnockback(shown->mGame->getEntity(playing->mSourceEntity)))
        return CCSpawn::actions(
            CCJumpTo::actionWithDuration(time, point, 60.0f, 1),
            CCRotateBy::actionWithDuration(time, toward.x > own.x ? 360.0f : -360.0f));
    return makeEasedMove(time, point);
}

CCFiniteTimeAction* EntityView::damagedReaction(int32_t state, const GridSlot& own,
                                                const GridSlot& toward) const {
    const Entity* shown = entity();
    // Prefers the health the playing action leaves over the model's current health. The percent is
    // truncated: 0.456 gives 45.
    float fraction = shown->getHealthFraction();
    if (const ActionResultInfo* result = shown->getPlayingActionResult())
        fraction = result->mFinalHealthFraction;
    const auto percent = static_cast<int32_t>(100.0f * fraction);
    CCFiniteTimeAction* category =
        puppet() != nullptr ? SetHealthCategory::action(percent) : nullptr;
    // The category action is instant, so the category changes as the reaction starts, while the
    // move and the animation run.
    return CCSpawn::actions(damagedMove(own, toward), onceThenIdle(state), category);
}

void EntityView::playKnockedOut(int32_t state, const GridSlot& toward, float delaySeconds) {
    stopNodeActions();
    // The flip factor applies only to a sprite view.
    const float f = puppet() == nullptr && dynamic_cast<const CCSprite*>(mNode) != nullptr &&
                            static_cast<const CCSprite*>(mNode)->isFlipX()
                        ? -1.0f
                        : 1.0f;
    if (PuppetInstance* shown = puppet()) {
        // The puppet waits the delay, plays KnockedOut once while easing to the toward square,
        // then loops KnockedOutIdle.
        mNode->runAction(CCSequence::actions(
            delay(delaySeconds),
            CCSpawn::actions(
                makeEasedMove(0.1f, pointOf(toward)),
                PuppetAnimAction::actionWithAnim(state, false, 0.0f, -1.0f, -1, cBlend, shown)),
            PuppetAnimAction::actionWithAnim(cAnimStateKnockedOutIdle, true, cBlend)));
    } else if (getAnimation(state) != nullptr) {
        CCFiniteTimeAction* shake = CCRepeat::actionWithAction(
            CCSequence::actions(CCMoveBy::actionWithDuration(0.025f, CCPoint(-4.0f, 0.0f)),
                                CCMoveBy::actionWithDuration(0.025f, CCPoint(4.0f, 0.0f))),
            5);
        mNode->runAction(
            CCSequence::actions(CCSpawn::actions(CCRotateBy::actionWithDuration(0.25f, -90.0f * f),
                                                 shake, animateOrWait(0.1f, cAnimStateDamaged)),
                                delay(0.4f)));
    }
    // The two victory-unit auras hide even when nothing else played.
    if (entity()->isVictoryUnit()) {
        hideAura(cAuraShields, true, delaySeconds);
        hideAura(cAuraArmorDebuff, true, delaySeconds);
    }
}

CCFiniteTimeAction* EntityView::deathFade() const {
    CCFiniteTimeAction* death =
        puppetDefines(cAnimStateDeath)
            ? PuppetAnimAction::actionWithAnim(cAnimStateDeath, false, cBlend)
            : nullptr;
    // The 0.5 s fade runs with the Death animation when the puppet defines one. Otherwise the fade
    // runs alone.
    return CCSpawn::actions(CCFadeOut::actionWithDuration(0.5f), death);
}

void EntityView::hideForDeath(float delaySeconds) {
    // The bar hides over 0.1 s and the equipment disappears at once. Only the auras wait for the
    // delay, and every one of the cAuraCount auras is hidden, whether shown or not.
    hideHealthBar(0.1f);
    hideEquipmentSprites();
    for (int32_t aura = 0; aura < cAuraCount; ++aura)
        hideAura(aura, true, delaySeconds);
}

void EntityView::playAbility(int32_t state, const GridSlot& own, const GridSlot& toward,
                             CCFiniteTimeAction* leadIn) {
    // The puppet path turns, plays the ability once, turns back, then reports. The sprite path
    // takes 0.05 + 0.4 + 0.7 + 0.1 = 1.25 s before the lead-in and the report.
    stopNodeActions();
    if (puppet() != nullptr) {
        CCFiniteTimeAction* face = nullptr;
        CCFiniteTimeAction* back = nullptr;
        entity()->makeFacingActions(own, toward, &face, &back);
        mNode->runAction(CCSequence::actions(CCScaleTo::actionWithDuration(0.05f, 1.0f), face,
                                             onceThenIdle(state), back, leadIn, reportTo(false)));
        return;
    }
    mNode->runAction(CCSequence::actions(
        CCScaleTo::actionWithDuration(0.05f, 1.0f), delay(0.4f), animateOrWait(0.7f, state),
        animateOrWait(0.1f, cAnimStateIdle), leadIn, reportTo(false)));
}

void EntityView::playRevived(float delaySeconds) {
    // The sprite path ignores the caller's delay and starts after a fixed 0.6 s, with a 20-high
    // hop in place and a 0.3 s spin. Both paths flash the bar and hide the KnockedOut aura after
    // the delay.
    stopNodeActions();
    if (puppet() != nullptr)
        mNode->runAction(CCSequence::actions(delay(delaySeconds), onceThenIdle(cAnimStateRevived)));
    else
        mNode->runAction(CCSequence::actions(
            delay(0.6f), animateOrWait(0.1f, cAnimStateDamaged),
            CCSpawn::actions(CCJumpBy::actionWithDuration(0.5f, CCPoint(0.0f, 0.0f), 20.0f, 1),
                             CCRotateBy::actionWithDuration(0.3f, 360.0f)),
            animateOrWait(0.1f, cAnimStateRevived)));
    flashHealthBar(delaySeconds);
    hideAura(cAuraKnockedOut, true, delaySeconds);
}

void EntityView::playHitAnimation(int32_t state, const GridSlot& own, const GridSlot& toward) {
    Entity* shown = entity();
    if (shown == nullptr || shown->mGrid == nullptr || mNode == nullptr || puppet() == nullptr)
        return;
    // The hit delays come from CandidateAction::hitDelays(). A single delay, or none at all, goes
    // through playAnimation with that delay, so normal state handling applies.
    std::vector<float> delays = CandidateAction::hitDelays();
    if (delays.empty())
        delays.push_back(0.0f);
    if (delays.size() == 1) {
        playAnimation(state, own, toward, delays.front(), GridSlot());
        return;
    }
    // Only the Damaged rows, KnockedOut and Death get the multi-hit sequence. Any other state
    // plays in place at once, from the entity's current square.
    CCFiniteTimeAction* reaction = nullptr;
    if (isDamaged(state))
        reaction = damagedReaction(state, own, toward);
    else if (state == cAnimStateKnockedOut)
        reaction = CCSpawn::actions(
            makeEasedMove(0.1f, pointOf(toward)),
            PuppetAnimAction::actionWithAnim(cAnimStateKnockedOut, false, 0.0f, -1.0f,
                                             cAnimStateKnockedOutIdle, cBlend, puppet()));
    else if (state == cAnimStateDeath)
        reaction = deathFade();
    else {
        playAnimationInPlace(state, toward, 0.0f);
        return;
    }
    stopNodeActions();
    std::vector<CCFiniteTimeAction*> steps;
    // The waits run one after another. With delays {0.2, 0.5, 0.9} the sequence is: wait 0.2,
    // Damaged, wait 0.5, Damaged, wait 0.9, then the reaction.
    for (size_t i = 0; i + 1 < delays.size(); ++i) {
        steps.push_back(delay(delays[i]));
        steps.push_back(PuppetAnimAction::actionWithAnim(cAnimStateDamaged, false, cBlend));
    }
    steps.push_back(delay(delays.back()));
    steps.push_back(reaction);
    mNode->runAction(CCSequence::actionsWithList(steps));
    // On death, the bar, equipment and auras hide right away, not after the last hit.
    if (state == cAnimStateDeath)
        hideForDeath(0.0f);
}
