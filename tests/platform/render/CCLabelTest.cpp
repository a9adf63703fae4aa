/*
 * Tests of text labels: labels that measure their text in a system font, and boxed labels that
 * keep the box and shrink the font towards a second size instead of breaking a word. They also
 * cover the text rasteriser, which hands back an earlier rendering only for an identical text and
 * style, and shadow, outline and gradient effects drawn into the texture. Bitmap-font labels are
 * parsed from a .fnt text file. Fonts and images are written to disk through RenderTest helpers,
 * and the checks compare content sizes, drawn font sizes and texture pixels. The high-definition
 * cases check that sizes stay in points while the textures hold twice the pixels.
 */
#include "RenderTest.h"

#include "platform/render/CCFontTable.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCTextRaster.h"
#include "platform/render/CCTexture2D.h"

using namespace cocos2d;

namespace {

class LabelTest : public RenderTest {
protected:
    // A two-glyph font: "1" 10 wide, "0" 12 wide, kerning -2 between them,
    // 20 high lines, on one page.
    void writeDigitsFont(const std::string& name, const std::string& page) {
        // Glyph '1' is char id 49 and '0' is 48; "10" measures 10 - 2 + 12 = 20 wide.
        writeText(
            name,
            "info face=\"Digits\" size=20\n"
            "common lineHeight=20 base=16 scaleW=32 scaleH=32 pages=1\n"
            "page id=0 file=\"" +
                page +
                "\"\n"
                "chars count=2\n"
                "char id=49 x=0 y=0 width=8 height=16 xoffset=1 yoffset=2 xadvance=10 page=0\n"
                "char id=48 x=8 y=0 width=10 height=16 xoffset=1 yoffset=2 xadvance=12 page=0\n"
                "kernings count=1\n"
                "kerning first=49 second=48 amount=-2\n");
        // The page image goes beside the .fnt file, so Fonts/number.fnt gets Fonts/number.png; a
        // name with no slash puts both at the top.
        const size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        writeSolidPng(folder + page, 32, 32, {255, 255, 255, 255});
    }
};

} // namespace

TEST_F(LabelTest, UnboxedLabelsMeasureTheirText) {
    CCLabelTTF* short_ = CCLabelTTF::labelWithString("Hi", "Tarnwick Sans", 20);
    CCLabelTTF* long_ = CCLabelTTF::labelWithString("Hi there, knight", "Tarnwick Sans", 20);
    CCLabelTTF* big = CCLabelTTF::labelWithString("Hi", "Tarnwick Sans", 40);
    const CCSize s = short_->getContentSize();
    EXPECT_GT(s.width, 10);
    EXPECT_GT(s.height, 18);
    EXPECT_LT(s.height, 30);
    EXPECT_GT(long_->getContentSize().width, 4 * s.width);
    EXPECT_FLOAT_EQ(long_->getContentSize().height, s.height);
    // Twice the point size gives about twice the width, within 3 points.
    EXPECT_NEAR(big->getContentSize().width, 2 * s.width, 3);

    // setString measures again: the same text and size give exactly the size of a label made with
    // that text.
    short_->setString("Hi there, knight");
    EXPECT_EQ(short_->getContentSize(), long_->getContentSize());
    EXPECT_STREQ(short_->getString(), "Hi there, knight");

    CCLabelTTF* empty = CCLabelTTF::labelWithString("", "Tarnwick Sans", 20);
    EXPECT_FLOAT_EQ(empty->getContentSize().width, 0);
}

TEST_F(LabelTest, BoxedLabelsTakeTheBoxAndShrinkTowardsTheSecondSize) {
    const char* text = "Tap this when you are ready to confirm your turn";
    struct Case {
        float secondSize;
        bool shrinks;
    };
    // Second size 8 lets the long text shrink below 26 to fit 120 x 30, while -1 and a second size
    // equal to the font size both keep it at 26.
    const Case cases[] = {{8, true}, {-1, false}, {26, false}};
    for (const Case& c : cases) {
        CCLabelTTF* label = CCLabelTTF::labelWithString(
            text, CCSize(120, 30), CCTextAlignmentCenter, "ArialRoundedMTBold", 26, c.secondSize);
        // A boxed label's content size is the box, whatever the text or drawn size.
        EXPECT_EQ(label->getContentSize(), CCSize(120, 30)) << c.secondSize;
        if (c.shrinks) {
            EXPECT_LT(label->getDrawnFontSize(), 26) << c.secondSize;
            EXPECT_GE(label->getDrawnFontSize(), 8) << c.secondSize;
        } else {
            EXPECT_FLOAT_EQ(label->getDrawnFontSize(), 26) << c.secondSize;
        }
    }
}

