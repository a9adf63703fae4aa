/*
 * Lays out a help tooltip panel on a layer, from top to bottom. A portrait at half scale is pinned
 * 7 units in from the top-left corner. The title, and a kind line when one is given, are centred
 * in the width to the right of the portrait. Below them come a separator image and a help text box
 * anchored at its top-left that fills the rest of the panel. The label and sprite helpers create,
 * place and add each piece, and the two shadow getters hand out shared shadow settings that last
 * for the whole program.
 */
#include "rules/seams/HelpTooltip.h"

#include "content/FontNames.h"

#include "platform/render/CCSprite.h"

#include <string_view>

using namespace cocos2d;

const DropShadowInfo& tooltipTitleShadow() {
    // The shadow is built on the first call and then kept, so every caller gets a reference to the
    // same object.
    static const DropShadowInfo shadow(0.9f, 0.9f, 0.75f, 0.0f, 1.5f);
    return shadow;
}

const DropShadowInfo& tooltipTextShadow() {
    static const DropShadowInfo shadow(0.4f, 0.6f, 0.75f, 0.0f, 1.5f);
    return shadow;
}

CCLabelTTF* addTooltipLabel(CCNode* parent, const char* initial, const char* text,
                            const CCSize& box, CCImage::ETextAlign alignment, float size,
                            float smallest, const DropShadowInfo& shadow, const CCPoint& position,
                            int z) {
    // The label is created with the initial string, and its string is replaced only when text is
    // non-null. The help label uses this to start from a fixed initial string.
    CCLabelTTF* label = CCLabelTTF::labelWithString(initial, box, alignment, getDetailsFontName(),
                                                    size, smallest, &shadow);
    if (text != nullptr)
        label->setString(text);
    label->setPosition(position);
    parent->addChild(label, z);
    return label;
}

CCSprite* addTooltipSprite(CCNode* parent, const char* image, const CCPoint& anchor,
                           const CCPoint& position) {
    CCSprite* sprite = CCSprite::spriteWithFile(image);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    parent->addChild(sprite, 1);
    return sprite;
}

void buildHelpTooltip(CCNode* layer, const char* portrait, const char* title, const char* kind,
                      const char* text) {
    if (layer == nullptr)
        return;
    const float width = layer->getContentSize().width;
    const float height = layer->getContentSize().height;
    const CCImage::ETextAlign centre = CCLabelTTF::alignmentOf(CCTextAlignmentCenter);

    CCSprite* picture =
        addTooltipSprite(layer, portrait, CCPoint(0.0f, 1.0f), CCPoint(7.0f, height - 7.0f));
    picture->setScale(0.5f);
    // The content width is halved to match the 0.5 scale, so this is the width the portrait takes
    // on screen.
    const float pictureWidth = picture->getContentSize().width / 2;
    // This centres the header lines between the portrait's right edge and the layer's right edge.
    // For example, a width of 300 and a portrait 100 wide (50 at this scale) give 57 + (300 - 57)
    // / 2 = 178.5.
    const float centreX = 7.0f + pictureWidth + (width - 7.0f - pictureWidth) / 2;

    addTooltipLabel(layer, title, nullptr, CCSize(142, 22), centre, 22.0f, 12.0f,
                    tooltipTitleShadow(), CCPoint(centreX, height - 18.0f))
        ->setColor(ccc3(255, 255, 220));

    if (!std::string_view(kind).empty())
        addTooltipLabel(layer, kind, nullptr, CCSize(142, 18), centre, 14.0f, 8.0f,
                        tooltipTextShadow(), CCPoint(centreX, height - 37.0f))
            ->setColor(ccc3(220, 220, 220));

    CCSprite* separator = addTooltipSprite(layer, "HelpTooltip_Separator.png", CCPoint(0.5f, 0.5f),
                                           CCPoint(0.0f, height - 50.0f));
    // The separator's width is known only after the sprite exists, so it is placed a second time
    // with its left edge 55 units in. For example, a 200-wide image gets x 155.
    separator->setPosition(CCPoint(separator->getContentSize().width / 2 + 55.0f, height - 50.0f));

    CCLabelTTF* help = addTooltipLabel(
        layer, "<help text>", text, CCSize(width - 30.0f, height - 85.0f), CCImage::kAlignTopLeft,
        16.0f, -1.0f, tooltipTextShadow(), CCPoint(15.0f, height - 70.0f));
    // With a top-left anchor the label's top sits at height - 70. The box height of height - 85
    // then ends 15 units above the bottom, and the box width of width - 30 leaves 15 units on each
    // side.
    help->setAnchorPoint(CCPoint(0.0f, 1.0f));
}
