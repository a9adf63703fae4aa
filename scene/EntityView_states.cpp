// The look of an entity view after it was built: state, target marker, aura
// overlays, health bar, charge and a victory unit's debuff puppets.

#include "scene/EntityView.h"

#include "scene/GameScene.h"
#include "scene/widgets/HealthBar.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/PremiumTileInfo.h"
#include "content/settings/SettingsManager.h"
#include "puppet/PuppetAnim.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/action/ActionResultInfo.h"
#include "rules/core/RNG.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionRotate.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCAnimate.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCSprite.h"

#include <algorithm>

using cocos2d::CCActionInterval;
using cocos2d::CCDelayTime;
using cocos2d::CCFiniteTimeAction;
using cocos2d::CCHide;
using cocos2d::CCPoint;
using cocos2d::CCSequence;
using cocos2d::CCShow;
using cocos2d::CCSpawn;

namespace {

// Animation states named here and nowhere in the rules.
constexpr int32_t cAnimSelect = 4;
// The knocked-out sheet for sprite views; cAnimKnockedOutIdle loops on puppets that are knocked
// out or dead.
constexpr int32_t cAnimKnockedOut = 19;
constexpr int32_t cAnimKnockedOutIdle = 20;
// Ends a crystal debuff, and plays when an aura that defines it is hidden with animation.
constexpr int32_t cAnimDeath = 21;
// cAnimPlay2, cAnimIdle2 and cAnimDeath2 drive the second crystal debuff level in
// setCrystalDebuffLevel.
constexpr int32_t cAnimPlay2 = 36;
constexpr int32_t cAnimIdle2 = 37;
constexpr int32_t cAnimDeath2 = 38;

// The overlays a victory unit shows: shields, armour debuff, highlight.
bool victoryUnitShows(int32_t aura) {
    // showAura refuses every other aura for a victory unit.
    return aura == cAuraShields || aura == cAuraArmorDebuff || aura == cAuraHighlight;
}

// A puppet animation run in full: the state's own length, then the follow-up.
PuppetAnimAction* playOnce(int32_t state, int32_t nextState, float blend, PuppetInstance* puppet) {
    return PuppetAnimAction::actionWithAnim(state, false, 0.0f, -1.0f, nextState, blend, puppet);
}

// False for a null puppet, a puppet with no definition, or a state the definition lacks.
bool puppetHasState(const PuppetInstance* puppet, int32_t state) {
    const PuppetDefinition* definition = puppet != nullptr ? puppet->getPuppet() : nullptr;
    return definition != nullptr && definition->getAnimForState(state) != nullptr;
}

// The opacity of the first aura of that type in the settings; 255 when none.
uint8_t auraOpacity(int32_t type) {
    // Example: an opacity of 0.5 gives 127.5, stored as 127; 1.4 is clamped to 1 and gives 255.
    for (const auto& aura : SettingsManager::instance().mAuras)
        if (aura && aura->mType == type)
            return static_cast<uint8_t>(std::clamp(aura->mOpacity, 0.0f, 1.0f) * 255.0f);
    return 255;
}

// The overlay of the premium square at a board square; -1 when none.
int32_t premiumOverlayAt(const Game* game, const GridSlot& square) {
    // Any missing step, whether game, board, premium squares or an entry at that square, yields
    // −1.
    const GameBoard* board = game != nullptr ? game->mGameBoard : nullptr;
    const PremiumTileInfo* squares = board != nullptr ? board->getPremiumSquares() : nullptr;
    const PremiumTileEntry* entry =
        squares != nullptr ? squares->getEntryAt(square.x, square.y) : nullptr;
    return entry != nullptr ? CocosEntityLink::premiumSquareAura(entry->mType) : -1;
}

} // namespace

// A sprite view never hits here.
bool EntityView::hitTestPuppet(const CCPoint& point) const {
    const PuppetInstance* node = puppet();
    return node != nullptr && node->hitTest(point);
}

PuppetInstance* EntityView::getAura(int32_t index) const {
    // Indices outside 0 to cAuraCount − 1 give null, so the aura methods below skip them.
    return index >= 0 && index < cAuraCount ? mAuras[static_cast<size_t>(index)] : nullptr;
}

