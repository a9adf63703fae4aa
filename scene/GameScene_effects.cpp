// The short-lived feedback of actions: number flyouts from pools of ten,
// the big-attack banner, the action-point regeneration effect, the turn
// notice, the reset flash, timed slow motion, and the two lists of
// transient effect nodes.

#include "scene/GameScene.h"

#include "scene/widgets/Button.h"
#include "scene/widgets/HeaderTextStyle.h"

#include "content/BConfig.h"
#include "content/FontNames.h"
#include "content/RegisteredOptions.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScheduler.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCParticleSystem.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace cocos2d;

namespace {

// How far a flyout rises above where it starts, and half a flyout's height:
// a flyout that starts this far below the banners stays on the board.
constexpr float cFlyoutHeadroom = 12.0f + 12.0f;

// Where a flyout over a unit starts: 52 points above it, never higher than
// 30 points below the window's top, nor than its rise below the bottom of
// the players' banners (a number over a back-row unit stays on the board,
// not on a banner's colours).
CCPoint flyoutPlace(const CCPoint& position, const CCNode* banner) {
    // The ceiling starts 30 points under the window's top and drops further only while a banner is
    // shown. Example: window height 320 gives top 290; a visible banner at origin.y 260 lowers it
    // to 260 - 24 = 236; a unit at y 200 would start at 252 and is held at 236.
    float top = CCDirector::sharedDirector()->getWinSize().height - 30.0f;
    if (banner != nullptr && banner->getIsVisible())
        top = std::min(top, banner->boundingBox().origin.y - cFlyoutHeadroom);
    return CCPoint(position.x, std::min(position.y + 52.0f, top));
}

// The state of the scene's "Play" effect animation.
constexpr int32_t cPlayState = 30;

} // namespace

// A null label means the pool gave nothing, and then nothing is shown. After the delay the number
// appears at once, rises 12, settles back 5 (7 above its start), holds 1 s, fades over 0.4 s and
// hides: 1.58 s in all.
void GameScene::showNumberFlyout(CCLabelBMFont* label, const std::string& text,
                                 const CCPoint& position, float delay) {
    if (label == nullptr)
        return;
    // Pooled labels are reused, so an older sequence still running would otherwise move or hide
    // the number partway through its new run.
    label->stopAllActions();
    label->setString(text.c_str());
    label->setPosition(flyoutPlace(position, mLocalBanner));
    label->setIsVisible(true);
    // Opacity starts at 0 so the label stays unseen through the delay until the fade-in.
    label->setOpacity(0);
    label->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), CCFadeIn::actionWithDuration(0.01f),
        CCEaseOut::actionWithAction(CCMoveBy::actionWithDuration(0.07f, CCPoint(0, 12)), 2.0f),
        CCEaseIn::actionWithAction(CCMoveBy::actionWithDuration(0.1f, CCPoint(0, -5)), 2.0f),
        CCDelayTime::actionWithDuration(1.0f),
        CCEaseOut::actionWithAction(CCFadeOut::actionWithDuration(0.4f), 2.0f), CCHide::action()));
}

void GameScene::showDamageFlyout(int32_t amount, const CCPoint& position, float delay) {
    // The negation is done in 64 bits, so even the lowest int32_t value negates without overflow.
    // Amount 7 shows "-7"; amount -3 shows "3".
    showNumberFlyout(mDamageFlyouts.next(), std::to_string(-int64_t(amount)), position, delay);
}

void GameScene::showHealingFlyout(int32_t amount, const CCPoint& position, float delay) {
    // Amount 5 shows "+5"; a negative amount keeps its sign after the plus, so -2 shows "+-2".
    showNumberFlyout(mHealingFlyouts.next(), "+" + std::to_string(amount), position, delay);
}

