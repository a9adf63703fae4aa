#pragma once

// The OpenGL ES 1.1 renderer: draws the running scene into a view with the
// fixed-function pipeline. Each frame: make the view's context current, set
// its viewport, clear (unless told not to, when something else drew under
// the scene first), project the view's pixels (origin bottom-left), set the
// default state (see CCDrawing.h) and visit the scene. Nodes are placed in
// pixels: their transforms run in points and their translations are scaled
// by the content scale factor.
//
// Nodes draw through the quad batcher of CCDrawing.h, which holds quads back
// and keeps GL's matrices at identity. The rule for any draw() override that
// issues GL calls of its own: make them inside a ccCustomGLDraw scope, which
// flushes the batch first (the node's drawing lands after everything drawn
// before it in the tree), gives the node its transform in GL's matrices and
// restores the batcher's state afterwards.
//
// Frames drawn in parts: in the Record mode drawing a scene draws nothing
// but keeps what it would draw (see CCDrawing.h) and where that differs from
// the frame recorded before; replayRecorded then draws it where it meets a
// clip, over what the window holds there. In the Skip mode drawing a scene
// does nothing at all (a window nobody sees).

#include "platform/engine/CCRenderer.h"
#include "platform/render/CCFrameDamage.h"

namespace cocos2d {

class CCEGLView;

class CCGLRenderer : public CCRenderer {
public:
    explicit CCGLRenderer(CCEGLView* view) : mView(view) {}

    void drawScene(CCScene* scene) override;
    void beginNode(CCNode* node) override;
    void endNode(CCNode* node) override;
    void fillRect(const CCRect& rect, const ccColor4B& color, const ccBlendFunc& blend) override;

    enum class FrameMode { Draw, Record, Skip };
    void setFrameMode(FrameMode mode);
    FrameMode frameMode() const { return mFrameMode; }
    // Where the last recorded frame differs from the one recorded before it.
    const ccFrameDamage& recordedDamage() const { return mDamage; }
    // Whether the last recorded frame can be drawn from its record (else
    // the scene must be drawn again).
    bool recordedReplayable() const;
    // Draws the last recorded frame where its draws meet clip (window
    // pixels, origin bottom-left); the caller scissors to clip.
    void replayRecorded(const ccPixelRect& clip);

    void setClearColor(const ccColor4F& color) { mClearColor = color; }
    void setClearsFrame(bool clears) { mClearsFrame = clears; }
    CCEGLView* getView() const { return mView; }

    // Puts the default drawing state in place.
    static void applyDefaultState();

private:
    // The view's context current, the scale and viewport set, the view
    // cleared when clear and the renderer clears; false without a view.
    bool beginFrame(bool clear);
    void recordScene(CCScene* scene);

    CCEGLView* mView;
    FrameMode mFrameMode = FrameMode::Draw;
    ccFrameDamage mDamage;
    ccColor4F mClearColor{0, 0, 0, 1};
    bool mClearsFrame = true;
    float mScale = 1.0f; // content scale factor of the frame being drawn
};

} // namespace cocos2d
