#pragma once

// The raised look of notices and questions in the header font: a soft drop
// shadow and a gold outline, the fill white or running through three colours
// from top to bottom (stops at 0.1, 0.6 and 1.0).

#include "platform/render/CCLabelTTF.h"

inline cocos2d::DropShadowInfo headerTextShadow() {
    return cocos2d::DropShadowInfo(1.0f, 1.0f, 0.9f, 0.0f, 2.0f);
}

inline cocos2d::OutlineFillInfo headerTextOutline() {
    return cocos2d::OutlineFillInfo(cocos2d::ccColor4B{153, 146, 64, 255}, 0.5f,
                                    cocos2d::ccColor4B{255, 255, 255, 255});
}

inline cocos2d::OutlineFillInfo headerTextOutline(const cocos2d::ccColor4B& top,
                                                  const cocos2d::ccColor4B& middle,
                                                  const cocos2d::ccColor4B& bottom) {
    cocos2d::OutlineFillInfo outline = headerTextOutline();
    outline.gradient.addColor(top, 0.1f);
    outline.gradient.addColor(middle, 0.6f);
    outline.gradient.addColor(bottom, 1.0f);
    return outline;
}

// Scales a text node down (never up) so that its content fits the room: a
// long notice or translation stays inside the scene.
inline void fitInto(cocos2d::CCNode* text, const cocos2d::CCSize& room) {
    if (text == nullptr)
        return;
    const cocos2d::CCSize size = text->getContentSize();
    float scale = 1.0f;
    if (size.width > room.width && size.width > 0.0f)
        scale = room.width / size.width;
    if (size.height * scale > room.height && size.height > 0.0f)
        scale = room.height / size.height;
    text->setScale(scale);
}
