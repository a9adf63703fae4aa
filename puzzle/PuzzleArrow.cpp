/*
 * Builds a tutorial arrow and animates it. load() finds the target point with targetPoint(), picks
 * a Pose by orientation and puts the retained sprite, still transparent, at its resting place on
 * the parent. show() and hide() run fade and bob actions from that place, and the destructor
 * detaches the sprite and releases it.
 */
#include "puzzle/PuzzleArrow.h"

#include "puzzle/PuzzleScriptNode.h"

#include "scene/GameScene.h"

#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/render/CCSprite.h"

#include <array>
#include <cstdlib>
#include <string>

using namespace cocos2d;

namespace {

// Anything other than these three exact names, an empty or absent value included, gives cDown.
int32_t orientationFor(const std::string& value) {
    if (value == "Up")
        return PuzzleArrow::cUp;
    if (value == "Right")
        return PuzzleArrow::cRight;
    if (value == "Left")
        return PuzzleArrow::cLeft;
    return PuzzleArrow::cDown;
}

// By orientation: the rotation that points the image that way, and the
// offset from the target to the tip at rest.
struct Pose {
    float mRotation;
    CCPoint mOffset;
};
// The table is indexed by Orientation (cUp 0, cRight 1, cDown 2, cLeft 3). The sprite's anchor (1,
// 0.5) is its tip. Each pose turns the sprite to face the target and sets it 20 units back on the
// far side; cRight, for example, has no rotation and sits 20 units left of the target.
const std::array<Pose, 4> cPoses = {Pose{-90.0f, CCPoint(0, -20)}, Pose{0.0f, CCPoint(-20, 0)},
                                    Pose{90.0f, CCPoint(0, 20)}, Pose{180.0f, CCPoint(20, 0)}};

} // namespace

PuzzleArrow::~PuzzleArrow() {
    // Detaching first and then releasing balances the retain taken in load.
    if (mSprite != nullptr) {
        mSprite->removeFromParentAndCleanup(true);
        mSprite->release();
    }
}

CCPoint PuzzleArrow::targetPoint(const PuzzleResultNode& node) {
    const PuzzleAttributes& attributes = node.mAttributes;
    // "grid" is checked before "uiElement", so a node with both points at the square. The value
    // "GameBoard" picks the board; any other value picks the tile rack.
    if (attributes.contains("grid")) {
        if (gCurrentGame == nullptr)
            return CCPoint(0, 0);
        const int32_t type =
            attributeText(attributes, "grid") == "GameBoard" ? cGridGameBoard : cGridTileRack;
        EntityGrid* grid = gCurrentGame->getGrid(type, -1);
        if (grid == nullptr)
            return CCPoint(0, 0);
        // atoi turns an absent or non-numeric slot into 0.
        const int32_t x = std::atoi(attributeText(attributes, "slotX").c_str());
        const int32_t y = std::atoi(attributeText(attributes, "slotY").c_str());
        return grid->pointForCoords(GridSlot(x, y), true);
    }
    if (attributes.contains("uiElement")) {
        if (gCurrentGame == nullptr)
            return CCPoint(0, 0);
        // A control can only be found when the current scene is a GameScene; otherwise the target
        // is the origin.
        const auto* scene = dynamic_cast<const GameScene*>(gGameScene);
        return scene != nullptr ? scene->getControlPosition(attributeText(attributes, "uiElement"))
                                : CCPoint(0, 0);
    }
    return CCPoint(0, 0);
}

bool PuzzleArrow::load(const PuzzleResultNode* node, CCNode* parent) {
    if (node == nullptr || parent == nullptr)
        return false;
    const CCPoint target = targetPoint(*node);
    // The target and orientation are stored even when the sprite then fails to load.
    mTarget = target;
    mOrientation = orientationFor(attributeText(node->mAttributes, "orientation"));
    CCSprite* sprite = CCSprite::spriteWithFile(cImage);
    if (sprite == nullptr || sprite->getTexture() == nullptr)
        return false;
    mSprite = sprite;
    // The sprite is retained so it stays alive as long as this arrow, whatever its parent does.
    mSprite->retain();
    parent->addChild(mSprite, 1);
    mSprite->setAnchorPoint(CCPoint(1.0f, 0.5f));
    // orientationFor only returns 0 to 3, so the index is always within cPoses.
    const Pose& pose = cPoses[size_t(mOrientation)];
    mSprite->setRotation(pose.mRotation);
    mOffset = pose.mOffset;
    // For example, target (100, 200) with cUp gives a resting position of (100, 180).
    mRestingPosition = CCPoint(target.x + mOffset.x, target.y + mOffset.y);
    mSprite->setPosition(mRestingPosition);
    // The arrow stays invisible until show().
    mSprite->setOpacity(0);
    return true;
}

void PuzzleArrow::show() {
    if (mSprite == nullptr)
        return;
    // Snapping back to the resting place means a repeated show() never starts from the middle of a
    // bob.
    mSprite->setPosition(mRestingPosition);
    mSprite->stopAllActions();
    mSprite->runAction(CCFadeIn::actionWithDuration(0.15f));
    const CCPoint back(-mOffset.x, -mOffset.y);
    // Moving by mOffset again goes further from the target: for cUp, from (100, 180) to (100, 160)
    // over 0.5 s, then back over 0.5 s.
    mSprite->runAction(CCRepeatForever::actionWithAction(CCSequence::actionOneTwo(
        CCEaseOut::actionWithAction(CCMoveBy::actionWithDuration(0.5f, mOffset), 2.0f),
        CCEaseIn::actionWithAction(CCMoveBy::actionWithDuration(0.5f, back), 2.0f))));
}

void PuzzleArrow::hide() {
    if (mSprite == nullptr)
        return;
    // Stopping the actions freezes the bob where it is, so the fade-out happens on the spot.
    mSprite->stopAllActions();
    mSprite->runAction(CCFadeOut::actionWithDuration(0.15f));
}
