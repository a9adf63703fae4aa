/*
 * Keeps a processor copy of the page's pixels, bottom row first, plus a GL texture of the page's
 * size, and draws both to the window. takePaint copies painted rectangles into the copy and grows
 * one dirty bounding box. drawBrowserOverlay uploads the rows of that box, draws the texture as a
 * quad at the view's content origin, then rearms the input token. The loading screen is a cached
 * image and a label, each drawn as its own quad. beginOverlayState and endOverlayState push and
 * pop the matrices around every draw. The methods that touch GL first make the view's context
 * current and skip their GL work when that fails.
 */
#include "platform/browser/ClientOSRHandler.h"

#include "platform/browser/PageSink.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCFrameDamage.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCTexture2D.h"
#include "platform/render/CCTextureCache.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>

#include <algorithm>

using namespace cocos2d;

namespace {

// Looked up through the shared texture cache; releaseLoadingScreen removes it from the cache
// again.
constexpr const char* kLoadingImage = "../html/UI/LoadingScreen_Full.png";

} // namespace

void ClientOSRHandler::releaseDrawing() {
    releaseLoadingScreen();
    // The name is deleted only if the context can be made current, but mPageTexture is zeroed
    // either way.
    if (mPageTexture && mGLView && mGLView->makeCurrent()) {
        const GLuint name = mPageTexture;
        glDeleteTextures(1, &name);
    }
    mPageTexture = 0;
}

void ClientOSRHandler::setPageGLView(CCEGLView* view) {
    mGLView = view;
    // Built from the page size as it stands: -1 by -1 before any texture. createBrowserTexture
    // rebuilds the quad.
    mPageQuad = makePageQuad(0, 0, float(mPageWidth), float(mPageHeight), 0, 0, 1, 1);
}

void ClientOSRHandler::createBrowserTexture(int width, int height) {
    // A non-positive size changes nothing, keeping the old texture and size.
    if (width <= 0 || height <= 0)
        return;
    mPageWidth = width;
    mPageHeight = height;
    // The quad follows the page's size, so that a texture made after the
    // view was set is not drawn at the old size.
    mPageQuad = makePageQuad(0, 0, float(width), float(height), 0, 0, 1, 1);
    // Paints waiting for upload are dropped with the old buffer, so the next draw shows white
    // until new paints come.
    mPaintPending = false;
    // Four bytes per pixel, all 255 (opaque white): 800 by 600 gives 1,920,000 bytes.
    mViewPixels.assign(size_t(width) * size_t(height) * 4, 255);
    if (mGLView && mGLView->makeCurrent()) {
        glViewport(0, 0, width, height);
        glEnable(GL_TEXTURE_2D);
        GLuint name = mPageTexture;
        if (name)
            glDeleteTextures(1, &name);
        glGenTextures(1, &name);
        mPageTexture = name;
        glBindTexture(GL_TEXTURE_2D, name);
        // Nearest filtering and clamping suit the 1:1 mapping of texels to window pixels that
        // beginOverlayState sets up.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // RGBA rows are 4·width bytes, always a multiple of 4, so rows carry no padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     mViewPixels.data());
        glDisable(GL_TEXTURE_2D);
    }
    // The page learns the new size, so its paints match what takePaint accepts.
    if (mPage)
        mPage->setViewSize(width, height);
}

bool ClientOSRHandler::takePaint(const PagePaint& paint) {
    // A paint of another page size, or one copyPaintFlipped refuses, changes neither the buffer
    // nor the dirty box.
    if (paint.pageWidth != mPageWidth || paint.pageHeight != mPageHeight ||
        !copyPaintFlipped(paint, mViewPixels))
        return false;
    // The bounding box of what came since the last upload.
    const auto pixels = [](const PageRect& rect) {
        return cocos2d::ccPixelRect{rect.left, rect.top, rect.width, rect.height};
    };
    // Unites the new rectangle with the one still pending: {0,0,10,10} with {50,20,5,5} gives
    // {0,0,55,25}.
    const cocos2d::ccPixelRect dirty =
        mPaintPending ? pixels(mDirty).united(pixels(paint.rect)) : pixels(paint.rect);
    mDirty = PageRect{dirty.x, dirty.y, dirty.width, dirty.height};
    mPaintPending = true;
    return true;
}

