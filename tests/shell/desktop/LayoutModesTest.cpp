/*
 * Tests how a layout mode is chosen from the desktop size and what each mode's window size and
 * rectangles are. The first test fakes the desktop size, resets the config and stored preferences,
 * and clears the scene's mode. It then checks what chooseLayoutMode returns and whether it stored
 * that mode on the scene. The second test checks the fixed numbers of modes 0 to 2, and that any
 * other mode is refused with its outputs left untouched.
 */
#include "shell/desktop/LayoutModes.h"

#include "content/BConfig.h"
#include "content/Preferences.h"
#include "scene/GameScene.h"

#include <gtest/gtest.h>

TEST(LayoutModes, ChosenByTheDesktopUnlessMediumIsAskedFor) {
    struct Case {
        int width;
        int height;
        bool forceMedium;
        bool storedMedium;
        bool apply;
        int mode;
    };
    // The cases show the large layout (2) needs at least 1434 by 990: 1433 wide or 989 high drops
    // to 1. A stored medium preference is heeded only when apply is true, so 1920x1080 gives 1
    // applied and 2 not.
    const Case cases[] = {
        {1434, 990, false, false, true, 2}, {1433, 990, false, false, true, 1},
        {1434, 989, false, false, true, 1}, {1920, 1080, true, false, true, 1},
        {1920, 1080, false, true, true, 1}, {1920, 1080, false, true, false, 2},
        {800, 600, false, false, false, 1},
        // No desktop is too small for the medium layout: the small one is
        // never chosen, not even when SDL cannot tell the size.
        {800, 600, false, false, true, 1}, {640, 480, false, false, true, 1},
        {1024, 768, false, false, true, 1}, {1366, 768, false, false, true, 1},
        {0, 0, false, false, true, 1}, {3840, 2160, false, false, true, 2},
    };
    for (const Case& c : cases) {
        setDesktopModeOverride(DesktopMode{c.width, c.height, 4});
        BConfig::instance().reset();
        if (c.forceMedium)
            BConfig::instance().parseLine("forceLayoutMedium", nullptr);
        builtInPreferenceStore().clear();
        if (c.storedMedium)
            prefSetBool("Vellix_MediumLayout", true);
        // Starting from -1 lets the check below see that a call with apply false leaves the
        // scene's mode unset.
        GameScene::setLayoutMode(-1);
        EXPECT_EQ(chooseLayoutMode(c.apply), c.mode) << c.width << "x" << c.height;
        EXPECT_EQ(GameScene::layoutMode(), c.apply ? c.mode : -1);
    }
    // Clears the override and the config so later tests see the real desktop and a fresh config.
    setDesktopModeOverride(std::nullopt);
    BConfig::instance().reset();
}

TEST(LayoutModes, RectanglesOfEachMode) {
    struct Case {
        int mode;
        int width;
        int height;
        LayoutRect board;
        LayoutRect navMenu;
        LayoutRect chat;
    };
    const Case cases[] = {
        {0, 800, 600, {315, 14, 480, 320}, {4, 44, 300, 540}, {315, 380, 480, 205}},
        {1, 1280, 680, {313, 14, 960, 640}, {6, 58, 302, 299}, {7, 364, 300, 288}},
        {2, 1434, 990, {395, 14, 1024, 768}, {14, 54, 370, 922}, {395, 795, 1025, 183}},
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        LayoutRect board, navMenu, chat;
        ASSERT_TRUE(layoutWindowSize(c.mode, width, height));
        ASSERT_TRUE(layoutBoardRect(c.mode, board));
        ASSERT_TRUE(layoutNavMenuRect(c.mode, navMenu));
        ASSERT_TRUE(layoutChatRect(c.mode, chat));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(board, c.board) << c.mode;
        EXPECT_EQ(navMenu, c.navMenu) << c.mode;
        EXPECT_EQ(chat, c.chat) << c.mode;
    }
    // 3 and -1 lie outside modes 0 to 2. The outputs start at marker values so the checks can show
    // each call returned false without writing them.
    for (int mode : {3, -1}) {
        int width = 7;
        int height = 7;
        LayoutRect rect{1, 2, 3, 4};
        EXPECT_FALSE(layoutWindowSize(mode, width, height));
        EXPECT_FALSE(layoutBoardRect(mode, rect));
        EXPECT_FALSE(layoutNavMenuRect(mode, rect));
        EXPECT_FALSE(layoutChatRect(mode, rect));
        EXPECT_EQ(width, 7);
        EXPECT_EQ(rect, (LayoutRect{1, 2, 3, 4})) << "nothing written";
    }
}
