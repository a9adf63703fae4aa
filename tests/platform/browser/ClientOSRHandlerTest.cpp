#include "platform/browser/ClientOSRHandler.h"
#include "platform/browser/PageSink.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes each call as one line of text.
class RecordingPage : public PageSink {
public:
    void sendMouseMove(int x, int y) override { add("move " + xy(x, y)); }
    void sendMouseButton(int x, int y, MouseButton button, bool up) override {
        add(std::string(up ? "up " : "down ") + std::to_string(button) + " " + xy(x, y));
    }
    void sendMouseWheel(int x, int y, int delta) override {
        add("wheel " + std::to_string(delta) + " " + xy(x, y));
    }
    void sendKey(KeyType type, int key, int, bool repeat) override {
        add("key " + std::to_string(type) + " " + std::to_string(key) + (repeat ? " repeat" : ""));
    }
    void sendText(const std::string& text) override { add("text " + text); }
    void sendFocus(bool focused) override { add(focused ? "focus" : "blur"); }
    void sendCaptureLost() override { add("capture-lost"); }
    void setViewSize(int width, int height) override { add("size " + xy(width, height)); }
    void runScript(const std::string& statement) override { add("run " + statement); }

    std::vector<std::string> calls;

private:
    static std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void add(std::string call) { calls.push_back(std::move(call)); }
};

SDL_Event motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event button(Uint8 which, bool up, int x = 5, int y = 6) {
    SDL_Event event{};
    event.type = up ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
    event.button.button = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event wheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

SDL_Event focusLost() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

// A hand-stepped clock, a recording page and a recording view.
class ClientOSRHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetModState(KMOD_NONE);
        mHandler.setPage(&mPage);
        mHandler.setViewHandler(
            [this](const SDL_Event& event) { mViewEvents.push_back(event.type); });
    }
    void TearDown() override { SDL_SetModState(KMOD_NONE); }

    uint32_t mNow = 1000;
    ClientOSRHandler mHandler{[this] { return mNow; }};
    RecordingPage mPage;
    std::vector<uint32_t> mViewEvents;
};

TEST_F(ClientOSRHandlerTest, OneMovePerTokenAndNoneBeforeTheFirstDrawing) {
    mHandler.handleEvent(motion(1, 1));
    mHandler.rearmInputToken(); // 1000 ms after the clock's start: armed
    mHandler.handleEvent(motion(2, 2));
    mHandler.handleEvent(motion(3, 3));
    mNow += 66;
    mHandler.rearmInputToken(); // not more than 66 ms later: not armed
    mHandler.handleEvent(motion(4, 4));
    mNow += 1;
    mHandler.rearmInputToken();
    mHandler.handleEvent(motion(5, 5));
    EXPECT_EQ(mPage.calls, (std::vector<std::string>{"move 2,2", "move 5,5"}));
}

TEST_F(ClientOSRHandlerTest, WheelNotchesHeldBackAreSummedIntoTheNextEvent) {
    mHandler.handleEvent(motion(30, 40));
    for (int i = 0; i < 3; ++i)
        mHandler.handleEvent(wheel(1));
    EXPECT_TRUE(mPage.calls.empty());
    mHandler.rearmInputToken();
    mHandler.handleEvent(wheel(1));
    mHandler.handleEvent(wheel(-1)); // token spent: held back again
    EXPECT_EQ(mPage.calls, (std::vector<std::string>{"wheel 480 30,40"}));
}

TEST_F(ClientOSRHandlerTest, ShiftDragAndItsCaptureChangeReachNothing) {
    SDL_SetModState(KMOD_LSHIFT);
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false));
    SDL_SetModState(KMOD_NONE);
    mHandler.handleEvent(focusLost());
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, true));
    EXPECT_EQ(mPage.calls, (std::vector<std::string>{"blur"}));

    mPage.calls.clear();
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false));
    mHandler.handleEvent(focusLost());
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, true));
    EXPECT_EQ(mPage.calls,
              (std::vector<std::string>{"down 0 5,6", "blur", "capture-lost", "up 0 5,6"}));
}

