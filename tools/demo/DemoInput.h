#pragma once

// A person's mouse for tarnwick-demo runs: events pushed into SDL's queue
// for the main window, where the shell takes them as it takes real input
// (the page first, then, while the game view shows, the board).

#include "platform/engine/CCGeometry.h"

#include <cstdint>

namespace cocos2d {
class CCNode;
}

// The window pixel (x from the left, y from the top) of a point of a
// node's space.
void windowPixel(const cocos2d::CCNode* space, const cocos2d::CCPoint& point, int& x, int& y);

// A left-button event at a window pixel: SDL_MOUSEBUTTONDOWN,
// SDL_MOUSEMOTION (with the button held) or SDL_MOUSEBUTTONUP.
void pushMouse(uint32_t type, int x, int y);
// A left click: press and release.
void pushClick(int x, int y);
// The window's focus gained.
void pushFocus();
// The main window's SDL id, 0 without a window.
uint32_t mainWindowId();
