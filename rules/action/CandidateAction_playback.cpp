// CandidateAction: playback. An executed action shows its outcome from its
// records: the source's visual runs, the records' entities react, and the
// action is done when the source's view reports its step; then its
// sub-actions play one after the other. Steps no view reports (a teleport
// or a cast power without a puppet, a train, actions that show nothing) are
// reported here, on the action's own node, so playback never stalls. This
// file holds the sequencing and the quieter kinds of action; Attack, Heal
// and CastPower are in CandidateAction_playHits.cpp.

#include "rules/action/CandidateAction.h"

#include "rules/action/ActionEffects.h"
#include "rules/action/PlaybackEffects.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/PuzzleScript.h"

#include "content/LocalizedStrings.h"
#include "content/protos/AllyAbilityInfo.h"
#include "content/protos/BuffInfo.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PremiumTileInfo.h"
#include "content/settings/PremiumTileType.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"
#include "scene/sound/SoundPlayback.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using cocos2d::CCPoint;

namespace {

// Returns null both for a null entity and for an entity without a link, so callers can pass a
// looked-up entity unchecked; callers that need a z-order fall back to a constant when this yields
// null.
cocos2d::CCNode* viewNodeOf(const Entity* entity) {
    const CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr;
    return view != nullptr ? view->getMainNode() : nullptr;
}

// The board point of a square; (0, 0) without a board.
CCPoint boardPoint(const Game& game, const GridSlot& square) {
    return game.mGameBoard != nullptr ? game.mGameBoard->pointForCoords(square, true)
                                      : CCPoint(0.0f, 0.0f);
}

// Whether the board square is a premium square of that type.
bool isPremiumSquare(const Game& game, const GridSlot& square, int32_t type) {
    return game.mGameBoard != nullptr && game.mGameBoard->getPremiumTypeAt(square) == type;
}

// Makes the entity's view at its square when it has none.
void ensureView(Entity& entity) {
    // An entity that already has a view keeps it where it is. Without a grid the view is made at
    // (0, 0) and keeps its default z-order, since no square depth can be looked up.
    if (entity.hasLink())
        return;
    EntityGrid* grid = entity.mGrid;
    entity.linkAt(grid != nullptr ? grid->pointForCoords(entity.mSlot, true) : CCPoint(0.0f, 0.0f));
    if (grid != nullptr)
        entity.setViewZOrder(grid->zOrderForCoords(entity.mSlot));
}

// The reaction of a record's entity to what the action did to it.
int32_t reactionFor(const Entity& entity, const ActionResultInfo& result) {
    // The checks run in order, so a fresh knockout wins over everything else. An entity already
    // knocked out that stays knocked out falls through: with a health change of -3 it plays
    // Damaged. A final Dead state plays Death whatever the health change, and only a record with
    // no loss and no state change picks an idle variant.
    if (result.mFinalState == cStateKnockedOut && result.mInitialState != cStateKnockedOut)
        return cAnimStateKnockedOut;
    if (result.mFinalState == cStateDead)
        return cAnimStateDeath;
    if (result.mHealthChange < 0)
        return cAnimStateDamaged;
    return entity.chooseAnimationVariant(cAnimStateIdle, &result, true);
}

} // namespace

// One vector per thread, shared by every action on it and returned by reference, so its contents
// outlive a single call; whoever fills it must clear it first.
std::vector<float>& CandidateAction::hitDelays() {
    thread_local std::vector<float> delays;
    return delays;
}

// Replacing the node removes and cleans up the old one, which also stops any step report still
// scheduled on it through reportStepAfter. The retain here is balanced by the release on the next
// call. Without a scene node mVisualNode stays null, and reportStepAfter then schedules nothing.
void CandidateAction::setupVisualNode() {
    if (mVisualNode != nullptr) {
        mVisualNode->removeFromParentAndCleanup(true);
        mVisualNode->release();
        mVisualNode = nullptr;
    }
    cocos2d::CCNode* layer = gGameScene != nullptr ? gGameScene->getSceneNode() : nullptr;
    if (layer == nullptr)
        return;
    mVisualNode = cocos2d::CCNode::node();
    mVisualNode->retain();
    layer->addChild(mVisualNode);
}

