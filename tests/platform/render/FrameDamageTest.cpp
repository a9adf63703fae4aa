/*
 * Tests of partial redraw. ccCompareFrames matches one frame's list of draw signatures against the
 * last, giving either changed rectangles or whole-frame damage, and ccMergeRects joins those
 * rectangles. RecordedFrameTest runs a real scene in a 96 x 64 offscreen view with the GL renderer
 * in record mode and checks the damage reported. It then replays the recorded frame scissored to
 * each damaged rectangle and compares the pixels with what drawScene draws whole. Further cases
 * cover a texture swap, a node doing its own GL drawing, a skipped frame, and a view that keeps
 * its back buffer across swaps.
 */
#include "RenderTest.h"

#include "platform/engine/CCLayerColor.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCDrawing.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCFrameDamage.h"
#include "platform/render/CCGLRenderer.h"
#include "platform/render/CCImage.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <GLES/gl.h>

using namespace cocos2d;

namespace {

// A signature of a hash and a 10 x 10 box at (x, 0); box gives the box alone, which is the damage
// expected when such a draw appears or goes.
ccDrawSignature draw(uint64_t hash, int x) {
    return ccDrawSignature{hash, ccPixelRect{x, 0, 10, 10}};
}

ccPixelRect box(int x) {
    return ccPixelRect{x, 0, 10, 10};
}

} // namespace

TEST(FrameDamage, OnlyTheDrawsOneFrameMadeAreDamaged) {
    struct Case {
        const char* name;
        std::vector<ccDrawSignature> last;
        std::vector<ccDrawSignature> next;
        bool whole;
        std::vector<ccPixelRect> rects;
    };
    // A moved draw damages both its old and new box; of a draw given twice, the unmatched copy
    // counts as gone; draws both frames share but in swapped order give whole damage; an empty
    // last frame damages only the new draw's box.
    const Case cases[] = {
        {"the same draws", {draw(1, 0), draw(2, 20)}, {draw(1, 0), draw(2, 20)}, false, {}},
        {"one moved", {draw(1, 0), draw(2, 20)}, {draw(1, 0), draw(3, 40)}, false,
         {box(20), box(40)}},
        {"one added", {draw(1, 0)}, {draw(1, 0), draw(2, 20)}, false, {box(20)}},
        {"one gone", {draw(1, 0), draw(2, 20)}, {draw(2, 20)}, false, {box(0)}},
        {"the same draw twice, once gone", {draw(1, 0), draw(1, 0), draw(2, 20)},
         {draw(1, 0), draw(2, 20)}, false, {box(0)}},
        {"two shared draws swapped", {draw(1, 0), draw(2, 20)}, {draw(2, 20), draw(1, 0)}, true,
         {}},
        {"nothing before", {}, {draw(1, 0)}, false, {box(0)}},
    };
    for (const Case& c : cases) {
        const ccFrameDamage damage = ccCompareFrames(c.last, c.next);
        EXPECT_EQ(damage.whole, c.whole) << c.name;
        EXPECT_EQ(damage.rects, c.rects) << c.name;
    }
}

TEST(FrameDamage, RectanglesJoinWhenTheyOverlapOrLieClose) {
    struct Case {
        const char* name;
        std::vector<ccPixelRect> rects;
        size_t most;
        std::vector<ccPixelRect> merged;
    };
    // Boxes 10 pixels apart join into one 210 wide; with at most 2 allowed, three far boxes
    // collapse into their bounding 600 x 600 box; a third box overlapping two others joins all
    // three into 0..30.
    const Case cases[] = {
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 8, {{0, 0, 15, 15}}},
        {"far apart", {{0, 0, 100, 100}, {500, 500, 100, 100}}, 8,
         {{0, 0, 100, 100}, {500, 500, 100, 100}}},
        {"close by", {{0, 0, 100, 100}, {110, 0, 100, 100}}, 8, {{0, 0, 210, 100}}},
        {"empty ones dropped", {{0, 0, 0, 10}, {300, 300, 100, 100}}, 8, {{300, 300, 100, 100}}},
        {"too many", {{0, 0, 100, 100}, {500, 0, 100, 100}, {0, 500, 100, 100}}, 2,
         {{0, 0, 600, 600}}},
        {"chained", {{0, 0, 10, 10}, {20, 0, 10, 10}, {8, 0, 14, 10}}, 8, {{0, 0, 30, 10}}},
        // The first joins neither of the others, but the union they make.
        {"joined after a later pair",
         {{250, 40, 130, 100}, {210, 120, 10, 110}, {200, 140, 70, 140}},
         8,
         {{200, 40, 180, 240}}},
    };
    for (const Case& c : cases) {
        // Merged in place on a copy, since the cases are const.
        std::vector<ccPixelRect> rects = c.rects;
        ccMergeRects(rects, c.most);
        EXPECT_EQ(rects, c.merged) << c.name;
    }
}

