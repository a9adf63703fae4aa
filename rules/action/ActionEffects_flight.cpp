/*
 * Plays the flying parts of an action's outcome: a projectile from the source entity's view to the
 * target's, a chain of bolt sprites hopping through a list of entity ids, and a burst of crystal
 * shards off a hit victory unit. The projectile and the chain read the source proto's
 * ProjectileInfo, while the shards use fixed images. Every node goes through effects::addToScene
 * and waits behind a CCDelayTime of the caller's delay, so each call returns at once.
 * launchProjectile picks the flying node with projectileNode, its heading with orient and an
 * optional flash with playLaunchArt, then times its impact puppet to start when the flight ends.
 * Shard sizes, paths and spins come from gRng draws.
 */
#include "rules/action/ActionEffects.h"

#include "rules/action/ActionEffectsSupport.h"
#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/action/PlaybackEffects.h"
#include "rules/core/RNG.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/grid/GameBoard.h"

#include "content/protos/ProtoEntity.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionRotate.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCTextureCache.h"

#include <algorithm>
#include <cmath>

using cocos2d::CCDelayTime;
using cocos2d::CCFadeIn;
using cocos2d::CCFadeOut;
using cocos2d::CCPoint;
using cocos2d::CCSequence;
using cocos2d::CCSpawn;
using effects::headingOf;
using effects::viewNode;

