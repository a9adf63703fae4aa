/*
 * Builds the view of a player's tile rack. When both a scene and an owner exist, attach makes a
 * civ-specific rack sprite centred on the position and attaches the grid at the sprite's
 * lower-left corner. Otherwise the art size stays zero, so the grid lands on the position
 * unchanged. setTilesVisible shows or hides the main node of each entity sitting in a rack slot.
 */
#include "rules/links/CocosTileRackLink.h"

#include "rules/entity/Entity.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/links/CurrentCiv.h"

#include "platform/render/CCSprite.h"

using namespace cocos2d;

namespace {

constexpr int cRackZOrder = 5;

} // namespace

CocosTileRackLink::CocosTileRackLink(TileRack* owner) : CocosEntityGridLink(owner) {
    mCellSize = CCSize(49.0f, 42.0f);
}

CocosTileRackLink::~CocosTileRackLink() {
    dropNode(mSprite);
    mNode = nullptr;
}

bool CocosTileRackLink::attach(const CCPoint& position, const CCSize& size) {
    CCNode* scene = sceneNode();
    CCSize art(0.0f, 0.0f);
    if (scene != nullptr && mOwner != nullptr) {
        mSprite =
            CCSprite::spriteWithFile(currentPlayerIsKx4a() ? "TileRackKX4.png" : "TileRack.png");
        mSprite->retain();
        mSprite->setPosition(position);
        scene->addChild(mSprite, cRackZOrder);
        mNode = mSprite;
        art = mSprite->getContentSize();
    }
    // For example, a 98 x 84 sprite at (200, 100) puts the grid at (151, 58).
    return CocosEntityGridLink::attach(
        CCPoint(position.x - art.width / 2, position.y - art.height / 2), size);
}

void CocosTileRackLink::setTilesVisible(bool visible) {
    const auto* rack = dynamic_cast<TileRack*>(mOwner);
    if (rack == nullptr)
        return;
    // Empty slots, entities without a link and links without a main node are all skipped.
    for (int32_t i = 0; i < rack->getSlotCount(); ++i) {
        const Entity* entity = rack->getEntityAtIndex(i);
        const CocosEntityLink* view = entity != nullptr ? entity->getEntityLink() : nullptr;
        if (CCNode* node = view != nullptr ? view->getMainNode() : nullptr)
            node->setIsVisible(visible);
    }
}
