// The hand-over between the two seats of a hot-seat game, played with the
// mouse and the keys: a game between two people at one screen ends without
// taunts and leaves the player's profile as it was, each seat's end screen
// settles solid, and the next seat's board shows nothing the last seat
// selected.

#include "BoardPlaySupport.h"

#include "content/Preferences.h"
#include "puppet/PuppetInstance.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/CocosGameBoardLink.h"
#include "rules/links/SlotOverlaySprite.h"
#include "scene/SettingsLayer.h"
#include "scene/SubmitConfirmLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"

#include "platform/engine/CCMenu.h"
#include "platform/render/CCImage.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSpriteFrameCache.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace cocos2d;

namespace {

constexpr int32_t cHighlightAura = 19;

// The texts of the labels under a node.
void collectTexts(CCNode* node, std::string& out) {
    if (auto* label = dynamic_cast<CCLabelTTF*>(node))
        out += std::string(label->getString()) + "\n";
    if (auto* label = dynamic_cast<CCLabelBMFont*>(node))
        out += std::string(label->getString()) + "\n";
    for (unsigned i = 0; node->getChildren() != nullptr && i < node->getChildrenCount(); ++i)
        collectTexts(node->getChildren()->getObjectAtIndex(i), out);
}

std::string textsOf(CCNode* node) {
    std::string texts;
    if (node != nullptr)
        collectTexts(node, texts);
    return texts;
}

class BoardHandOverTest : public BoardPlayTest {
protected:
    // The small layout draws fastest.
    BoardHandOverTest() { mLayoutMode = 0; }

    // The pixels of the window as drawn now, without time passing.
    std::vector<uint8_t> pixels() {
        mApp->drawFrame();
        CCImage image;
        EXPECT_TRUE(mApp->view()->readPixels(image));
        mWidth = image.getWidth();
        return image.getData();
    }

    // Whether the end screen on show is solid and still: where its effect
    // draws, the window looks the same with everything else of the scene
    // hidden, and a quarter of a second later.
    void expectEndSettledSolid(const std::string& seat) {
        SCOPED_TRACE(seat);
        GameScene* shown = scene();
        PuppetInstance* effect = shown->mEndEffectPuppet;
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(effect->getIsVisible());
        const std::vector<uint8_t> all = pixels();
        effect->setIsVisible(false);
        const std::vector<uint8_t> without = pixels();
        effect->setIsVisible(true);
        std::vector<CCNode*> hidden;
        for (unsigned i = 0; i < shown->getChildrenCount(); ++i) {
            CCNode* child = shown->getChildren()->getObjectAtIndex(i);
            if (child != effect && child->getIsVisible()) {
                child->setIsVisible(false);
                hidden.push_back(child);
            }
        }
        const std::vector<uint8_t> alone = pixels();
        for (CCNode* child : hidden)
            child->setIsVisible(true);
        frames(15);
        const std::vector<uint8_t> later = pixels();
        ASSERT_EQ(all.size(), alone.size());
        const auto apart = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                              size_t at, int by) {
            int most = 0;
            for (size_t c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(a[at + c]) - int(b[at + c])));
            return most > by;
        };
        size_t drawn = 0, seeThrough = 0, moving = 0;
        for (size_t at = 0; at + 3 < all.size(); at += 4) {
            if (!apart(all, without, at, 12))
                continue; // the effect does not draw here
            ++drawn;
            // The art is nearly opaque (a tenth of what lies beneath may
            // show); at half opacity the board would change it by far more.
            seeThrough += apart(all, alone, at, 40);
            moving += apart(all, later, at, 12);
        }
        EXPECT_GT(drawn, 500u) << "the end screen is hardly there";
        // Its soft rims blend with what lies beneath.
        EXPECT_LT(seeThrough, drawn / 10) << "the board shows through the end screen";
        EXPECT_LT(moving, drawn / 20) << "the end screen is still moving";
    }

    int mWidth = 0;
};

} // namespace

