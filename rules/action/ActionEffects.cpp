/*
 * Plays the visual effects of action playback in the game scene: puppets, effect groups and
 * sprites driven by cocos2d action sequences that wait a delay, then show, animate, move or fade
 * them. Positions and z-orders come from the view nodes of the entities involved, with effects
 * placed just above the unit they touch. Every function returns without drawing when a view node,
 * the scene or a loaded resource is missing, so playback can call them for units without views.
 */
#include "rules/action/ActionEffects.h"

#include "rules/action/ActionEffectsSupport.h"
#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/action/PlaybackEffects.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"
#include "puppet/EffectGroup.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCSprite.h"

#include <array>
#include <cstdint>

using cocos2d::CCDelayTime;
using cocos2d::CCPoint;
using cocos2d::CCSequence;
using cocos2d::CCSpawn;
using effects::viewNode;

namespace {

// A sprite of the image added to the scene at zOrder and registered; null
// without a scene.
cocos2d::CCSprite* effectSprite(const char* image, const CCPoint& at, int zOrder) {
    // The sprite is placed only once the scene has taken it; a failed load or add gives null.
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::spriteWithFile(image);
    if (sprite == nullptr || !effects::addToScene(sprite, zOrder))
        return nullptr;
    sprite->setPosition(at);
    return sprite;
}

} // namespace

PuppetInstance* createEffectPuppet(const std::string& path, int zOrder) {
    // A negative index means the puppet failed to load.
    const int32_t index = PuppetRegistry::loadPuppet(path);
    if (index < 0 || gGameScene == nullptr || gGameScene->getSceneNode() == nullptr)
        return nullptr;
    PuppetInstance* puppet = PuppetInstance::create(index, cocos2d::ccc3(255, 255, 255));
    effects::addToScene(puppet, zOrder);
    return puppet;
}

PuppetInstance* playEffectPuppet(const std::string& path, const CCPoint& point, int zOrder,
                                 float delay, bool flip) {
    PuppetInstance* puppet = createEffectPuppet(path, zOrder);
    if (puppet == nullptr)
        return nullptr;
    // Hidden until the delay ends; CCShow then makes it visible just as the play animation starts.
    puppet->setIsVisible(false);
    puppet->setPosition(point);
    puppet->setFlipX(flip);
    puppet->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), cocos2d::CCShow::action(),
        PuppetAnimAction::actionWithAnim(cAnimStatePlay, false, 0.0f, 0.0f, -1,
                                         PuppetInstance::cDefaultBlend, puppet)));
    return puppet;
}

cocos2d::CCNode* createEffectLayer(int zOrder) {
    cocos2d::CCNode* layer = cocos2d::CCNode::node();
    return effects::addToScene(layer, zOrder) ? layer : nullptr;
}

// Valid types are 0 .. size - 1 of the impact table; any other clears outPath and returns false.
bool impactEffectPath(int32_t impactType, std::string& outPath) {
    if (impactType < 0 ||
        impactType >= static_cast<int32_t>(playback_effects::cImpactGroups.size())) {
        outPath.clear();
        return false;
    }
    outPath = playback_effects::cImpactGroups[static_cast<size_t>(impactType)];
    return true;
}

void playImpactEffect(Entity* hit, CandidateAction* action, bool magic, bool ranged, bool big,
                      int32_t healthChange, float delay) {
    cocos2d::CCNode* hitNode = viewNode(hit);
    if (hitNode == nullptr || action == nullptr)
        return;
    // Magic adds 2, ranged 4, melee 0, and big adds 1, so a big ranged hit is 5; magic wins when
    // both flags are set.
    const int32_t category = (magic ? 2 : ranged ? 4 : 0) + (big ? 1 : 0);
    std::string path;
    float timeOffset = 0.0f;
    int32_t offsetZ = 1;
    bool rotate = true;
    Entity* source = effects::entityOf(action->mGame, action->mSourceEntity);
    EffectOverride effect;
    const ProtoEntity* sourceProto = source != nullptr ? source->getProto() : nullptr;
    // The source's override for the category is used unless it is marked damaged-only and the hit
    // did not lose health, e.g. a healthChange of 0 or more.
    if (sourceProto != nullptr && sourceProto->findEffectOverride(category, &effect) &&
        (!effect.mDamagedOnly || healthChange < 0)) {
        path = effect.mEffectName;
        timeOffset = effect.mTimeOffset;
        offsetZ = effect.mOffsetZ;
        rotate = effect.mRotate;
    } else {
        // Falls back to the impact table; a category without an entry leaves path empty.
        impactEffectPath(category, path);
    }
    const int32_t group = EffectGroup::load(path);
    // The layer sits offsetZ above the hit unit, 1 unless an override says otherwise.
    cocos2d::CCNode* layer = createEffectLayer(hitNode->getZOrder() + offsetZ);
    if (group < 0 || layer == nullptr)
        return;
    // The effect spawns 8 points above the hit unit's position.
    const CCPoint at = cocos2d::ccpAdd(hitNode->getPosition(), CCPoint(0, 8));
    EffectGroup::spawn(EffectGroup::get(group), layer, at, 0, delay + timeOffset, false,
                       cocos2d::ccc3(255, 255, 255));
    cocos2d::CCNode* sourceNode = viewNode(source);
    if (!rotate || sourceNode == nullptr || layer->getChildren() == nullptr)
        return;
    // The heading of the vector from the source to the hit unit, turned by 180, is applied to
    // every spawned child, so the effect faces back toward the attacker.
    const float angle = 180.0f + effects::headingOf(cocos2d::ccpSub(hitNode->getPosition(),
                                                                    sourceNode->getPosition()));
    for (cocos2d::CCNode* child : *layer->getChildren())
        child->setRotation(angle);
}