// The sprite is what moves and fades, and its label holds the digits. With scale 1 it starts at
// 0.9, pops to 1.2 in 0.06 s, settles at 1.0 in 0.08 s, holds 0.75 s, then fades while shrinking
// to 0.8 over 0.1 s and hides.
void GameScene::showScoreFlyout(int32_t amount, const CCPoint& position, float delay, bool counts,
                                float scale) {
    ScoreFlyout* flyout = mScoreFlyouts.next();
    if (flyout == nullptr)
        return;
    flyout->mLabel->setString(std::to_string(amount).c_str());
    CCSprite* sprite = flyout->mSprite;
    sprite->stopAllActions();
    sprite->setPosition(flyoutPlace(position, mLocalBanner));
    sprite->setOpacity(0);
    sprite->setScale(0.9f * scale);
    sprite->setIsVisible(true);
    // The amount reaches onScoreFlyoutDone packed into the callback's pointer right after the
    // fade-in. It is 0 whenever the flyout doesn't count or the game is replaying.
    const bool heard = counts && (mGame == nullptr || !mGame->isReplaying());
    void* data = reinterpret_cast<void*>(intptr_t(heard ? amount : 0));
    sprite->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), CCFadeIn::actionWithDuration(0.01f),
        CCCallFuncND::actionWithTarget(this, callfuncND_selector(GameScene::onScoreFlyoutDone),
                                       data),
        CCEaseOut::actionWithAction(CCScaleTo::actionWithDuration(0.06f, 1.2f * scale), 4.0f),
        CCEaseIn::actionWithAction(CCScaleTo::actionWithDuration(0.08f, 1.0f * scale), 4.0f),
        CCDelayTime::actionWithDuration(0.75f),
        CCSpawn::actions(CCFadeOut::actionWithDuration(0.1f),
                         CCScaleTo::actionWithDuration(0.1f, 0.8f * scale)),
        CCHide::action()));
}

void GameScene::showBigAttackBanner(const std::string& text, const CCPoint& position,
                                    CCFiniteTimeAction* followUp, float delay, float duration) {
    // Empty text becomes "<Big Attack>!"; "Combo" becomes "Combo!".
    const std::string banner = (text.empty() ? std::string("<Big Attack>") : text) + "!";
    CCNode* label = nullptr;
    // The option picks a TTF label with shadow and outline or a bitmap-font label. Both are
    // handled as a plain CCNode after this.
    if (BConfig::instance().isSetById(cOptOnlyUseTTF)) {
        const DropShadowInfo shadow = headerTextShadow();
        const OutlineFillInfo outline = headerTextOutline(
            ccc4(255, 255, 110, 255), ccc4(211, 215, 91, 255), ccc4(181, 184, 79, 255));
        label = CCLabelTTF::labelWithString(banner.c_str(), getHeaderFontName(), 30.0f, &shadow,
                                            &outline);
    } else {
        CCLabelBMFont* bitmap = CCLabelBMFont::labelOrEmpty(banner.c_str(), "BigNotify.fnt");
        bitmap->setColor(ccc3(255, 255, 110));
        label = bitmap;
    }
    if (CCRGBAProtocol* rgba = ccRGBAProtocolOf(label))
        rgba->setOpacity(255);
    // Hidden until the delay ends, when CCShow reveals it.
    label->setIsVisible(false);
    addChild(label, 1000);

    // Kept inside the window with a margin of 6 points.
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const CCSize size = label->getContentSize();
    const float hw = size.width * 0.5f, hh = size.height * 0.5f;
    // The centre starts 5 points under the given spot, then each axis is pulled inward. Example:
    // window width 480 and a label 100 wide (hw 50): x 20 becomes 56, and x 460 becomes 424. A
    // label wider than the window less the margins takes the first branch.
    CCPoint place(position.x, position.y - 5.0f);
    if (place.x - hw - 6.0f < 0.0f)
        place.x = hw + 6.0f;
    else if (place.x + hw + 6.0f >= win.width)
        place.x = win.width - hw - 6.0f;
    if (place.y - hh - 6.0f < 0.0f)
        place.y = hh + 6.0f;
    else if (place.y + hh + 6.0f >= win.height)
        place.y = win.height - hh - 6.0f;
    label->setPosition(place);

    // After the delay the banner drops 15 points over half the duration, holds the other half, and
    // fades over a fifth. Then followUp runs and the node removes itself. Duration 1.0 gives 1.2 s
    // plus followUp.
    label->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), CCShow::action(),
        CCEaseExponentialOut::actionWithAction(
            CCMoveBy::actionWithDuration(duration * 0.5f, CCPoint(0, -15))),
        CCDelayTime::actionWithDuration(duration * 0.5f),
        CCFadeTo::actionWithDuration(duration * 0.2f, 0), followUp,
        CCCallFuncN::actionWithTarget(this, callfuncN_selector(GameScene::removeEffectNode))));
    // Listing the banner lets clearEffectNodes take it down if the scene clears before the
    // sequence ends. The removeEffectNode at the end drops the list's reference.
    addEffectNode(label);
}

