#pragma once

// The board program driven as a player drives it: a BoardApplication on the
// sample content, offscreen, on a clock of its own, with the mouse and the
// keys given as SDL events through its view. A fixture that sets mInWindow
// before SetUp opens a real window on the display the environment names
// (no video driver chosen for it) and puts its events on SDL's event queue,
// which the program's own loop reads.

#include "tools/board/BoardApplication.h"
#include "tools/cli/CliCommand.h"

#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"
#include "rules/game/Player.h"
#include "rules/grid/TileRack.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "scene/EntityView.h"
#include "scene/GameScene.h"
#include "scene/SettingsLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCMenu.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCEGLView.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

// The protos a civ's chest and rack may hold: every tile of its allocation.
inline std::set<std::string> civTiles(int32_t civId) {
    std::set<std::string> names;
    const ProtoCiv* civ = SettingsManager::instance().getCiv(civId);
    if (civ == nullptr || !civ->mTileAllocation)
        return names;
    for (const auto& entry : civ->mTileAllocation->mEntries)
        for (const auto& tile : entry->mTiles)
            names.insert(tile->mName);
    return names;
}

// Every tile in each seat's rack is one of its own civ's (some of them in
// each rack when someDealt).
inline void expectRacksOfTheirCivs(Game& game, const std::string& when, bool someDealt = true) {
    int32_t checked = 0;
    for (int32_t seat = 0; seat < 2; ++seat) {
        const Player* player = game.getPlayer(seat);
        ASSERT_NE(player, nullptr);
        const std::set<std::string> own = civTiles(player->mCivId);
        ASSERT_FALSE(own.empty());
        for (int32_t index = 0; index < player->mTileRack->getSlotCount(); ++index) {
            const Entity* tile = player->mTileRack->getEntityAtIndex(index);
            if (tile == nullptr || tile->getProto() == nullptr)
                continue;
            EXPECT_TRUE(own.count(tile->getProto()->mName) != 0)
                << when << ": seat " << seat << " (civ " << player->mCivId << ") was dealt "
                << tile->getProto()->mName;
            ++checked;
        }
    }
    if (someDealt) {
        EXPECT_GT(checked, 0) << when;
    }
}

class BoardPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (mInWindow)
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setBaseFolder(TARNWICK_SOURCE_DIR);
        setupLanguageAndPaths(mLanguage);
        loadLocalizableStrings();
        ASSERT_TRUE(loadGameData());
        restartAfter(mTurns);
    }
    void TearDown() override { mApp.reset(); }

    // The program started (again) on its game after that many turns.
    void restartAfter(int32_t turns) {
        mApp.reset();
        mApp = std::make_unique<BoardApplication>(mSeed, std::array<int32_t, 2>{0, 3}, turns);
        mApp->setClock([this] { return mNow; });
        ASSERT_TRUE(mApp->setLayoutMode(mLayoutMode));
        ASSERT_TRUE(mApp->runStart(nullptr, mApp->layout().width, mApp->layout().height));
        frames(3);
    }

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

    // A sprite tile of the current player's rack (an item without a
    // puppet, which lifts by growing), or null.
    Entity* spriteRackTile() const {
        TileRack* rack = game()->getCurrentPlayer()->mTileRack;
        for (int32_t index = 0; index < rack->getSlotCount(); ++index) {
            Entity* tile = rack->getEntityAtIndex(index);
            const auto* view =
                tile != nullptr ? dynamic_cast<const EntityView*>(tile->getEntityLink()) : nullptr;
            if (view != nullptr && view->puppet() == nullptr && tile->canBeDragged())
                return tile;
        }
        return nullptr;
    }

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
        deliver(event);
    }
    void deliver(const SDL_Event& event) {
        if (!mInWindow) {
            mApp->view()->handleEvent(event);
            return;
        }
        SDL_Event queued = event;
        ASSERT_EQ(SDL_PushEvent(&queued), 1) << SDL_GetError();
        ASSERT_TRUE(mApp->view()->pollEvents());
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
        deliver(event);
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

    // The running game scene's topmost layer of that class, or null.
    template <class Layer>
    static Layer* shownLayer() {
        GameScene* shown = scene();
        Layer* found = nullptr;
        for (unsigned i = 0; shown != nullptr && i < shown->getChildrenCount(); ++i)
            if (auto* layer = dynamic_cast<Layer*>(shown->getChildren()->getObjectAtIndex(i)))
                found = layer;
        return found;
    }
    // The item of the shown Settings menu whose label reads text, or null.
    static cocos2d::CCNode* settingsItem(const std::string& text) {
        SettingsLayer* settings = shownLayer<SettingsLayer>();
        cocos2d::CCMenu* menu = settings != nullptr ? settings->getMenu() : nullptr;
        for (unsigned i = 0; menu != nullptr && i < menu->getChildrenCount(); ++i) {
            cocos2d::CCNode* item = menu->getChildren()->getObjectAtIndex(i);
            for (unsigned j = 0; j < item->getChildrenCount(); ++j)
                if (auto* label =
                        dynamic_cast<cocos2d::CCLabelTTF*>(item->getChildren()->getObjectAtIndex(j));
                    label != nullptr && text == label->getString())
                    return item;
        }
        return nullptr;
    }
    // The current seat resigns through Settings and the question's OK.
    void resignThroughSettings() {
        clickButton(scene()->mSettingsButton);
        frames(30);
        cocos2d::CCNode* resign = settingsItem("Resign");
        ASSERT_NE(resign, nullptr) << "Settings offers Resign";
        clickButton(resign);
        frames(30);
        auto* question = shownLayer<ConfirmLayer>();
        ASSERT_NE(question, nullptr) << "Resign asks first";
        clickButton(question->getOkButton());
        frames(30);
    }
    // A node's content rectangle in world space.
    static cocos2d::CCRect worldBox(cocos2d::CCNode* node) {
        const cocos2d::CCSize size = node->getContentSize();
        const cocos2d::CCPoint a = node->convertToWorldSpace(cocos2d::CCPoint(0, 0));
        const cocos2d::CCPoint b =
            node->convertToWorldSpace(cocos2d::CCPoint(size.width, size.height));
        return cocos2d::CCRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                               std::fabs(b.y - a.y));
    }
    // Clicks the middle of a HUD button.
    void clickButton(const cocos2d::CCNode* button) {
        click(button->getParent()->convertToWorldSpace(button->getPosition()));
    }

    std::unique_ptr<BoardApplication> mApp;
    double mNow = 0.0;
    bool mInWindow = false;
    const char* mLanguage = "english";
    int32_t mSeed = 1;
    int32_t mTurns = 0;
    int32_t mLayoutMode = 2; // the board program's own, large
};
