/*
 * Drives the popup and progress overlay from the outside, through a shell started in its large
 * layout with a fixed clock, a recording page host and a recording audio back end. Each test shows
 * a popup, feeds SDL events or frames through the shell's handlers, and checks the popup's state,
 * geometry, button sounds, label builds or pixels read back just before the swap. SetUp must run
 * the frame that drains the view's own window events before it resets the popups and the shell
 * call log. TearDown unhooks the clock, page host, swap handler and services before the audio
 * engine and texture cache go.
 */
#include "../ShellTestSupport.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/DesktopShellServices.h"
#include "shell/app/MainLoop.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/Popup.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCTextureCache.h"
#include "scene/GameScene.h"
#include "scene/sound/SoundPlayback.h"

#include <GLES/gl.h>

#include <algorithm>
#include <array>

namespace {

using CocosDenshion::RecordingAudioBackend;
using CocosDenshion::SimpleAudioEngine;

// The large layout's window (1434 x 990) with its board at (395, 14), the
// sample art, a running empty scene, sound on over a recording back end.
class PopupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The layout mode is set before the scene's dimensions and before runStart, so the board
        // offset (395, 14) is in place when the delegate starts.
        GameScene::setLayoutMode(2);
        cocos2d::CCFileUtils::setResourcePath(TARNWICK_SOURCE_DIR "/data/");
        cocos2d::CCApplication::setSceneDims(395, 14, 1024, 768, 1434, 990);
        cocos2d::CCDirector::sharedDirector()->setIsHighDefinition(true);
        cocos2d::CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
        AppDelegate& app = appDelegate();
        // Time stands still at mNow unless a test changes it, so anything the popups time runs the
        // same on every run.
        app.setClock([this] { return mNow; });
        ASSERT_TRUE(app.runStart(nullptr, 1434, 990));
        cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::node());
        setPageHost(&mPage);
        mPage.attachView(app.view(), 1434, 990);
        auto backend = std::make_unique<RecordingAudioBackend>();
        mAudio = backend.get();
        // The engine takes ownership of the back end; mAudio stays a plain pointer that is valid
        // until SimpleAudioEngine::end in TearDown.
        SimpleAudioEngine::sharedEngine()->setBackend(std::move(backend));
        BConfig::instance().defineById(cOptSound);
        gSoundsEnabled = true;
        // The view's own window reports itself (hidden, shown) on the first
        // pass; a quit left over from an earlier test goes.
        runFrameTick(true);
        // The events from the first frame are dropped before the app flags are forced, so no
        // leftover quit or minimise reaches a test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        gAppRunning = true;
        gAppMinimized = false;
        resetPopups();
        clearShellCalls();
    }

    void TearDown() override {
        // The clock reads this test's time: later tests get the real one.
        appDelegate().setClock({});
        resetPopups();
        BConfig::instance().unset("useProgressHUD");
        // The page host is unhooked before mPage, a member, is destroyed with the fixture.
        setPageHost(nullptr);
        setBeforeSwapHandler({});
        setShellServices(nullptr);
        SimpleAudioEngine::end();
        // The textures belong to this test's view.
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        ShellTest::TearDown();
    }

    // Counts only the effect calls that name the popup button sound, so other sounds the shell
    // plays don't change the total.
    int buttonSounds() const {
        return int(std::count_if(mAudio->calls().begin(), mAudio->calls().end(),
                                 [](const std::string& call) {
                                     return call.starts_with("playEffect") &&
                                            call.find(cPopupButtonSound) != std::string::npos;
                                 }));
    }

    double mNow = 100.0;
    RecordingPageHost mPage;
    RecordingAudioBackend* mAudio = nullptr;
};

// Motion and button events keep their coordinates in different members of the SDL_Event union, so
// the type picks which one is filled.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    return event;
}

// The type is written twice, once for the union and once for the key member, because the handlers
// may read either one.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

} // namespace