void playMeleeSlash(Entity* attacker, Entity* /*target*/, bool big, bool notLastHit, float delay) {
    cocos2d::CCNode* node = viewNode(attacker);
    const ProtoEntity* proto = attacker != nullptr ? attacker->getProto() : nullptr;
    if (node == nullptr || proto == nullptr || !proto->mShowMeleeSlashEffect)
        return;
    const int32_t index = PuppetRegistry::loadPuppet(big ? playback_effects::cMeleeSlashBig
                                                         : playback_effects::cMeleeSlash);
    if (index < 0)
        return;
    PuppetInstance* slash = PuppetInstance::create(index, cocos2d::ccc3(255, 255, 255));
    // The slash is a child of the attacker's node at z 100, placed at the node's anchor in its own
    // coordinates: a 64 × 80 node with anchor (0.5, 0) puts it at (32, 0).
    node->addChild(slash, 100);
    slash->setIsVisible(false);
    slash->setFlipX(true);
    const cocos2d::CCSize& size = node->getContentSize();
    const CCPoint& anchor = node->getAnchorPoint();
    slash->setPosition(CCPoint(size.width * anchor.x, size.height * anchor.y));
    const PuppetDefinition* definition = PuppetRegistry::getPuppet(index);
    // A hit that is not the last uses the ability animation when the slash puppet has one;
    // otherwise the play animation.
    const int32_t state = notLastHit && definition->getAnimForState(cAnimStateAbility) != nullptr
                              ? cAnimStateAbility
                              : cAnimStatePlay;
    slash->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), cocos2d::CCShow::action(),
        PuppetAnimAction::actionWithAnim(state, false, 0.0f, 0.0f, -1,
                                         PuppetInstance::cDefaultBlend, slash)));
}

void playKnockbackEffect(const ActionResultInfo* result, Entity* attacker, float delay) {
    // Only horizontal pushes show a mark; an unchanged x returns even if y changed.
    if (result == nullptr || result->mInitialSlot.x == result->mFinalSlot.x)
        return;
    cocos2d::CCNode* attackerNode = viewNode(attacker);
    Entity* pushed =
        effects::entityOf(attacker != nullptr ? attacker->mGame : nullptr, result->mEntityID);
    if (attackerNode == nullptr || pushed == nullptr || pushed->mGrid == nullptr)
        return;
    // The mark is flipped and anchored at 0.8 for a push to the left, at 0.2 for one to the right,
    // and drifts 3 points the same way.
    const bool left = result->mFinalSlot.x < result->mInitialSlot.x;
    CCPoint at = pushed->mGrid->pointForCoords(result->mInitialSlot, true);
    // Drawn 16 points below the pushed unit's starting slot.
    at.y -= 16.0f;
    cocos2d::CCSprite* mark =
        effectSprite("Knockback_Effect.png", at, attackerNode->getZOrder() + 1);
    if (mark == nullptr)
        return;
    mark->setFlipX(left);
    mark->setOpacity(0);
    mark->setAnchorPoint(CCPoint(left ? 0.8f : 0.2f, 0.0f));
    using cocos2d::CCEaseOut;
    // After the delay, three 0.8 s tracks run together: a drift, a fade in over 0.1 s, a 0.3 s
    // hold and a 0.4 s fade out, and growth to 1.15 times, both the drift and the growth eased out
    // with rate 2.
    mark->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay),
        CCSpawn::actions(
            CCEaseOut::actionWithAction(
                cocos2d::CCMoveBy::actionWithDuration(0.8f, CCPoint(left ? -3.0f : 3.0f, 0.0f)),
                2.0f),
            CCSequence::actions(
                cocos2d::CCFadeIn::actionWithDuration(0.1f), CCDelayTime::actionWithDuration(0.3f),
                CCEaseOut::actionWithAction(cocos2d::CCFadeOut::actionWithDuration(0.4f), 2.0f)),
            CCEaseOut::actionWithAction(cocos2d::CCScaleBy::actionWithDuration(0.8f, 1.15f),
                                        2.0f))));
}