void CandidateAction::processVisuals() {
    Entity* source = mGame != nullptr ? mGame->getEntity(mSourceEntity) : nullptr;
    // When the scene plays no visuals the playback state is left as it was, so the action is
    // neither started nor finished here.
    if (gGameScene == nullptr || !gGameScene->playsVisuals())
        return;
    if (source == nullptr || mGame->getGrid(mSourceGrid, mSourceOwner) == nullptr ||
        mGame->getGrid(mTargetGrid, mTargetOwner) == nullptr) {
        // Nothing of it can be shown (a saved game's record may name a grid
        // the game lacks): it is done without visuals, and the sequencer
        // goes on to the next.
        finish(true);
        return;
    }
    // Any action still in the playing state is finished first, sub-actions included. This keeps
    // one action playing at a time when a new one starts before the old one reported its step.
    if (CandidateAction* playing = mGame->findAction(cPlaybackPlaying))
        playing->finish(true);

    mPlaybackState = cPlaybackPlaying;
    // The game's playing action is claimed only when free and released below only by this action,
    // so a play method started from inside another's playback does not take it over.
    if (mGame->mPlayingAction == nullptr)
        mGame->mPlayingAction = this;
    setupVisualNode();
    // Set before the dispatch, so the play methods and anything they report to see the visuals as
    // begun.
    mVisualsStarted = true;
    // A swapped tile's view is made where it stood, by the Swap itself.
    if (mActionType != cActionSwap)
        ensureView(*source);
    switch (mActionType) {
    case cActionDeploy:
        playDeploy(*source);
        break;
    case cActionMove:
        playMove(*source);
        break;
    case cActionAttack:
        playAttack(*source);
        break;
    case cActionHeal:
        playHeal(*source);
        break;
    case cActionEquip:
        playEquip(*source);
        break;
    case cActionCastPower:
        playCastPower(*source);
        break;
    case cActionAllyAbility:
        playAllyAbility(*source);
        break;
    case cActionSwap:
        playSwap(*source);
        break;
    // Unknown kinds report their step right away, so the sequence goes on.
    default:
        std::printf("  CandidateAction::processVisuals() -- action type %d not yet handled\n",
                    mActionType);
        finishUnplayed(*source);
        break;
    }

    // Ongoing links are redrawn after the kind's own play method, for each record whose entity has
    // a view: a broken link is hidden toward its former target, a new one shown toward its new
    // target.
    for (const ActionResultInfo* result : mResults) {
        const Entity* entity = mGame->getEntity(result->mEntityID);
        CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr;
        if (view == nullptr)
            continue;
        if (result->mBrokeOngoingLink)
            if (Entity* linked = mGame->getEntity(result->mInitialOngoingTarget))
                view->hideLink(linked, true);
        if (result->mEstablishedOngoingLink)
            if (Entity* linked = mGame->getEntity(result->mFinalOngoingTarget))
                view->showLink(linked, true);
    }
    if (mGame->mPlayingAction == this)
        mGame->mPlayingAction = nullptr;
    // Premium square reactions run last, after the playing action has been released.
    playPremiumSquareReactions(this);
}