TEST_F(PopupTest, ThePopupIsCentredOverTheBoardWithItsButtonsAtItsCorners) {
    struct Case {
        int mode;
        PopupGeometry expected;
    };
    // Background 601 x 401, OK 180 x 72, close 48 x 48: halves round down,
    // the close button keeps only its part inside the popup.
    const Case cases[] = {
        {2, {{606, 197, 601, 401}, {1012, 513, 180, 72}, {1166, 197, 41, 38}}},
        {1, {{492, 133, 601, 401}, {898, 449, 180, 72}, {1052, 133, 41, 38}}},
        {7, {}},
    };
    for (const Case& c : cases) {
        // Mode 2 traced: x = 395 + (1024 - 601) / 2 = 606 and y = 14 + (768 - 401) / 2 = 197; the
        // close button's right edge meets the box's right edge at 606 + 601 = 1207, so 1207 - 41 =
        // 1166. An unknown mode such as 7 gives a default-constructed geometry.
        const PopupGeometry g = popupGeometry(c.mode, 601, 401, 180, 72, 48, 48);
        EXPECT_EQ(g.window, c.expected.window) << c.mode;
        EXPECT_EQ(g.ok, c.expected.ok) << c.mode;
        EXPECT_EQ(g.close, c.expected.close) << c.mode;
    }
    // The sample art: a 600 x 400 box.
    showErrorPopup("Sample");
    // The art's even size moves the box one pixel: 395 + (1024 - 600) / 2 = 607.
    EXPECT_EQ(currentPopupGeometry().window, (LayoutRect{607, 198, 600, 400}));
}

TEST_F(PopupTest, TheMessageBoxClosesByItsButtonsAndKeys) {
    showErrorPopup("probe");
    const PopupGeometry g = currentPopupGeometry();
    // Each click lands on the centre of its target, so no case depends on how the hit test treats
    // an edge.
    const int okX = g.ok.x + g.ok.width / 2, okY = g.ok.y + g.ok.height / 2;
    const int closeX = g.close.x + g.close.width / 2, closeY = g.close.y + g.close.height / 2;
    const int textX = g.window.x + 40, textY = g.window.y + 40;
    const int outX = 20, outY = 20;
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        bool closes;
    };
    const Case cases[] = {
        {"press and release on OK",
         {mouse(SDL_MOUSEBUTTONDOWN, okX, okY), mouse(SDL_MOUSEBUTTONUP, okX, okY)},
         true},
        {"press on OK, release on the text",
         {mouse(SDL_MOUSEBUTTONDOWN, okX, okY), mouse(SDL_MOUSEBUTTONUP, textX, textY)},
         false},
        {"press on OK, release outside the box",
         {mouse(SDL_MOUSEBUTTONDOWN, okX, okY), mouse(SDL_MOUSEBUTTONUP, outX, outY)},
         false},
        {"press on OK, release on close",
         {mouse(SDL_MOUSEBUTTONDOWN, okX, okY), mouse(SDL_MOUSEBUTTONUP, closeX, closeY)},
         true},
        {"click on close",
         {mouse(SDL_MOUSEBUTTONDOWN, closeX, closeY), mouse(SDL_MOUSEBUTTONUP, closeX, closeY)},
         true},
        {"click on the overhang outside the box",
         {mouse(SDL_MOUSEBUTTONDOWN, closeX, g.window.y - 4),
          mouse(SDL_MOUSEBUTTONUP, closeX, g.window.y - 4)},
         false},
        {"Return down", {key(SDL_KEYDOWN, SDLK_RETURN)}, true},
        {"Escape down", {key(SDL_KEYDOWN, SDLK_ESCAPE)}, true},
        {"Return up", {key(SDL_KEYUP, SDLK_RETURN)}, false},
        {"Escape up", {key(SDL_KEYUP, SDLK_ESCAPE)}, false},
        {"Return without focus",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), key(SDL_KEYDOWN, SDLK_RETURN)},
         false},
        {"Return with focus back",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
          key(SDL_KEYDOWN, SDLK_RETURN)},
         true},
        {"F4 alone", {key(SDL_KEYDOWN, SDLK_F4)}, false},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh popup with focus, so a case that closes the box can't
        // affect the next one.
        showErrorPopup("probe");
        handleWindowEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        for (const SDL_Event& event : c.events)
            handleWindowEvent(event);
        EXPECT_EQ(!messageBoxShown(), c.closes) << c.what;
        EXPECT_EQ(!popupState().shown, c.closes) << c.what;
    }
    // None of these cases quits the app; only Alt+F4 does, in its own test.
    EXPECT_TRUE(gAppRunning);
}