// Texts rendered before are handed out again only for the same text and
// style: a shadow or an outline changed in place, another font file behind
// the name, or another size renders anew, and what comes back the second
// time is what the first rendering drew.
TEST_F(LabelTest, KeptTextPixelsFollowEveryPartOfTheStyle) {
    // The style points at these objects, so changing them in place tests whether a kept rendering
    // notices.
    DropShadowInfo shadow(2, -2, 0.5f, 0, 1);
    OutlineFillInfo fill(ccColor4B{0, 0, 0, 255}, 1, ccColor4B{255, 255, 255, 255});
    CCTextRaster::Style style;
    style.fontName = "ArialRoundedMTBold";
    style.pixelSize = 20;
    style.shadow = &shadow;
    style.outlineFill = &fill;
    const CCTextRaster::Result first = CCTextRaster::render("Kept", style);
    ASSERT_FALSE(first.pixels.empty());
    const CCTextRaster::Result again = CCTextRaster::render("Kept", style);
    // Same text and style: pixels, sizes and pixel size all come back unchanged.
    EXPECT_EQ(again.pixels, first.pixels);
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.height, first.height);
    EXPECT_FLOAT_EQ(again.pixelSize, first.pixelSize);

    // The style still points at the same shadow object, with only its blur changed, and the result
    // must differ from the kept one.
    shadow.blur = 3;
    const CCTextRaster::Result blurred = CCTextRaster::render("Kept", style);
    EXPECT_NE(blurred.pixels, first.pixels) << "a shadow changed in place";
    fill.fillColor = ccColor4B{255, 0, 0, 255};
    EXPECT_NE(CCTextRaster::render("Kept", style).pixels, blurred.pixels)
        << "a fill changed in place";
    // A stop at 0 added to a gradient that had only one at 1 must change the pixels, so every stop
    // counts in the match.
    fill.gradient.addColor(ccColor4B{0, 0, 255, 255}, 1);
    const CCTextRaster::Result gradient = CCTextRaster::render("Kept", style);
    fill.gradient.addColor(ccColor4B{0, 255, 0, 255}, 0);
    EXPECT_NE(CCTextRaster::render("Kept", style).pixels, gradient.pixels) << "a gradient's stop";
    style.pixelSize = 24;
    EXPECT_NE(CCTextRaster::render("Kept", style).width, gradient.width) << "another size";

    // Saved so that "Kept Face" can be pointed at the sans file after first being mapped to the
    // rounded font's file.
    const std::string file = CCFontTable::fileForName("Tarnwick Sans");
    style = CCTextRaster::Style();
    style.fontName = "Kept Face";
    style.pixelSize = 20;
    // The same style name renders with whichever file the table maps to it at render time.
    CCFontTable::setFileForName("Kept Face", CCFontTable::fileForName("ArialRoundedMTBold"));
    const CCTextRaster::Result rounded = CCTextRaster::render("Kept", style);
    CCFontTable::setFileForName("Kept Face", file);
    const CCTextRaster::Result sans = CCTextRaster::render("Kept", style);
    EXPECT_NE(sans.pixels, rounded.pixels) << "another file behind the name";
}

// A word that does not fit the box's width at the label's size makes the
// label shrink rather than break the word, down to the second size; below
// that the word is cut.
TEST_F(LabelTest, BoxedLabelsShrinkRatherThanBreakAWord) {
    const std::string word = "Rematch";
    CCTextRaster::Style style;
    style.fontName = "ArialRoundedMTBold";
    style.pixelSize = 32;
    const float wide = float(CCTextRaster::render(word, style).width);
    ASSERT_GT(wide, 20);
    struct Case {
        float boxWidth;
        float secondSize;
        bool whole; // the word drawn on one line
    };
    // A box three quarters of the word's width lets the font shrink until the word fits whole;
    // second size 31 stops the shrink near 32, too little to gain a quarter of the width, so the
    // word is cut or broken; a box 4 wider than the word keeps it whole at 32.
    const Case cases[] = {{wide * 0.75f, 8, true}, {wide * 0.75f, 31, false}, {wide + 4, 8, true}};
    for (const Case& c : cases) {
        CCLabelTTF* label = CCLabelTTF::labelWithString(
            word.c_str(), CCSize(c.boxWidth, 80), CCTextAlignmentCenter, "ArialRoundedMTBold", 32,
            c.secondSize);
        bool cut = false;
        // Wraps at the label's drawn size and the box width, to see whether the word stays whole
        // on one line.
        const std::vector<std::string> lines = CCTextRaster::wrap(
            word, "ArialRoundedMTBold", int(label->getDrawnFontSize()), int(c.boxWidth), &cut);
        EXPECT_EQ(lines.size() == 1 && !cut, c.whole) << c.boxWidth << " " << c.secondSize;
        // The drawn size never goes below the second size.
        EXPECT_GE(label->getDrawnFontSize(), c.secondSize);
    }
}

TEST_F(LabelTest, HighDefinitionLabelsKeepTheirSizeInPoints) {
    const CCSize plain =
        CCLabelTTF::labelWithString("Knight", "Tarnwick Serif", 24)->getContentSize();
    highDefinition();
    CCLabelTTF* hd = CCLabelTTF::labelWithString("Knight", "Tarnwick Serif", 24);
    // In high definition the size in points stays within 2 of the plain label's, while the texture
    // is twice as many pixels wide.
    EXPECT_NEAR(hd->getContentSize().width, plain.width, 2);
    EXPECT_NEAR(hd->getContentSize().height, plain.height, 2);
    EXPECT_EQ(hd->getTexture()->getPixelsWide(), int(hd->getContentSize().width * 2));
}

