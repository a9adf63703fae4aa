// Unit health bars as a player's drops play on the shipped content, dragged
// through the touch dispatcher: a bar pops up over a unit whose health an
// action changed, shows the new health and goes again after its fade; the
// bars the touch showed over the board go once the finger is lifted, the
// attacker's among them.

#include "ShippedGameTestSupport.h"

#include "scene/EntityView.h"
#include "scene/widgets/HealthBar.h"

#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosEntityLink.h"

#include "platform/render/CCProgressTimer.h"

#include <algorithm>
#include <string>

using namespace cocos2d;

namespace {

class PlaybackHealthBarTest : public ShippedGameTest {
protected:
    // An entity of that proto standing on a board square of its owner.
    Entity* stand(const char* name, int32_t owner, const GridSlot& square) {
        Entity* made = make(name, owner);
        if (made == nullptr || !mGame->mGameBoard->addEntityAt(made->mId, square))
            return nullptr;
        made->mState = cStateDeployedToGameBoard;
        return made;
    }
    // An entity of that proto on its owner's rack.
    Entity* onRack(const char* name, int32_t owner) {
        Entity* made = make(name, owner);
        if (made == nullptr || !mGame->mPlayers[owner]->mTileRack->addEntity(made->mId))
            return nullptr;
        made->mState = cStateOnTileRack;
        return made;
    }
    // An archer of player 0 standing in range of a victory unit of player
    // 1, in the same row; false when the board has no room for it.
    bool archerBesideVictory() {
        GameBoard& board = *mGame->mGameBoard;
        for (int32_t index = 0; index < board.getSlotCount(); ++index) {
            Entity* victory = mGame->getEntity(board.getEntityIdAtIndex(index));
            if (victory == nullptr || victory->mOwner != 1 || !victory->isVictoryUnit())
                continue;
            for (int32_t dx : {-2, 2, -3, 3}) {
                const GridSlot square(victory->mSlot.x + dx, victory->mSlot.y);
                if (square.x >= 0 && square.x < board.getWidth() &&
                    board.getEntityIdAt(square) < 0) {
                    mArcher = stand("archer", 0, square);
                    mVictory = victory;
                    return mArcher != nullptr;
                }
            }
        }
        return false;
    }
    // The game bound to the scene with player 0's points to spend.
    void bind() {
        mGame->mPlayers[0]->mActionPoints = 5;
        testing::internal::CaptureStdout();
        mBoardScene->setGame(mGame);
        testing::internal::GetCapturedStdout();
        run(0.2f);
    }
    static HealthBar* barOf(const Entity& entity) {
        const auto* view = dynamic_cast<const EntityView*>(entity.getEntityLink());
        return view != nullptr ? view->getHealthBar() : nullptr;
    }
    static bool shown(HealthBar* bar) { return bar->getIsVisible() && bar->getOpacity() > 0; }
    static float percentOf(const Entity& entity) {
        return static_cast<float>(entity.mHealth) * 100.0f /
               static_cast<float>(entity.getMaxHealth());
    }
    // The names of the units on the board whose bars are shown.
    std::string shownBars() const {
        std::string names;
        GameBoard& board = *mGame->mGameBoard;
        for (int32_t index = 0; index < board.getSlotCount(); ++index)
            if (const Entity* unit = mGame->getEntity(board.getEntityIdAtIndex(index)))
                if (HealthBar* bar = barOf(*unit); bar != nullptr && shown(bar))
                    names += " " + unit->getProto()->mName;
        return names;
    }

    // What one bar did over the frames of a run: whether it showed, and the
    // percentage it showed last.
    struct Watch {
        bool everShown = false;
        float shownPercent = -1.0f;
    };
    static void note(Watch& watch, HealthBar* bar) {
        if (!shown(bar))
            return;
        watch.everShown = true;
        watch.shownPercent = bar->getBar()->getPercentage();
    }

    Entity* mArcher = nullptr;
    Entity* mVictory = nullptr;
};

} // namespace