bool EntityView::isAuraShown(int32_t index) const {
    // An out-of-range index counts as not shown.
    return index >= 0 && index < cAuraCount && mAuraShown[static_cast<size_t>(index)] != 0;
}

cocos2d::CCAnimation* EntityView::getAnimation(int32_t state) const {
    // A state outside 0 to cStateCount − 1 gives null.
    return state >= 0 && state < cStateCount ? mAnimations[static_cast<size_t>(state)] : nullptr;
}

// Builds one hidden overlay per aura setting whose type is in range, as a child of the node; an
// entity whose premium bonus is above 1 uses the upgraded effect when one is set.
void EntityView::createAuraOverlays() {
    const Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    if (mNode == nullptr || proto == nullptr)
        return;
    const bool upgraded = proto->mPremiumBonus > 1.0f;
    for (const auto& aura : SettingsManager::instance().mAuras) {
        if (!aura || aura->mType < 0 || aura->mType >= cAuraCount)
            continue;
        const std::string& name =
            upgraded && !aura->mUpgradedEffect.empty() ? aura->mUpgradedEffect : aura->mEffect;
        PuppetInstance* overlay =
            PuppetInstance::create(PuppetRegistry::loadPuppet(name), cocos2d::ccc3(255, 255, 255));
        // The view keeps a reference besides the parent's; replacing releases both.
        PuppetInstance*& slot = mAuras[static_cast<size_t>(aura->mType)];
        // A later aura of the same type takes the slot.
        if (slot != nullptr) {
            slot->removeFromParentAndCleanup(true);
            slot->release();
        }
        slot = overlay;
        overlay->retain();
        overlay->setIsVisible(false);
        // Placed over the node's anchor at the setting's vertical offset and at the setting's z
        // order.
        overlay->setPosition(overAnchor(aura->mOffsetY));
        mNode->addChild(overlay, aura->mZOrder);
    }
}

// Knocked out: the knocked-out aura shows at once and a puppet loops the knocked-out idle from a
// random start, while a sprite turns 90 degrees and plays its knocked-out sheet. Dead: a puppet
// loops that idle from 0 and nothing else changes. Any other state hides that aura and loops the
// resolved idle, and a sprite with an idle sheet stands upright.
void EntityView::applyState(int32_t state) {
    const Entity* owner = entity();
    if (mNode == nullptr || owner == nullptr)
        return;
    PuppetInstance* node = puppet();
    auto* sprite = dynamic_cast<cocos2d::CCSprite*>(mNode);
    // The flag is CCAnimate's restore-original-frame: the knocked-out sheet keeps its last frame,
    // and the idle sheet puts back the frame shown before it.
    const auto animateSheet = [&](int32_t animState, bool restore) {
        if (cocos2d::CCAnimation* animation = getAnimation(animState))
            mNode->runAction(cocos2d::CCAnimate::actionWithAnimation(animation, restore));
    };
    if (state == cStateKnockedOut) {
        showAura(cAuraKnockedOut, false, 0.0f, false);
        if (node != nullptr) {
            node->runAction(PuppetAnimAction::actionWithAnim(
                cAnimKnockedOutIdle, true, static_cast<float>(gRng.rand()), -1.0f, -1, 0.0f, node));
        } else if (sprite != nullptr) {
            sprite->setRotation(90.0f);
            animateSheet(cAnimKnockedOut, false);
        }
    } else if (state == cStateDead) {
        if (node != nullptr)
            node->runAction(PuppetAnimAction::actionWithAnim(cAnimKnockedOutIdle, true, 0.0f, -1.0f,
                                                             -1, 0.0f, node));
    } else {
        hideAura(cAuraKnockedOut, false, 0.0f);
        if (node != nullptr) {
            const int32_t idle = owner->resolveAnimationState(cAnimStateIdle, false);
            node->runAction(PuppetAnimAction::actionWithAnim(
                idle, true, static_cast<float>(gRng.rand()), -1.0f, -1, 0.0f, node));
        } else if (sprite != nullptr && getAnimation(cAnimStateIdle) != nullptr) {
            sprite->setRotation(0.0f);
            animateSheet(cAnimStateIdle, true);
        }
    }
}

