// Game: the presentation around a turn that is no action's visual: the
// taunts and the reactions to them, the tiles flying from the chest into the
// rack with their sounds, and the "ponder" loop while a tile is held.

#include "rules/game/Game.h"

#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/links/CocosTileChestLink.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/ProtoEntity.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"
#include "scene/sound/SoundPlayback.h"

#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionRotate.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCProtocols.h"
#include "platform/engine/CCScheduler.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cstdint>

using cocos2d::CCPoint;

namespace {

// Each side's taunts start within this span: the step is the span divided by that side's taunt
// count, and a taunt's delay is its index in mTaunts times the step. With 3 taunts at indices 0, 1
// and 2, the step is 0.5 s and they start at 0, 0.5 and 1.0 s.
constexpr float cTauntSpread = 1.5f;   // seconds over which a side's taunts start
// The ponder loop starts silent and rises to full volume over this time.
constexpr float cPonderFadeIn = 1.0f;  // seconds
// The loop falls to silence over this time, and the same time is the wait before EffectStopper
// stops the effect.
constexpr float cPonderFadeOut = 0.5f; // seconds
constexpr const char* cPonderLoop = "sound/Game_Ponder_LP.mp3";

// Gives null when the entity or its link is missing, so callers can dynamic_cast the result
// without testing first.
cocos2d::CCNode* viewNodeOf(const Entity* entity) {
    const CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr;
    return view != nullptr ? view->getMainNode() : nullptr;
}

// Stops a sound effect once its fade-out has run; holds itself on the
// scheduler until then.
class EffectStopper : public cocos2d::CCObject {
public:
    // The scheduler holds the stopper once it is scheduled. The release drops the count from new,
    // so the scheduler's hold alone keeps it alive until fire unschedules it. The interval is the
    // fade time and the timer is not paused.
    static void stopAfter(int32_t effectId, float seconds) {
        auto* stopper = new EffectStopper(effectId);
        cocos2d::CCScheduler::sharedScheduler()->scheduleSelector(
            schedule_selector(EffectStopper::fire), stopper, seconds, false);
        stopper->release();
    }

private:
    explicit EffectStopper(int32_t effectId) : mEffectId(effectId) {}
    // Unscheduling after the stop makes the timer fire once. Because unscheduling can free this
    // object, nothing after that call reads a member.
    void fire(cocos2d::ccTime /*dt*/) {
        stopSoundEffect(mEffectId);
        cocos2d::CCScheduler::sharedScheduler()->unscheduleSelector(
            schedule_selector(EffectStopper::fire), this);
    }
    int32_t mEffectId;
};

// The k of a sequence step, carried as its data pointer.
void* stepIndex(int32_t k) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(k));
}

int32_t indexOfStep(void* data) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

} // namespace

// When there is nothing to play, it returns without touching mTauntsRunning.
void Game::playTaunts(int32_t player) {
    const int32_t count = countTaunts(player);
    if (count <= 0)
        return;
    // mTauntsRunning counts the animations started here. onTauntFinished counts it down, and only
    // the last finished taunt moves the turn on.
    mTauntsRunning = 0;
    // count is above 0 here, so the division is defined.
    const float step = cTauntSpread / static_cast<float>(count);
    for (size_t i = 0; i < mTaunts.size(); ++i) {
        Entity* entity = getEntity(mTaunts[i]->mEntityId);
        // A taunt whose unit is gone is passed over, as countTaunts does.
        if (entity == nullptr || entity->mOwner != player)
            continue;
        // Passing the same slot as start and end plays the taunt where the unit stands, after that
        // taunt's delay.
        entity->playAnimation(mTaunts[i]->mAnimType, entity->mSlot, entity->mSlot,
                              static_cast<float>(i) * step);
        // This counts only the taunts that really started, so the countdown in onTauntFinished
        // reaches 0 exactly once.
        ++mTauntsRunning;
    }
}

// Every finished taunt lowers the count, and only the one that brings it to 0 goes on. The other
// side reacts only while no action has been performed this turn, and the rack refill then runs
// with no delay.
void Game::onTauntFinished(cocos2d::CCNode* /*node*/, Entity* entity) {
    --mTauntsRunning;
    if (mTauntsRunning != 0)
        return;
    if ((mFlags & cGameHasActions) == 0 && entity != nullptr)
        playTauntReactions(entity->mOwner == 0 ? 1 : 0);
    animateRackRefill(0.0f);
}

// This adapts the engine's callback, whose void* data carries the Entity.
void Game::tauntFinished(cocos2d::CCNode* node, void* entity) {
    onTauntFinished(node, static_cast<Entity*>(entity));
}

// Earlier reactions are stopped first, so their ids do not pile up. Only linked, living units of
// the given player that are not victory units react. Their ids are kept so stopTauntReactions can
// return them to idle.
void Game::playTauntReactions(int32_t player) {
    stopTauntReactions();
    if (mGameBoard == nullptr)
        return;
    for (int32_t i = 0; i < mGameBoard->getSlotCount(); ++i) {
        Entity* entity = getEntity(mGameBoard->getEntityIdAtIndex(i));
        const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
        if (proto == nullptr || !entity->hasLink() || proto->mType != cEntityUnit ||
            entity->mState == cStateDead || entity->mState == cStateKnockedOut ||
            entity->mOwner != player || entity->isVictoryUnit())
            continue;
        entity->playAnimationInPlace(cAnimStateTauntReaction, entity->mSlot, 0.0f);
        mTauntReactionIds.push_back(entity->mId);
    }
}

