/*
 * Keeps the shell's two popups, the message box and the progress overlay, in one static PopupState
 * and draws them each frame with the engine's renderer. Showing a popup measures its text, sizes
 * the box from the background art and the layout mode's board, and stores the geometry and a copy
 * of the text. handlePopupEvent reads that geometry for hit tests and sets the button flags, and
 * paintPopups turns the flags into sprites and labels. Labels are cached per popup under a key of
 * text and placement, so a frame rebuilds them only when one of these changes. Text taller than
 * its band is drawn in its own scene under a scissor box.
 */
#include "shell/desktop/Popup.h"

#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/desktop/ArtSize.h"

#include "content/BConfig.h"
#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/TextFormat.h"
#include "platform/engine/CCApplication.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCRenderer.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCFrameDamage.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCTextRaster.h"
#include "scene/GameScene.h"
#include "scene/sound/SoundPlayback.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>

// A function-local static, built on first use: one object for the process, and every function here
// reaches the state through it.
PopupState& popupState() {
    static PopupState state;
    return state;
}

namespace {

using namespace cocos2d;

using PopupLabels = PopupState::Labels;

// Edges count as inside: a rect at x 10 with width 20 takes every x from 10 to 30.
bool inside(const LayoutRect& rect, int x, int y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

// The part of rect inside bounds.
LayoutRect clipped(const LayoutRect& rect, const LayoutRect& bounds) {
    // Example: rect (90, -10, 30, 30) in bounds (0, 0, 100, 100) gives left 90, top 0, right 100,
    // bottom 20, so (90, 0, 10, 20).
    const int left = std::max(rect.x, bounds.x);
    const int top = std::max(rect.y, bounds.y);
    const int right = std::min(rect.x + rect.width, bounds.x + bounds.width);
    const int bottom = std::min(rect.y + rect.height, bounds.y + bounds.height);
    // No overlap, or edges that only touch (right equal to left), gives a default LayoutRect.
    if (right <= left || bottom <= top)
        return LayoutRect{};
    return LayoutRect{left, top, right - left, bottom - top};
}

// The height in window pixels of the text as a popup draws it (header
// font, 40 pixels, wrapped in the band's width).
int popupTextHeight(const std::string& text, int boxWidth) {
    CCTextRaster::Style style;
    style.fontName = getHeaderFontName();
    style.pixelSize = cPopupTextPixels;
    // The box is 30 pixels narrower than the popup, the width popupLabels wraps in, and its height
    // 0 leaves the height free; only popupDrawnText's cut of the text is measured, so the height
    // matches what is drawn.
    style.box = CCSize(float(boxWidth - 30), 0.0f);
    return CCTextRaster::render(popupDrawnText(text), style).height;
}

// Sizes the box from the art and the measured text, stores the geometry, and marks one popup up;
// state.text must be set before this, and later clicks and frames read state.geometry.
void createPopup(bool messageBox) {
    PopupState& state = popupState();
    state.shown = true;
    const ArtSize background = artPixelSize(cPopupBackgroundArt);
    const ArtSize ok = artPixelSize(cPopupOkArt);
    const ArtSize close = artPixelSize(cPopupCloseArt);
    const int mode = GameScene::layoutMode();
    // The text is measured at the background art's width because the popup keeps that width and
    // only its height grows.
    const int height = popupHeightForText(mode, background.height, ok.height,
                                          popupTextHeight(state.text, background.width));
    state.geometry = popupGeometry(mode, background.width, height, ok.width, ok.height, close.width,
                                   close.height);
    if (messageBox) {
        state.messageBoxUp = true;
        // A copy, so setting state.text for a later popup does not change what this one draws.
        state.messageText = state.text;
    } else {
        state.progressHudUp = true;
        state.hudText = state.text;
    }
    // Button and key flags start clear for each new popup, so a press or a key held during an
    // earlier one does not carry over.
    state.closeButtonHot = false;
    state.okButtonPressed = false;
    state.tabDown = state.leftShiftDown = state.rightShiftDown = false;
}

// The overlay goes without sound; the message box stays.
void dropProgressHud() {
    PopupState& state = popupState();
    state.shown = false;
    state.progressHudUp = false;
}

// Window pixels to the director's points (y up from the window's bottom).
CCPoint toPoints(float x, float y, float windowHeight, float scale) {
    // Example: window 600 high, scale 2, pixel (100, 50) becomes the point (50, 275).
    return CCPoint(x / scale, (windowHeight - y) / scale);
}

// A label of the header font, word-wrapped and centred in width pixels,
// black with its light copy 2 pixels right and up, centred on (x, y)
// (window pixels).
void addShadowedText(CCNode* parent, const std::string& text, float pixels, float width, float x,
                     float y, float windowHeight, float scale) {
    // The black copy is added first, so the light one, added after it, draws on top.
    const ccColor3B colors[2] = {ccColor3B{0, 0, 0}, ccColor3B{240, 240, 240}};
    for (int copy = 0; copy < 2; ++copy) {
        CCLabelTTF* label =
            CCLabelTTF::labelWithString(text.c_str(), CCSize(width / scale, 0.0f),
                                        CCTextAlignmentCenter, getHeaderFontName(), pixels / scale);
        // A failed label stops here; copies already added stay in parent.
        if (label == nullptr)
            return;
        label->setColor(colors[copy]);
        label->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // Copy 1 moves +2 in x and -2 in window y, which is 2 pixels up on screen.
        label->setPosition(toPoints(x + 2.0f * copy, y - 2.0f * copy, windowHeight, scale));
        parent->addChild(label);
    }
}

// A sprite of the art with its top-left corner at rect's (window pixels);
// missing art draws nothing. With stretch, its height is rect's.
void addArt(CCNode* parent, const char* art, const LayoutRect& rect, float windowHeight,
            float scale, bool stretch = false) {
    CCSprite* sprite = CCSprite::spriteWithFile(art);
    if (sprite == nullptr)
        return;
    // Anchored at its top-left, so the position sets rect's top-left corner.
    sprite->setAnchorPoint(CCPoint(0.0f, 1.0f));
    sprite->setPosition(toPoints(float(rect.x), float(rect.y), windowHeight, scale));
    // Content size is in points; times scale it is in window pixels like rect. Example: art 100
    // points high at scale 2 is 200 pixels, and a rect 300 high gives scale 1.5.
    const float artHeight = sprite->getContentSize().height * scale;
    if (stretch && artHeight > 0.0f)
        sprite->setScaleY(float(rect.height) / artHeight);
    parent->addChild(sprite);
}

// Draws the scene with only what lies inside rect (window pixels) kept,
// and inside the scissor box when the scissor test is on (which it stays).
// The scissor counts in the window's pixels: the layout's place moved to
// the view's content origin.
void drawClipped(CCRenderer* renderer, CCScene* scene, const LayoutRect& rect, int windowHeight) {
    // Without a view the origin stays at 0 and the drawable height is the window height passed in.
    int originX = 0;
    int originY = 0;
    int drawableHeight = windowHeight;
    if (const CCEGLView* view = CCEGLView::sharedOpenGLView()) {
        view->contentOrigin(originX, originY);
        int drawableWidth = 0;
        SDL_GL_GetDrawableSize(view->getWindow(), &drawableWidth, &drawableHeight);
    }
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // GL's scissor counts y up from the bottom. Example: drawable 800 high, origin (0, 0), rect y
    // 100 and height 200 give clip y 800 - 100 - 200 = 500.
    cocos2d::ccPixelRect clip{originX + rect.x, drawableHeight - (originY + rect.y) - rect.height,
                              rect.width, rect.height};
    if (scissored)
        clip = clip.intersected(cocos2d::ccPixelRect{box[0], box[1], box[2], box[3]});
    if (!clip.empty()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip.x, clip.y, clip.width, clip.height);
        renderer->drawScene(scene);
    }
    // The caller's box and enable state are put back, so later drawing sees the scissor as before.
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissored)
        glDisable(GL_SCISSOR_TEST);
}

