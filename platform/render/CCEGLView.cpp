#include "platform/render/CCEGLView.h"

#include "platform/render/CCDrawing.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCKeypadDispatcher.h"
#include "platform/engine/CCSet.h"
#include "platform/engine/CCTouch.h"
#include "platform/engine/CCTouchDispatcher.h"
#include "platform/render/CCImage.h"
#include "platform/render/CCTexture2D.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <SDL2/SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <vector>

namespace cocos2d {

namespace {

CCEGLView* gSharedView = nullptr;

enum TouchPhase { kBegan, kMoved, kEnded };

#ifdef __GLIBC__
constexpr int kKeptHeapTop = 64 << 20;
#endif

} // namespace

// Video and the GL driver start once and stay: unloading Mesa between
// views costs time and orphans its allocations. The context's attributes
// are set before the driver loads: SDL picks the GL library (desktop GL or
// GLES) for the profile asked when it loads, and an ES 1.x window on X11
// needs the GLES one.
bool CCEGLView::startVideo() {
    static bool started = false;
    if (started)
        return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("Video failed to start: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        std::printf("OpenGL failed to load: %s\n", SDL_GetError());
        return false;
    }
#ifdef __GLIBC__
    // The software driver allocates its vertex buffers for each draw and
    // frees them after; were the heap's top handed back to the system each
    // time, every frame would fault those pages in again.
    mallopt(M_TRIM_THRESHOLD, kKeptHeapTop);
#endif
    started = true;
    return true;
}

CCEGLView::CCEGLView() = default;

CCEGLView::~CCEGLView() {
    destroy();
}

CCEGLView* CCEGLView::sharedOpenGLView() {
    return gSharedView;
}

bool CCEGLView::Create(const char* title, int width, int height) {
    if (width <= 0 || height <= 0 || !startVideo())
        return false;
    SDL_Window* window =
        SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        std::printf("Window failed to open: %s\n", SDL_GetError());
        return false;
    }
    return createContext(window, true, width, height);
}

bool CCEGLView::CreateAsChild(void* parentWindow, int width, int height) {
    if (!parentWindow)
        return Create("", width, height);
    return CreateWithWindow(parentWindow, width, height);
}

bool CCEGLView::CreateWithWindow(void* window, int width, int height) {
    if (!window || width <= 0 || height <= 0 || !startVideo())
        return false;
    return createContext(static_cast<SDL_Window*>(window), false, width, height);
}

bool CCEGLView::createContext(SDL_Window* window, bool ownsWindow, int width, int height) {
    destroy();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::printf("OpenGL ES 1.1 context failed: %s\n", SDL_GetError());
        if (ownsWindow)
            SDL_DestroyWindow(window);
        return false;
    }
    mWindow = window;
    mOwnsWindow = ownsWindow;
    mContext = context;
    mWidth = width;
    mHeight = height;
    mTranslateX = mTranslateY = 0;
    mKeepsBackBuffer = makeCurrent() && keepBackBufferOnSwap();
    gSharedView = this;
    return true;
}

void CCEGLView::destroy() {
    if (gSharedView == this)
        gSharedView = nullptr;
    if (CCDirector::hasSharedDirector() && CCDirector::sharedDirector()->getOpenGLView() == this)
        CCDirector::sharedDirector()->setOpenGLView(nullptr);
    ccSafeRelease(mTouch);
    if (mContext) {
        ccForgetDrawingObjects(); // they go with the context
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
        CCTexture2D::contextLost();
        mContext = nullptr;
    }
    if (mWindow && mOwnsWindow)
        SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
}

bool CCEGLView::keepBackBufferOnSwap() {
    // Only EGL promises it: for a surface whose configuration allows it, and
    // for one that is no window's (the offscreen driver's pixel buffer),
    // whose one buffer a swap leaves as it is.
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE)
        return false;
    EGLint configId = 0;
    if (eglQuerySurface(display, surface, EGL_CONFIG_ID, &configId) != EGL_TRUE)
        return false;
    const EGLint query[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    EGLint surfaceType = 0;
    if (eglChooseConfig(display, query, &config, 1, &found) != EGL_TRUE || found != 1 ||
        eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaceType) != EGL_TRUE)
        return false;
    if ((surfaceType & EGL_WINDOW_BIT) == 0)
        return true;
    if ((surfaceType & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) == 0)
        return false;
    EGLint behaviour = 0;
    return eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE &&
           eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
           behaviour == EGL_BUFFER_PRESERVED;
}

bool CCEGLView::makeCurrent() {
    return mContext && SDL_GL_MakeCurrent(mWindow, static_cast<SDL_GLContext>(mContext)) == 0;
}

void CCEGLView::swapBuffers() {
    if (mContext)
        SDL_GL_SwapWindow(mWindow);
}

void CCEGLView::translate(int x, int y) {
    mTranslateX = x;
    mTranslateY = y;
}