// Each change first stops whatever the marker was doing.
void EntityView::setTargetMarker(int32_t kind) {
    if (mTargetMarker == nullptr)
        return;
    mTargetMarker->stopAllActions();
    if (kind == cHideTargetMarker) {
        // The marker stays visible at opacity 0.
        mTargetMarker->runAction(
            CCSpawn::actions(cocos2d::CCFadeTo::actionWithDuration(0.2f, 0),
                             cocos2d::CCEaseOut::actionWithAction(
                                 cocos2d::CCScaleTo::actionWithDuration(0.2f, 1.5f), 2.0f)));
        return;
    }
    const GameScene* scene = dynamic_cast<GameScene*>(gGameScene);
    // An out-of-range kind or a null frame leaves the previous frame in place.
    if (scene != nullptr && kind >= 0 && kind < static_cast<int32_t>(scene->mReticleFrames.size()))
        if (cocos2d::CCSpriteFrame* frame = scene->mReticleFrames[static_cast<size_t>(kind)])
            mTargetMarker->setDisplayFrame(frame);
    mTargetMarker->setIsVisible(true);
    CCActionInterval* motion = nullptr;
    // Kind 2 pulses: it scales to 1 over 0.5, then grows by 10% over 0.5. Other kinds start at 3
    // times size and shrink to 1 over 0.2 while turning 90 degrees each second, or each 3 seconds
    // for kind 3.
    if (kind == 2) {
        mTargetMarker->setScale(1.0f);
        mTargetMarker->setRotation(0.0f);
        motion = CCSequence::actions(cocos2d::CCScaleTo::actionWithDuration(0.5f, 1.0f),
                                     cocos2d::CCScaleBy::actionWithDuration(0.5f, 1.1f));
    } else {
        mTargetMarker->setScale(3.0f);
        motion = cocos2d::CCRotateBy::actionWithDuration(kind == 3 ? 3.0f : 1.0f, 90.0f);
    }
    // The motion repeats 1000 times, about 1000 seconds for kind 2 and 1000 or 3000 seconds for
    // the others, while the scale and the fade-in finish in 0.2.
    mTargetMarker->runAction(
        CCSpawn::actions(cocos2d::CCRepeat::actionWithAction(motion, 1000),
                         cocos2d::CCEaseOut::actionWithAction(
                             cocos2d::CCScaleTo::actionWithDuration(0.2f, 1.0f), 2.0f),
                         cocos2d::CCFadeIn::actionWithDuration(0.2f)));
}

cocos2d::CCNode* EntityView::getTargetMarkerNode() const {
    return mTargetMarker;
}

// Kind 4 is the ally ability marker.
void EntityView::setAllyAbilityMarker(bool show) {
    setTargetMarker(show ? 4 : cHideTargetMarker);
}

// Refused with no overlay, when already shown, or for a victory unit's other auras. The shown flag
// is set at once although the overlay appears only after delay, so a hideAura during the delay is
// accepted.
void EntityView::showAura(int32_t aura, bool animate, float delay, bool loop) {
    const Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    PuppetInstance* overlay = getAura(aura);
    if (overlay == nullptr || isAuraShown(aura) ||
        (proto != nullptr && proto->mVictoryUnit && !victoryUnitShows(aura)))
        return;
    overlay->stopAllActions();
    if (animate) {
        // Every animated aura scales to 1 over 0.15 while its Play state runs; the power aura
        // starts from 0.5 wide and 2 tall.
        if (aura == cAuraPower) {
            overlay->setScaleX(0.5f);
            overlay->setScaleY(2.0f);
        }
        // Only the animated path sets the opacity from the settings.
        overlay->setOpacity(auraOpacity(aura));
        overlay->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(delay), CCShow::action(),
            CCSpawn::actions(PuppetAnimAction::actionWithAnim(cAnimStatePlay, loop, 0.0f, -1.0f,
                                                              cAnimStateIdle, 0.0f, overlay),
                             cocos2d::CCScaleTo::actionWithDuration(0.15f, 1.0f))));
    } else {
        const PuppetDefinition* definition = overlay->getPuppet();
        const PuppetAnim* idle =
            definition != nullptr ? definition->getAnimForState(cAnimStateIdle) : nullptr;
        // The idle resumes where the overlay's animation stands.
        const float length = idle != nullptr ? idle->mLength : 0.0f;
        // Example: a current time of 1.5 in an idle 2 long gives 0.75; a time past the end is
        // capped at 1, and an idle of length 0 starts at 0.
        const float from =
            length > 0.0f ? std::min(overlay->getCurrentTime() / length, 1.0f) : 0.0f;
        overlay->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(delay), CCShow::action(),
            PuppetAnimAction::actionWithAnim(cAnimStateIdle, true, from, -1.0f, -1,
                                             PuppetInstance::cDefaultBlend, overlay)));
    }
    mAuraShown[static_cast<size_t>(aura)] = 1;
}