namespace {

// A node drawing a square of one colour with GL calls of its own.
class GLSquare : public CCNode {
public:
    static GLSquare* node() {
        auto* square = new GLSquare();
        square->autorelease();
        return square;
    }
    void draw() override {
        // Drawn inside a ccCustomGLDraw scope; in record mode the tests expect such drawing to
        // reach no pixel and to leave the frame whole and not replayable.
        const ccCustomGLDraw scope;
        // The four corners of a 16 x 16 square in triangle-strip order.
        const GLfloat corners[8] = {0, 16, 0, 0, 16, 16, 16, 0};
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glColor4f(0, 1, 0, 1);
        // GL_ONE, GL_ZERO writes the green over whatever lies beneath, without blending.
        glBlendFunc(GL_ONE, GL_ZERO);
        glVertexPointer(2, GL_FLOAT, 0, corners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

// A 96 x 64 view with a scene of a backdrop, sprites (one tinted, one half
// see-through), a label and a fill over part of them.
class RecordedFrameTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        writeSolidPng("Blue.png", 16, 16, {0, 0, 255, 255});
        writePng("Half.png", 16, 16, [](int x, int) {
            // Left half opaque white, right half dark grey at alpha 120.
            return x < 8 ? Rgba{255, 255, 255, 255} : Rgba{40, 40, 40, 120};
        });
        ASSERT_TRUE(mView.Create("recorded frames", 96, 64));
        director()->setOpenGLView(&mView);
        mScene = CCScene::node();
        mScene->addChild(CCLayerColor::layerWithColor(ccc4(200, 30, 30, 255)));
        mMoving = CCSprite::spriteWithFile("Half.png");
        mMoving->setPosition(CCPoint(20, 20));
        mMoving->setColor(ccc3(250, 200, 100));
        mScene->addChild(mMoving);
        CCSprite* still = CCSprite::spriteWithFile("Blue.png");
        still->setPosition(CCPoint(76, 44));
        mScene->addChild(still);
        CCLabelTTF* label = CCLabelTTF::labelWithString("Wm", "Tarnwick Sans", 14);
        label->setPosition(CCPoint(70, 16));
        mScene->addChild(label);
        // A see-through 40 x 30 fill at the origin, added last, over the moving sprite's place at
        // 12..28.
        mScene->addChild(CCLayerColor::layerWithColorWidthHeight(ccc4(0, 60, 0, 90), 40, 30));
        director()->runWithScene(mScene);
    }
    void TearDown() override {
        // The director points at mView, a member of this fixture, so it is unset before the base
        // teardown purges.
        director()->setOpenGLView(nullptr);
        RenderTest::TearDown();
    }

    CCGLRenderer* renderer() { return static_cast<CCGLRenderer*>(director()->getRenderer()); }

    // One frame of the director, recorded; where it changed.
    ccFrameDamage record() {
        // Records one tick and then returns to Draw mode, so later ticks and drawScene draw
        // normally; the damage compares this recording with the last.
        renderer()->setFrameMode(CCGLRenderer::FrameMode::Record);
        director()->tick(0);
        renderer()->setFrameMode(CCGLRenderer::FrameMode::Draw);
        return renderer()->recordedDamage();
    }

    std::vector<uint8_t> pixels() {
        CCImage image;
        EXPECT_TRUE(mView.readPixels(image));
        return image.getData();
    }

    CCEGLView mView;
    CCScene* mScene = nullptr;
    CCSprite* mMoving = nullptr;
};

} // namespace

TEST_F(RecordedFrameTest, AFrameDrawnWhereItChangedMatchesItDrawnWhole) {
    // Nothing was recorded before, so the first frame is whole damage.
    EXPECT_TRUE(record().whole) << "the first frame";
    ASSERT_TRUE(renderer()->recordedReplayable());
    // Replays the recording over the whole 96 x 64 view.
    renderer()->replayRecorded(ccPixelRect{0, 0, 96, 64});
    const std::vector<uint8_t> first = pixels();
    director()->drawScene();
    EXPECT_EQ(pixels(), first) << "a replay draws what drawing the scene draws";

    EXPECT_FALSE(record().whole);
    EXPECT_TRUE(renderer()->recordedDamage().rects.empty()) << "nothing moved";

    // Moved by a fraction of a pixel and up: the old and new places change.
    mMoving->setPosition(CCPoint(23.5f, 26));
    const ccFrameDamage damage = record();
    ASSERT_FALSE(damage.whole);
    ASSERT_EQ(damage.rects.size(), 2u);
    // The old place 12..28 x 12..28 and the new one 15.5..31.5 x 18..34,
    // each inside a box at most two pixels wider on every side.
    const ccPixelRect places[2] = {{12, 12, 16, 16}, {15, 18, 17, 16}};
    for (int i = 0; i < 2; ++i) {
        const ccPixelRect& rect = damage.rects[size_t(i)];
        // Each rect must hold its place, and at most 4 extra pixels per dimension keeps it well
        // short of the whole view.
        EXPECT_EQ(rect.intersected(places[i]), places[i]) << i;
        EXPECT_LE(rect.width, places[i].width + 4) << i;
        EXPECT_LE(rect.height, places[i].height + 4) << i;
    }
    // Each replay is scissored to its rect, so the rest of the last frame's pixels stay as they
    // were.
    glEnable(GL_SCISSOR_TEST);
    for (const ccPixelRect& rect : damage.rects) {
        glScissor(rect.x, rect.y, rect.width, rect.height);
        renderer()->replayRecorded(rect);
    }
    glDisable(GL_SCISSOR_TEST);
    const std::vector<uint8_t> inParts = pixels();
    director()->drawScene();
    EXPECT_EQ(inParts, pixels()) << "drawn in parts over the last frame, drawn whole";
    // The sprite did move, so the picture differs from the first.
    EXPECT_NE(inParts, first);
}

TEST_F(RecordedFrameTest, ANewTextureVersionOrANodesOwnDrawingChangesTheFrame) {
    record();
    // Two records, so that later damage compares recorded frames and not the whole first one.
    record();
    writeSolidPng("Green.png", 16, 16, {0, 255, 0, 255});
    // The same quad with another picture.
    CCTexture2D* green = CCTextureCache::sharedTextureCache()->addImage("Green.png");
    // Only the texture changes, and the damage still comes as rectangles, not the whole frame.
    mMoving->setTexture(green);
    ccFrameDamage damage = record();
    EXPECT_FALSE(damage.whole);
    EXPECT_EQ(damage.rects.size(), 2u);

    // After clearing to black, any pixel the recorded frame wrote would show.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> before = pixels();
    GLSquare* square = GLSquare::node();
    mScene->addChild(square);
    damage = record();
    EXPECT_TRUE(damage.whole);
    EXPECT_FALSE(renderer()->recordedReplayable());
    EXPECT_EQ(pixels(), before) << "a recorded node's own drawing reaches no pixel";
    square->removeFromParentAndCleanup(true);
    // The next frame after removing the square is still whole but can be replayed again; the one
    // after that compares normally.
    EXPECT_TRUE(record().whole) << "the frame after it";
    EXPECT_TRUE(renderer()->recordedReplayable());
    EXPECT_FALSE(record().whole);
}

TEST_F(RecordedFrameTest, ASkippedFrameDrawsNothingAndTheNextRecordedIsWhole) {
    record();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> before = pixels();
    // Skip mode ticks without drawing; the pixels stay cleared, and with no recording to compare,
    // the next recorded frame is whole.
    renderer()->setFrameMode(CCGLRenderer::FrameMode::Skip);
    director()->tick(0);
    renderer()->setFrameMode(CCGLRenderer::FrameMode::Draw);
    EXPECT_EQ(pixels(), before);
    EXPECT_TRUE(record().whole);
}

// The offscreen driver draws into a pixel buffer, which a swap leaves as it
// is: the view says it keeps its back buffer, and frames drawn in parts over
// the swapped ones make the picture drawn whole.
TEST_F(RecordedFrameTest, TheOffscreenViewKeepsItsPictureOverSwaps) {
    EXPECT_TRUE(mView.keepsBackBuffer());
    record();
    director()->drawScene();
    const std::vector<uint8_t> first = pixels();
    mView.swapBuffers();
    EXPECT_EQ(pixels(), first) << "after a swap";
    // Records the current place, so the move's damage compares two recorded frames.
    record();
    mMoving->setPosition(CCPoint(50, 30));
    const ccFrameDamage damage = record();
    ASSERT_FALSE(damage.whole);
    ASSERT_FALSE(damage.rects.empty());
    glEnable(GL_SCISSOR_TEST);
    for (const ccPixelRect& rect : damage.rects) {
        glScissor(rect.x, rect.y, rect.width, rect.height);
        renderer()->replayRecorded(rect);
    }
    glDisable(GL_SCISSOR_TEST);
    // Swapped before reading, so the partly drawn frame is checked as it stands after a swap.
    mView.swapBuffers();
    const std::vector<uint8_t> inParts = pixels();
    EXPECT_NE(inParts, first);
    director()->drawScene();
    EXPECT_EQ(inParts, pixels()) << "drawn in parts over a swapped frame, drawn whole";
}