namespace {

// The drawable's size of the window; the view's own size without one.
void drawableSize(SDL_Window* window, int& width, int& height) {
    if (window)
        SDL_GL_GetDrawableSize(window, &width, &height);
}

} // namespace

void CCEGLView::contentOrigin(int& x, int& y) const {
    int windowWidth = mWidth;
    int windowHeight = mHeight;
    drawableSize(mWindow, windowWidth, windowHeight);
    // Halves rounded down, so that a difference of one pixel keeps the
    // origin.
    x = (windowWidth - mWidth) >> 1;
    y = (windowHeight - mHeight) >> 1;
}

void CCEGLView::windowToContent(int& x, int& y) const {
    int originX = 0;
    int originY = 0;
    contentOrigin(originX, originY);
    x -= originX;
    y -= originY;
}

void CCEGLView::applyViewport() {
    int windowWidth = mWidth;
    int windowHeight = mHeight;
    drawableSize(mWindow, windowWidth, windowHeight);
    int originX = 0;
    int originY = 0;
    contentOrigin(originX, originY);
    glViewport(originX + mTranslateX, windowHeight - (originY + mTranslateY) - mHeight, mWidth,
               mHeight);
}

bool CCEGLView::pollEvents() {
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        open = handleEvent(event) && open;
    return open;
}

bool CCEGLView::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        return event.window.event != SDL_WINDOWEVENT_CLOSE;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            dispatchTouch(kBegan, event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mTouch) {
            dispatchTouch(kEnded, event.button.x, event.button.y);
            // The release is a raw move with the button up where it happened,
            // so what follows a drag (the drag tooltip) ends with it rather
            // than at the pointer's next move.
            dispatchRawMove(event.button.x, event.button.y, false);
        }
        break;
    case SDL_MOUSEMOTION:
        // The raw move goes out with the button down too: a drag follows it.
        if (mTouch)
            dispatchTouch(kMoved, event.motion.x, event.motion.y);
        dispatchRawMove(event.motion.x, event.motion.y, mTouch != nullptr);
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym != SDLK_ESCAPE) {
            if (mKeyHandler)
                mKeyHandler(int(event.key.keysym.sym));
        } else if (CCDirector::hasSharedDirector()) {
            CCDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(
                kTypeBackClicked);
        }
        break;
    default:
        break;
    }
    return true;
}

void CCEGLView::dispatchRawMove(int x, int y, bool buttonDown) {
    if (!CCDirector::hasSharedDirector())
        return;
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    CCDirector::sharedDirector()->getTouchDispatcher()->rawMove(
        float(x - mTranslateX) / scale, float(y - mTranslateY) / scale, buttonDown);
}

void CCEGLView::dispatchTouch(int phase, int x, int y) {
    if (!CCDirector::hasSharedDirector() || (phase != kBegan && !mTouch))
        return;
    CCDirector* director = CCDirector::sharedDirector();
    const float scale = director->getContentScaleFactor();
    const float px = float(x - mTranslateX) / scale;
    const float py = float(y - mTranslateY) / scale;
    if (phase == kBegan) {
        ccSafeRelease(mTouch);
        mTouch = new CCTouch(0, px, py);
    } else {
        mTouch->setTouchInfo(0, px, py);
    }
    CCTouch* touch = mTouch;
    touch->retain();
    CCSet touches;
    touches.addObject(touch);
    CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
    if (phase == kBegan)
        dispatcher->touchesBegan(&touches, nullptr);
    else if (phase == kMoved)
        dispatcher->touchesMoved(&touches, nullptr);
    else {
        dispatcher->touchesEnded(&touches, nullptr);
        ccSafeRelease(mTouch);
    }
    touch->release();
}

bool CCEGLView::readPixels(CCImage& image) {
    if (!makeCurrent())
        return false;
    int windowWidth = mWidth;
    int windowHeight = mHeight;
    drawableSize(mWindow, windowWidth, windowHeight);
    int originX = 0;
    int originY = 0;
    contentOrigin(originX, originY);
    std::vector<uint8_t> pixels(size_t(mWidth) * size_t(mHeight) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(originX + mTranslateX, windowHeight - (originY + mTranslateY) - mHeight, mWidth,
                 mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run from the bottom; images from the top. The view is opaque.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = size_t(mWidth) * 4;
    for (int y = 0; y < mHeight; ++y)
        std::copy_n(pixels.begin() + ptrdiff_t(size_t(y) * row), row,
                    flipped.begin() + ptrdiff_t(size_t(mHeight - 1 - y) * row));
    return image.initWithRawData(std::move(flipped), mWidth, mHeight, false);
}

bool CCEGLView::saveScreenshot(const std::string& path) {
    CCImage image;
    return readPixels(image) && image.saveToFile(path);
}

} // namespace cocos2d