// Each hide waits for delay. With animation it plays the overlay's own death state and hides once
// that length has passed, or, with no death state, fades to 0 over 0.5 while scaling, the power
// aura to 0.3 wide and 3 tall. Without animation it just hides. The shown flag clears at once.
void EntityView::hideAura(int32_t aura, bool animate, float delay) {
    PuppetInstance* overlay = getAura(aura);
    if (overlay == nullptr || !isAuraShown(aura))
        return;
    // During a replay the hide runs beside what the overlay plays.
    const Entity* owner = entity();
    if (owner != nullptr && owner->mGame != nullptr && !owner->mGame->isReplaying())
        overlay->stopAllActions();
    CCFiniteTimeAction* hide = nullptr;
    if (animate && puppetHasState(overlay, cAnimDeath)) {
        const float length = overlay->getPuppet()->getAnimForState(cAnimDeath)->mLength;
        hide = CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                   PuppetAnimAction::actionWithAnim(cAnimDeath, false, 0.0f),
                                   CCDelayTime::actionWithDuration(length), CCHide::action());
    } else if (animate) {
        CCFiniteTimeAction* scale = aura == cAuraPower
                                        ? cocos2d::CCScaleTo::actionWithDuration(0.2f, 0.3f, 3.0f)
                                        : cocos2d::CCScaleTo::actionWithDuration(0.2f, 1.0f);
        hide = CCSequence::actions(
            CCDelayTime::actionWithDuration(delay),
            CCSpawn::actions(cocos2d::CCFadeTo::actionWithDuration(0.5f, 0), scale),
            CCHide::action());
    } else {
        hide = CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCHide::action());
    }
    overlay->runAction(hide);
    mAuraShown[static_cast<size_t>(aura)] = 0;
}

// Works only on a shown aura whose puppet defines the select state; after the delay it loops
// select or idle.
void EntityView::setAuraSelected(int32_t aura, bool selected, float delay) {
    PuppetInstance* overlay = getAura(aura);
    if (overlay == nullptr || !isAuraShown(aura) || !puppetHasState(overlay, cAnimSelect))
        return;
    overlay->stopAllActions();
    overlay->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay),
        PuppetAnimAction::actionWithAnim(selected ? cAnimSelect : cAnimStateIdle, true, 0.0f, -1.0f,
                                         -1, PuppetInstance::cDefaultBlend, overlay)));
}

// Plays the ability state once after the delay, then returns to idle.
void EntityView::playAuraAbility(int32_t aura, float delay) {
    PuppetInstance* overlay = getAura(aura);
    if (overlay == nullptr || !isAuraShown(aura))
        return;
    overlay->stopAllActions();
    overlay->runAction(
        CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                            playOnce(cAnimStateAbility, cAnimStateIdle, 0.0f, overlay)));
}

// Squares with no premium entry change nothing.
void EntityView::updatePremiumTileAura(const GridSlot& square, bool show, float delay,
                                       bool animate) {
    const Entity* owner = entity();
    const int32_t overlay = premiumOverlayAt(owner != nullptr ? owner->mGame : nullptr, square);
    if (overlay < 0)
        return;
    if (show)
        showAura(overlay, animate, delay, false);
    else
        hideAura(overlay, animate, delay);
}