TEST_F(PopupTest, TheHoverAndPressFlagsFollowTheMouse) {
    showErrorPopup("probe");
    const PopupGeometry g = currentPopupGeometry();
    // The close rectangle's bottom edge, y + height, still counts as a hit, so the hit test is
    // inclusive there.
    handleWindowEvent(mouse(SDL_MOUSEMOTION, g.close.x, g.close.y + g.close.height));
    EXPECT_TRUE(popupState().closeButtonHot) << "edges are inside";
    handleWindowEvent(mouse(SDL_MOUSEMOTION, g.window.x + 5, g.window.y + 5));
    EXPECT_FALSE(popupState().closeButtonHot);
    handleWindowEvent(mouse(SDL_MOUSEBUTTONDOWN, g.ok.x + 1, g.ok.y + 1));
    EXPECT_TRUE(popupState().okButtonPressed);
    // Leaving the window clears the press without closing the box, so a release later can't act as
    // a click on OK.
    handleWindowEvent(windowEvent(SDL_WINDOWEVENT_LEAVE));
    EXPECT_FALSE(popupState().okButtonPressed);
    EXPECT_TRUE(messageBoxShown());
}

TEST_F(PopupTest, AltF4ClosesAndQuits) {
    showErrorPopup("probe");
    handleWindowEvent(key(SDL_KEYDOWN, SDLK_F4, KMOD_LALT));
    EXPECT_FALSE(messageBoxShown());
    EXPECT_FALSE(gAppRunning);
}

TEST_F(PopupTest, ShiftTabIsSwallowedAndTabAlonePasses) {
    for (bool hud : {false, true}) {
        if (hud)
            BConfig::instance().define("useProgressHUD");
        bool tabAlone = false;
        // The starting values are the opposite of the expected ones, so the checks fail unless the
        // hook really sets both.
        bool shiftTab = true;
        const auto probe = [&] {
            tabAlone = popupKeyboardHook(key(SDL_KEYDOWN, SDLK_TAB).key);
            popupKeyboardHook(key(SDL_KEYUP, SDLK_TAB).key);
            // The event's modifier stays KMOD_NONE; the hook only knows Shift is held from this
            // key-down, so it has to track Shift itself.
            popupKeyboardHook(key(SDL_KEYDOWN, SDLK_RSHIFT).key);
            shiftTab = popupKeyboardHook(key(SDL_KEYDOWN, SDLK_TAB).key);
            popupKeyboardHook(key(SDL_KEYUP, SDLK_TAB).key);
            popupKeyboardHook(key(SDL_KEYUP, SDLK_RSHIFT).key);
        };
        if (hud) {
            // With the option defined, the probe runs inside the job, while the overlay is up
            // rather than a message box.
            runWithProgressHUD("Waiting",
                               [&] {
                                   probe();
                                   // Return does nothing to the overlay.
                                   handleWindowEvent(key(SDL_KEYDOWN, SDLK_RETURN));
                                   EXPECT_TRUE(progressHudShown());
                                   return 0;
                               },
                               {});
        } else {
            showErrorPopup("probe");
            probe();
        }
        // Neither key combination is allowed to minimise the app.
        EXPECT_FALSE(gAppMinimized);
        EXPECT_TRUE(tabAlone) << hud;
        EXPECT_FALSE(shiftTab) << hud;
    }
}

TEST_F(PopupTest, ASecondPopupReplacesTheFirstWithTheButtonSound) {
    showErrorPopup("first");
    // The count is taken after the first popup, so the test does not depend on whether opening the
    // first popup plays the sound.
    const int before = buttonSounds();
    showErrorPopup("second");
    EXPECT_EQ(buttonSounds(), before + 1);
    EXPECT_TRUE(messageBoxShown());
    EXPECT_EQ(popupState().text, "second");
    closePopup();
    // Closing plays the sound again, so replacing a popup and closing one each play it once.
    EXPECT_EQ(buttonSounds(), before + 2);
}

