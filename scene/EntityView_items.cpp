// An entity view's equipment (animations, layers, dual wield, the items'
// own nodes on the unit) and the two beams of an ongoing link.

#include "scene/EntityView.h"

#include "scene/ActionLinkEntities.h"
#include "scene/GameScene.h"
#include "scene/widgets/HealingBeamSprite.h"

#include "content/protos/ProtoEntity.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCProtocols.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"

using cocos2d::CCNode;
using cocos2d::CCPoint;

namespace {

// Looked up on each use: the registry's names may be cleared (tests).
int32_t linkCategory() {
    return PuppetRegistry::categoryIndex("link");
}

// A beam of the link art in the owner's colour at the entity's square, 10 down.
HealingBeamSprite* makeBeam(const std::string& file, float speed, const Entity& entity) {
    // The beam starts with the single reference new gives it, which the view keeps until hideLink
    // releases it or hands it to the scene.
    auto* beam = new HealingBeamSprite();
    beam->initWithFile(file);
    beam->mSpeed = speed;
    beam->mColor = entity.getTeamColor();
    // On a grid the beam starts at its square's centre, otherwise at the view's position; either
    // way it then drops 10.
    CCPoint at = entity.mGrid != nullptr ? entity.mGrid->pointForCoords(entity.mSlot, true)
                                         : entity.getViewPosition();
    at.y -= 10.0f;
    beam->setPosition(at);
    beam->setOpacity(255);
    return beam;
}

} // namespace

// Needs both the item's and the owner's protos. With animate and a loaded puppet, the equip
// animation plays once and then blends into the resolved follow-up, or into none when the item
// gives −1.
void EntityView::applyEquipment(const ProtoEntity* item, bool animate) {
    Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    if (item == nullptr || proto == nullptr)
        return;
    PuppetInstance* node = hasLoadedPuppet() ? puppet() : nullptr;
    if (animate && item->mEquipAnim >= 0 && node != nullptr) {
        const int32_t next = item->mBlendAnimFromEquip == -1
                                 ? -1
                                 : owner->resolveAnimationState(item->mBlendAnimFromEquip, false);
        node->runAction(PuppetAnimAction::actionWithAnim(item->mEquipAnim, false, 0.0f, -1.0f, next,
                                                         PuppetInstance::cDefaultBlend, node));
    }
    // The category is both added to the puppet and recorded, so removeEquipment and
    // rebuildEquipmentDisplay can take it off again.
    if (item->mEquipCategory >= 0 && node != nullptr) {
        node->addCategory(item->mEquipCategory);
        mEquipCategories.push_back(item->mEquipCategory);
    }
    // Dual wield turns on only when both owner and item allow it.
    if (proto->mCanDualWield && item->mCanDualWield)
        mDualWield = 1;
    // The item's buff aura is shown here; removeEquipment does not hide it.
    if (item->mBuffInfo && item->mBuffInfo->mAuraType != -1)
        showAura(item->mBuffInfo->mAuraType, animate, 0.0f, false);
}

// Reverses applyEquipment; the unequip animation is skipped while the owner is knocked out.
void EntityView::removeEquipment(const ProtoEntity* item) {
    Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    if (item == nullptr || proto == nullptr)
        return;
    PuppetInstance* node = hasLoadedPuppet() ? puppet() : nullptr;
    if (item->mUnequipAnim >= 0 && owner->mState != cStateKnockedOut && node != nullptr) {
        const int32_t next = item->mBlendAnimFromEquip == -1
                                 ? -1
                                 : owner->resolveAnimationState(item->mBlendAnimFromEquip, false);
        node->runAction(PuppetAnimAction::actionWithAnim(
            item->mUnequipAnim, false, 0.0f, -1.0f, next, PuppetInstance::cDefaultBlend, node));
    }
    if (item->mEquipCategory >= 0 && node != nullptr) {
        node->removeCategory(item->mEquipCategory);
        // std::erase drops every recorded copy, so when two items added the same category,
        // removing one clears both records and the layer.
        std::erase(mEquipCategories, item->mEquipCategory);
    }
    // The flag goes off on removing any item that can dual wield; rebuildEquipmentDisplay sets it
    // again from what remains.
    if (proto->mCanDualWield && item->mCanDualWield)
        mDualWield = 0;
}