TEST_F(ClientOSRHandlerTest, RightButtonReachesThePageOnlyWithTheOption) {
    bool allow = false;
    mHandler.setAllowRightMouse([&] { return allow; });
    mHandler.handleEvent(button(SDL_BUTTON_RIGHT, false));
    mHandler.handleEvent(button(SDL_BUTTON_RIGHT, true));
    EXPECT_TRUE(mPage.calls.empty());
    allow = true;
    mHandler.handleEvent(button(SDL_BUTTON_RIGHT, false));
    mHandler.handleEvent(button(SDL_BUTTON_RIGHT, true));
    EXPECT_EQ(mPage.calls, (std::vector<std::string>{"down 2 5,6", "up 2 5,6"}));
}

TEST_F(ClientOSRHandlerTest, TheViewGetsEveryEventWhileTheGameViewShowsAndNoneOtherwise) {
    const SDL_Event events[] = {motion(1, 1), button(SDL_BUTTON_RIGHT, false),
                                button(SDL_BUTTON_RIGHT, true), wheel(1)};
    for (const SDL_Event& event : events)
        mHandler.handleEvent(event);
    EXPECT_TRUE(mViewEvents.empty());

    mHandler.setGameViewShown(true);
    SDL_SetModState(KMOD_LSHIFT);
    for (const SDL_Event& event : events)
        mHandler.handleEvent(event);
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false));
    EXPECT_EQ(mViewEvents,
              (std::vector<uint32_t>{SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
                                     SDL_MOUSEWHEEL, SDL_MOUSEBUTTONDOWN}));
}

TEST_F(ClientOSRHandlerTest, AClickThePagesControlHandlesNeverReachesTheView) {
    // The page's control stands left of x = 100; answers wait until given.
    std::vector<std::pair<int, std::function<void(bool)>>> asked;
    mHandler.setPageHitTest([&asked](int x, int, std::function<void(bool)> answer) {
        asked.emplace_back(x, std::move(answer));
    });
    mHandler.setGameViewShown(true);
    const auto answer = [&asked](size_t i) { asked[i].second(asked[i].first < 100); };

    // On the control: the press, its moves and its release stay from the
    // view, whether the release came before the answer or after it; the
    // page gets the whole click.
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false, 50, 50));
    mHandler.handleEvent(motion(52, 50));
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, true, 52, 50));
    answer(0);
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false, 50, 50));
    answer(1);
    mHandler.handleEvent(motion(51, 50));
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, true, 51, 50));
    EXPECT_TRUE(mViewEvents.empty());
    EXPECT_EQ(std::count_if(mPage.calls.begin(), mPage.calls.end(),
                            [](const std::string& call) { return call.starts_with("up 0"); }),
              2);
    // The next move is the view's again.
    mHandler.handleEvent(motion(60, 60));
    EXPECT_EQ(mViewEvents, std::vector<uint32_t>{SDL_MOUSEMOTION});

    // Over the board: held until the answer, then all of it in order.
    mViewEvents.clear();
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false, 300, 300));
    mHandler.handleEvent(motion(310, 300));
    EXPECT_TRUE(mViewEvents.empty());
    answer(2);
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, true, 310, 300));
    EXPECT_EQ(mViewEvents, (std::vector<uint32_t>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION,
                                                  SDL_MOUSEBUTTONUP}));

    // An answer that never comes: the next press, or 250 ms, lets the
    // held events go to the view; a late answer changes nothing.
    mViewEvents.clear();
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false, 20, 20));
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, true, 20, 20));
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false, 300, 300));
    EXPECT_EQ(mViewEvents, (std::vector<uint32_t>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}));
    mNow += 251;
    mHandler.rearmInputToken();
    EXPECT_EQ(mViewEvents.size(), 3u);
    answer(3);
    answer(4);
    EXPECT_EQ(mViewEvents.size(), 3u);

    // Without the game view nothing reaches the view, and no page is asked.
    mHandler.setGameViewShown(false);
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false, 300, 300));
    EXPECT_EQ(asked.size(), 5u);
    EXPECT_EQ(mViewEvents.size(), 3u);
}