void GameScene::playAPRegenEffect(float delay) {
    // A negative index means the puppet didn't load; then, or with no button, nothing is added.
    const int32_t index = PuppetRegistry::loadPuppet("Civ/KX4/Effects/APRegen01");
    if (index < 0 || mActionPointsButton == nullptr)
        return;
    PuppetInstance* effect = PuppetInstance::create(index, ccc3(255, 255, 255));
    // This retain is the reference that removeFinishedEffects or clearEffects later releases for
    // each entry of mEffects.
    effect->retain();
    addEffect(effect);
    effect->setIsVisible(false);
    mActionPointsButton->addChild(effect, 10);
    const Player* player = mGame != nullptr ? mGame->getCurrentPlayer() : nullptr;
    const int32_t points = player != nullptr ? player->mActionPoints : 0;
    // Example: 0 action points turn it to -72 degrees, 2 points to -216.
    effect->setRotation(-72.0f - 72.0f * float(points));
    effect->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), CCShow::action(),
        PuppetAnimAction::actionWithAnim(cPlayState, false, PuppetInstance::cDefaultBlend)));
}

// The notice zooms in from 10x to 1x while fading in over 0.3 s, holds 3 s, zooms back out fading,
// then is removed. It is not put in mEffectNodes, so removeEffectNode only detaches it.
void GameScene::showTurnNotice(const std::string& text) {
    CCLabelBMFont* label = CCLabelBMFont::labelOrEmpty(text.c_str(), "BigNotify.fnt");
    label->setColor(ccc3(0, 255, 255));
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    label->setPosition(CCPoint(win.width * 0.5f, win.height * 0.5f));
    // It goes on the global game scene's scene node when that exists, else on this scene.
    CCNode* scene = gGameScene != nullptr ? gGameScene->getSceneNode() : this;
    scene->addChild(label, cModalZOrder);
    label->setScale(10.0f);
    label->setOpacity(0);
    label->runAction(CCSequence::actions(
        CCSpawn::actions(CCFadeIn::actionWithDuration(0.3f),
                         CCScaleTo::actionWithDuration(0.3f, 1.0f)),
        CCDelayTime::actionWithDuration(3.0f),
        CCSpawn::actions(CCFadeOut::actionWithDuration(0.3f),
                         CCScaleTo::actionWithDuration(0.3f, 10.0f)),
        CCCallFuncN::actionWithTarget(this, callfuncN_selector(GameScene::removeEffectNode))));
}

// The flash jumps to opacity 222, holds 0.05 s, then eases to 0 over 0.25 s.
void GameScene::playResetFlash() {
    if (mResetFlash == nullptr)
        return;
    mResetFlash->setOpacity(222);
    mResetFlash->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(0.05f),
        CCEaseOut::actionWithAction(CCFadeTo::actionWithDuration(0.25f, 0), 2.0f)));
}

void GameScene::stopHudActions() {
    // One index walks all three pools using the score pool's size; empty entries are skipped.
    for (int32_t i = 0; i < FlyoutPool<ScoreFlyout*>::cSize; ++i) {
        ScoreFlyout* score = mScoreFlyouts.mEntries[size_t(i)];
        CCSprite* sprite = score != nullptr ? score->mSprite : nullptr;
        for (CCNode* node : std::initializer_list<CCNode*>{
                 sprite, mDamageFlyouts.mEntries[size_t(i)], mHealingFlyouts.mEntries[size_t(i)]}) {
            if (node == nullptr)
                continue;
            node->stopAllActions();
            // Nodes without opacity are just hidden.
            if (CCRGBAProtocol* rgba = ccRGBAProtocolOf(node))
                rgba->setOpacity(0);
            node->setIsVisible(false);
        }
    }
}

// Slow motion: Idle, Scheduled (waiting for the delay), Slowed, Idle. The
// scheduler runs in scaled time, so a hold of scale x hold seconds lasts
// hold seconds of real time.
void GameScene::startSlowMotion(float scale, float hold, float delay) {
    // The active flag turns true only when onSlowMotionStart runs. A call during the delay is
    // therefore not refused and overwrites the scale and hold.
    if (mSlowMotionActive || scale == 0.0f)
        return;
    mSlowMotionScale = scale;
    // Example: scale 0.25 and hold 2 give 0.5 scaled seconds, which at a quarter speed lasts 2
    // real seconds.
    mSlowMotionHold = scale * hold;
    schedule(schedule_selector(GameScene::onSlowMotionStart), delay);
}

void GameScene::onSlowMotionStart(ccTime) {
    mSlowMotionActive = true;
    CCScheduler::sharedScheduler()->setTimeScale(mSlowMotionScale);
    // A scheduled selector repeats, so it is unscheduled here to fire once.
    unschedule(schedule_selector(GameScene::onSlowMotionStart));
    schedule(schedule_selector(GameScene::onSlowMotionEnd), mSlowMotionHold);
}

void GameScene::onSlowMotionEnd(ccTime) {
    unschedule(schedule_selector(GameScene::onSlowMotionEnd));
    // Speed returns to 1, not to whatever scale was set before.
    CCScheduler::sharedScheduler()->setTimeScale(1.0f);
    mSlowMotionActive = false;
}

