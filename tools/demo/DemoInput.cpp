/*
 * Builds synthetic SDL events and pushes them into SDL's queue, each addressed to the main
 * window's id, so the shell handles them as it handles real input. A click or a key fills one
 * event, then pushes it twice: first as the down event, then as the up event, with only the type
 * and state changed. Text is cut into chunks that each fit one SDL text event. windowPixel turns a
 * point in a node's space into the window pixel that these events carry.
 */
#include "DemoInput.h"

#include "shell/app/ShellState.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCNode.h"
#include "platform/render/CCEGLView.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t windowId() {
    // The id is 0 while no main window exists, so the events then name no window.
    return gMainWindow != nullptr ? SDL_GetWindowID(gMainWindow) : 0;
}

} // namespace

void pushFocus() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId();
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
}

void pushClick(int x, int y) {
    SDL_Event event{};
    event.button.windowID = windowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    // One struct serves both pushes because SDL_PushEvent copies the event into the queue, so
    // rewriting type and state afterwards leaves the queued down event as it was.
    for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event.type = type;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
}

void pushKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers) {
    SDL_Event event{};
    event.key.windowID = windowId();
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    for (const uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
}

void pushText(const std::string& text) {
    // One byte of the text field stays free for the terminating zero, which the zero-initialised
    // event already holds.
    constexpr size_t room = sizeof(SDL_TextInputEvent::text) - 1;
    for (size_t at = 0; at < text.size();) {
        size_t size = std::min(room, text.size() - at);
        // Moves the cut back over UTF-8 continuation bytes (10xxxxxx) so no character is split
        // between two events. For example, if a two-byte character starts at the last byte that
        // fits, size drops by one and that character begins the next chunk; size > 1 keeps each
        // chunk at least one byte long.
        while (size > 1 && at + size < text.size() && (text[at + size] & 0xC0) == 0x80)
            --size;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = windowId();
        std::memcpy(event.text.text, text.data() + at, size);
        SDL_PushEvent(&event);
        at += size;
    }
}

void pushMouse(uint32_t type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = windowId();
        // The left-button mask makes the motion read as a drag with the button held.
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = windowId();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// Converts the point from the node's space to world space, then to UI coordinates (origin at the
// top left), scales by the content scale factor to get pixels, and adds the view's translation, or
// 0 when there is no view.
void windowPixel(const cocos2d::CCNode* space, const cocos2d::CCPoint& point, int& x, int& y) {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const cocos2d::CCPoint ui = director->convertToUI(space->convertToWorldSpace(point));
    const float scale = director->getContentScaleFactor();
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    x = int(ui.x * scale) + (view != nullptr ? view->getTranslateX() : 0);
    y = int(ui.y * scale) + (view != nullptr ? view->getTranslateY() : 0);
}
