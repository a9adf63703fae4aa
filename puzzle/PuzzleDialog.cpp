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

using namespace cocos2d;

namespace {

int32_t alignment(const std::string& value, const char* first, const char* last) {
    if (value == first)
        return 0;
    return value == last ? 2 : 1;
}

CCActionInterval* easedOut(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// The height at which a bubble of that size, centred at the point, leaves
// the local player's rack clear: the hints point at its tiles, which a
// narrow board (the medium layout's) brings under a bubble at the bottom.
// Lifted just above the tiles, never above top.
float clearOfTheRack(const CCPoint& centre, const CCSize& size, float top) {
    const Game* game = gCurrentGame;
    EntityGrid* rack = game != nullptr ? game->getGrid(cGridTileRack, -1) : nullptr;
    if (rack == nullptr)
        return centre.y;
    // The tiles as drawn: a unit's art stands above its slot, about as high
    // again as the rack (its puppet has no size of its own to ask).
    const CCPoint origin = rack->getViewPosition();
    const CCSize extent = rack->getViewSize();
    const CCRect tiles(origin.x, origin.y, extent.width, 2 * extent.height);
    if (tiles.size.width <= 0.0f || tiles.size.height <= 0.0f)
        return centre.y;
    const CCRect bubble(centre.x - size.width / 2, centre.y - size.height / 2, size.width,
                        size.height);
    if (!CCRect::CCRectIntersectsRect(tiles, bubble))
        return centre.y;
    const float above = tiles.origin.y + tiles.size.height + size.height / 2;
    return std::max(centre.y, std::min(above, top - size.height / 2));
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
    mTapToClose = attributeText(attributes, "tapToClose") == "true";
    mCloseTag = attributeText(attributes, "closeTag");
    mHAlign = alignment(attributeText(attributes, "hAlign"), "Left", "Right");
    mVAlign = alignment(attributeText(attributes, "vAlign"), "Top", "Bottom");
    mShowTapIcon = attributeText(attributes, "showTapIcon") == "true";
    mBackground = attributeText(attributes, "background");
    mContents =
        attributes.contains("pcContents") ? attributeText(attributes, "pcContents") : node->mText;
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
    const float x[] = {size.width / 2, window.width / 2, window.width - size.width / 2};
    const float y[] = {top - size.height / 2, window.height / 2, size.height / 2};
    mRestingPosition = CCPoint(x[mHAlign], y[mVAlign]);
    mRestingPosition.y = clearOfTheRack(mRestingPosition, size, top);

    if (mShowTapIcon) {
        if (CCSprite* icon = CCSprite::spriteWithFile(cTapIcon)) {
            icon->setPosition(CCPoint(size.width - 18, size.height - 18));
            mBubble->addChild(icon, 10);
            mIcon = icon;
        }
    }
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
    mBubble->setPosition(CCPoint(mRestingPosition.x, mRestingPosition.y - 100));
    mBubble->setScale(0.5f);
    mBubble->runAction(
        CCSpawn::actions(easedOut(CCMoveTo::actionWithDuration(cFadeTime, mRestingPosition)),
                         easedOut(CCScaleTo::actionWithDuration(cFadeTime, 1.0f)),
                         easedOut(CCFadeIn::actionWithDuration(cFadeTime))));
    for (CCNode* part : parts()) {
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
    mBubble->runAction(CCSpawn::actionOneTwo(CCScaleTo::actionWithDuration(cFadeTime, 0.9f),
                                             CCFadeOut::actionWithDuration(cFadeTime)));
    for (CCNode* part : parts()) {
        if (part == mBubble)
            continue;
        part->stopAllActions();
        part->runAction(CCFadeOut::actionWithDuration(cFadeTime));
    }
}

std::vector<CCNode*> PuzzleDialog::parts() const {
    std::vector<CCNode*> nodes;
    for (CCNode* node : {static_cast<CCNode*>(mBubble), static_cast<CCNode*>(mLabel),
                         static_cast<CCNode*>(mIcon)})
        if (node != nullptr)
            nodes.push_back(node);
    return nodes;
}