void releaseLabels(PopupLabels& labels) {
    // Each node leaves its layer and loses labelNode's retain; the pointer is nulled, so a second
    // call does nothing.
    for (CCNode** node : {&labels.text, &labels.ok}) {
        if (*node == nullptr)
            continue;
        (*node)->removeFromParentAndCleanup(true);
        (*node)->release();
        *node = nullptr;
    }
    // With the key cleared, the next popupLabels call rebuilds.
    labels.key.clear();
}

// A retained node that holds the labels built by add.
CCNode* labelNode(const std::function<void(CCNode*)>& add) {
    CCNode* node = CCNode::node();
    // The retain keeps the node past each frame's throwaway layer; releaseLabels gives it back.
    node->retain();
    add(node);
    return node;
}

// The popup's labels for text, built when the text (or where it goes)
// changed since they were last built.
PopupLabels& popupLabels(bool withButtons, const std::string& text, float height, float scale) {
    PopupState& state = popupState();
    PopupLabels& labels = withButtons ? state.messageLabels : state.hudLabels;
    const PopupGeometry& g = state.geometry;
    // Example key: window x 10, y 20, height 300, window height 600, scale 1, text "Hi" give
    // "10,20,300,600.000000,1.000000:Hi"; a move, resize or scale change rebuilds the labels.
    const std::string key = std::to_string(g.window.x) + "," + std::to_string(g.window.y) + "," +
                            std::to_string(g.window.height) + "," + std::to_string(height) + "," +
                            std::to_string(scale) + ":" + text;
    // A cached build is reused only while its text node exists.
    if (labels.text != nullptr && labels.key == key)
        return labels;
    releaseLabels(labels);
    // Counts rebuilds for popupLabelBuilds.
    ++state.labelBuilds;
    labels.key = key;
    // The text's band: (13, H/2 - h/2 - 23) to (W - 17, H/2 + h/2 - 23); a
    // text taller than the box can grow to starts at the band's top and is
    // cut at its bottom (textClip).
    const float textWidth = float(g.window.width - 30);
    const int textHeight = popupTextHeight(text, g.window.width);
    const LayoutRect band = popupTextBand(g);
    // Fitting text is centred 23 pixels above the popup's middle. Taller text is centred half its
    // height below the band's top, so its top meets the band's top. Example: band y 115, text 400
    // high gives centre 315.
    const float centre = textHeight <= band.height
                             ? float(g.window.y) + float(g.window.height) / 2.0f - 23.0f
                             : float(band.y) + float(textHeight) / 2.0f;
    // drawPopup reads this to route the text through drawClipped.
    labels.cut = textHeight > band.height;
    labels.text = labelNode([&](CCNode* node) {
        addShadowedText(node, popupDrawnText(text), cPopupTextPixels, textWidth,
                        float(g.window.x + 13) + textWidth / 2.0f, centre, height, scale);
    });
    if (withButtons)
        labels.ok = labelNode([&](CCNode* node) {
            // The OK label is 30 pixels, centred 2 pixels right of the button's middle.
            addShadowedText(node, localizedString("OK"), 30.0f, float(g.ok.width),
                            float(g.ok.x + 2) + float(g.ok.width) / 2.0f,
                            float(g.ok.y) + float(g.ok.height) / 2.0f, height, scale);
        });
    return labels;
}