// Returns true when the report belonged to this action or one of its sub-actions. The state guard
// means a second report from the source is not taken as its own: it falls through to the
// sub-action search. After the source's own step the first sub-action starts; after sub-action i's
// step, sub-action i + 1 starts, so they play one after the other. A report from an unrelated
// entity returns false.
bool CandidateAction::onEntityVisualDone(Entity* entity) {
    if (entity == nullptr)
        return false;
    if (entity->mId == mSourceEntity && mPlaybackState < cPlaybackDone) {
        mPlaybackState = cPlaybackDone;
        resetResultVisuals();
        reportPerformed();
        if (!mSubActions.empty() && mSubActions.front() != nullptr)
            mSubActions.front()->processVisuals();
        return true;
    }
    // Only the first sub-action that is not done and whose source is this entity takes the report.
    // The report is forwarded so that sub-action marks itself done and can start its own
    // sub-actions.
    for (size_t i = 0; i < mSubActions.size(); ++i) {
        CandidateAction* subAction = mSubActions[i];
        if (subAction == nullptr || subAction->isDone() || subAction->mSourceEntity != entity->mId)
            continue;
        subAction->onEntityVisualDone(entity);
        if (i + 1 < mSubActions.size() && mSubActions[i + 1] != nullptr)
            mSubActions[i + 1]->processVisuals();
        return true;
    }
    return false;
}

// With done false the action and every sub-action drop to Executed instead of Done. Each one
// reports to the puzzle script and resets its records' visuals, but none starts any visual.
void CandidateAction::finish(bool done) {
    mPlaybackState = done ? cPlaybackDone : cPlaybackExecuted;
    reportPerformed();
    resetResultVisuals();
    for (CandidateAction* subAction : mSubActions)
        if (subAction != nullptr)
            subAction->finish(done);
}

// Each record's view goes back to scale 1, undoing tweens that scaled it. A changed upgrade level
// is shown over 0.15 s, resting on the knocked-out idle when the entity ended knocked out. A
// negative destroyed-gear id means no gear was lost.
void CandidateAction::resetResultVisuals() {
    if (mGame == nullptr)
        return;
    for (const ActionResultInfo* result : mResults) {
        const Entity* entity = mGame->getEntity(result->mEntityID);
        CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr;
        if (view == nullptr)
            continue;
        if (cocos2d::CCNode* node = view->getMainNode())
            node->setScale(1.0f);
        if (result->mInitialPuppetUpgradeLevel != result->mFinalPuppetUpgradeLevel)
            view->showPuppetUpgradeLevel(
                result->mFinalPuppetUpgradeLevel,
                result->mFinalState == cStateKnockedOut ? cAnimStateKnockedOutIdle : cAnimStateIdle,
                0.15f);
        if (result->mDestroyedGearProtoID >= 0)
            view->removeEquipment(mGame->getProto(result->mDestroyedGearProtoID));
    }
}

// Without a scene or without a puzzle script nothing is reported.
void CandidateAction::reportPerformed() {
    if (PuzzleScript* script = gGameScene != nullptr ? gGameScene->getPuzzleScript() : nullptr)
        script->onActionPerformed(this);
}

// The report is scheduled on this action's visual node, so it is dropped when no node exists or
// when setupVisualNode replaces the node before the delay ends. The entity goes to
// Game::visualStepDone as the call's data pointer.
void CandidateAction::reportStepAfter(Entity& entity, float delay) {
    if (mVisualNode == nullptr)
        return;
    mVisualNode->runAction(cocos2d::CCSequence::actions(
        cocos2d::CCDelayTime::actionWithDuration(delay),
        cocos2d::CCCallFuncND::actionWithTarget(mGame, callfuncND_selector(Game::visualStepDone),
                                                &entity)));
}

void CandidateAction::finishUnplayed(Entity& source) {
    // Done at once; the next visual starts from the report, outside this call.
    finish(true);
    reportStepAfter(source, 0.0f);
}

// One entry per player, indexes 0 and 1; a negative entry leaves that player's crystal debuff as
// it is.
void CandidateAction::showFinalDebuffs(float delay) {
    if (gGameScene == nullptr)
        return;
    for (int32_t player = 0; player < 2; ++player)
        if (mFinalAssaultDebuff[player] >= 0)
            gGameScene->setCrystalDebuffLevels(player, mFinalAssaultDebuff[player], true, delay);
}

