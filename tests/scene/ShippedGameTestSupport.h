#pragma once

// The fixtures of the scene tests on the shipped content: its database and
// settings loaded; then also a running GameScene; then also a local game.

#include "SceneTestSupport.h"

#include "content/protos/Database.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/GameBoard.h"

#include "platform/engine/CCFileUtils.h"

#include <filesystem>

class ShippedContentTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        const std::filesystem::path source = TARNWICK_SOURCE_DIR;
        setBaseFolder(source);
        cocos2d::CCFileUtils::setResourcePath((source / "data").string());
        Database::clear();
        ASSERT_TRUE(Database::init());
        ASSERT_TRUE(SettingsManager::instance().init());
    }
    void TearDown() override {
        SettingsManager::instance().clear();
        Database::clear();
        SceneTest::TearDown();
    }
};

// Replays over the shipped content: each replay runs a scene of its own, and
// the fixture's comes back afterwards.
class ShippedReplayTest : public ShippedContentTest {
protected:
    void SetUp() override {
        ShippedContentTest::SetUp();
        mScene->retain();
    }
    void TearDown() override {
        director()->replaceScene(mScene);
        director()->tick(0);
        mScene->release();
        ShippedContentTest::TearDown();
    }
};

// A running GameScene over the shipped content; the test makes mGame, which
// is released afterwards.
class ShippedSceneTest : public ShippedContentTest {
protected:
    void SetUp() override {
        ShippedContentTest::SetUp();
        if (HasFatalFailure())
            return;
        mBoardScene = enter();
        ASSERT_NE(mBoardScene, nullptr);
    }
    void TearDown() override {
        gCurrentGame = nullptr;
        if (mGame != nullptr) {
            // The undo stack outlives the game.
            mGame->clearUndoStack();
            mGame->release();
        }
        mGame = nullptr;
        ShippedContentTest::TearDown();
    }

    // One touch from a scene point onto a square of the board through the
    // dispatcher, in four moves a frame apart; the drop acts when it lifts.
    void dragOnto(const cocos2d::CCPoint& from, const GridSlot& square) {
        const cocos2d::CCPoint to = mGame->mGameBoard->pointForCoords(square, true);
        cocos2d::CCTouch* touch = touchAt(from.x, from.y);
        press(touch);
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(step) / 4;
            moveTo(touch, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            run(1.0f / 30);
        }
        lift(touch);
    }
    // The same from the entity's view.
    void dragOnto(const Entity& entity, const GridSlot& square) {
        dragOnto(entity.getViewPosition(), square);
    }

    GameScene* mBoardScene = nullptr;
    Game* mGame = nullptr;
};

// A local game of seed 11 at player 0's turn, made current, on that scene.
class ShippedGameTest : public ShippedSceneTest {
protected:
    void SetUp() override {
        ShippedSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        mGame = new Game();
        ASSERT_TRUE(mGame->init(11));
        mGame->mCurrentPlayer = 0;
        mGame->mFlags |= cGameLocal;
        gCurrentGame = mGame;
    }
    void TearDown() override {
        if (mGame != nullptr)
            mGame->unlink(false);
        ShippedSceneTest::TearDown();
    }

    // A new entity of that proto, on no grid yet.
    Entity* make(const char* name, int32_t owner) {
        Entity* made =
            mGame->getEntity(mGame->createEntity(Database::getProtoIdByName(name), owner));
        EXPECT_NE(made, nullptr) << name;
        return made;
    }
};