// Always animated: the start square's aura hides when the slot changed; a result ending on the
// rack shows none; a knocked-out or dead end hides the final square's aura, any other end shows
// it. Example: a live unit moving from (1,1) to (2,3) hides the first and shows the second.
void EntityView::applyPremiumTileAura(const ActionResultInfo* result, float delay) {
    if (result == nullptr)
        return;
    if (result->mInitialSlot != result->mFinalSlot)
        updatePremiumTileAura(result->mInitialSlot, false, delay, true);
    if (result->mFinalState == cStateOnTileRack)
        return;
    const bool down = result->mFinalState == cStateKnockedOut || result->mFinalState == cStateDead;
    updatePremiumTileAura(result->mFinalSlot, !down, delay, true);
}

// Example: 300 of 800 health gives 37.5 percent, set without animation after delay.
void EntityView::updateHealthBar(float delay) {
    const Entity* owner = entity();
    if (mHealthBar == nullptr || owner == nullptr)
        return;
    const int32_t max = owner->getMaxHealth();
    // A maximum below 1 shows an empty bar rather than dividing by it.
    const float percent =
        max < 1 ? 0.0f : static_cast<float>(owner->mHealth) / static_cast<float>(max) * 100.0f;
    mHealthBar->setPercentage(percent, false, delay);
    // The width grows with the maximum: for a normal unit 800 gives 1, 1600 gives 1.5 and 400
    // gives 0.75; for a victory unit 4500 gives 1 and 9000 gives 1.25.
    const float width = owner->isVictoryUnit()
                            ? 1.0f + (static_cast<float>(max) - 4500.0f) * 0.25f / 4500.0f
                            : 1.0f + (static_cast<float>(max) - 800.0f) * 0.5f / 800.0f;
    mHealthBar->setScaleX(width);
    mHealthBar->setScaleY(1.0f);
}

// Made visible before the fade so the fade is seen; it reaches full opacity over duration.
void EntityView::showHealthBar(float duration) {
    if (mHealthBar == nullptr)
        return;
    mHealthBar->stopAllActions();
    mHealthBar->setIsVisible(true);
    mHealthBar->runAction(cocos2d::CCFadeTo::actionWithDuration(duration, 255));
}

void EntityView::hideHealthBar(float duration) {
    // A change the action visuals show keeps its bar up until its own fade:
    // lifting the finger after a drop hides the board's bars only after the
    // drop has played, and would otherwise cancel the change it shows.
    if (mHealthBar == nullptr || mHealthBar->isShowingChange())
        return;
    // Fades to 0 over duration, then hides.
    mHealthBar->stopAllActions();
    mHealthBar->runAction(
        CCSequence::actions(cocos2d::CCFadeTo::actionWithDuration(duration, 0), CCHide::action()));
}

void EntityView::flashHealthBar(float delay) {
    const Entity* owner = entity();
    if (mHealthBar == nullptr || owner == nullptr)
        return;
    // When a playing action's result holds a final fraction of 0 or more, it wins over the current
    // health, so the bar animates to where the action leaves it; a negative value means none is
    // set.
    float fraction = owner->getHealthFraction();
    if (const ActionResultInfo* result = owner->getPlayingActionResult();
        result != nullptr && result->mFinalHealthFraction >= 0.0f)
        fraction = result->mFinalHealthFraction;
    mHealthBar->setPercentage(fraction * 100.0f, true, delay);
}

void EntityView::setHealthBarPercentage(float percent, bool animate, float delay) {
    if (mHealthBar != nullptr)
        mHealthBar->setPercentage(percent, animate, delay);
}

// The fraction becomes a whole percent, truncated: 0.75 gives 75 and 0.999 gives 99.
void EntityView::setHealthCategory(float fraction) {
    if (PuppetInstance* node = puppet())
        node->setHealthCategory(static_cast<int32_t>(fraction * 100.0f));
}