TEST_F(LabelTest, ShadowOutlineAndGradientAreDrawnIntoTheText) {
    const DropShadowInfo shadow(1.0f, 1.0f, 0.9f, 0.0f, 2.0f);
    OutlineFillInfo outline(ccc4(153, 146, 64, 255), 0.5f, ccc4(255, 255, 255, 255));
    // Stops added at 1.0, 0.1 and 0.6 are kept sorted by position, so index 1 is 0.6.
    outline.gradient.addColor(ccc4(181, 181, 181, 255), 1.0f);
    outline.gradient.addColor(ccc4(255, 255, 255, 255), 0.1f);
    outline.gradient.addColor(ccc4(211, 211, 211, 255), 0.6f);
    EXPECT_FLOAT_EQ(outline.gradient.getStops()[1].pos, 0.6f); // kept in order
    // Before the first stop (0.1) its colour holds; 0.35 is halfway from 0.1 (255) to 0.6 (211),
    // giving 233.
    EXPECT_EQ(outline.gradient.colorAt(0.0f), ccc4(255, 255, 255, 255));
    EXPECT_EQ(outline.gradient.colorAt(0.35f), ccc4(233, 233, 233, 255));

    CCLabelTTF* plain = CCLabelTTF::labelWithString("Victory", "Tarnwick Serif", 36);
    CCLabelTTF* styled =
        CCLabelTTF::labelWithString("Victory", "Tarnwick Serif", 36, &shadow, &outline);
    // The outline and the blurred shadow widen the text.
    EXPECT_GT(styled->getContentSize().width, plain->getContentSize().width);
    ASSERT_NE(styled->getTexture(), nullptr);
    // Some pixel is the dark shadow, some the light fill.
    bool dark = false, light = false;
    const auto& pixels = styled->getTexture()->getPixels();
    // The pixels are RGBA, four bytes each; only red and alpha are tested.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i + 3] > 100 && pixels[i] < 30)
            dark = true;
        if (pixels[i + 3] > 200 && pixels[i] > 200)
            light = true;
    }
    EXPECT_TRUE(dark);
    EXPECT_TRUE(light);
}

TEST_F(LabelTest, BitmapFontsParseAndMeasure) {
    writeDigitsFont("Fonts/number.fnt", "number.png");
    const CCBMFontConfiguration* config =
        CCBMFontConfiguration::configurationWithFile("Fonts/number.fnt");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->lineHeight, 20);
    EXPECT_EQ(config->base, 16);
    EXPECT_EQ(config->pages.at(0), "number.png");
    EXPECT_EQ(config->glyphs.at('0').width, 10);
    EXPECT_EQ(config->glyphs.at('1').xAdvance, 10);
    // Kerning is looked up by ordered pair: '1' then '0' gives -2, while the reverse has no entry
    // and gives 0.
    EXPECT_EQ(config->kerning('1', '0'), -2);
    EXPECT_EQ(config->kerning('0', '1'), 0);

    struct Case {
        const char* text;
        float width;
        float height;
        size_t glyphs;
    };
    const Case cases[] = {
        {"10", 20, 20, 2},    // 10 + (-2) + 12
        {"01", 22, 20, 2},    // no kerning that way round
        {"1x0", 20, 20, 2},   // unknown characters draw nothing
        {"1\n00", 24, 40, 3}, // the widest line
        {"", 0, 0, 0},
    };
    // One label is reused for every case, so each setString must lay the text out again from
    // scratch.
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("", "Fonts/number.fnt");
    ASSERT_NE(label, nullptr);
    for (const Case& c : cases) {
        label->setString(c.text);
        EXPECT_EQ(label->getContentSize(), CCSize(c.width, c.height)) << c.text;
        EXPECT_EQ(label->getGlyphCount(), c.glyphs) << c.text;
    }
    // A missing file, or one holding only a partial char line, gives a null label.
    EXPECT_EQ(CCLabelBMFont::labelWithString("1", "Fonts/missing.fnt"), nullptr);
    writeText("Fonts/bad.fnt", "char id=48 x=0\n");
    EXPECT_EQ(CCLabelBMFont::labelWithString("1", "Fonts/bad.fnt"), nullptr);
}

// Both the plain font and an -hd one are written; the -hd advance of 20 and line height of 40
// halve to 10 and 20 points, the plain font's own numbers, so "11" measures 20 x 20 whichever is
// read.
TEST_F(LabelTest, HighDefinitionBitmapFontsMeasureInPoints) {
    highDefinition();
    writeDigitsFont("number.fnt", "number.png");
    writeText("number-hd.fnt",
              "common lineHeight=40 base=32 scaleW=64 scaleH=64 pages=1\n"
              "page id=0 file=\"number-hd.png\"\n"
              "char id=49 x=0 y=0 width=16 height=32 xoffset=2 yoffset=4 xadvance=20 page=0\n");
    writeSolidPng("number-hd.png", 64, 64, {255, 255, 255, 255});
    CCLabelBMFont* label = CCLabelBMFont::labelWithString("11", "number.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), CCSize(20, 20));
}
