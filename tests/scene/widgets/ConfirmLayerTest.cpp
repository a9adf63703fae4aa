/*
 * Drives ConfirmLayer and MessageLayer on the widget test scene with simulated taps and clock
 * steps. The checks cover when buttons appear, callbacks, sounds, swallowed touches and when the
 * layers free themselves. Asker records the selector callback, and WatchedConfirm sets a fixture
 * flag from its destructor. A CountingDelegate registered with the touch dispatcher counts any
 * touch that gets past a layer. Buttons sit at fixed points in the 960 x 640 window, so a tap at
 * (480, cOkY) or (480, cCancelY) hits OK or Cancel once they are shown.
 */
#include "WidgetTestSupport.h"

#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"
#include "scene/widgets/MessageLayer.h"

#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"

using namespace cocos2d;

namespace {

class Asker : public CCObject {
public:
    // Counts each callback and keeps the argument it was given.
    void onConfirmed(CCObject* argument) {
        ++mCalls;
        mArgument = argument;
    }
    int mCalls = 0;
    // Starts as this so that a callback passing null can be told apart from no callback at all.
    CCObject* mArgument = this;
};

// A ConfirmLayer that reports its destruction.
class WatchedConfirm : public ConfirmLayer {
public:
    // The last sound path is the one the cancel test expects to hear.
    WatchedConfirm(const char* message, Asker* asker, bool* destroyed)
        : ConfirmLayer(message, menu_selector(Asker::onConfirmed), asker, "Resign",
                       "sound/Game_Resign.mp3", "sound/Game_Cancel_Submission.mp3"),
          mDestroyed(destroyed) {}
    // mDestroyed points into the fixture, so the flag outlives the layer and a test can see when
    // the layer is freed.
    ~WatchedConfirm() override { *mDestroyed = true; }

private:
    bool* mDestroyed;
};

class ConfirmLayerTest : public WidgetTest {
protected:
    // Writes the button and fade images the layer loads, then registers mBelow as a swallowing
    // targeted delegate, so any touch a layer lets through is counted.
    void SetUp() override {
        WidgetTest::SetUp();
        writeSolidPng("UI/Button-290.png", 290, 64, {40, 120, 40, 255});
        writeSolidPng("UI/Button-290-Glow.png", 290, 64, {80, 200, 80, 255});
        writeSolidPng("UI/Button-186.png", 186, 52, {120, 40, 40, 255});
        writeSolidPng("UI/Button-186-Glow.png", 186, 52, {200, 80, 80, 255});
        writeSolidPng("UI/FullScreenFade.png", 8, 8, {0, 0, 0, 160});
        mBelow = new CountingDelegate();
        CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(mBelow, 3, true);
    }
    // Unregisters mBelow before dropping the fixture's reference, the reverse of SetUp.
    void TearDown() override {
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(mBelow);
        mBelow->release();
        WidgetTest::TearDown();
    }
    // A layer on the game scene at z 10000, as the callers add it.
    WatchedConfirm* show(const char* message) {
        // mLayer owns the layer once it is added; the returned pointer is only good until the
        // layer destroys itself.
        auto* layer = new WatchedConfirm(message, &mAsker, &mDestroyed);
        mLayer->addChild(layer, ConfirmLayer::cZOrder);
        return layer;
    }

    Asker mAsker;
    bool mDestroyed = false;
    CountingDelegate* mBelow = nullptr;
    // Where the buttons sit in the 960 x 640 window.
    static constexpr float cOkY = 360;
    static constexpr float cCancelY = 280;
};

} // namespace

// A tap away from both buttons is swallowed: nothing below counts it, no callback runs and the
// layer stays.
TEST_F(ConfirmLayerTest, ATouchOutsideTheButtonsGoesNowhere) {
    show(nullptr);
    run(0.4f);
    tap(20, 20);
    EXPECT_EQ(mBelow->mBegan, 0);
    EXPECT_EQ(mAsker.mCalls, 0);
    EXPECT_FALSE(mDestroyed);
}