// The node taken from last frame's layer into this one's.
void addKept(CCNode* parent, CCNode* node) {
    if (node == nullptr)
        return;
    // Detached without cleanup, so the retained node survives the move; the null check skips the
    // OK node the overlay never has.
    node->removeFromParentAndCleanup(false);
    parent->addChild(node);
}

// Builds a fresh scene each frame from the stored geometry and the cached labels, then draws the
// layer, the cut text over it and, for the message box, the close button last on top.
void drawPopup(bool withButtons, const std::string& text) {
    PopupState& state = popupState();
    CCDirector* director = CCDirector::sharedDirector();
    CCRenderer* renderer = director != nullptr ? director->getRenderer() : nullptr;
    // Without a director or renderer nothing is drawn.
    if (renderer == nullptr)
        return;
    int boardX = 0, boardY = 0, boardWidth = 0, boardHeight = 0, windowWidth = 0, windowHeight = 0;
    CCApplication::getSceneDims(boardX, boardY, boardWidth, boardHeight, windowWidth, windowHeight);
    // Floored at 1; the point conversions divide by it.
    const float scale = std::max(1.0f, director->getContentScaleFactor());
    const float height = float(windowHeight);
    const PopupGeometry& g = state.geometry;
    const PopupLabels& labels = popupLabels(withButtons, text, height, scale);
    CCScene* layer = CCScene::node();
    addArt(layer, cPopupBackgroundArt, g.window, height, scale, true);
    CCScene* cutText = nullptr;
    if (labels.cut) {
        // Cut text gets its own scene so only it is scissored to the band; the layer draws
        // unclipped.
        cutText = CCScene::node();
        addKept(cutText, labels.text);
    } else {
        addKept(layer, labels.text);
    }
    const auto drawText = [&] {
        if (cutText != nullptr)
            drawClipped(renderer, cutText, popupTextBand(g), windowHeight);
    };
    if (withButtons) {
        addArt(layer, state.okButtonPressed ? cPopupOkPressedArt : cPopupOkArt, g.ok, height,
               scale);
        addKept(layer, labels.ok);
        // The close button overhangs the top right corner; the window clips it.
        const ArtSize close = artPixelSize(cPopupCloseArt);
        // Built from the close art's full size, not g.close, which is already clipped. Example:
        // window x 100, width 400, close width 40 gives x 467, running 7 pixels past the right
        // edge and starting 10 above the top; drawClipped to g.window trims it as g.close does for
        // clicks.
        const LayoutRect full{g.window.x + g.window.width - close.width + 7, g.window.y - 10,
                              close.width, close.height};
        CCScene* overhang = CCScene::node();
        addArt(overhang, state.closeButtonHot ? cPopupCloseHotArt : cPopupCloseArt, full, height,
               scale);
        renderer->drawScene(layer);
        drawText();
        drawClipped(renderer, overhang, g.window, windowHeight);
        return;
    }
    renderer->drawScene(layer);
    drawText();
}

} // namespace