TEST_F(ClientOSRHandlerTest, KeysAndClicksFocusTheElementOnlyWhileTheGameViewShows) {
    mHandler.setFocusElement("ChatInput");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    mHandler.handleEvent(key);
    EXPECT_EQ(mPage.calls, (std::vector<std::string>{"key 1 13"}));

    mPage.calls.clear();
    mHandler.setGameViewShown(true);
    mHandler.handleEvent(key);
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false));
    // A press focuses the element first: the press itself may then move
    // the focus into the field it lands on.
    EXPECT_EQ(mPage.calls,
              (std::vector<std::string>{"run $('#ChatInput').focus();", "key 1 13",
                                        "run $('#ChatInput').focus();", "down 0 5,6"}));
}

// A held key: its first down, the keyboard's repeats, its release. Every
// down reaches the page; the page knows which ones only repeat.
TEST_F(ClientOSRHandlerTest, AHeldKeysRepeatsReachThePageMarkedAsRepeats) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    mHandler.handleEvent(key);
    key.key.repeat = 1;
    mHandler.handleEvent(key);
    mHandler.handleEvent(key);
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    mHandler.handleEvent(key);
    EXPECT_EQ(mPage.calls, (std::vector<std::string>{"key 1 8", "key 1 8 repeat", "key 1 8 repeat",
                                                     "key 0 8"}));
}

TEST_F(ClientOSRHandlerTest, IdleTiersByTheTimeSinceTheLastInput) {
    mHandler.noteUserActivity();
    const std::pair<uint32_t, int> tiers[] = {{59999, 0},  {60000, 1},   {299999, 1},
                                              {300000, 2}, {3599999, 2}, {3600000, 3}};
    const uint32_t start = mNow;
    for (const auto& [elapsed, tier] : tiers) {
        mNow = start + elapsed;
        EXPECT_EQ(mHandler.getIdleTier(), tier) << elapsed;
    }
    mHandler.handleEvent(button(SDL_BUTTON_LEFT, false));
    EXPECT_EQ(mHandler.getIdleTier(), 0);
}

TEST_F(ClientOSRHandlerTest, WithoutAPageNothingIsPassedAndTheTokenIsKept) {
    mHandler.setPage(nullptr);
    mHandler.rearmInputToken();
    mHandler.handleEvent(motion(1, 1));
    mHandler.setPage(&mPage);
    mHandler.handleEvent(motion(2, 2));
    EXPECT_EQ(mPage.calls, (std::vector<std::string>{"move 2,2"}));
}

// The page's paints between two draws come to one area, their bounding box,
// which the next frame draws; a paint the texture cannot take (another size,
// out of the page) is refused and leaves the area as it was.
TEST(ClientOSRHandlerPaintTest, PaintsSinceTheLastDrawComeToTheirBoundingBox) {
    ClientOSRHandler handler;
    handler.createBrowserTexture(64, 48);
    const std::vector<uint8_t> argb(64 * 48 * 4, 0xff);
    const auto paint = [&](PageRect rect, int pageWidth = 64) {
        return handler.takePaint(PagePaint{argb.data(), 64 * 4, rect, pageWidth, 48});
    };
    const auto area = [&] {
        const PageRect rect = handler.pendingPaintRect();
        return std::vector<int>{rect.left, rect.top, rect.width, rect.height};
    };
    EXPECT_EQ(area(), (std::vector<int>{0, 0, 0, 0})) << "nothing painted";
    ASSERT_TRUE(paint({10, 5, 2, 12}));
    EXPECT_EQ(area(), (std::vector<int>{10, 5, 2, 12}));
    ASSERT_TRUE(paint({30, 2, 4, 4}));
    EXPECT_EQ(area(), (std::vector<int>{10, 2, 24, 15}));
    ASSERT_TRUE(paint({12, 6, 1, 1}));
    EXPECT_EQ(area(), (std::vector<int>{10, 2, 24, 15})) << "a paint inside adds nothing";
    EXPECT_FALSE(paint({60, 40, 10, 10})) << "out of the page";
    EXPECT_FALSE(paint({0, 0, 2, 2}, 32)) << "a page of another size";
    EXPECT_EQ(area(), (std::vector<int>{10, 2, 24, 15}));
    // A new texture starts with nothing waiting.
    handler.createBrowserTexture(64, 48);
    EXPECT_EQ(area(), (std::vector<int>{0, 0, 0, 0}));
}

} // namespace