// Ids are looked up again. An entity that is gone yields no node, the cast gives null and the
// entity is passed over. The others loop their idle animation.
void Game::stopTauntReactions() {
    for (int32_t id : mTauntReactionIds) {
        const Entity* entity = getEntity(id);
        if (auto* puppet = dynamic_cast<PuppetInstance*>(viewNodeOf(entity)))
            puppet->playAnimation(entity->resolveAnimationState(cAnimStateIdle, true), 0.0f, true,
                                  PuppetInstance::cDefaultBlend);
    }
    mTauntReactionIds.clear();
}

// Runs two passes. First, every rack tile with a puppet restarts its idle, passing gRng.rand()
// where the other idle calls pass 0.0f. Second, the tiles listed as new that have not flown yet
// are thrown from the chest to their rack squares.
void Game::animateRackRefill(float delay) {
    Player* current = getCurrentPlayer();
    TileRack* rack = current != nullptr ? current->mTileRack : nullptr;
    if (rack == nullptr)
        return;
    for (int32_t k = 0; k < rack->getSlotCount(); ++k) {
        const Entity* tile = getEntity(rack->getEntityIdAtIndex(k));
        if (tile == nullptr || tile->getPuppetHandle() < 0)
            continue;
        if (auto* puppet = dynamic_cast<PuppetInstance*>(viewNodeOf(tile)))
            puppet->playAnimation(tile->resolveAnimationState(cAnimStateIdle, true),
                                  static_cast<float>(gRng.rand()), true,
                                  PuppetInstance::cDefaultBlend);
    }

    // The shared chest is preferred over the player's own. current is known to be non-null here,
    // because the rack came from it.
    TileChest* chest = mTileChest != nullptr ? mTileChest : current->mTileChest;
    if (chest == nullptr)
        return;
    const CCPoint chestPoint = chest->getViewPosition();
    int32_t launched = 0;
    for (int32_t k = 0; k < rack->getSlotCount(); ++k) {
        const int32_t id = rack->getEntityIdAtIndex(k);
        auto found = std::find(mNewRackTileIds.begin(), mNewRackTileIds.end(), id);
        // A tile is launched only if its id is valid, it is listed in mNewRackTileIds, and it is
        // not yet in mFlownRackTileIds.
        if (id < 0 || found == mNewRackTileIds.end() ||
            std::find(mFlownRackTileIds.begin(), mFlownRackTileIds.end(), id) !=
                mFlownRackTileIds.end())
            continue;
        // A tile with no view still advances the count and is marked as flown, so it is never
        // tried again.
        if (cocos2d::CCNode* node = viewNodeOf(getEntity(id))) {
            // Each tile starts transparent, at half scale, offset (18, 28) from the chest's point,
            // and at z-order 500 within its parent.
            if (auto* colored = cocos2d::ccRGBAProtocolOf(node))
                colored->setOpacity(0);
            node->setPosition(CCPoint(chestPoint.x + 18.0f, chestPoint.y + 28.0f));
            node->setScale(0.5f);
            if (cocos2d::CCNode* parent = node->getParent())
                parent->reorderChild(node, 500);
            const CCPoint slotPoint = rack->pointForCoords(rack->coordsOfIndex(k), true);
            // The start waits delay + 0.3 + 0.15 × launched, so with delay 0 the third tile waits
            // 0.6 s. The throw sound is played, then a 200-high jump lasting 0.7 s with one full
            // turn; the tile fades in and grows to full size over the first 0.1 s. The landing
            // effect comes last.
            node->runAction(cocos2d::CCSequence::actions(
                cocos2d::CCDelayTime::actionWithDuration(delay + 0.3f +
                                                         0.15f * static_cast<float>(launched)),
                cocos2d::CCCallFuncND::actionWithTarget(
                    this, callfuncND_selector(Game::throwToRackStep), stepIndex(launched)),
                cocos2d::CCSpawn::actions(
                    cocos2d::CCJumpTo::actionWithDuration(0.7f, slotPoint, 200.0f, 1),
                    cocos2d::CCRotateBy::actionWithDuration(0.7f, 360.0f),
                    cocos2d::CCFadeIn::actionWithDuration(0.1f),
                    cocos2d::CCScaleTo::actionWithDuration(0.1f, 1.0f)),
                cocos2d::CCCallFuncND::actionWithTarget(
                    this, callfuncND_selector(Game::rackLandStep), stepIndex(launched))));
        }
        // The same index feeds both callbacks, so the throw and landing pitches rise with each
        // tile.
        ++launched;
        *found = -1;
        mFlownRackTileIds.push_back(id);
    }
    const auto* chestView = dynamic_cast<CocosTileChestLink*>(chest->getLink());
    PuppetInstance* door = chestView != nullptr ? chestView->getDoor() : nullptr;
    // The chest door plays only when at least one tile was launched, and it starts 0.3 s before
    // the first tile.
    if (launched > 0 && door != nullptr)
        door->runAction(cocos2d::CCSequence::actions(
            cocos2d::CCDelayTime::actionWithDuration(delay),
            PuppetAnimAction::actionWithAnim(cAnimStatePlay, false, 0.0f, -1.0f, -1,
                                             PuppetInstance::cDefaultBlend, door)));
}

