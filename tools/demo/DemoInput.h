#pragma once

// A person's input for the menu page of a tarnwick-demo run, pushed into
// SDL's queue, where the shell takes it as it takes the real mouse and
// keys: the window's focus, a left click at a page pixel, a key pressed and
// released (with its modifiers) and typed text.

#include "platform/engine/CCGeometry.h"

#include <SDL.h>

#include <cstdint>
#include <string>

namespace cocos2d {
class CCNode;
}

void pushFocus();
void pushClick(int x, int y);
// A left-button event at a window pixel: SDL_MOUSEBUTTONDOWN,
// SDL_MOUSEMOTION (with the button held) or SDL_MOUSEBUTTONUP.
void pushMouse(uint32_t type, int x, int y);
void pushKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers = KMOD_NONE);
// In pieces that fit an SDL text event, never splitting a character.
void pushText(const std::string& text);

// The window pixel (x from the left, y from the top) of a point of a
// node's space.
void windowPixel(const cocos2d::CCNode* space, const cocos2d::CCPoint& point, int& x, int& y);
