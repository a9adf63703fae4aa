#include "DemoInput.h"

#include "shell/ShellState.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCNode.h"
#include "platform/render/CCEGLView.h"

#include <SDL.h>

void windowPixel(const cocos2d::CCNode* space, const cocos2d::CCPoint& point, int& x, int& y) {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const cocos2d::CCPoint ui = director->convertToUI(space->convertToWorldSpace(point));
    const float scale = director->getContentScaleFactor();
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    x = int(ui.x * scale) + (view != nullptr ? view->getTranslateX() : 0);
    y = int(ui.y * scale) + (view != nullptr ? view->getTranslateY() : 0);
}

uint32_t mainWindowId() {
    return gMainWindow != nullptr ? SDL_GetWindowID(gMainWindow) : 0;
}

void pushFocus() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = mainWindowId();
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
}

void pushMouse(uint32_t type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = mainWindowId();
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = mainWindowId();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

void pushClick(int x, int y) {
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(SDL_MOUSEBUTTONUP, x, y);
}
