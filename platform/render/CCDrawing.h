#pragma once

// GL ES 1.1 drawing helpers of the nodes, called from their draw() while the
// GL renderer walks the tree. The renderer's state between draws: 2-D
// texturing on, the vertex, colour and texture-coordinate arrays on, texture
// environment modulate, blending on with (ONE, ONE_MINUS_SRC_ALPHA) for
// premultiplied colours. Coordinates are pixels of the node's space.
//
// Quads are batched: each is turned into frame coordinates on the CPU (the
// GL matrices stay at identity) and appended to the pending vertex array;
// consecutive quads that share texture, blend function and colour mode go
// out in one draw call, and any change flushes first, so quads still reach
// the frame in the order they were given. A sprite's tint needs no state of
// its own: tinted and plain quads share one texture-combiner set-up (see
// CCDrawing.cpp), so a run of sprites of one texture is one call whether or
// not they are tinted.

#include "platform/engine/CCAffineTransform.h"
#include "platform/engine/ccTypes.h"
#include "platform/render/CCFrameDamage.h"

#include <cstddef>
#include <initializer_list>

namespace cocos2d {

class CCTexture2D;

// Puts the default state above in place.
void ccApplyDefaultState();

// Premultiplies a colour by an opacity.
ccColor4B ccPremultiplied(const ccColor3B& color, uint8_t opacity);

// What the drawing of a frame cost so far: draw calls issued and changes of
// the texture mode (plain, tint combiner, untextured fill).
struct ccDrawStats {
    unsigned drawCalls = 0;
    unsigned modeSwitches = 0;
};

// Frame bracket, called by the renderer once the default state is in place:
// beginning takes over the view's projection (width x height pixels, origin
// bottom-left) and resets the statistics; ending flushes what is pending.
void ccBeginDrawFrame(float width, float height);
void ccEndDrawFrame();
// The statistics of the frame being drawn or last drawn.
ccDrawStats ccGetDrawStats();

// The transform of the node about to draw, relative to its parent (its
// translation in points, scaled by the content scale factor), and its end.
void ccPushNodeTransform(const CCAffineTransform& nodeToParent, float contentScale);
void ccPopNodeTransform();
// Draws what is pending.
void ccFlushQuads();
// A node's own GL drawing, for draw code that issues GL calls itself instead
// of going through the functions here. Made on the stack around those calls:
// it draws the quads pending before them (so the frame keeps the tree's
// order), puts the default state in place (see above) and loads the view's
// projection and the node's transform into GL's matrices; when it goes, GL
// is back at identity matrices and the default state, whatever the node
// changed. GL calls outside such a scope draw out of order or in the wrong
// place.
class ccCustomGLDraw {
public:
    ccCustomGLDraw();
    ~ccCustomGLDraw();
    ccCustomGLDraw(const ccCustomGLDraw&) = delete;
    ccCustomGLDraw& operator=(const ccCustomGLDraw&) = delete;
};

// One argument of a texture combiner: its source and operand (GL enums, as
// GL_TEXTURE and GL_SRC_COLOR).
struct ccCombinerArgument {
    unsigned int source;
    unsigned int operand;
};
// Sets the active texture unit's environment to a combiner: the colour
// function (GL_REPLACE, GL_MODULATE, GL_INTERPOLATE, ...) over arguments 0,
// 1 and 2 in order, and the alpha function over its own. Both are set in
// full, so nothing an earlier combiner left on the unit takes part.
void ccSetUpCombiner(unsigned int rgbFunction, std::initializer_list<ccCombinerArgument> rgb,
                     unsigned int alphaFunction, std::initializer_list<ccCombinerArgument> alpha);

// Forgets the GL objects the drawing made for itself (and the recorded
// frame); called when their context goes.
void ccForgetDrawingObjects();

// Frames drawn in parts (see CCFrameDamage.h). Between ccBeginRecording and
// ccEndRecording (inside a frame bracket) the functions below draw nothing:
// they keep each draw with its signature and the box of window pixels it
// may touch, viewport being where the frame bracket's pixels lie in the
// window. A node's own GL drawing (ccCustomGLDraw) is still made, so the
// caller keeps it off the screen (an empty scissor box), and it makes the
// frame one that only drawing the tree again can show. ccEndRecording
// answers where the frame differs from the one recorded before it (the
// whole frame for the first, for one with a node's own drawing and for the
// one after it).
void ccBeginRecording(const ccPixelRect& viewport);
ccFrameDamage ccEndRecording();
// Whether the last recorded frame can be drawn from its record.
bool ccRecordReplayable();
// Inside a frame bracket: draws, in their order, the recorded draws whose
// boxes meet clip (the caller scissors to it).
void ccReplayRecording(const ccPixelRect& clip);
// The next frame recorded counts as changed everywhere.
void ccForgetRecording();

// Draws quads (corners top-left, bottom-left, top-right, bottom-right) with
// the texture (none: colour only) through the blend function.
void ccDrawQuads(CCTexture2D* texture, const ccV3F_C4B_T2F_Quad* quads, size_t count,
                 const ccBlendFunc& blend);
// Draws a sprite's quad, then adds tint x the texture's alpha x opacity to
// what lies under it. A black tint (or opacity 0) adds nothing.
void ccDrawTintedQuad(CCTexture2D* texture, const ccV3F_C4B_T2F_Quad& quad,
                      const ccBlendFunc& blend, const ccColor3B& tint, uint8_t opacity);
// Fills a rectangle of the node's pixels with a colour (as glColor4f takes
// it) through the blend function, at once.
void ccFillQuad(float x0, float y0, float x1, float y1, const ccColor4F& color,
                const ccBlendFunc& blend);

} // namespace cocos2d
