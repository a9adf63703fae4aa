/*
 * Draws a scene into its view in one of three modes chosen by setFrameMode. Draw clears and visits
 * the scene through the quad batcher. Record visits it behind a zero-sized scissor, so that only
 * the batcher's record and its damage against the record before survive. Skip returns at once.
 * beginFrame is the first step of every drawing path and stores the content scale that beginNode
 * and fillRect use to turn points into pixels; replayRecorded later draws the recorded frame
 * again.
 */
#include "platform/render/CCGLRenderer.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCDrawing.h"
#include "platform/render/CCEGLView.h"

#include <GLES/gl.h>

namespace cocos2d {

void CCGLRenderer::applyDefaultState() {
    ccApplyDefaultState();
}

bool CCGLRenderer::beginFrame(bool clear) {
    if (!mView || !mView->makeCurrent())
        return false;
    mScale = CCDirector::sharedDirector()->getContentScaleFactor();
    mView->applyViewport();
    if (clear && mClearsFrame) {
        glClearColor(mClearColor.r, mClearColor.g, mClearColor.b, mClearColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

void CCGLRenderer::drawScene(CCScene* scene) {
    // Record asks beginFrame for no clear, so a recorded frame leaves the window's contents as
    // they were.
    if (mFrameMode == FrameMode::Skip || !beginFrame(mFrameMode == FrameMode::Draw))
        return;
    if (mFrameMode == FrameMode::Record) {
        recordScene(scene);
        return;
    }
    const CCSize size = mView->getFrameSize();
    applyDefaultState();
    ccBeginDrawFrame(size.width, size.height);
    if (scene)
        scene->visit();
    ccEndDrawFrame();
}

void CCGLRenderer::recordScene(CCScene* scene) {
    GLint viewport[4] = {0, 0, 0, 0};
    // The caller's viewport, scissor box and scissor test are read first so that they can be
    // restored after the zero scissor.
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint scissor[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // A node's own GL drawing reaches no pixel.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    const CCSize size = mView->getFrameSize();
    applyDefaultState();
    ccBeginDrawFrame(size.width, size.height);
    // GL's viewport here is the view's rectangle in window pixels, as applyViewport set it in
    // beginFrame.
    ccBeginRecording(ccPixelRect{viewport[0], viewport[1], viewport[2], viewport[3]});
    if (scene)
        scene->visit();
    mDamage = ccEndRecording();
    ccEndDrawFrame();
    // Restoring both the box and the enabled state leaves the caller's scissoring as it found it.
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissored)
        glDisable(GL_SCISSOR_TEST);
}

bool CCGLRenderer::recordedReplayable() const {
    return ccRecordReplayable();
}

void CCGLRenderer::replayRecorded(const ccPixelRect& clip) {
    if (!beginFrame(true))
        return;
    const CCSize size = mView->getFrameSize();
    applyDefaultState();
    ccBeginDrawFrame(size.width, size.height);
    ccReplayRecording(clip);
    ccEndDrawFrame();
}

void CCGLRenderer::setFrameMode(FrameMode mode) {
    // Skipped frames leave the record behind: the next recorded one is
    // compared with nothing.
    if (mode == FrameMode::Skip)
        ccForgetRecording();
    mFrameMode = mode;
}

void CCGLRenderer::beginNode(CCNode* node) {
    // mScale is the factor beginFrame stored, so the node's translation lands in the pixels of the
    // frame being drawn.
    ccPushNodeTransform(node->nodeToParentTransform(), mScale);
}

void CCGLRenderer::endNode(CCNode*) {
    ccPopNodeTransform();
}

void CCGLRenderer::fillRect(const CCRect& rect, const ccColor4B& color, const ccBlendFunc& blend) {
    const GLfloat x0 = rect.origin.x * mScale;
    const GLfloat y0 = rect.origin.y * mScale;
    const GLfloat x1 = (rect.origin.x + rect.size.width) * mScale;
    const GLfloat y1 = (rect.origin.y + rect.size.height) * mScale;
    // The layer's colour goes in straight; a premultiplying blend would want
    // it premultiplied, which the default (ONE, ONE_MINUS_SRC_ALPHA) does.
    const bool premultiply = blend.src == GL_ONE;
    const float a = color.a / 255.0f;
    // For example, with alpha 128 and src GL_ONE, k is about 0.502 and a red of 255 becomes about
    // 0.502; with any other src, red stays 1.0.
    const float k = premultiply ? a : 1.0f;
    ccFillQuad(x0, y0, x1, y1,
               ccColor4F{color.r / 255.0f * k, color.g / 255.0f * k, color.b / 255.0f * k, a},
               blend);
}

} // namespace cocos2d