// The level travels inside the callback's data pointer and is cast back through intptr_t, so
// whatever schedules this step must pack an integer there, not an address.
void CandidateAction::upgradeStep(cocos2d::CCNode* /*node*/, void* level) {
    playUpgradeAnimation(this, static_cast<int32_t>(reinterpret_cast<intptr_t>(level)));
}

// The view is placed on the target grid's square before anything plays, so the deploy or birth
// animation starts where the unit lands.
void CandidateAction::playDeploy(Entity& source) {
    if (cocos2d::CCNode* node = viewNodeOf(&source))
        if (const EntityGrid* grid = mGame->getGrid(mTargetGrid, mTargetOwner))
            node->setPosition(const_cast<EntityGrid*>(grid)->pointForCoords(mTargetSlot, true));
    const ProtoEntity* proto = source.getProto();
    if (proto != nullptr && !proto->mDeploySound.empty())
        source.playEffectSound(proto->mDeploySound.str());
    playDeploySmoke(this, &source);
    playScoreFlyouts(this, 0.5f);
    bool stomped = false;
    for (const ActionResultInfo* result : mResults) {
        updateAuras(mGame, result, 0.0f);
        playBloodrageGain(mGame, result, 0.0f);
        // Every record updates auras and bloodrage at once; only killed records also play the
        // corpse stomp.
        if (!result->mKilled)
            continue;
        Entity* victim = mGame->getEntity(result->mEntityID);
        cocos2d::CCNode* node = viewNodeOf(victim);
        if (victim == nullptr)
            continue;
        stomped = true;
        victim->playAnimationInPlace(cAnimStateDeath, victim->mSlot, 0.2f);
        // The stomp draws one level above the victim's view, or at 1 when the victim has none.
        playCorpseStompEffect(victim, &source, this, node != nullptr ? node->getZOrder() + 1 : 1,
                              0.2f);
        if (CocosEntityLink* view = victim->getEntityLink())
            view->applyPremiumTileAura(result, 0.0f);
    }
    // A deploy that killed something plays Birth and the wraith spawn only when the proto names a
    // deploy-to state (non-negative); otherwise the plain Deploy animation runs.
    if (stomped && proto != nullptr && proto->mDeployToEntityState >= 0) {
        source.playAnimation(cAnimStateBirth, mTargetSlot, mTargetSlot, 0.0f);
        cocos2d::CCNode* node = viewNodeOf(&source);
        playEffectPuppet(playback_effects::cWraithSpawn, boardPoint(*mGame, mTargetSlot),
                         node != nullptr ? node->getZOrder() + 10 : 10, 0.0f, false);
        if (CocosEntityLink* view = source.getEntityLink())
            view->updatePremiumTileAura(mTargetSlot, true, 0.0f, true);
    } else {
        source.playAnimation(cAnimStateDeploy, mTargetSlot, mTargetSlot, 0.0f);
    }
    // A free deploy, cost 0, shows the action point spawn at the landing square, ten levels above
    // the source's view.
    if (proto != nullptr && proto->mDeployCost == 0) {
        cocos2d::CCNode* node = viewNodeOf(&source);
        playEffectPuppet(playback_effects::cActionPointSpawn, boardPoint(*mGame, mTargetSlot),
                         node != nullptr ? node->getZOrder() + 10 : 10, 0.0f, false);
    }
    showFinalDebuffs(0.0f);
}