namespace {

// The bone and replacement category the projectiles use, interned once.
// Looked up on each use: clearing the registry renumbers its names.
int32_t launchBone() {
    return PuppetRegistry::boneIndex("BoneLaunchpoint");
}
int32_t weaponCategory() {
    return PuppetRegistry::categoryIndex("weapon");
}

// The flying node of a projectile: a puppet in the source puppet's colour,
// or a sprite of its art; null when neither can be made.
cocos2d::CCNode* projectileNode(const ProjectileInfo& info, cocos2d::CCNode* sourceNode,
                                const Entity& source) {
    // Art wins over the puppet: a non-empty mArt always gives a plain sprite, even when mPuppet is
    // also set.
    if (!info.mArt.empty())
        return cocos2d::CCSprite::spriteWithFile(info.mArt);
    // A puppet projectile needs the entity to have a puppet handle and its view node to be a
    // PuppetInstance, whose colour the new puppet copies.
    auto* sourcePuppet = dynamic_cast<PuppetInstance*>(sourceNode);
    if (info.mPuppet.empty() || source.getPuppetHandle() < 0 || sourcePuppet == nullptr)
        return nullptr;
    const int32_t index = PuppetRegistry::loadPuppet(info.mPuppet);
    if (index < 0)
        return nullptr;
    PuppetInstance* puppet = PuppetInstance::create(index, sourcePuppet->getColor());
    // The weapon category is carried over only when the source puppet has it.
    if (sourcePuppet->hasCategory(weaponCategory()))
        puppet->addCategory(weaponCategory());
    return puppet;
}

// The rotation, or the mirroring, of a projectile; the rotation to run with
// the motion, or null.
cocos2d::CCFiniteTimeAction* orient(cocos2d::CCNode* node, const ProjectileInfo& info,
                                    const CCPoint& start, const CCPoint& end, float seconds) {
    // apex is where the arc's start and end tangents meet: for the parabola CCJumpTo draws, that
    // point lies twice the jump height above the midpoint. Example: start (0,0), end (100,0),
    // height 20 gives apex (50,40), up = -38.7° and turn = 38.7 - (-38.7) = 77.3°, so the nose
    // follows the arc from launch to landing.
    if (info.mOrientType == cOrientDirection && info.mMoveType == cProjectileArc) {
        const CCPoint apex(0.5f * (start.x + end.x),
                           0.5f * (start.y + end.y) + 2.0f * info.mArcHeight);
        const float up = headingOf(cocos2d::ccpSub(apex, start));
        float turn = headingOf(cocos2d::ccpSub(end, apex)) - up;
        // A turn over 180° is taken the other way round, so 350° becomes -10°; 77.3° stays.
        if (std::fabs(turn - 360.0f) < std::fabs(turn))
            turn -= 360.0f;
        // The launch tangent is set at once; the returned CCRotateBy then turns it over the whole
        // flight.
        node->setRotation(up);
        return cocos2d::CCRotateBy::actionWithDuration(seconds, turn);
    }
    // On a straight path the heading never changes, so it is set once and no rotation action is
    // needed.
    if (info.mOrientType == cOrientDirection) {
        node->setRotation(headingOf(cocos2d::ccpSub(end, start)));
        return nullptr;
    }
    // mSpinSpeed is in turns per second: 0.5 s at speed 2 gives 360°, negated when the projectile
    // flies leftward.
    if (info.mOrientType == cOrientSpin) {
        const float sign = end.x < start.x ? -1.0f : 1.0f;
        return cocos2d::CCRotateBy::actionWithDuration(seconds,
                                                       seconds * 360.0f * info.mSpinSpeed * sign);
    }
    // Any other orientation type only mirrors a sprite or puppet flying leftward; other node types
    // keep their look.
    if (end.x < start.x) {
        if (auto* sprite = dynamic_cast<cocos2d::CCSprite*>(node))
            sprite->setFlipX(true);
        else if (auto* puppet = dynamic_cast<PuppetInstance*>(node))
            puppet->setFlipX(true);
    }
    return nullptr;
}

// The launch flash: a png sprite, else an effect puppet of that name.
void playLaunchArt(const CandidateAction& action, const ProjectileInfo& info,
                   const CCPoint& sourceAt, const CCPoint& start, int zOrder, float delay) {
    const std::string& art = info.mLaunchArt;
    const size_t dot = art.rfind('.');
    // Only the exact lowercase extension "png" takes the sprite branch; every other name falls
    // through to the puppet branch.
    if (dot != std::string::npos && art.substr(dot + 1) == "png") {
        cocos2d::CCSprite* flash = cocos2d::CCSprite::spriteWithFile(art);
        if (!effects::addToScene(flash, zOrder))
            return;
        // Anchored at its bottom-left corner and turned from 45° by the slot direction: with
        // slotDelta results dx = 1, dy = 0 the rotation is 45°, with dx = 0, dy = 1 it is -45°.
        flash->setAnchorPoint(CCPoint(0.0f, 0.0f));
        const auto dx = static_cast<float>(slotDelta(action.mSourceSlot.x, action.mTargetSlot.x));
        const auto dy = static_cast<float>(slotDelta(action.mSourceSlot.y, action.mTargetSlot.y));
        flash->setRotation(45.0f - std::atan2(dy, dx) * effects::cDegreesPerRadian);
        // The sprite flash sits at the source view's position, not at the bone-offset start the
        // puppet flash uses.
        flash->setPosition(sourceAt);
        flash->setIsVisible(false);
        flash->setScale(0.5f);
        // Hidden through the delay, then it grows from half to full size in 0.15 s while fading
        // out from 0.2 s to 0.4 s, and is hidden again.
        flash->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(delay), cocos2d::CCShow::action(),
            CCSpawn::actions(cocos2d::CCEaseExponentialOut::actionWithAction(
                                 cocos2d::CCScaleTo::actionWithDuration(0.15f, 1.0f)),
                             CCSequence::actions(CCDelayTime::actionWithDuration(0.2f),
                                                 CCFadeOut::actionWithDuration(0.2f))),
            cocos2d::CCHide::action()));
        return;
    }
    // The text before the last dot is the puppet path; with no dot, substr keeps the whole name.
    PuppetInstance* flash = playEffectPuppet(art.substr(0, dot), start, zOrder, delay, false);
    if (flash == nullptr)
        return;
    GameBoard* board = action.mGame != nullptr ? action.mGame->mGameBoard : nullptr;
    CCPoint aim = board != nullptr ? board->pointForCoords(action.mTargetSlot, true) : start;
    // A unit targeting itself would aim at its own square, so the aim is levelled to the start's
    // height to keep the flash horizontal.
    if (action.mSourceEntity == action.mTargetEntity)
        aim.y = start.y;
    // The flash points back along the aim: a target straight to the right (heading 0°) gives a
    // rotation of 180°.
    flash->setRotation(180.0f + headingOf(cocos2d::ccpSub(aim, start)));
}

} // namespace