// With a message and no skip option, OK appears 2 s after showing; with the skip option or without
// a message, it appears at 0.1 s. A case without a message also has no message label.
TEST_F(ConfirmLayerTest, WithAMessageOkComesInAfterTwoSecondsUnlessSkipped) {
    struct Case {
        const char* message;
        bool skip;
        float shownAt;
    };
    for (const Case& c :
         {Case{"You have unspent action points!", false, 2.0f},
          Case{"You have unspent action points!", true, 0.1f}, Case{nullptr, false, 0.1f}}) {
        SCOPED_TRACE(testing::Message() << (c.message != nullptr) << c.skip);
        if (c.skip)
            BConfig::instance().defineById(cOptSkipUnspentAPConfirmDelay);
        else
            BConfig::instance().unsetById(cOptSkipUnspentAPConfirmDelay);
        ConfirmLayer* layer = show(c.message);
        Button* ok = layer->getOkButton();
        Button* cancel = layer->getCancelButton();
        EXPECT_EQ(layer->getMessageLabel() != nullptr, c.message != nullptr);
        // For the first case this runs to 1.95 s, with OK still hidden; the next 0.3 s reaches
        // 2.25 s, by which point OK is fully shown at scale 1.
        run(c.shownAt - 0.05f);
        EXPECT_EQ(ok->getIsVisible() && ok->getOpacity() > 0, false);
        run(0.3f);
        EXPECT_TRUE(ok->getIsVisible());
        EXPECT_EQ(ok->getOpacity(), 255);
        EXPECT_FLOAT_EQ(ok->getScale(), 1.0f);
        EXPECT_EQ(cancel->getOpacity(), 255);
        // Cancel frees the layer within 0.25 s; the flag is reset so the next case can watch its
        // own layer.
        layer->onCancel();
        run(0.25f);
        EXPECT_TRUE(mDestroyed);
        mDestroyed = false;
    }
}

TEST_F(ConfirmLayerTest, CancelNeverCallsBackAndPlaysItsSound) {
    show(nullptr);
    run(0.4f);
    tap(480, cCancelY);
    EXPECT_EQ(mAsker.mCalls, 0);
    EXPECT_EQ(playedSounds(), std::vector<std::string>{"sound/Game_Cancel_Submission.mp3"});
    run(0.25f);
    EXPECT_TRUE(mDestroyed);
}

// The first OK tap calls back once with a null argument. A second tap 0.1 s later neither calls
// back nor reaches mBelow. At 0.16 s OK has faded to 0 but the layer is still there. By 0.22 s it
// is gone, and only then does a tap reach the delegate below.
TEST_F(ConfirmLayerTest, OkTappedTwiceCallsBackOnceAndTheLayerIsGoneAtPointTwo) {
    ConfirmLayer* layer = show(nullptr);
    run(0.4f);
    tap(480, cOkY);
    EXPECT_EQ(mAsker.mCalls, 1);
    EXPECT_EQ(mAsker.mArgument, nullptr);
    run(0.1f);
    tap(480, cOkY);
    EXPECT_EQ(mAsker.mCalls, 1);
    EXPECT_EQ(mBelow->mBegan, 0);
    run(0.06f);
    EXPECT_EQ(layer->getOkButton()->getOpacity(), 0);
    EXPECT_FALSE(mDestroyed);
    run(0.06f);
    EXPECT_TRUE(mDestroyed);
    tap(480, cOkY);
    EXPECT_EQ(mBelow->mBegan, 1);
}

TEST_F(ConfirmLayerTest, ANullTargetMakesOkOnlyClose) {
    // No message, target, selector or sounds: OK only closes the layer and plays nothing.
    auto* layer = new ConfirmLayer(nullptr, nullptr, nullptr, "OK", nullptr, nullptr);
    mLayer->addChild(layer, ConfirmLayer::cZOrder);
    run(0.4f);
    tap(480, cOkY);
    EXPECT_TRUE(playedSounds().empty());
    run(0.25f);
    EXPECT_EQ(mLayer->getChildrenCount(), 0u);
}

