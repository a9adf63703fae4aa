/*
 * Builds and animates a tutorial speech bubble. load() reads the node's attributes, then adds a
 * retained background sprite to the parent. It places the sprite from its alignment, the scene's
 * top band and the rack's tiles, and gives it a label and an optional tap icon as children, all
 * made transparent. show() and hide() animate the bubble and each of its other parts from parts();
 * the destructor detaches and releases the bubble.
 */
#include "puzzle/PuzzleDialog.h"

#include "puzzle/PuzzleScriptNode.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/FontNames.h"
#include "content/LocalizedStrings.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCProtocols.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <cmath>

using namespace cocos2d;

namespace {

// first gives 0, last gives 1... no: first gives 0, last gives 2, and anything else, an absent
// value included, gives 1.
int32_t alignment(const std::string& value, const char* first, const char* last) {
    if (value == first)
        return 0;
    return value == last ? 2 : 1;
}

CCActionInterval* easedOut(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// The local player's rack tiles as drawn: every slot that holds one, a
// slot wide, from the rack's bottom to as high again as the rack above it
// (a unit's art stands over its slot; its puppet has no size to ask).
// Empty (0 x 0) without tiles.
CCRect rackTiles() {
    const Game* game = gCurrentGame;
    EntityGrid* rack = game != nullptr ? game->getGrid(cGridTileRack, -1) : nullptr;
    // A rack narrower than 2 slots gives an empty rect, since the spacing below is measured
    // between slots 0 and 1.
    if (rack == nullptr || rack->getWidth() < 2)
        return CCRect();
    const float spacing = std::fabs(rack->pointForCoords(GridSlot(1, 0), true).x -
                                    rack->pointForCoords(GridSlot(0, 0), true).x);
    const CCPoint origin = rack->getViewPosition();
    const float height = 2 * rack->getViewSize().height;
    float left = 0.0f;
    float right = 0.0f;
    // Only row 0 of the rack is scanned.
    for (int32_t x = 0; x < rack->getWidth(); ++x) {
        if (rack->getEntityIdAt(GridSlot(x, 0)) < 0)
            continue;
        const float centre = rack->pointForCoords(GridSlot(x, 0), true).x;
        // While right is not yet above left, no slot has been taken, so the first slot sets left
        // outright. For example, centres 100 and 150 with spacing 50 give 75..125, then 75..175.
        left = right > left ? std::min(left, centre - spacing / 2) : centre - spacing / 2;
        right = std::max(right, centre + spacing / 2);
    }
    // With no occupied slot, left and right both stay 0 and the rect is empty.
    if (right <= left || height <= 0.0f)
        return CCRect();
    return CCRect(left, origin.y, right - left, height);
}

// Gives way to the rack's tiles, which the hints point at and which a
// narrow board (the small and medium layouts') brings under a bubble at the
// bottom: a bubble at the right shrinks beside them (to half its size at
// least); otherwise it stands just above them, never above top.
void clearOfTheRack(CCPoint& centre, float& scale, const CCSize& size, int32_t hAlign,
                    float windowWidth, float top) {
    const CCRect tiles = rackTiles();
    const CCRect bubble(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                        size.height);
    // Nothing changes without tiles or when the bubble does not overlap them.
    if (tiles.size.width <= 0.0f || !CCRect::CCRectIntersectsRect(tiles, bubble))
        return;
    const float room = windowWidth - (tiles.origin.x + tiles.size.width);
    // A right-aligned bubble with room at least half its width shrinks to fit, with its right edge
    // at the window's edge and its bottom edge where it was. For example, width 400 and room 300
    // give scale 0.75 and centre x at the window width minus 150; room 150 falls through instead.
    if (hAlign == 2 && room >= size.width / 2) {
        scale = std::min(1.0f, room / size.width);
        centre.x = windowWidth - size.width * scale / 2;
        centre.y = bubble.origin.y + size.height * scale / 2;
        return;
    }
    // Otherwise the bubble is raised until its bottom meets the tiles' top, but never past top;
    // the max means it never moves down.
    const float above = tiles.origin.y + tiles.size.height + size.height / 2;
    centre.y = std::max(centre.y, std::min(above, top - size.height / 2));
}

} // namespace

PuzzleDialog::~PuzzleDialog() {
    if (mBubble != nullptr) {
        mBubble->removeFromParentAndCleanup(true);
        mBubble->release();
    }
}

bool PuzzleDialog::load(const PuzzleResultNode* node, CCNode* parent) {
    if (node == nullptr || parent == nullptr)
        return false;
    const PuzzleAttributes& attributes = node->mAttributes;
    mName = attributeText(attributes, "name");
    // tapToClose and showTapIcon are set only by the exact text "true".
    mTapToClose = attributeText(attributes, "tapToClose") == "true";
    mCloseTag = attributeText(attributes, "closeTag");
    mHAlign = alignment(attributeText(attributes, "hAlign"), "Left", "Right");
    mVAlign = alignment(attributeText(attributes, "vAlign"), "Top", "Bottom");
    mShowTapIcon = attributeText(attributes, "showTapIcon") == "true";
    mBackground = attributeText(attributes, "background");
    // "pcContents", when present, replaces the node's text even if it is empty.
    mContents =
        attributes.contains("pcContents") ? attributeText(attributes, "pcContents") : node->mText;
    // The text gets a wider margin when the tap icon takes a corner.
    const float margin = mShowTapIcon ? 20.0f : 10.0f;

    CCSprite* bubble =
        CCSprite::spriteWithFile(mBackground.empty() ? cDefaultBackground : mBackground.c_str());
    if (bubble == nullptr || bubble->getTexture() == nullptr)
        return false;
    mBubble = bubble;
    mBubble->retain();
    parent->addChild(mBubble);
    const CCSize size = mBubble->getContentSize();
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    // A bubble at the top stands below the players' banners.
    const float top =
        gGameScene != nullptr ? std::min(window.height, gGameScene->topBandBottom()) : window.height;
    // Indexed by alignment: left edge flush, centred, or right edge flush; under the top band,
    // centred, or bottom edge flush. For example, a 1024x768 window, a 400x200 bubble and top 700
    // give (824, 600) for right and top.
    const float x[] = {size.width / 2, window.width / 2, window.width - size.width / 2};
    const float y[] = {top - size.height / 2, window.height / 2, size.height / 2};
    mRestingPosition = CCPoint(x[mHAlign], y[mVAlign]);
    // This may lower mRestingScale and move the resting point.
    clearOfTheRack(mRestingPosition, mRestingScale, size, mHAlign, window.width, top);

    if (mShowTapIcon) {
        if (CCSprite* icon = CCSprite::spriteWithFile(cTapIcon)) {
            // The icon sits 18 units in from the bubble's top-right corner, at z 10 above the
            // label's z 1.
            icon->setPosition(CCPoint(size.width - 18, size.height - 18));
            mBubble->addChild(icon, 10);
            mIcon = icon;
        }
    }
    // The text box is inset by the margin on every side: a 400x200 bubble with the icon gives
    // 360x160.
    CCLabelTTF* label = CCLabelTTF::labelWithString(
        localizedCString(mContents), CCSize(size.width - 2 * margin, size.height - 2 * margin),
        CCTextAlignmentCenter, getDetailsFontName(), 26.0f, 12.0f, nullptr, nullptr);
    if (label != nullptr) {
        label->setColor(ccc3(0, 0, 0));
        label->setPosition(CCPoint(size.width / 2, size.height / 2));
        mBubble->addChild(label, 1);
        mLabel = label;
    }
    mBubble->setPosition(mRestingPosition);
    mBubble->setScale(mRestingScale);
    // The engine's opacity stays with the node it is set on: the text and
    // the icon are faded with the bubble, so a hidden bubble shows nothing.
    for (CCNode* part : parts())
        if (CCRGBAProtocol* rgba = ccRGBAProtocolOf(part))
            rgba->setOpacity(0);
    return true;
}

void PuzzleDialog::show() {
    if (mBubble == nullptr)
        return;
    mBubble->stopAllActions();
    // The bubble starts 100 units below its place at half its resting scale.
    mBubble->setPosition(CCPoint(mRestingPosition.x, mRestingPosition.y - 100));
    mBubble->setScale(0.5f * mRestingScale);
    mBubble->runAction(
        CCSpawn::actions(easedOut(CCMoveTo::actionWithDuration(cFadeTime, mRestingPosition)),
                         easedOut(CCScaleTo::actionWithDuration(cFadeTime, mRestingScale)),
                         easedOut(CCFadeIn::actionWithDuration(cFadeTime))));
    for (CCNode* part : parts()) {
        // The bubble is skipped because stopping its actions here would cancel the spawn just
        // started on it.
        if (part == mBubble)
            continue;
        part->stopAllActions();
        part->runAction(easedOut(CCFadeIn::actionWithDuration(cFadeTime)));
    }
}

void PuzzleDialog::hide() {
    if (mBubble == nullptr)
        return;
    mBubble->stopAllActions();
    // The bubble shrinks and fades in place, without moving.
    mBubble->runAction(CCSpawn::actionOneTwo(CCScaleTo::actionWithDuration(cFadeTime, 0.9f * mRestingScale),
                                             CCFadeOut::actionWithDuration(cFadeTime)));
    for (CCNode* part : parts()) {
        if (part == mBubble)
            continue;
        // Each child is faded with its own action, since it does not take on the bubble's opacity.
        part->stopAllActions();
        part->runAction(CCFadeOut::actionWithDuration(cFadeTime));
    }
}

std::vector<CCNode*> PuzzleDialog::parts() const {
    std::vector<CCNode*> nodes;
    // The parts come in the order bubble, label, icon; the null ones are left out.
    for (CCNode* node : {static_cast<CCNode*>(mBubble), static_cast<CCNode*>(mLabel),
                         static_cast<CCNode*>(mIcon)})
        if (node != nullptr)
            nodes.push_back(node);
    return nodes;
}