void launchProjectile(CandidateAction* action, const GridSlot& source, const GridSlot& target,
                      bool big, float delay) {
    if (action == nullptr || gGameScene == nullptr || gGameScene->getSceneNode() == nullptr)
        return;
    Entity* from = effects::entityOf(action->mGame, action->mSourceEntity);
    Entity* to = effects::entityOf(action->mGame, action->mTargetEntity);
    cocos2d::CCNode* fromNode = viewNode(from);
    cocos2d::CCNode* toNode = viewNode(to);
    const ProtoEntity* proto = from != nullptr ? from->getProto() : nullptr;
    // Both views and a proto with ProjectileInfo are needed; anything missing means no projectile
    // at all.
    if (fromNode == nullptr || toNode == nullptr || proto == nullptr || !proto->mProjectileInfo)
        return;
    const ProjectileInfo& info = *proto->mProjectileInfo;
    cocos2d::CCNode* node = projectileNode(info, fromNode, *from);
    if (node == nullptr)
        return;
    // 1000 above the higher of the two views, so the projectile draws over both; its impact puppet
    // goes another 10 above.
    const int zOrder = std::max(fromNode->getZOrder(), toNode->getZOrder()) + 1000;
    const CCPoint end = cocos2d::ccpAdd(toNode->getPosition(), CCPoint(0.0f, 8.0f));

    CCPoint offset(0.0f, 0.0f);
    // The launch point is the launch bone in the attack animation (the big one for a big hit) at
    // the delay's time. The bone's y is lowered by anchor.y times content height, so a 100-high
    // node with anchor 0.5 lowers it by 50.
    if (auto* puppet = dynamic_cast<PuppetInstance*>(fromNode)) {
        const CCPoint bone = puppet->getBonePosition(big ? cAnimStateAttackBig : cAnimStateAttack,
                                                     launchBone(), delay, true);
        offset = CCPoint(bone.x,
                         bone.y - fromNode->getAnchorPoint().y * fromNode->getContentSize().height);
    }
    bool flipped = false;
    if (auto* puppet = dynamic_cast<PuppetInstance*>(fromNode))
        flipped = puppet->isFlipX();
    else if (auto* sprite = dynamic_cast<cocos2d::CCSprite*>(fromNode))
        flipped = sprite->isFlipX();
    // The bone offset is mirrored when shooting leftward, or when shooting along the same column
    // from a flipped view.
    if (target.x < source.x || (target.x == source.x && flipped))
        offset.x = -offset.x;
    const CCPoint start = cocos2d::ccpAdd(fromNode->getPosition(), offset);
    effects::addToScene(node, zOrder);
    node->setPosition(start);

    // flightTime turns the start-to-end distance into seconds; the arc turn, the spin and the
    // impact's start time all use this value.
    const float seconds = info.flightTime(cocos2d::ccpDistance(start, end));
    // Opacity 0 keeps the node unseen while it waits at the start; the 0.01 s fades make it appear
    // at launch and vanish on arrival.
    effects::setOpacity(node, 0);
    cocos2d::CCActionInterval* motion = nullptr;
    // Move types other than arc and direct leave motion null; the flight is then only the turn,
    // when orient returns one.
    if (info.mMoveType == cProjectileArc)
        motion = cocos2d::CCJumpTo::actionWithDuration(seconds, end, info.mArcHeight, 1);
    else if (info.mMoveType == cProjectileDirect)
        motion = cocos2d::CCMoveTo::actionWithDuration(seconds, end);
    // Any positive acceleration rate gives the same ease-in of rate 2.5; the value only switches
    // it on.
    if (motion != nullptr && info.mAccelerationRate > 0.0f)
        motion = cocos2d::CCEaseIn::actionWithAction(motion, 2.5f);
    cocos2d::CCFiniteTimeAction* turn = orient(node, info, start, end, seconds);
    cocos2d::CCFiniteTimeAction* flight = motion;
    if (turn != nullptr)
        flight = motion != nullptr ? CCSpawn::actions(motion, turn) : turn;
    node->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay),
                                        CCFadeIn::actionWithDuration(0.01f), flight,
                                        CCFadeOut::actionWithDuration(0.01f)));

    // A big hit uses mImpactEffectBig when set and falls back to mImpactEffect otherwise.
    const std::string& impact =
        big && !info.mImpactEffectBig.empty() ? info.mImpactEffectBig : info.mImpactEffect;
    // Delayed by delay + seconds so the impact starts as the projectile arrives.
    if (!impact.empty())
        playEffectPuppet(impact, end, zOrder + 10, delay + seconds, false);
    if (!info.mLaunchArt.empty())
        playLaunchArt(*action, info, fromNode->getPosition(), start, zOrder, delay);
}