TEST_F(PopupTest, TheJobRunnerDrawsOneFrameBeforeTheJobOnlyWithTheOverlay) {
    DesktopShellServices services;
    setShellServices(&services);
    for (bool hud : {false, true}) {
        if (hud)
            BConfig::instance().define("useProgressHUD");
        clearShellCalls();
        int jobs = 0;
        int completions = 0;
        int result = -1;
        size_t framesBeforeJob = 0;
        bool overlayDuringJob = false;
        // The job and the completion both run before this call returns; the job sees the shell
        // call log as it stands, and counting "frame" there shows how many frames were drawn
        // before it started.
        shellServices().runWithProgressHUD(
            [&] {
                ++jobs;
                const std::vector<std::string> calls = shellCalls();
                framesBeforeJob = size_t(std::count(calls.begin(), calls.end(), "frame"));
                overlayDuringJob = progressHudShown();
                return 7;
            },
            "Submitting...",
            [&](int code) {
                ++completions;
                result = code;
            });
        EXPECT_EQ(jobs, 1) << hud;
        EXPECT_EQ(completions, 1) << hud;
        EXPECT_EQ(result, 7) << hud;
        // One frame only with the overlay, so the overlay is on screen during the job; without it,
        // the job starts at once.
        EXPECT_EQ(framesBeforeJob, hud ? 1u : 0u) << hud;
        EXPECT_EQ(overlayDuringJob, hud) << hud;
        // The overlay is gone once the call returns, and it never leaves a message box behind.
        EXPECT_FALSE(progressHudShown()) << hud;
        EXPECT_FALSE(popupState().shown) << hud;
    }
}

TEST_F(PopupTest, TheMessageBoxIsDrawnOverTheBoardAndTheMenus) {
    // Pixels at known points of the window (top-down), read before the swap.
    std::array<std::array<uint8_t, 4>, 4> pixels{};
    const std::array<std::pair<int, int>, 4> points = {{
        {620, 560},  // inside the box, away from the text: its dark fill
        {1030, 549}, // the OK button left of its label: green
        {500, 700},  // the board beside the box: the page's board colour
        {1190, 229}, // the close button below its cross: red
    }};
    // The points are top-down but glReadPixels counts rows from the bottom, so y = 560 reads row
    // 990 - 1 - 560 = 429.
    setBeforeSwapHandler([&] {
        for (size_t i = 0; i < points.size(); ++i)
            glReadPixels(points[i].first, 990 - 1 - points[i].second, 1, 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, pixels[i].data());
    });
    // The box has to cover the board whether the page shows its game view or not.
    for (bool gameView : {true, false}) {
        mPage.setGameViewShown(gameView);
        showErrorPopup("Sample");
        runFrameTick(true);
        EXPECT_NEAR(pixels[0][0], 44, 3) << gameView;
        EXPECT_NEAR(pixels[0][2], 66, 3) << gameView;
        EXPECT_GT(pixels[1][1], 140) << gameView;
        EXPECT_LT(pixels[1][0], 110) << gameView;
        EXPECT_NEAR(pixels[2][1], 92, 4) << "board green " << gameView;
        EXPECT_GT(pixels[3][0], 150) << gameView;
        EXPECT_LT(pixels[3][1], 80) << gameView;
    }
}