PopupGeometry popupGeometry(int mode, int width, int height, int okWidth, int okHeight,
                            int closeWidth, int closeHeight) {
    PopupGeometry g;
    LayoutRect board;
    // No board for the mode leaves the geometry empty, which callers read as no popup.
    if (!layoutBoardRect(mode, board))
        return g;
    // Example: board (0, 0, 1000, 700) and a 400 x 300 popup give (300, 200).
    g.window = LayoutRect{board.x + (board.width - width) / 2,
                          board.y + (board.height - height) / 2, width, height};
    // A box grown past the board stays inside the window.
    int windowWidth = 0;
    int windowHeight = 0;
    if (layoutWindowSize(mode, windowWidth, windowHeight))
        g.window.y = std::clamp(g.window.y, cPopupWindowMargin,
                                std::max(cPopupWindowMargin,
                                         windowHeight - cPopupWindowMargin - height));
    // The OK button sits 15 pixels in from the popup's right and 13 up from its bottom.
    g.ok = LayoutRect{g.window.x + width - okWidth - 15, g.window.y + height - okHeight - 13,
                      okWidth, okHeight};
    // The close art overhangs 7 pixels right and 10 up; only the part inside the popup stays
    // clickable.
    g.close = clipped(
        LayoutRect{g.window.x + width - closeWidth + 7, g.window.y - 10, closeWidth, closeHeight},
        g.window);
    return g;
}

int popupHeightForText(int mode, int artHeight, int okHeight, int textHeight) {
    int windowWidth = 0;
    int windowHeight = 0;
    // Without a window size for the mode the art's height is kept.
    if (!layoutWindowSize(mode, windowWidth, windowHeight))
        return artHeight;
    // The band above the OK button holds the text: H/2 + h/2 - 23 at most
    // 4 pixels above the button's top (H - okHeight - 13).
    const int wanted = textHeight + 2 * okHeight - 12;
    const int most = windowHeight - 2 * cPopupWindowMargin;
    return std::max(artHeight, std::min(wanted, most));
}

LayoutRect popupTextBand(const PopupGeometry& g) {
    const int top = g.window.y + 15;
    // Example: window (300, 200, 400, 300) with OK y 437 gives (313, 215, 370, 218); the floor of
    // 0 covers an OK button at or above top + 4.
    return LayoutRect{g.window.x + 13, top, g.window.width - 30, std::max(0, g.ok.y - 4 - top)};
}

const PopupGeometry& currentPopupGeometry() {
    return popupState().geometry;
}

bool messageBoxShown() {
    return popupState().messageBoxUp;
}

bool progressHudShown() {
    return popupState().progressHudUp;
}

void showErrorPopup() {
    // Closing first gives a box already up its button sound and leaves the flags clear for
    // createPopup.
    closePopup();
    recordShellCall("showErrorPopup");
    // The text also goes to standard output.
    std::printf("Popup: %s\n", popupState().text.c_str());
    std::fflush(stdout);
    createPopup(true);
}

void showErrorPopup(const std::string& text) {
    popupState().text = text;
    showErrorPopup();
}

void closePopup() {
    PopupState& state = popupState();
    state.shown = false;
    // The call is recorded only when a box was really up; progressHudUp is left alone, so an
    // overlay stays.
    if (state.messageBoxUp)
        recordShellCall("closePopup");
    state.messageBoxUp = false;
    state.closeButtonHot = false;
    state.okButtonPressed = false;
    playSoundEffect(cPopupButtonSound, nullptr, false);
}