void playChainLightning(Entity* source, const std::vector<int32_t>& chain, bool big, float delay) {
    cocos2d::CCNode* sourceNode = viewNode(source);
    const ProtoEntity* proto = source != nullptr ? source->getProto() : nullptr;
    if (sourceNode == nullptr || proto == nullptr || !proto->mProjectileInfo)
        return;
    const ProjectileInfo& info = *proto->mProjectileInfo;
    // Bolts alternate between the two launch images; an empty image is skipped, so with one of
    // them empty a big link shows 5 bolts instead of 10.
    const std::string* bolts[2] = {&info.mLaunchArt, &info.mLaunchArt2};
    const int count = big ? 10 : 3;
    const float links = static_cast<float>(chain.size());
    Entity* from = source;
    // Each hop runs from the previous target (the source for the first) to chain[k]; a missing
    // view ends all remaining hops.
    for (size_t k = 0; k < chain.size(); ++k) {
        Entity* to = effects::entityOf(source->mGame, chain[k]);
        cocos2d::CCNode* fromNode = viewNode(from);
        cocos2d::CCNode* toNode = viewNode(to);
        if (fromNode == nullptr || toNode == nullptr)
            return;
        const CCPoint f = cocos2d::ccpAdd(fromNode->getPosition(), CCPoint(0.0f, 8.0f));
        const CCPoint t = cocos2d::ccpAdd(toNode->getPosition(), CCPoint(0.0f, 8.0f));
        const CCPoint mid = cocos2d::ccpMult(cocos2d::ccpAdd(f, t), 0.5f);
        const float angle = headingOf(cocos2d::ccpSub(t, f));
        const float scaleX = cocos2d::ccpDistance(f, t) * 0.01f;
        // The bolts thin out along the chain: with 3 links the height scales are 1.0, 0.87 and
        // 0.73.
        const float scaleY = (links - static_cast<float>(k)) / links * 0.4f + 0.6f;
        const int zOrder = std::max(fromNode->getZOrder(), toNode->getZOrder()) + 15;
        // Hops to units of another owner than the source are staggered 0.15 s per hop; hops to the
        // source's own units all start at the delay.
        float linkDelay = delay;
        if (to->mOwner != source->mOwner)
            linkDelay += 0.15f * static_cast<float>(k);
        for (int j = 0; j < count; ++j) {
            const std::string& image = *bolts[j % 2];
            if (image.empty())
                continue;
            cocos2d::CCSprite* bolt = cocos2d::CCSprite::spriteWithFile(image);
            // Bolt j sits at zOrder - count + j, so later bolts draw over earlier ones and all
            // stay below the link's zOrder.
            if (!effects::addToScene(bolt, zOrder - count + j))
                return;
            bolt->setPosition(mid);
            // Bolts turn 180° every second bolt: j = 0 and 1 point from source to target, j = 2
            // and 3 the other way, and so on.
            bolt->setRotation(angle + 180.0f * static_cast<float>(j / 2));
            bolt->setScaleX(scaleX);
            bolt->setScaleY(scaleY);
            bolt->setOpacity(0);
            // Each bolt flashes 0.05 s after the one before and fades in 0.075 s; the last lingers
            // 0.5 s.
            bolt->runAction(CCSequence::actions(
                CCDelayTime::actionWithDuration(linkDelay + 0.05f * static_cast<float>(j)),
                CCFadeIn::actionWithDuration(0.01f),
                CCFadeOut::actionWithDuration(j == count - 1 ? 0.5f : 0.075f)));
        }
        const std::string* impacts[2] = {&info.mArt, &info.mArt2};
        for (int i = 0; i < (big ? 2 : 1); ++i) {
            // Both sparks are skipped when mArt is empty; the second (mArt2) only plays for a big
            // hit, 0.2 s after the first.
            if (impacts[i]->empty() || info.mArt.empty())
                continue;
            cocos2d::CCSprite* spark = cocos2d::CCSprite::spriteWithFile(*impacts[i]);
            if (!effects::addToScene(spark, toNode->getZOrder() + 10))
                return;
            spark->setPosition(t);
            // Sparks take the link's taper scale, then grow 1.75 times while fading over 0.4 s.
            spark->setScale(scaleY);
            spark->setOpacity(0);
            spark->runAction(CCSequence::actions(
                CCDelayTime::actionWithDuration(linkDelay + 0.2f * static_cast<float>(i)),
                CCFadeIn::actionWithDuration(0.01f),
                CCSpawn::actions(CCFadeOut::actionWithDuration(0.4f),
                                 cocos2d::CCScaleBy::actionWithDuration(0.4f, 1.75f))));
        }
        from = to;
    }
}