namespace {

class MessageLayerTest : public WidgetTest {
protected:
    // The font file defines just the two glyphs that the "Hi" label needs, so a glyph count of 2
    // shows that the bitmap label was built.
    void SetUp() override {
        WidgetTest::SetUp();
        writeSolidPng("UI/BackSplash-hd.png", 96, 64, {30, 30, 60, 255});
        writeSolidPng("BigNotify.png", 16, 16, {255, 255, 255, 255});
        writeText("BigNotify.fnt", "common lineHeight=16 base=12 scaleW=16 scaleH=16 pages=1\n"
                                   "page id=0 file=\"BigNotify.png\"\n"
                                   "char id=72 x=0 y=0 width=8 height=16 xoffset=0 yoffset=0 "
                                   "xadvance=9 page=0\n"
                                   "char id=105 x=8 y=0 width=4 height=16 xoffset=0 yoffset=0 "
                                   "xadvance=5 page=0\n");
    }
};

} // namespace

TEST_F(MessageLayerTest, ItClosesAPointOneSecondAfterTheFirstTouchEnds) {
    auto* layer = new MessageLayer("Hi");
    mLayer->addChild(layer, 10000);
    // Zero times the source plus one times the destination leaves whatever is under the layer
    // unchanged.
    EXPECT_EQ(layer->getBlendFunc(), (ccBlendFunc{kCCBlendZero, kCCBlendOne}));
    run(0.2f);
    CCTouch* touch = touchAt(5, 5);
    press(touch);
    run(0.2f);
    // Holding the touch for 0.2 s does not close the layer; the countdown begins when the touch
    // ends.
    EXPECT_EQ(mLayer->getChildrenCount(), 1u);
    lift(touch);
    run(0.05f);
    EXPECT_EQ(mLayer->getChildrenCount(), 1u);
    // 0.15 s after the lift the layer is gone, past the 0.1 s delay.
    run(0.1f);
    EXPECT_EQ(mLayer->getChildrenCount(), 0u);
}

// By default the text is a cyan bitmap label centred in the 960 x 640 window. cOptOnlyUseTTF
// switches it to a TrueType label of 480 x 200, and a null message gives no label at all.
TEST_F(MessageLayerTest, OnlyUseTtfPicksTheTrueTypeLabel) {
    auto* bitmap = new MessageLayer("Hi");
    auto* font = dynamic_cast<CCLabelBMFont*>(bitmap->getTextLabel());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getColor(), ccc3(0, 255, 255));
    EXPECT_EQ(font->getGlyphCount(), 2u);
    EXPECT_EQ(font->getPosition(), CCPoint(480, 320));

    BConfig::instance().defineById(cOptOnlyUseTTF);
    auto* ttf = new MessageLayer("Hi");
    auto* label = dynamic_cast<CCLabelTTF*>(ttf->getTextLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), CCSize(480, 200));

    auto* empty = new MessageLayer(nullptr);
    EXPECT_EQ(empty->getTextLabel(), nullptr);
}

namespace {

// A modal layer that counts its destruction.
template <class Base> class Counted : public Base {
public:
    using Base::Base;
    // Counts destructions so the test can see the modal layer freed along with its scene.
    ~Counted() override { ++gone; }
    // An inline static per instantiation, so the MessageLayer and ConfirmLayer counts are kept
    // apart.
    static inline int gone = 0;
};

} // namespace

// Pushing and then popping a scene before any frame runs must, 0.1 s later, have freed exactly one
// modal layer and left mScene running again.
TEST_F(MessageLayerTest, ModalLayersOnASceneLetGoOfBeforeItShowedGoWithIt) {
    // The scene a game opens on takes a notice or a question, and is
    // passed over before the first frame shows it.
    for (bool notice : {true, false}) {
        SCOPED_TRACE(notice ? "a notice" : "a question");
        // Both counters are zeroed on each pass so that only this pass's layer is counted.
        Counted<MessageLayer>::gone = 0;
        Counted<ConfirmLayer>::gone = 0;
        CCScene* waiting = CCScene::node();
        if (notice)
            waiting->addChild(new Counted<MessageLayer>("Hi"), 10000);
        else
            waiting->addChild(
                new Counted<ConfirmLayer>("Unspent!", nullptr, nullptr, "OK", nullptr, nullptr),
                ConfirmLayer::cZOrder);
        director()->pushScene(waiting);
        director()->popScene();
        run(0.1f);
        EXPECT_EQ(Counted<MessageLayer>::gone + Counted<ConfirmLayer>::gone, 1);
        EXPECT_EQ(director()->getRunningScene(), mScene);
    }
}