// Shows or hides the colour sprite of each puppet part; a sprite view is left as it is.
void EntityView::setTeamColorVisible(bool visible) {
    const PuppetInstance* node = puppet();
    if (node == nullptr)
        return;
    for (const PuppetPartInstance* part : node->getParts())
        if (part != nullptr && part->mColorSprite != nullptr)
            part->mColorSprite->setIsVisible(visible);
}

// Only a unit with a loaded puppet shows charge, as the Charge layer while charge is above 0.
void EntityView::setCharge(int32_t charge) {
    const Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    if (proto == nullptr || proto->mType != cEntityUnit || !hasLoadedPuppet())
        return;
    const int32_t chargeCategory = PuppetRegistry::categoryIndex("Charge");
    if (charge > 0)
        puppet()->addCategory(chargeCategory);
    else
        puppet()->removeCategory(chargeCategory);
}

// Both debuff puppets must exist, and both always get the same action, back first.
void EntityView::setCrystalDebuffLevel(int32_t level, bool animate, float delay) {
    if (mCrystalDebuffFront == nullptr || mCrystalDebuffBack == nullptr)
        return;
    PuppetInstance* const puppets[] = {mCrystalDebuffBack, mCrystalDebuffFront};
    if (animate) {
        const int32_t old = mCrystalDebuffLevel;
        int32_t transition = -1;
        int32_t next = -1;
        // Animated: 0 or below to 1 plays Play then idle; 2 or more to 1 plays Death2 then idle;
        // below 2 to 2 plays Play2 then Idle2; a drop to any other level plays Death and then
        // hides. Other changes, such as 1 to 1 or 2 to 3, play nothing but still store the level.
        if (level == 1 && old <= 0) {
            transition = cAnimStatePlay;
            next = cAnimStateIdle;
        } else if (level == 1 && old >= 2) {
            transition = cAnimDeath2;
            next = cAnimStateIdle;
        } else if (level == 2 && old < 2) {
            transition = cAnimPlay2;
            next = cAnimIdle2;
        } else if (level != 1 && level != 2 && old > level) {
            transition = cAnimDeath;
        }
        if (transition >= 0) {
            for (PuppetInstance* debuff : puppets)
                debuff->stopAllActions();
            // When a follow-up exists, the null in place of the hide ends the sequence's argument
            // list, so the puppets stay shown in the follow-up.
            for (PuppetInstance* debuff : puppets)
                debuff->runAction(CCSequence::actions(
                    CCDelayTime::actionWithDuration(delay), CCShow::action(),
                    playOnce(transition, next, 0.0f, debuff),
                    next < 0 ? static_cast<CCFiniteTimeAction*>(CCHide::action()) : nullptr));
        }
    } else {
        // Without animation, levels 1 and 2 loop their idle at once; any other level hides both
        // puppets.
        for (PuppetInstance* debuff : puppets)
            debuff->stopAllActions();
        if (level == 1 || level == 2) {
            for (PuppetInstance* debuff : puppets)
                debuff->runAction(CCSequence::actions(
                    CCShow::action(), PuppetAnimAction::actionWithAnim(
                                          level == 1 ? cAnimStateIdle : cAnimIdle2, true, 0.0f,
                                          0.0f, -1, PuppetInstance::cDefaultBlend, debuff)));
        } else {
            for (PuppetInstance* debuff : puppets)
                debuff->setIsVisible(false);
        }
    }
    // Stored whenever both puppets exist, including changes that play nothing.
    mCrystalDebuffLevel = level;
}

// Level 0 or below uses the base puppet handle and level n the upgrade handle at n − 1, so level 2
// gives index 1. The puppet is swapped only for a valid handle that differs from the current one,
// then the resolved idle loops with blendTime.
void EntityView::showPuppetUpgradeLevel(int32_t level, int32_t idleState, float blendTime) {
    Entity* owner = entity();
    ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    PuppetInstance* node = puppet();
    if (node == nullptr || proto == nullptr)
        return;
    const int32_t handle =
        level > 0 ? proto->getUpgradePuppetHandle(level - 1) : proto->mPuppetHandle;
    if (handle >= 0 && handle != node->getPuppetIndex())
        node->changePuppet(handle);
    node->playAnimation(owner->resolveAnimationState(idleState, false), 0.0f, true, blendTime);
}