void ClientOSRHandler::beginOverlayState() {
    // The page keeps its size in a window of another size, at the view's
    // content origin, where the board and the input find it too.
    int width = mPageWidth;
    int height = mPageHeight;
    // The viewport's y counts from the window's bottom: drawable height 800, originY 100 and page
    // height 600 give y = 100.
    SDL_GL_GetDrawableSize(mGLView->getWindow(), &width, &height);
    int originX = 0;
    int originY = 0;
    mGLView->contentOrigin(originX, originY);
    glViewport(originX, height - originY - mPageHeight, mPageWidth, mPageHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per page pixel, with y running upward.
    glOrthof(0, float(mPageWidth), 0, float(mPageHeight), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    // This blend is the premultiplied-alpha one; the loading screen draws with it, while the page
    // quad turns it off.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void ClientOSRHandler::endOverlayState() {
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void ClientOSRHandler::drawQuad(const PageQuad& quad, unsigned texture) {
    // The vertices are interleaved, so each attribute reads from its own offset with the same
    // stride; four vertices make one strip.
    constexpr GLsizei kStride = sizeof(PageVertex);
    const auto* base = reinterpret_cast<const uint8_t*>(quad.data());
    glBindTexture(GL_TEXTURE_2D, texture);
    glVertexPointer(3, GL_FLOAT, kStride, base + offsetof(PageVertex, x));
    glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base + offsetof(PageVertex, r));
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offsetof(PageVertex, u));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void ClientOSRHandler::drawBrowserOverlay() {
    // With no view or texture, or no current context, the token is not rearmed either, so moves
    // and wheel sends to the page wait.
    if (!mGLView || !mPageTexture || !mGLView->makeCurrent())
        return;
    if (mPaintPending) {
        // Whole rows of the painted band: OpenGL ES 1.1 uploads no part of
        // a row from a wider buffer. Texture rows count from the bottom.
        const int low = mPageHeight - (mDirty.top + mDirty.height);
        const int high = mPageHeight - mDirty.top;
        glBindTexture(GL_TEXTURE_2D, mPageTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, low, mPageWidth, high - low, GL_RGBA,
                        GL_UNSIGNED_BYTE,
                        mViewPixels.data() + size_t(low) * size_t(mPageWidth) * 4);
        mPaintPending = false;
    }
    int originX = 0;
    int originY = 0;
    mGLView->contentOrigin(originX, originY);
    if (originX != 0 || originY != 0) {
        // A window larger or smaller than the page: the surround is dark.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    beginOverlayState();
    // The page is opaque (its alpha is made 255): no blending over what the
    // last frame left.
    glDisable(GL_BLEND);
    drawQuad(mPageQuad, mPageTexture);
    endOverlayState();
    // The token's arming follows the frame rate, at most once per 66 ms.
    rearmInputToken();
}

void ClientOSRHandler::showLoadingScreen(const std::string& text, const std::string& headerFont,
                                         const PageRect& board, int layoutMode) {
    // A repeated call first releases the earlier screen's retains.
    releaseLoadingScreen();
    mLoadingTexture = CCTextureCache::sharedTextureCache()->addImage(kLoadingImage);
    // Retained here and released in releaseLoadingScreen.
    if (mLoadingTexture)
        mLoadingTexture->retain();
    // The header font's 128 takes more than the box's 64 lines of pixels:
    // the text shrinks until it fits whole.
    mLoadingLabel = CCLabelTTF::labelWithString(text.c_str(), CCSize(1024, 64),
                                                static_cast<CCImage::ETextAlign>(2),
                                                headerFont.c_str(), 128, cLoadingLabelSmallestSize);
    if (mLoadingLabel)
        mLoadingLabel->retain();
    mLoadingQuad = loadingImageQuad(board, mPageHeight);
    // Without a label its quad is built for a zero size.
    const CCSize size = mLoadingLabel ? mLoadingLabel->getContentSize() : CCSize();
    mLoadingLabelQuad = ::loadingLabelQuad(board, mPageWidth, mPageHeight, size.width, size.height,
                                           layoutWidthForMode(layoutMode));
}

void ClientOSRHandler::drawLoadingScreen() {
    // Draws only with both textures present and the context current.
    if (!mGLView || !mLoadingOverlayShown || !mLoadingTexture || !mLoadingLabel ||
        !mLoadingLabel->getTexture() || !mGLView->makeCurrent())
        return;
    beginOverlayState();
    drawQuad(mLoadingQuad, mLoadingTexture->getName());
    drawQuad(mLoadingLabelQuad, mLoadingLabel->getTexture()->getName());
    endOverlayState();
}

void ClientOSRHandler::releaseLoadingScreen() {
    if (mLoadingTexture) {
        // Removed from the cache too, so the next showLoadingScreen loads the image again.
        CCTextureCache::sharedTextureCache()->removeTexture(mLoadingTexture);
        mLoadingTexture->release();
        mLoadingTexture = nullptr;
    }
    if (mLoadingLabel) {
        mLoadingLabel->release();
        mLoadingLabel = nullptr;
    }
}