// The time scale is process-wide: a scene that leaves while a slow motion
// is scheduled or holds must not leave the engine slowed.
void GameScene::cancelSlowMotion() {
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    // Both selectors are checked, so a slow motion still waiting for its delay, with the flag
    // still false, is cancelled too.
    const bool scheduled =
        scheduler->isSelectorScheduled(schedule_selector(GameScene::onSlowMotionStart), this) ||
        scheduler->isSelectorScheduled(schedule_selector(GameScene::onSlowMotionEnd), this);
    if (!scheduled && !mSlowMotionActive)
        return;
    unschedule(schedule_selector(GameScene::onSlowMotionStart));
    unschedule(schedule_selector(GameScene::onSlowMotionEnd));
    scheduler->setTimeScale(1.0f);
    mSlowMotionActive = false;
}

// Each add retains once. A node added twice needs two removals, because removeEffectNode erases
// one entry per call.
void GameScene::addEffectNode(CCNode* node) {
    if (node == nullptr)
        return;
    node->retain();
    mEffectNodes.push_back(node);
}

// Traces: a listed node held by list and parent goes 2, 3, 2, 1, 0 and is freed here. An unlisted
// node such as the turn notice goes 1, 2, 1, 0.
void GameScene::removeEffectNode(CCNode* node) {
    if (node == nullptr)
        return;
    // Kept alive while it leaves its parent, even when the list held the
    // last reference.
    node->retain();
    const auto found = std::find(mEffectNodes.begin(), mEffectNodes.end(), node);
    if (found != mEffectNodes.end()) {
        mEffectNodes.erase(found);
        node->release();
    }
    node->removeFromParentAndCleanup(true);
    node->release();
}

void GameScene::clearEffectNodes() {
    std::vector<CCNode*> nodes;
    // Swapping empties the member list first, so a removeEffectNode reached during the loop finds
    // nothing to erase or release again.
    nodes.swap(mEffectNodes);
    for (CCNode* node : nodes) {
        // Stopping actions first keeps a pending CCCallFuncN from calling removeEffectNode on a
        // node this loop releases.
        node->stopAllActions();
        node->removeFromParentAndCleanup(true);
        node->release();
    }
}

// No retain is taken here, yet removeFinishedEffects and clearEffects release each entry, so the
// caller must retain before adding.
void GameScene::addEffect(CCNode* node) {
    mEffects.push_back(node);
}

namespace {

// An effect node is over when neither it nor anything under it runs an
// action or still emits or shows particles.
bool effectEnded(CCNode* node) {
    // The check recurses: any descendant with a running action, an active emitter or live
    // particles keeps the whole node alive.
    if (node->numberOfRunningActions() > 0)
        return false;
    if (const auto* particles = dynamic_cast<const CCParticleSystem*>(node))
        if (particles->isActive() || particles->getParticleCount() > 0)
            return false;
    CCMutableArray<CCNode*>* children = node->getChildren();
    // A node with no children array counts as having none.
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i)
        if (!effectEnded(children->getObjectAtIndex(i)))
            return false;
    return true;
}

} // namespace

void GameScene::onEffectsCheck(ccTime) {
    removeFinishedEffects();
}

// Finished nodes are collected first because removeEffectNode erases from mEffectNodes, which
// would break a loop over that same vector.
void GameScene::removeFinishedEffects() {
    // The transient effect nodes go once their animation or emission ends.
    std::vector<CCNode*> ended;
    for (CCNode* node : mEffectNodes)
        if (node != nullptr && effectEnded(node))
            ended.push_back(node);
    for (CCNode* node : ended)
        removeEffectNode(node);
    std::erase_if(mEffects, [](CCNode* node) {
        // Unlike effectEnded, only the node's own actions are checked, not its children or
        // particles. Null entries are dropped as well.
        if (node != nullptr && node->numberOfRunningActions() > 0)
            return false;
        if (node != nullptr) {
            if (node->getParent() != nullptr)
                node->removeFromParentAndCleanup(true);
            node->release();
        }
        return true;
    });
}

void GameScene::clearEffects() {
    // The same swap-then-release as clearEffectNodes; removal with cleanup also stops each node's
    // actions.
    std::vector<CCNode*> nodes;
    nodes.swap(mEffects);
    for (CCNode* node : nodes) {
        if (node == nullptr)
            continue;
        if (node->getParent() != nullptr)
            node->removeFromParentAndCleanup(true);
        node->release();
    }
}

// The node is not looked up in mEffectNodes or mEffects, so if it is in one, that list keeps its
// reference.
void GameScene::removeNodeFromScene(CCNode* node) {
    if (node != nullptr)
        removeChild(node, true);
}
