#pragma once

// The board program driven as a player drives it: a BoardApplication on the
// sample content, offscreen, on a clock of its own, with the mouse and the
// keys given as SDL events through its view.

#include "tools/board/BoardApplication.h"
#include "tools/cli/CliCommand.h"

#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "scene/GameScene.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCEGLView.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class BoardPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setBaseFolder(TARNWICK_SOURCE_DIR);
        setupLanguageAndPaths("english");
        loadLocalizableStrings();
        ASSERT_TRUE(loadGameData());
        mApp = std::make_unique<BoardApplication>(1, std::array<int32_t, 2>{0, 3});
        mApp->setClock([this] { return mNow; });
        ASSERT_TRUE(mApp->runStart(nullptr, BoardApplication::cWidth, BoardApplication::cHeight));
        frames(3);
    }
    void TearDown() override { mApp.reset(); }

    // Runs that many frames of 1/60 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            mNow += 1.0 / 60.0;
            if (mApp->checkRunTick())
                mApp->drawFrame();
        }
    }

    // The running scene's game scene, or null.
    static GameScene* scene() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        if (running == nullptr || running->getChildrenCount() == 0)
            return nullptr;
        return dynamic_cast<GameScene*>(running->getChildren()->getObjectAtIndex(0));
    }
    Game* game() const { return mApp->game(); }

    // The mouse at a point of world space, as SDL reports it.
    void mouse(Uint32 type, const cocos2d::CCPoint& world) {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        const float scale = director->getContentScaleFactor();
        const cocos2d::CCSize size = director->getWinSize();
        SDL_Event event{};
        event.type = type;
        const int x = static_cast<int>(world.x * scale);
        const int y = static_cast<int>((size.height - world.y) * scale);
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        mApp->view()->handleEvent(event);
    }
    void click(const cocos2d::CCPoint& world) {
        mouse(SDL_MOUSEBUTTONDOWN, world);
        mouse(SDL_MOUSEBUTTONUP, world);
    }
    // A drag from one point to another in a few moves, a frame apart; the
    // button stays down unless release.
    void drag(const cocos2d::CCPoint& from, const cocos2d::CCPoint& to, bool release = true) {
        mouse(SDL_MOUSEBUTTONDOWN, from);
        frames(1);
        for (int step = 1; step <= 6; ++step) {
            const float t = static_cast<float>(step) / 6.0f;
            mouse(SDL_MOUSEMOTION, cocos2d::CCPoint(from.x + (to.x - from.x) * t,
                                                    from.y + (to.y - from.y) * t));
            frames(1);
        }
        if (release)
            mouse(SDL_MOUSEBUTTONUP, to);
    }
    void key(SDL_Keycode code) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        mApp->view()->handleEvent(event);
    }

    // Views and grids stand in the game scene's space; the mouse speaks
    // the window's.
    static cocos2d::CCPoint world(const cocos2d::CCPoint& inScene) {
        return scene()->convertToWorldSpace(inScene);
    }
    // Where an entity's view stands, in world space.
    static cocos2d::CCPoint viewPoint(const Entity& entity) {
        return world(entity.getViewPosition());
    }
    // A square of a grid of the shown game, in world space.
    cocos2d::CCPoint squarePoint(int32_t gridType, int32_t owner, const GridSlot& slot) const {
        EntityGrid* grid = game()->getGrid(gridType, owner);
        return world(gridType == cGridTileChest ? grid->getViewPosition()
                                                : grid->pointForCoords(slot, true));
    }

    std::unique_ptr<BoardApplication> mApp;
    double mNow = 0.0;
};