TEST_F(BoardHandOverTest, AHotSeatGameEndsWithoutTauntsSolidForBothSeatsAndStoresNothing) {
    const std::map<std::string, std::string, std::less<>> preferences =
        builtInPreferenceStore().values();
    const size_t queued = AchievementTracker::queuedRecords().size();

    // A deploy, then GO: the confirmation offers no taunt.
    SelfPlay::Drop drop{};
    for (const SelfPlay::Drop& candidate : SelfPlay::legalDrops(*game()))
        if (candidate.mKind == cActionDeploy && candidate.mGridType == cGridGameBoard)
            drop = candidate;
    ASSERT_GE(drop.mEntityId, 0);
    drag(viewPoint(*game()->getEntity(drop.mEntityId)),
         squarePoint(cGridGameBoard, 0, GridSlot(drop.mX, drop.mY)));
    frames(90);
    ASSERT_EQ(game()->mCommands.size(), 1u);
    clickButton(scene()->mSubmitButton);
    frames(150);
    auto* confirm = shownLayer<ConfirmLayer>();
    ASSERT_NE(confirm, nullptr) << "GO asks first";
    EXPECT_EQ(shownLayer<SubmitConfirmLayer>(), nullptr);
    EXPECT_EQ(textsOf(confirm).find("Taunt"), std::string::npos) << textsOf(confirm);
    clickButton(confirm->getOkButton());
    frames(30);
    ASSERT_EQ(game()->mCurrentPlayer, 1);

    // Turns pass until the game counts for a win, then seat 1 resigns.
    while (game()->mTurnCount < 6) {
        key(SDLK_n);
        frames(20);
    }
    const int32_t loser = game()->mCurrentPlayer;
    resignThroughSettings();
    ASSERT_TRUE(game()->mGameOver);
    ASSERT_TRUE(mApp->endShownTo(loser));

    // The seat that lost: no award, the end settled solid.
    EXPECT_EQ(textsOf(scene()->mEndEffectPuppet).find("taunt"), std::string::npos);
    frames(60);
    expectEndSettledSolid("the seat that resigned");
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-hand-over-defeat.png"));

    // GO hands the end to the winner: no award either, settled solid.
    clickButton(scene()->mSubmitButton);
    frames(30);
    ASSERT_NE(game()->mCurrentPlayer, loser);
    ASSERT_TRUE(mApp->endShownTo(game()->mCurrentPlayer));
    EXPECT_EQ(textsOf(scene()->mEndEffectPuppet).find("taunt"), std::string::npos);
    frames(60);
    expectEndSettledSolid("the seat that won");
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-hand-over-victory.png"));

    // Nothing went to the profile: no preference, no statistic queued or
    // left pending for a later submit.
    EXPECT_EQ(builtInPreferenceStore().values(), preferences);
    EXPECT_EQ(AchievementTracker::queuedRecords().size(), queued);
    EXPECT_TRUE(AchievementTracker::pendingRecords().empty());
}

// Each road by which a seat hands the screen over leaves one board: the last
// seat's is gone (with its hold on its game) before the next one is built,
// no second board is reported alive, and the civs' sprite sheets the new
// board took are still there after the old one left.
TEST_F(BoardHandOverTest, EachHandOverLeavesOneBoardWithItsSpriteSheets) {
    const auto confirmWithOk = [&] {
        frames(150);
        auto* confirm = shownLayer<ConfirmLayer>();
        ASSERT_NE(confirm, nullptr);
        clickButton(confirm->getOkButton());
    };
    struct Road {
        const char* name;
        std::function<void()> handOver;
        int32_t passes; // seats handed over to
    };
    const Road roads[] = {
        {"N", [&] { key(SDLK_n); }, 1},
        {"N twice before a frame",
         [&] {
             key(SDLK_n);
             key(SDLK_n);
         },
         2},
        {"GO and OK",
         [&] {
             clickButton(scene()->mSubmitButton);
             confirmWithOk();
         },
         1},
        {"GO after a resignation",
         [&] {
             resignThroughSettings();
             ASSERT_TRUE(game()->mGameOver);
             clickButton(scene()->mSubmitButton);
         },
         1},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Game* last = game();
        last->retain();
        const int32_t seat = last->mCurrentPlayer;
        testing::internal::CaptureStdout();
        road.handOver();
        frames(30);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("gGameScene not NULL"), std::string::npos) << printed;
        ASSERT_NE(game(), last) << "the screen was not handed over";
        EXPECT_EQ(game()->mCurrentPlayer, (seat + road.passes) % 2);
        ASSERT_NE(scene(), nullptr);
        EXPECT_EQ(gGameScene, scene());
        EXPECT_EQ(scene()->getGame(), game());
        EXPECT_EQ(last->retainCount(), 1u) << "the last seat's board still holds its game";
        last->release();
        for (const char* frame : {"Civ/Humans/Helm.png", "Civ/Orcs/Cleaver.png"})
            EXPECT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame),
                      nullptr)
                << frame;
    }
}