void playHealEffect(CandidateAction* action, Entity* healed, float delay) {
    cocos2d::CCNode* node = viewNode(healed);
    const ProtoEntity* proto = healed != nullptr ? healed->getProto() : nullptr;
    if (node == nullptr || proto == nullptr || !proto->mAttackInfo)
        return;
    const CCPoint& at = node->getPosition();
    // A unit healing itself by leech as the action's source gets the soul-leech puppet, 10 above
    // it, instead of crosses.
    if (action != nullptr && action->mSourceEntity == healed->mId &&
        proto->mAttackInfo->mLeechPercentage > 0.0f) {
        playEffectPuppet(playback_effects::cSoulLeech, at, node->getZOrder() + 10, delay, false);
        return;
    }
    // Three crosses, each starting 0.15 s after the previous: with a delay of 1 they start at 1.0,
    // 1.15 and 1.3 s, rise 45 points over 0.4 s and grow from 0.1 to full size and back.
    const CCPoint offsets[3] = {{0.0f, -10.0f}, {-15.0f, 0.0f}, {15.0f, 10.0f}};
    for (int i = 0; i < 3; ++i) {
        cocos2d::CCSprite* cross = effectSprite("HealingCross.png", cocos2d::ccpAdd(at, offsets[i]),
                                                node->getZOrder() + 1);
        // A cross that cannot be added stops the remaining ones as well.
        if (cross == nullptr)
            return;
        cross->setScale(0.1f);
        cross->setOpacity(0);
        cross->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(delay + 0.15f * static_cast<float>(i)),
            CCSpawn::actions(
                cocos2d::CCMoveBy::actionWithDuration(0.4f, CCPoint(0.0f, 45.0f)),
                CCSequence::actions(cocos2d::CCFadeIn::actionWithDuration(0.1f),
                                    CCDelayTime::actionWithDuration(0.2f),
                                    cocos2d::CCFadeOut::actionWithDuration(0.1f)),
                CCSequence::actions(cocos2d::CCScaleTo::actionWithDuration(0.15f, 1.0f),
                                    cocos2d::CCScaleTo::actionWithDuration(0.25f, 0.1f)))));
    }
}

void showHealthChange(Entity* entity, int32_t change, CandidateAction* action, float delay) {
    cocos2d::CCNode* node = viewNode(entity);
    if (node == nullptr || gGameScene == nullptr || change == 0)
        return;
    if (change < 0) {
        // The scene's damage flyout takes the loss and writes it with its
        // sign; a record's change may be any value, INT_MIN too.
        const int32_t loss = change == INT32_MIN ? INT32_MAX : -change;
        gGameScene->showDamageFlyout(loss, node->getPosition(), delay);
        return;
    }
    // Healing is shown 0.3 s after the given delay, together with the heal effect.
    gGameScene->showHealingFlyout(change, node->getPosition(), delay + 0.3f);
    playHealEffect(action, entity, delay + 0.3f);
}

void showPlayerHealth(Entity* entity, CandidateAction* action, float fraction, float delay) {
    CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr;
    if (view == nullptr)
        return;
    // The fraction is taken as 0 .. 1: 0.4 sets the bar to 40 percent.
    view->setHealthBarPercentage(fraction * 100.0f, true, delay);
    if (!entity->isVictoryUnit() || action == nullptr || gGameScene == nullptr)
        return;
    const int32_t owner = entity->mOwner;
    // Only owners 0 and 1 have a player health display, set from the action's final victory-health
    // fraction rather than from fraction.
    if (owner == 0 || owner == 1)
        gGameScene->setPlayerHealth(owner, action->mFinalVictoryHealthFraction[owner], true, delay);
}

void playScoreFlyouts(CandidateAction* action, float delay) {
    // No score flyouts when the settings' score to win is 0.
    if (action == nullptr || gGameScene == nullptr || SettingsManager::instance().mScoreToWin == 0)
        return;
    for (const ActionResultInfo* result : action->mResults) {
        // Only results that gained score get a flyout.
        if (result == nullptr || result->mScore <= 0)
            continue;
        if (cocos2d::CCNode* node = viewNode(effects::entityOf(action->mGame, result->mEntityID)))
            gGameScene->showScoreFlyout(result->mScore, node->getPosition(), delay, true);
    }
}
