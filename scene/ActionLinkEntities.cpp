/*
 * Keeps a node stretched as a beam between two entities. The action lasts FLT_MAX seconds, so it
 * practically never ends on its own. On each step it recomputes both ends from the entities'
 * puppet bones and positions, rotates and scales its target node to span them. The source end uses
 * the launch-point bone; the target end uses the root bone raised 20 units. The entities are held
 * as raw pointers and read on every step, so both must stay alive while the action runs.
 */
#include "scene/ActionLinkEntities.h"

#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/entity/Entity.h"
#include "rules/links/CocosEntityLink.h"

#include "platform/engine/CCActionCopy.h"
#include "platform/engine/CCNode.h"

#include <cfloat>
#include <cmath>

using cocos2d::CCNode;
using cocos2d::CCPoint;

namespace {

// An end of the beam: the bone of the entity's puppet, moved by offset, in
// the view's space (mirrored with the view); null when the entity has no
// main node. A view without a puppet takes the bone at (0, 0).
bool endPoint(const Entity* entity, int32_t bone, const CCPoint& offset, CCPoint& out) {
    const CocosEntityLink* view = entity->getEntityLink();
    const CCNode* node = view != nullptr ? view->getMainNode() : nullptr;
    if (node == nullptr)
        return false;
    const CCPoint at = entity->getViewPosition();
    const auto* puppet = dynamic_cast<const PuppetInstance*>(entity->getPuppet());
    const CCPoint bonePoint =
        puppet != nullptr ? puppet->getBonePosition(-1, bone, -1.0f, true) : CCPoint(0.0f, 0.0f);
    const CCPoint anchor = node->getAnchorPoint();
    const cocos2d::CCSize size = node->getContentSize();
    // The mirror comes from the puppet's flip, or from a negative x scale when there is no puppet.
    // It affects only x.
    const float mirror = puppet != nullptr ? (puppet->isFlipX() ? -1.0f : 1.0f)
                                           : (node->getScaleX() < 0.0f ? -1.0f : 1.0f);
    // Example with at (100, 50), bone (10, 30), offset (0, 20), size 40 x 60 and anchor (0.5, 0).
    // Unmirrored, x = 100 + (0 + 10 - 20) = 90 and y = 50 + 30 + 20 - 0 = 100. Mirrored, x = 100 +
    // (-10)(-1) = 110.
    out = CCPoint(at.x + (offset.x + bonePoint.x - size.width * anchor.x) * mirror,
                  at.y + bonePoint.y + offset.y - size.height * anchor.y);
    return true;
}

} // namespace

ActionLinkEntities* ActionLinkEntities::actionWithEntities(Entity* source, Entity* target) {
    auto* action = new ActionLinkEntities();
    // A failed initialisation deletes the action and returns null. On success the action is
    // autoreleased, so the caller must run or retain it.
    if (!action->initWithEntities(source, target)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ActionLinkEntities::initWithEntities(Entity* source, Entity* target) {
    const int32_t sourceBone = PuppetRegistry::boneIndex("BoneLaunchpoint");
    const int32_t targetBone = PuppetRegistry::boneIndex("BoneRoot");
    // Null entities are refused, and so is an action that already has entities, which keeps a
    // second initialisation from rebinding it.
    if (source == nullptr || target == nullptr || mSource != nullptr || mTargetEntity != nullptr)
        return false;
    initWithDuration(FLT_MAX);
    mSource = source;
    mTargetEntity = target;
    mSourceBone = sourceBone;
    mTargetBone = targetBone;
    return true;
}

cocos2d::CCObject* ActionLinkEntities::copyWithZone(cocos2d::CCZone* zone) {
    std::unique_ptr<cocos2d::CCZone> ownZone;
    ActionLinkEntities* copy = cocos2d::ccCopyTarget<ActionLinkEntities>(zone, ownZone);
    CCActionInterval::copyWithZone(zone);
    // The copy receives the entities and bones only when both are set here and the copy has none
    // yet.
    if (mSource != nullptr && mTargetEntity != nullptr && copy->mSource == nullptr &&
        copy->mTargetEntity == nullptr) {
        copy->mSource = mSource;
        copy->mTargetEntity = mTargetEntity;
        copy->mSourceBone = mSourceBone;
        copy->mTargetBone = mTargetBone;
    }
    return copy;
}

void ActionLinkEntities::update(cocos2d::ccTime /*progress*/) {
    // The interval's progress is ignored; each update simply recomputes the beam from where the
    // entities are now.
    step(0.0f);
}

void ActionLinkEntities::step(cocos2d::ccTime /*dt*/) {
    CCNode* beam = getTarget();
    if (mSource == nullptr || mTargetEntity == nullptr || beam == nullptr)
        return;
    CCPoint from;
    CCPoint to;
    if (!endPoint(mSource, mSourceBone, CCPoint(0.0f, 0.0f), from) ||
        !endPoint(mTargetEntity, mTargetBone, CCPoint(0.0f, 20.0f), to))
        return;
    const CCPoint d(to.x - from.x, to.y - from.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const float width = beam->getContentSize().width;
    beam->setPosition(CCPoint(from.x + d.x * 0.5f, from.y + d.y * 0.5f));
    // atan2 gives radians; 57.29578 converts them to degrees. The sign is flipped because node
    // rotation turns clockwise, so d = (0, 100) gives -90.
    beam->setRotation(-std::atan2(d.y, d.x) * 57.29578f);
    if (width > 0.0f)
        beam->setScaleX((length + 2.0f * mExtraLength) / width);
    beam->setScaleY(1.0f);
}