// Rebuilds from the inventory without animation: recorded layers and dual wield are cleared, then
// each filled slot is applied in slot order, and empty slots are skipped.
void EntityView::rebuildEquipmentDisplay() {
    const Entity* owner = entity();
    if (owner == nullptr)
        return;
    // The layers the items set go, then the items carried now set theirs.
    if (PuppetInstance* node = hasLoadedPuppet() ? puppet() : nullptr)
        for (int32_t category : mEquipCategories)
            node->removeCategory(category);
    mEquipCategories.clear();
    mDualWield = 0;
    if (owner->mInventory != nullptr)
        for (int32_t i = 0; i < owner->mInventory->getSlotCount(); ++i)
            if (const Entity* item = owner->mInventory->getEntityAtIndex(i))
                applyEquipment(item->getProto(), false);
}

// A puppet view places the item's node at its content's centre, a sprite view at its anchor point,
// both then shifted by the icon offset. Example: content 100 by 200 with anchor (0.5, 0) gives
// (50, 0) for a sprite and (50, 100) for a puppet; an offset of (5, −3) then moves the point by
// that amount.
void EntityView::attachEquipmentSprite(int32_t itemId, bool animate) {
    const Entity* owner = entity();
    Entity* item =
        owner != nullptr && owner->mGame != nullptr ? owner->mGame->getEntity(itemId) : nullptr;
    const ProtoEntity* itemProto = item != nullptr ? item->getProto() : nullptr;
    if (mNode == nullptr || itemProto == nullptr || !itemProto->mHelperIconInfo)
        return;
    const cocos2d::CCSize size = mNode->getContentSize();
    const CCPoint anchor = mNode->getAnchorPoint();
    CCPoint at = hasLoadedPuppet() ? CCPoint(size.width / 2.0f, size.height / 2.0f)
                                   : CCPoint(anchor.x * size.width, anchor.y * size.height);
    // An item without a link is linked at that point first, so it has a node to move.
    if (!item->hasLink())
        item->linkAt(at);
    const CocosEntityLink* itemView = item->getEntityLink();
    CCNode* itemNode = itemView != nullptr ? itemView->getMainNode() : nullptr;
    if (itemNode == nullptr)
        return;
    // The retain keeps the node alive between leaving its old parent and joining this one;
    // removing without cleanup keeps its actions.
    itemNode->retain();
    itemNode->removeFromParentAndCleanup(false);
    mNode->addChild(itemNode, cEquipmentZOrder);
    itemNode->release();
    const HelperIconInfo& icon = *itemProto->mHelperIconInfo;
    at.x += icon.mOffset.x;
    at.y += icon.mOffset.y;
    // The animated path fades in from the node's current opacity; the direct path stops all
    // actions, which also ends a fade-out from hideEquipmentSprite, and sets full opacity at once.
    if (animate) {
        itemNode->setIsVisible(true);
        itemNode->setPosition(at);
        itemNode->setScale(icon.mScale);
        itemNode->runAction(cocos2d::CCFadeTo::actionWithDuration(0.1f, 255));
    } else {
        if (cocos2d::CCRGBAProtocol* colored = cocos2d::ccRGBAProtocolOf(itemNode))
            colored->setOpacity(255);
        itemNode->setIsVisible(true);
        itemNode->setScale(icon.mScale);
        itemNode->stopAllActions();
        itemNode->setPosition(at);
    }
}

// Fades out the node of each item in the owner's inventory; each node stays a child of the unit.
void EntityView::hideEquipmentSprites() {
    const Entity* owner = entity();
    if (owner == nullptr || owner->mInventory == nullptr)
        return;
    for (int32_t i = 0; i < owner->mInventory->getSlotCount(); ++i)
        if (const Entity* item = owner->mInventory->getEntityAtIndex(i))
            hideEquipmentSprite(item->mId);
}