void playCrystalShardBurst(CandidateAction* action, Entity* attacker, Entity* crystal,
                           float delay) {
    cocos2d::CCNode* attackerNode = viewNode(attacker);
    auto* crystalPuppet = dynamic_cast<PuppetInstance*>(viewNode(crystal));
    if (attackerNode == nullptr || crystalPuppet == nullptr)
        return;
    // dir is -1 when the crystal stands left of the attacker, so the shards fly away from the
    // attacker.
    const float dir = crystalPuppet->getPosition().x < attackerNode->getPosition().x ? -1.0f : 1.0f;
    cocos2d::CCTextureCache* textures = cocos2d::CCTextureCache::sharedTextureCache();
    // Both images are loaded into the texture cache before the loop creates ten sprites of each.
    textures->addImage("CrystalShard.png");
    textures->addImage("CrystalShard_Color.png");
    // Each call consumes one gRng draw, so the number and order of effects affect later gRng
    // values.
    const auto draw = [] { return static_cast<float>(gRng.rand()); };
    const auto uniform = [&](float a, float b) { return a + draw() * (b - a); };
    const CCPoint& at = crystalPuppet->getPosition();
    for (int i = 0; i < 10; ++i) {
        const float jitterY = draw() * 20.0f - 10.0f;
        const float jitterX = draw() * 10.0f - 5.0f;
        // Per shard: scale s = 0.8 + 0.4d, time t = 0.5 + 0.5d and spin r = 540 + 180d for
        // separate draws d.
        const float s = 0.8f + 0.4f * draw();
        const float t = 0.5f + 0.5f * draw();
        const float r = 540.0f + 180.0f * draw();
        CCPoint jump;
        // Distances and height are divided by s, so bigger shards travel less: with s = 1, jump.y
        // spans -30 to 30, jump.x runs from 70·dir to -10·dir and h from 20 to 50; with s = 1.25
        // these shrink to ±24, 56 to -8 and 16 to 40.
        jump.y = uniform(-30.0f / s, 30.0f / s);
        jump.x = uniform(70.0f * dir / s, -10.0f * dir / s);
        const float h = uniform(20.0f / s, 50.0f / s);

        cocos2d::CCSprite* shard = cocos2d::CCSprite::spriteWithFile("CrystalShard.png");
        // Shards heading up go one behind the crystal, the rest one in front, which fakes depth.
        const int zOrder = crystalPuppet->getZOrder() + (jump.y > 0.0f ? -1 : 1);
        if (!effects::addToScene(shard, zOrder))
            return;
        // A child overlay tinted with the crystal puppet's colour sits over each shard, anchored
        // at its corner.
        cocos2d::CCSprite* colour = cocos2d::CCSprite::spriteWithFile("CrystalShard_Color.png");
        colour->setColor(crystalPuppet->getColor());
        colour->setAnchorPoint(CCPoint(0.0f, 0.0f));
        colour->setOpacity(0);
        shard->addChild(colour, 1);
        shard->setOpacity(0);
        shard->setPosition(cocos2d::ccpAdd(at, CCPoint(jitterX, jitterY)));
        shard->setScale(s);
        // After the delay: a jump over t/2, then a small bounce of 15% distance and height over
        // 0.15t, spinning r·t·dir with ease-out meanwhile, then a 0.2 s fade.
        shard->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(delay), CCFadeIn::actionWithDuration(0.01f),
            CCSpawn::actions(
                CCSequence::actions(cocos2d::CCJumpBy::actionWithDuration(t / 2.0f, jump, h, 1),
                                    cocos2d::CCJumpBy::actionWithDuration(
                                        0.15f * t, cocos2d::ccpMult(jump, 0.15f), 0.15f * h, 1)),
                cocos2d::CCEaseOut::actionWithAction(
                    cocos2d::CCRotateBy::actionWithDuration(t / 2.0f, r * t * dir), 2.0f)),
            CCFadeOut::actionWithDuration(0.2f)));
    }
    // Only when the crystal's result ends knocked out is its debuff level cleared and the
    // destruction puppet played where it stood.
    const ActionResultInfo* result = action != nullptr ? action->findResult(crystal->mId) : nullptr;
    if (result == nullptr || result->mFinalState != cStateKnockedOut)
        return;
    crystal->getEntityLink()->setCrystalDebuffLevel(0, true, delay);
    playEffectPuppet(playback_effects::cCrystalDestruction, at, crystalPuppet->getZOrder() + 10,
                     delay, false);
}