namespace {

// A game under way whose board has a unit where the confirmation's OK
// button stands.
class BoardUnitUnderOkTest : public BoardHandOverTest {
protected:
    BoardUnitUnderOkTest() {
        mSeed = 2;
        mTurns = 8;
    }

    static CCPoint okPoint() {
        const CCSize win = CCDirector::sharedDirector()->getWinSize();
        return CCPoint(win.width / 2, win.height / 2 + 60);
    }
    // The board's unit nearest OK's place, within the reach of a hover.
    Entity* unitUnderOk() const {
        Entity* found = nullptr;
        float nearest = 40.0f;
        for (Entity* entity : game()->mEntities) {
            const auto* view = dynamic_cast<const EntityView*>(entity->getEntityLink());
            if (view == nullptr || entity->mGrid != static_cast<EntityGrid*>(game()->mGameBoard))
                continue;
            const float distance =
                ccpDistance(const_cast<EntityView*>(view)->getTooltipIndicatorPosition(), okPoint());
            if (distance < nearest) {
                nearest = distance;
                found = entity;
            }
        }
        return found;
    }
};

} // namespace

// The last seat selects a unit and GO hands over with the confirmation's
// OK, right over a unit: the next seat's board shows no ring, highlight or
// panel of it.
TEST_F(BoardUnitUnderOkTest, TheNextSeatSeesNothingTheLastSeatSelected) {
    // Which board a seed gives also depends on what the process drew before.
    for (int32_t turns = 9; unitUnderOk() == nullptr && turns < 40; ++turns)
        restartAfter(turns);
    Entity* under = unitUnderOk();
    ASSERT_NE(under, nullptr) << "no unit stands where OK is";
    ASSERT_FALSE(game()->mGameOver);
    // The pointer rests on it (its ring shows), then a rack tile is lifted.
    mouse(SDL_MOUSEMOTION, viewPoint(*under));
    frames(20);
    EXPECT_TRUE(dynamic_cast<const EntityView*>(under->getEntityLink())->isAuraShown(cHighlightAura));
    Entity* tile = spriteRackTile();
    if (tile != nullptr) {
        click(viewPoint(*tile));
        frames(20);
    }
    const int32_t seat = game()->mCurrentPlayer;
    clickButton(scene()->mSubmitButton);
    frames(150);
    auto* confirm = shownLayer<ConfirmLayer>();
    ASSERT_NE(confirm, nullptr);
    clickButton(confirm->getOkButton());
    frames(30);
    ASSERT_NE(game()->mCurrentPlayer, seat) << "OK passed the turn";
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-hand-over-next-seat.png"));

    GameScene* shown = scene();
    EXPECT_EQ(shown->mDragTooltipEntity, nullptr);
    EXPECT_EQ(shown->mDragTooltip, nullptr);
    for (Entity* entity : game()->mEntities) {
        const auto* view = dynamic_cast<const EntityView*>(entity->getEntityLink());
        if (view != nullptr) {
            EXPECT_FALSE(view->isAuraShown(cHighlightAura)) << "entity " << entity->mId;
        }
        EXPECT_FALSE(entity->mDragging) << "entity " << entity->mId;
    }
    const auto* board = dynamic_cast<const CocosGameBoardLink*>(game()->mGameBoard->getLink());
    ASSERT_NE(board, nullptr);
    for (SlotOverlaySprite* overlay : board->getSlotOverlays())
        EXPECT_TRUE(!overlay->getIsVisible() || overlay->getOpacity() == 0) << "a lit square";
}