TEST_F(PlaybackHealthBarTest, ARangedAttackShowsTheTargetsLossAndLeavesTheAttackersBarHidden) {
    ASSERT_TRUE(archerBesideVictory());
    bind();
    int32_t cost = 0;
    GridSlot target;
    ASSERT_EQ(mArcher->classifyDrop(mGame->mGameBoard, mVictory->mSlot, cost, target),
              cActionAttack);
    HealthBar* archerBar = barOf(*mArcher);
    HealthBar* victoryBar = barOf(*mVictory);
    ASSERT_NE(archerBar, nullptr);
    ASSERT_NE(victoryBar, nullptr);
    const int32_t health = mVictory->mHealth;

    dragOnto(*mArcher, mVictory->mSlot);
    ASSERT_LT(mVictory->mHealth, health) << "the drop was refused";
    // The bars the touch showed fade first; the target's shows its loss.
    run(0.3f);
    Watch victoryWatch;
    for (int frame = 0; frame < 180; ++frame) {
        run(1.0f / 60);
        note(victoryWatch, victoryBar);
    }
    EXPECT_TRUE(victoryWatch.everShown) << "the target's bar never showed its loss";
    EXPECT_NEAR(victoryWatch.shownPercent, percentOf(*mVictory), 0.01f);
    // Three seconds on, the hit and every bar's fade are over.
    EXPECT_FALSE(shown(archerBar)) << "the attacker's bar stays shown";
    EXPECT_EQ(shownBars(), "");
}

TEST_F(PlaybackHealthBarTest, AnEquipShowsTheBarOfTheUnitItTouched) {
    Entity* knight = stand("knight", 0, GridSlot(1, 2));
    ASSERT_NE(knight, nullptr);
    knight->setHealth(knight->getMaxHealth() / 2);
    Entity* armor = onRack("armor", 0);
    ASSERT_NE(armor, nullptr);
    bind();
    int32_t cost = 0;
    GridSlot target;
    ASSERT_EQ(armor->classifyDrop(mGame->mGameBoard, knight->mSlot, cost, target), cActionEquip);
    HealthBar* bar = barOf(*knight);
    ASSERT_NE(bar, nullptr);

    dragOnto(*armor, knight->mSlot);
    ASSERT_EQ(mGame->mCommands.size(), 1u) << "the drop was refused";
    // The bars the touch showed fade first; the knight's shows again for the
    // equip half a second after the drop.
    run(0.3f);
    Watch watch;
    for (int frame = 0; frame < 180; ++frame) {
        run(1.0f / 60);
        note(watch, bar);
    }
    EXPECT_TRUE(watch.everShown) << "the knight's bar never showed";
    EXPECT_NEAR(watch.shownPercent, percentOf(*knight), 0.01f);
    EXPECT_FALSE(shown(bar)) << "the bar stays after its fade";
    EXPECT_EQ(shownBars(), "");
}

TEST_F(PlaybackHealthBarTest, APotionDrunkByAWoundedAllyHealsItAndIsUsedUp) {
    Entity* knight = stand("knight", 0, GridSlot(1, 2));
    ASSERT_NE(knight, nullptr);
    knight->setHealth(knight->getMaxHealth() / 2);
    const int32_t health = knight->mHealth;
    Entity* potion = onRack("potion", 0);
    ASSERT_NE(potion, nullptr);
    bind();
    int32_t cost = 0;
    GridSlot target;
    ASSERT_EQ(potion->classifyDrop(mGame->mGameBoard, knight->mSlot, cost, target),
              cActionEquip);
    HealthBar* bar = barOf(*knight);
    ASSERT_NE(bar, nullptr);

    dragOnto(*potion, knight->mSlot);
    ASSERT_EQ(mGame->mCommands.size(), 1u) << "the drop was refused";
    EXPECT_EQ(knight->mHealth, std::min(health + 300, knight->getMaxHealth()))
        << "the potion healed nothing";
    EXPECT_FALSE(knight->hasEquippedProto(potion->mProtoId)) << "the potion was kept, not drunk";
    run(0.3f);
    Watch watch;
    for (int frame = 0; frame < 180; ++frame) {
        run(1.0f / 60);
        note(watch, bar);
    }
    EXPECT_TRUE(watch.everShown) << "the knight's bar never showed its healing";
    EXPECT_NEAR(watch.shownPercent, percentOf(*knight), 0.01f);
}