void CandidateAction::playMove(Entity& source) {
    // The view takes the target square's depth before it moves, so it draws at its destination's
    // depth, and is set back on the source square so the move starts there. Both need a board.
    if (cocos2d::CCNode* node = viewNodeOf(&source)) {
        if (mGame->mGameBoard != nullptr) {
            source.setViewZOrder(mGame->mGameBoard->zOrderForCoords(mTargetSlot));
            node->setPosition(boardPoint(*mGame, mSourceSlot));
        }
    }
    // The squares come from the record, any coordinates: no step goes
    // farther than across the board.
    const auto dx = static_cast<double>(slotDelta(mSourceSlot.x, mTargetSlot.x));
    const auto dy = static_cast<double>(slotDelta(mSourceSlot.y, mTargetSlot.y));
    // The time is 0.3 s per whole square of straight-line distance. With deltas 3 and 4: sqrt(25)
    // = 5 squares, t = 1.5 s. A diagonal of deltas 1 and 1 gives sqrt(2) truncated to 1 square,
    // 0.3 s. On a 5 by 6 board the cap is 11 squares, 3.3 s.
    double squares = std::trunc(std::sqrt(dx * dx + dy * dy));
    if (const GameBoard* board = mGame->mGameBoard)
        squares = std::min(squares, static_cast<double>(board->getWidth() + board->getHeight()));
    const auto t = static_cast<float>(squares * 0.3);
    // Only a move between two teleporter squares teleports; playTeleportEffect returns in delay
    // when the effect ends, which is when the step is reported here for a source without a puppet
    // or without a view.
    if (isPremiumSquare(*mGame, mSourceSlot, cPremiumTeleporter) &&
        isPremiumSquare(*mGame, mTargetSlot, cPremiumTeleporter)) {
        float delay = 0.0f;
        playTeleportEffect(this, source.mId, mSourceSlot, mTargetSlot, 0.0f, &delay);
        // The teleport reports the step only for a puppet.
        if (source.getPuppetHandle() < 0 || viewNodeOf(&source) == nullptr)
            reportStepAfter(source, delay);
    } else {
        source.playAnimation(cAnimStateMove, mSourceSlot, mTargetSlot, 0.0f);
    }
    if (CocosEntityLink* view = source.getEntityLink()) {
        view->updatePremiumTileAura(mSourceSlot, false, 0.0f, true);
        view->updatePremiumTileAura(mTargetSlot, true, 0.0f, true);
    }
    // Debuffs change halfway through the move: 0.75 s into a 1.5 s move.
    showFinalDebuffs(t * 0.5f);
    bool stomped = false;
    for (const ActionResultInfo* result : mResults) {
        updateAuras(mGame, result, t);
        playBloodrageGain(mGame, result, t);
        Entity* entity = mGame->getEntity(result->mEntityID);
        if (entity == nullptr)
            continue;
        // Survivors show their health change after 0.2 s, and a victory unit also bursts crystal
        // shards; the killed die when the mover arrives, at t.
        if (!result->mKilled) {
            showHealthChange(entity, result->mHealthChange, this, 0.2f);
            if (entity->isVictoryUnit())
                playCrystalShardBurst(this, &source, entity, 0.2f);
            continue;
        }
        stomped = true;
        entity->playAnimationInPlace(cAnimStateDeath, entity->mSlot, t);
        cocos2d::CCNode* node = viewNodeOf(entity);
        playCorpseStompEffect(entity, &source, this, node != nullptr ? node->getZOrder() + 1 : 1,
                              t);
    }
    // The stomp sound plays once at arrival, however many were killed, and only while a visual
    // node exists to time it.
    if (stomped && mVisualNode != nullptr)
        mVisualNode->runAction(cocos2d::CCSequence::actions(
            cocos2d::CCDelayTime::actionWithDuration(t),
            cocos2d::CCCallFuncN::actionWithTarget(
                this, callfuncN_selector(CandidateAction::stompSoundStep))));
}

void CandidateAction::stompSoundStep(cocos2d::CCNode* /*node*/) {
    playStompSound(this);
}