// Only an item found in the owner's inventory is touched: it fades to 0 over 0.1 and is then
// hidden.
void EntityView::hideEquipmentSprite(int32_t itemId) {
    const Entity* owner = entity();
    if (owner == nullptr || owner->mInventory == nullptr)
        return;
    for (int32_t i = 0; i < owner->mInventory->getSlotCount(); ++i) {
        const Entity* item = owner->mInventory->getEntityAtIndex(i);
        const CocosEntityLink* view =
            item != nullptr && item->mId == itemId ? item->getEntityLink() : nullptr;
        if (CCNode* node = view != nullptr ? view->getMainNode() : nullptr)
            node->runAction(cocos2d::CCSequence::actions(
                cocos2d::CCFadeTo::actionWithDuration(0.1f, 0), cocos2d::CCHide::action()));
    }
}

// A null target is recorded as −1, and its beams get no link action, so they stay at the owner's
// square.
void EntityView::showLink(Entity* target, bool animate) {
    Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    if (proto == nullptr)
        return;
    const int32_t targetId = target != nullptr ? target->mId : -1;
    // A change of target hides the old beams with the same animate flag before the art checks, so
    // an entity lacking link art or an ongoing attack or heal ends up with no beams.
    if (mLinkBeam != nullptr && mLinkBeam2 != nullptr) {
        // The beams already shown stay when they reach that target.
        if (targetId == mLinkTarget)
            return;
        hideLink(nullptr, animate);
    }
    if (proto->mLinkArt.empty() || (!proto->mOngoingAttack && !proto->mOngoingHeal))
        return;
    // The two beams move at 0.75 and 0.5 and sit at z 100 and 101, so the second draws over the
    // first.
    mLinkBeam = makeBeam(proto->mLinkArt.str(), 0.75f, *owner);
    mLinkBeam2 = makeBeam(proto->mLinkArt2.str(), 0.5f, *owner);
    mLinkTarget = targetId;
    // Without a scene node the beams are made but not added to any parent.
    if (gGameScene != nullptr && gGameScene->getSceneNode() != nullptr) {
        gGameScene->getSceneNode()->addChild(mLinkBeam, 100);
        gGameScene->getSceneNode()->addChild(mLinkBeam2, 101);
    }
    if (target != nullptr)
        for (HealingBeamSprite* beam : {mLinkBeam, mLinkBeam2}) {
            // Each beam gets its own link action, stretched 10 further than the distance between
            // the entities.
            ActionLinkEntities* link = ActionLinkEntities::actionWithEntities(owner, target);
            link->mExtraLength = 10.0f;
            if (animate)
                beam->runAction(
                    cocos2d::CCSpawn::actions(link, cocos2d::CCFadeIn::actionWithDuration(0.5f)));
            else
                beam->runAction(link);
        }
    // Only a unit with a loaded puppet gets the link layer; hideLink removes it under the same
    // test.
    if (proto->mType == cEntityUnit && hasLoadedPuppet())
        puppet()->addCategory(linkCategory());
}

// Does nothing unless both beams exist; the target argument is not read.
void EntityView::hideLink(Entity* /*target*/, bool animate) {
    if (mLinkBeam == nullptr || mLinkBeam2 == nullptr)
        return;
    GameScene* scene = dynamic_cast<GameScene*>(gGameScene);
    for (HealingBeamSprite** beam : {&mLinkBeam, &mLinkBeam2}) {
        // Animated, the link action stops and the beam fades over 0.5; otherwise it is removed and
        // released at once. Either way the pointer is cleared, so showLink sees no beams.
        if (animate) {
            (*beam)->stopAllActions();
            (*beam)->runAction(cocos2d::CCFadeOut::actionWithDuration(0.5f));
            // The scene's effect list takes the view's reference and drops
            // the beam once its fade ends.
            if (scene != nullptr)
                scene->addEffect(*beam);
            else
                (*beam)->release();
            *beam = nullptr;
        } else {
            (*beam)->removeFromParentAndCleanup(true);
            (*beam)->release();
            *beam = nullptr;
        }
    }
    // −1 is also the id showLink records for a null target.
    mLinkTarget = -1;
    const Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    if (proto != nullptr && proto->mType == cEntityUnit && hasLoadedPuppet())
        puppet()->removeCategory(linkCategory());
}