// A popup's labels are built when its message comes, not every frame, and
// only the first 256 UTF-16 units of a text are drawn (a 1 MB message drew
// for a minute a frame).
TEST_F(PopupTest, LabelsAreBuiltOncePerMessageAndLongTextsAreCut) {
    const int before = popupLabelBuilds();
    // One mebibyte of text: the label is built once here, and the five frames that follow must
    // reuse it.
    showErrorPopup(std::string(1 << 20, 'x'));
    for (int frame = 0; frame < 5; ++frame)
        runFrameTick(true);
    EXPECT_EQ(popupLabelBuilds(), before + 1);
    showErrorPopup("Another");
    runFrameTick(true);
    runFrameTick(true);
    EXPECT_EQ(popupLabelBuilds(), before + 2);
    BConfig::instance().define("useProgressHUD");
    // The overlay builds its own labels once too, so the count goes up by exactly one more.
    runWithProgressHUD("Submitting...", [] { return 0; }, {});
    runFrameTick(true);
    EXPECT_EQ(popupLabelBuilds(), before + 3) << "the overlay's own labels";

    struct Case {
        std::string text;
        size_t drawnBytes;
    };
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    const Case cases[] = {
        {std::string(1 << 20, 'x'), 256},
        {std::string(255, 'a') + emoji, 255}, // the pair would straddle the limit
        {std::string(254, 'a') + emoji, 258},
        {std::string(128, 'a') + "\xC3\xA9" + std::string(200, 'b'), 128 + 2 + 127},
        {"Sample", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(popupDrawnText(c.text).size(), c.drawnBytes) << c.text.substr(0, 8);
}

// A text too long for the box's art grows the box (the art stretched) until
// the text fits above OK, never past the window's margins; what still does
// not fit is cut inside the box. Nothing of the text spills out of the box:
// the rows just above and below it are as they are with no box up.
TEST_F(PopupTest, TheMessageBoxGrowsToItsTextWithinTheWindow) {
    std::string words;
    // The loop stops after the first append that reaches 250 bytes, which is just enough to need
    // more height than the art gives.
    while (words.size() < 250)
        words += "Spill test words ";
    std::string lines;
    // Forty lines need more than the whole window, so the box grows to its maximum, 990 - 2 *
    // margin, and the text gets cut.
    for (int i = 0; i < 40; ++i)
        lines += "Line\n";
    struct Case {
        const char* name;
        std::string text;
        bool grows;
        bool cut;
    };
    const Case cases[] = {
        {"short", "Sample", false, false},
        {"words", words, true, false},
        {"lines", lines, true, true},
    };
    std::filesystem::create_directories(TARNWICK_POPUP_SHOTS);
    for (const Case& c : cases) {
        mPage.setGameViewShown(true);
        showErrorPopup(c.text);
        const PopupGeometry g = currentPopupGeometry();
        const LayoutRect band = popupTextBand(g);
        EXPECT_EQ(g.window.width, 600) << c.name;
        EXPECT_EQ(g.window.height > 400, c.grows) << c.name << " " << g.window.height;
        EXPECT_GE(g.window.y, cPopupWindowMargin) << c.name;
        EXPECT_LE(g.window.y + g.window.height, 990 - cPopupWindowMargin) << c.name;
        // The box stops at its full height only when the text was cut, so this full-height check
        // tells cut from grown.
        EXPECT_EQ(g.window.height == 990 - 2 * cPopupWindowMargin, c.cut) << c.name;
        EXPECT_GT(g.ok.y, band.y + band.height) << c.name << ": OK below the text";

        // The rows just outside the box, across its width less the close
        // button's overhang, and the box's fill near its bottom left corner.
        const size_t rowBytes = size_t(g.window.width - 60) * 4;
        std::vector<uint8_t> above(rowBytes), below(rowBytes);
        std::array<uint8_t, 4> fill{};
        setBeforeSwapHandler([&] {
            // Rows 3 above and 2 below the box, flipped from top-down as in the pixel test above.
            glReadPixels(g.window.x, 990 - (g.window.y - 3) - 1, g.window.width - 60, 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, above.data());
            glReadPixels(g.window.x, 990 - (g.window.y + g.window.height + 2) - 1,
                         g.window.width - 60, 1, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
            // 40 in from the left and 30 up from the bottom, to show the stretched fill reaches
            // the bottom of a grown box.
            glReadPixels(g.window.x + 40, 990 - (g.window.y + g.window.height - 30) - 1, 1, 1,
                         GL_RGBA, GL_UNSIGNED_BYTE, fill.data());
            if (messageBoxShown())
                cocos2d::CCEGLView::sharedOpenGLView()->saveScreenshot(
                    (std::filesystem::path(TARNWICK_POPUP_SHOTS) /
                     (std::string("long-text-") + c.name + ".png"))
                        .string());
        });
        runFrameTick(true);
        // Copied before the next frame overwrites the buffers, so they can be compared with a
        // frame drawn with no box.
        const std::vector<uint8_t> boxAbove = above;
        const std::vector<uint8_t> boxBelow = below;
        EXPECT_NEAR(fill[0], 44, 3) << c.name << ": the box's fill reaches its bottom";
        EXPECT_NEAR(fill[2], 66, 3) << c.name;
        resetPopups();
        runFrameTick(true);
        // The handler is removed before the loop ends, because it captures g and the buffers,
        // which go out of scope.
        setBeforeSwapHandler({});
        for (size_t i = 0; i < rowBytes; ++i) {
            // ASSERT stops at the first byte that differs, so one spill gives one failure and not
            // thousands.
            ASSERT_NEAR(boxAbove[i], above[i], 2) << c.name << ": above the box, byte " << i;
            ASSERT_NEAR(boxBelow[i], below[i], 2) << c.name << ": below the box, byte " << i;
        }
    }
}