// Here the source is the item itself; the target entity is the one that receives it.
void CandidateAction::playEquip(Entity& item) {
    const ProtoEntity* itemProto = item.getProto();
    if (itemProto != nullptr && !itemProto->mDeploySound.empty())
        item.playEffectSound(itemProto->mDeploySound.str());
    Entity* target = mGame->getEntity(mTargetEntity);
    CocosEntityLink* targetView = target != nullptr ? target->getEntityLink() : nullptr;
    if (targetView != nullptr) {
        targetView->applyEquipment(itemProto, true);
        cocos2d::CCNode* node = targetView->getMainNode();
        // Gear shows its upgrade effect on the target's view, ten levels above it; an item whose
        // buff has a non-negative aura type shows that aura on the target after 0.5 s.
        if (itemProto != nullptr && itemProto->mType == cEntityGear && node != nullptr)
            playEffectPuppet(playback_effects::cGearUpgrade, node->getPosition(),
                             node->getZOrder() + 10, 0.0f, false);
        if (itemProto != nullptr && itemProto->mBuffInfo != nullptr &&
            itemProto->mBuffInfo->mAuraType >= 0)
            targetView->showAura(itemProto->mBuffInfo->mAuraType, true, 0.5f, false);
    }
    playScoreFlyouts(this, 0.85f);
    // Auras are updated for every record, the item's own included, but the item shows no bar,
    // number or reaction of its own.
    for (const ActionResultInfo* result : mResults) {
        Entity* entity = mGame->getEntity(result->mEntityID);
        if (entity == nullptr)
            continue;
        updateAuras(mGame, result, 0.0f);
        if (entity == &item)
            continue;
        // Every unit the equip touched shows its bar; a victory unit's
        // banner follows as well.
        showPlayerHealth(entity, this, result->mFinalHealthFraction, 0.5f);
        showHealthChange(entity, result->mHealthChange, this, 0.5f);
        entity->playAnimationInPlace(reactionFor(*entity, *result), entity->mSlot, 0.5f);
        // Only a gain plays the heal effect, at 0.25 s, before the 0.5 s reaction.
        if (result->mHealthChange > 0)
            playHealEffect(this, entity, 0.25f);
    }
    showFinalDebuffs(0.25f);
    // No view reports an item's step: the action ends with its target's
    // reaction.
    reportStepAfter(item, 0.5f);
}

