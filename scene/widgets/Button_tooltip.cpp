/*
 * Supplies the button's side of the tooltip protocol. setTooltip stores the help image, title and
 * text, marks the button as kind 3 and registers it with gTooltipManager. buildTooltip later fills
 * the background it is given with a help panel built from those strings.
 */
#include "scene/widgets/Button.h"

#include "content/LocalizedStrings.h"
#include "rules/seams/HelpTooltip.h"
#include "scene/widgets/TooltipManager.h"

#include "platform/render/CCSprite.h"

using namespace cocos2d;

namespace {

// How far inside the image's corner the indicator's middle stands.
constexpr float cIndicatorInset = 6.0f;

} // namespace

CCPoint Button::getTooltipPosition() const {
    return getPosition();
}

CCPoint Button::getTooltipIndicatorPosition() const {
    const CCSize size = mSprite != nullptr ? mSprite->getContentSize() : CCSize(0, 0);
    const CCPoint at = getPosition();
    // With no sprite, or an image no larger than twice the inset, the indicator sits at the
    // button's position.
    if (size.width <= 2 * cIndicatorInset || size.height <= 2 * cIndicatorInset)
        return at;
    // A 100 by 60 image at scale 1 puts the indicator 44 to the right of the position and 24 above
    // it; the button's scale stretches these offsets.
    return CCPoint(at.x + (size.width / 2 - cIndicatorInset) * getScaleX(),
                   at.y + (size.height / 2 - cIndicatorInset) * getScaleY());
}

void Button::setTooltip(const std::string& image, const std::string& title,
                        const std::string& text) {
    mTooltipImage = image;
    mTooltipTitle = title;
    mTooltipText = text;
    mTooltipKind = 3;
    showTooltipIndicator();
    gTooltipManager.addTarget(this);
}

void Button::buildTooltip(CCNode* background) {
    if (background == nullptr || mTooltipImage.empty())
        return;
    buildHelpTooltip(background, mTooltipImage.c_str(), mTooltipTitle.c_str(),
                     localizedCString("Button"), mTooltipText.c_str());
}