// Clears the list of gCurrentGame, not this object, and does nothing without it. mFlownRackTileIds
// is left as it is.
void Game::clearNewRackTiles() {
    if (gCurrentGame != nullptr)
        gCurrentGame->mNewRackTileIds.clear();
}

// The pitch is set only when the effect started and gave a valid id. It rises 0.1 per tile, so
// tile 3 plays at 1.3.
void Game::playThrowToRackSound(int32_t k) {
    int32_t id = -1;
    if (playSoundEffect("Game_Tile_Throw_To_Rack", &id, false) && id >= 0)
        CocosDenshion::SimpleAudioEngine::sharedEngine()->setEffectPitch(
            static_cast<unsigned int>(id), 1.0f + 0.1f * static_cast<float>(k));
}

// Without a scene it returns at once, before the sound. The pitch rises 0.07 per tile, so tile 2
// lands at 1.14. The smoke sits 12 units below the tile, one z-order above it.
void Game::playRackLandEffect(int32_t k, cocos2d::CCNode* node) {
    if (gGameScene == nullptr)
        return;
    int32_t id = -1;
    if (playSoundEffect("Game_Tile_Land_InRack", &id, false) && id >= 0)
        CocosDenshion::SimpleAudioEngine::sharedEngine()->setEffectPitch(
            static_cast<unsigned int>(id), 1.0f + 0.07f * static_cast<float>(k));
    cocos2d::CCNode* layer = gGameScene->getSceneNode();
    if (node == nullptr || layer == nullptr)
        return;
    cocos2d::CCSprite* smoke = cocos2d::CCSprite::spriteWithFile("DeploySmoke_Bottom.png");
    if (smoke == nullptr)
        return;
    const CCPoint at = node->getPosition();
    smoke->setPosition(CCPoint(at.x, at.y - 12.0f));
    layer->addChild(smoke, node->getZOrder() + 1);
    // The scene lets it go once its actions have ended.
    gGameScene->addEffectNode(smoke);
    // The smoke fades out over 0.35 s while easing up to 1.4× scale at rate 2.
    smoke->runAction(
        cocos2d::CCSpawn::actions(cocos2d::CCFadeOut::actionWithDuration(0.35f),
                                  cocos2d::CCEaseOut::actionWithAction(
                                      cocos2d::CCScaleTo::actionWithDuration(0.35f, 1.4f), 2.0f)));
}

void Game::throwToRackStep(cocos2d::CCNode* /*node*/, void* k) {
    playThrowToRackSound(indexOfStep(k));
}

void Game::rackLandStep(cocos2d::CCNode* node, void* k) {
    playRackLandEffect(indexOfStep(k), node);
}

// mPonderCount counts the holders of the loop. The loop starts only when the count was 0 or less
// and sound is on. It is started silent and faded in, so it never jumps to full volume.
void Game::startPonderSound() {
    if (isSoundEnabled() && mPonderCount <= 0) {
        int32_t id = -1;
        if (playSoundFile(cPonderLoop, &id, true) && id >= 0) {
            auto* engine = CocosDenshion::SimpleAudioEngine::sharedEngine();
            engine->setEffectVolume(static_cast<unsigned int>(id), 0.0f);
            engine->fadeEffectVolume(static_cast<unsigned int>(id), 1.0f, cPonderFadeIn);
            mPonderSoundId = id;
        }
    }
    // The count rises even when sound is off or playback failed, so every later stop still has its
    // holder. std::max lifts a negative count to 0 first.
    mPonderCount = std::max(mPonderCount, 0) + 1;
}

void Game::stopPonderSound() {
    // A stop without a holder would leave the count below 0, and later
    // pairs would never start or never stop the loop.
    if (mPonderCount <= 0)
        return;
    --mPonderCount;
    // Only the last holder's stop fades the loop. With sound off, mPonderSoundId is left
    // unchanged.
    if (mPonderCount == 0 && isSoundEnabled())
        fadeOutPonderSound();
}

// The id is cleared at once, so a second call does nothing and the next start can store a fresh
// id. The stopper ends the effect once its 0.5 s fade has run.
void Game::fadeOutPonderSound() {
    if (mPonderSoundId < 0)
        return;
    CocosDenshion::SimpleAudioEngine::sharedEngine()->fadeEffectVolume(
        static_cast<unsigned int>(mPonderSoundId), 0.0f, cPonderFadeOut);
    EffectStopper::stopAfter(mPonderSoundId, cPonderFadeOut);
    mPonderSoundId = -1;
}