void CandidateAction::playAllyAbility(Entity& source) {
    Entity* ally = mGame->getEntity(mTargetEntity);
    // Without the ally the action ends at once, through the same report as an unknown kind.
    if (ally == nullptr) {
        finishUnplayed(source);
        return;
    }
    const ProtoEntity* proto = source.getProto();
    const bool swaps =
        proto != nullptr && proto->mAllyAbility != nullptr && proto->mAllyAbility->mSwapWithAlly;
    // A plain ability plays from the source square toward the target square; the source's view
    // reports the step.
    if (!swaps) {
        source.playAnimation(cAnimStateAbility, mSourceSlot, mTargetSlot, 0.0f);
    } else {
        const ActionResultInfo* own = findResult(source.mId);
        // The source lands on the square its own record ends on, or where it stands now when it
        // has no record.
        const GridSlot arrival = own != nullptr ? own->mFinalSlot : source.mSlot;
        const CCPoint from = boardPoint(*mGame, mSourceSlot);
        const CCPoint to = boardPoint(*mGame, arrival);
        playSoundFilePanned("sound/Civ_Ninja_Deploy_SmokeBomb_Vanish.mp3", from, nullptr, false);
        playSoundFilePanned("sound/Civ_Ninja_Deploy_SmokeBomb_Option2.mp3", to, nullptr, false);
        cocos2d::CCNode* node = viewNodeOf(&source);
        if (node != nullptr) {
            // Vanishes in smoke and reappears at the ally's square; the
            // sequence's end is the step.
            node->runAction(cocos2d::CCSequence::actions(
                PuppetAnimAction::actionWithAnim(cAnimStateAbility, false, 0.0f, 0.0f, -1,
                                                 PuppetInstance::cDefaultBlend,
                                                 dynamic_cast<PuppetInstance*>(node)),
                cocos2d::CCDelayTime::actionWithDuration(0.4f),
                cocos2d::CCDelayTime::actionWithDuration(0.2f),
                cocos2d::CCFadeOut::actionWithDuration(0.1f),
                cocos2d::CCMoveTo::actionWithDuration(0.0f, to),
                cocos2d::CCSpawn::actions(cocos2d::CCFadeIn::actionWithDuration(0.05f),
                                          cocos2d::CCScaleTo::actionWithDuration(0.05f, 1.0f)),
                cocos2d::CCCallFuncND::actionWithTarget(
                    mGame, callfuncND_selector(Game::visualStepDone), &source)));
            // Both smokes wait 0.6 s, the ability's 0.4 s plus 0.2 s, so they rise as the view
            // fades at the old square and reappears at the new one.
            playNinjaSmoke(from, node->getZOrder(), 0.6f);
            playNinjaSmoke(to, node->getZOrder(), 0.6f);
        } else {
            // Without a view the step still ends when the sequence would: 0.6 s of waiting, 0.1 s
            // fade out and 0.05 s fade in make 0.75 s.
            reportStepAfter(source, 0.75f);
        }
        // A third smoke rises at the ally's square, at the depth of the source's view, or 0
        // without one.
        playNinjaSmoke(boardPoint(*mGame, ally->mSlot), node != nullptr ? node->getZOrder() : 0,
                       0.6f);
    }
    // Each record's entity refreshes its premium tile aura, and entities the source created
    // rebuild their equipment display.
    for (const ActionResultInfo* result : mResults) {
        Entity* entity = mGame->getEntity(result->mEntityID);
        if (CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr)
            view->applyPremiumTileAura(result, 0.0f);
        if (entity != nullptr && entity->mCreatorEntityID == source.mId)
            if (CocosEntityLink* view = entity->getEntityLink())
                view->rebuildEquipmentDisplay();
    }
    playScoreFlyouts(this, 0.0f);
}

void CandidateAction::playSwap(Entity& tile) {
    playSoundEffect("sound/UI_Game_Chest_Tap.mp3", nullptr, false);
    // In a replay only a centred banner shows the swap, and the banner's own callback reports the
    // step; no tile view is made. The scene is there, since processVisuals returned without it.
    if (mGame->isReplaying()) {
        const cocos2d::CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
        gGameScene->showBigAttackBanner(
            localizedString("Swapped an item"), CCPoint(win.width * 0.5f, win.height * 0.5f),
            cocos2d::CCCallFuncND::actionWithTarget(
                mGame, callfuncND_selector(Game::visualStepDone), &tile),
            0.0f, 0.75f);
        return;
    }
    // A tile without a view gets one where it stood.
    if (!tile.hasLink()) {
        EntityGrid* grid = mGame->getGrid(mSourceGrid, mSourceOwner);
        tile.linkAt(grid != nullptr ? grid->pointForCoords(mSourceSlot, true)
                                    : CCPoint(0.0f, 0.0f));
        // Depth 1000 keeps a tile made here drawn above the board's square depths.
        tile.setViewZOrder(1000);
    }
    cocos2d::CCNode* node = viewNodeOf(&tile);
    // A tile that still has no view reports its step at once, so the sequence does not wait on it.
    if (node == nullptr) {
        reportStepAfter(tile, 0.0f);
        return;
    }
    // The tile shrinks to nothing and fades over 0.2 s, and the end of that sequence is the step.
    node->runAction(cocos2d::CCSequence::actions(
        cocos2d::CCSpawn::actions(cocos2d::CCScaleTo::actionWithDuration(0.2f, 0.0f),
                                  cocos2d::CCFadeOut::actionWithDuration(0.2f)),
        cocos2d::CCCallFuncND::actionWithTarget(mGame, callfuncND_selector(Game::visualStepDone),
                                                &tile)));
}