bool popupKeyboardHook(const SDL_KeyboardEvent& key) {
    PopupState& state = popupState();
    // Minimised or unfocused, no key is tracked and every event passes on.
    if (gAppMinimized || !state.windowFocused)
        return true;
    const bool down = key.type == SDL_KEYDOWN;
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
        // Only the first key-down closes; auto-repeat does not close the popups that follow.
        if (down && key.repeat == 0)
            closePopup();
        break;
    case SDLK_F4:
        // Alt+F4 acts on any key-down with Alt held, repeats included.
        if (down && (key.keysym.mod & KMOD_ALT) != 0) {
            closePopup();
            quitApplication();
        }
        break;
    case SDLK_TAB:
        state.tabDown = down;
        break;
    case SDLK_LSHIFT:
        state.leftShiftDown = down;
        break;
    case SDLK_RSHIFT:
        state.rightShiftDown = down;
        break;
    default:
        break;
    }
    // Example: Tab down while left Shift is held gives false; releasing either key lets events
    // pass again.
    return !(state.tabDown && (state.leftShiftDown || state.rightShiftDown));
}

bool handlePopupEvent(const SDL_Event& event) {
    PopupState& state = popupState();
    // Focus is tracked before the popup check, so it stays current while no popup is up.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        state.windowFocused = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        state.windowFocused = false;
    if (!state.messageBoxUp && !state.progressHudUp)
        return false;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The hook's result is not used here: while a popup is up every key event is taken.
        popupKeyboardHook(event.key);
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            state.closeButtonHot = false;
            state.okButtonPressed = false;
        }
        return false;
    case SDL_MOUSEMOTION:
        // Motion over the overlay alone is taken but changes no state.
        if (state.messageBoxUp) {
            const bool over = inside(state.geometry.window, event.motion.x, event.motion.y);
            state.closeButtonHot =
                over && inside(state.geometry.close, event.motion.x, event.motion.y);
            // Leaving the box is the mouse's leave: the pressed OK button lets go.
            if (!over)
                state.okButtonPressed = false;
        }
        return true;
    case SDL_MOUSEBUTTONDOWN:
        // A press counts only inside both the window and the OK button.
        if (state.messageBoxUp && event.button.button == SDL_BUTTON_LEFT &&
            inside(state.geometry.window, event.button.x, event.button.y) &&
            inside(state.geometry.ok, event.button.x, event.button.y))
            state.okButtonPressed = true;
        return true;
    case SDL_MOUSEBUTTONUP:
        if (state.messageBoxUp && event.button.button == SDL_BUTTON_LEFT) {
            // Any left release lets go of OK; it closes the box when it lands on OK or on the
            // clickable part of close.
            state.okButtonPressed = false;
            const int x = event.button.x;
            const int y = event.button.y;
            if (inside(state.geometry.window, x, y) &&
                (inside(state.geometry.ok, x, y) || inside(state.geometry.close, x, y)))
                closePopup();
        }
        return true;
    // Wheel, text and touch events are taken so they reach neither the page nor the board.
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

void paintPopups() {
    PopupState& state = popupState();
    // The message box draws first, so the overlay lies over it when both are up.
    if (state.messageBoxUp)
        drawPopup(true, state.messageText);
    if (state.progressHudUp)
        drawPopup(false, state.hudText);
}

void runWithProgressHUD(const std::string& text, const std::function<int()>& job,
                        const std::function<void(int)>& completion) {
    // Captures by reference and is called on this thread before runWithProgressHUD returns;
    // completion runs only when there is a job.
    const auto run = [&] {
        if (job) {
            const int result = job();
            if (completion)
                completion(result);
        }
    };
    if (BConfig::instance().isSet("useProgressHUD"))
        runUnderProgressHUD(text, run);
    else
        run();
}

void runUnderProgressHUD(const std::string& text, const std::function<void()>& job) {
    recordShellCall("progressHUD:show");
    popupState().text = text;
    // Clears the flags of an earlier overlay before the new one is built.
    dropProgressHud();
    createPopup(false);
    // One frame with the overlay is drawn before the job holds the thread.
    runFrameTick(true);
    if (job)
        job();
    recordShellCall("progressHUD:hide");
    // Only the flags drop; the next frame draws without the overlay.
    dropProgressHud();
}

std::string popupDrawnText(const std::string& text) {
    return utf16Prefix(text, cPopupTextUnits);
}

int popupLabelBuilds() {
    return popupState().labelBuilds;
}

void resetPopups() {
    PopupState& state = popupState();
    // Labels are released before the flags clear; the empty geometry afterwards makes every hit
    // test miss except the point (0, 0).
    releaseLabels(state.messageLabels);
    releaseLabels(state.hudLabels);
    state.shown = false;
    state.messageBoxUp = false;
    state.progressHudUp = false;
    state.closeButtonHot = false;
    state.okButtonPressed = false;
    state.tabDown = state.leftShiftDown = state.rightShiftDown = false;
    state.geometry = PopupGeometry{};
    state.windowFocused = true;
}
