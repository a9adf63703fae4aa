/*
 * Tests for the chest and rack views. SetUp appends two civs to the settings singleton. It also
 * gives the game a 1x1 chest holding five knights and gives player 0 a 6x1 rack. Each test shows
 * the scene, links the model at a point and inspects the view that getLink returns. The tests
 * check that the art follows player 0's civ only while a current game is set, and where the chest
 * door, its counter label and its tooltip go. They also check that the counter tracks tiles
 * leaving and re-entering the chest, and how the rack sprite is placed, hides its tiles and is
 * released on unlink.
 */
#include "BoardViewTestSupport.h"

#include "rules/game/Player.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosTileChestLink.h"
#include "rules/links/CocosTileRackLink.h"

#include "content/settings/ProtoCiv.h"

#include "platform/render/CCLabelTTF.h"

#include <string>

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;

namespace {

// The chest and rack views over the sample art, with the civs "humans" (0)
// and "kx4a" (1).
class ChestRackViewTest : public BoardViewTest {
protected:
    void SetUp() override {
        BoardViewTest::SetUp();
        SettingsManager& settings = SettingsManager::instance();
        for (const char* name : {"humans", "kx4a"}) {
            // Each civ's id is the length of mCivs at the moment it is pushed, so with an empty
            // list "humans" gets 0 and "kx4a" gets 1, matching the ids the first test writes into
            // mCivId.
            auto civ = std::make_unique<ProtoCiv>(static_cast<int32_t>(settings.mCivs.size()));
            civ->mName = name;
            settings.mCivs.push_back(std::move(civ));
        }
        mGame->mTileChest = new TileChest(-1, mGame);
        mGame->mTileChest->setSize(1, 1);
        // Five knights make the counter read "5" at first and "4" after one tile is taken.
        for (int i = 0; i < 5; ++i)
            mGame->mTileChest->addEntity(make("knight", -1));
        mRack = new TileRack(0, mGame);
        mRack->setSize(6, 1);
        // The rack belongs to player 0, whose civ the first test changes to pick the rack art.
        mGame->mPlayers[0]->mTileRack = mRack;
    }
    void TearDown() override {
        // The first test sets gCurrentGame to mGame; clearing it here keeps that pointer from
        // outliving this fixture.
        gCurrentGame = nullptr;
        BoardViewTest::TearDown();
    }

    CocosTileChestLink* chestView() const {
        // The dynamic_cast yields null unless the chest has been linked, so this accessor is only
        // usable after linkAt succeeds; the same holds for rackView.
        return dynamic_cast<CocosTileChestLink*>(mGame->mTileChest->getLink());
    }
    CocosTileRackLink* rackView() const {
        return dynamic_cast<CocosTileRackLink*>(mRack->getLink());
    }
    // Reads the text of the chest's count label, so the chest must be linked first.
    std::string counter() const { return chestView()->getCountLabel()->getString(); }

    TileRack* mRack = nullptr;
};

} // namespace

TEST_F(ChestRackViewTest, TheArtFollowsTheCurrentPlayersCiv) {
    showScene();
    const struct {
        const char* what;
        bool currentGame;
        int32_t civ;
        const char* door;
        const char* rack;
    } cases[] = {
        {"no current game", false, 1, "Effects/Door01", "TileRack.png"},
        {"humans", true, 0, "Effects/Door01", "TileRack.png"},
        {"kx4a", true, 1, "Effects/DoorKX401", "TileRackKX4.png"},
    };
    for (const auto& c : cases) {
        // In the first case civ 1 is set but there is no current game, and the default door and
        // rack art are still expected.
        gCurrentGame = c.currentGame ? mGame : nullptr;
        mGame->mPlayers[0]->mCivId = c.civ;
        // Linking again on each pass rebuilds both views, so they pick their art for this case's
        // state.
        ASSERT_TRUE(mGame->mTileChest->linkAt(CCPoint(25, 25))) << c.what;
        ASSERT_TRUE(mRack->linkAt(CCPoint(488, 21))) << c.what;
        PuppetInstance* door = chestView()->getDoor();
        // Puppets are compared by the index loadPuppet returns for the asset name, which
        // identifies which door art was loaded.
        EXPECT_EQ(door->getPuppetIndex(), PuppetRegistry::loadPuppet(c.door)) << c.what;
        cocos2d::CCSprite* rack = rackView()->getSprite();
        // A new sprite is made from the expected file only to read its texture; equal textures
        // show both sprites use the same image from the texture cache.
        cocos2d::CCSprite* expected = cocos2d::CCSprite::spriteWithFile(c.rack);
        EXPECT_EQ(rack->getTexture(), expected->getTexture()) << c.what;
    }
}

TEST_F(ChestRackViewTest, TheChestDoorCarriesTheCounterAndTheTooltip) {
    showScene();
    ASSERT_TRUE(mGame->mTileChest->linkAt(CCPoint(25, 25)));
    CocosTileChestLink* view = chestView();
    EXPECT_EQ(view->getCellSize(), CCSize(46, 55));
    EXPECT_EQ(view->getPosition(), CCPoint(3, -7));
    PuppetInstance* door = view->getDoor();
    EXPECT_EQ(door->getParent(), mScene->mNode);
    EXPECT_EQ(door->getZOrder(), 200);
    // The door is a child of the scene node at the link point itself, not inside the chest view.
    EXPECT_EQ(door->getPosition(), CCPoint(25, 25));
    EXPECT_EQ(door->getCurrentState(), 0);
    cocos2d::CCLabelTTF* label = view->getCountLabel();
    EXPECT_EQ(label->getParent(), door);
    EXPECT_EQ(label->getZOrder(), 200);
    // At (-5, -15) on the door, unless that puts part of it below the
    // scene's edge: then it rises until its box is 3 above the edge.
    EXPECT_EQ(label->getPosition().x, -5);
    // lowest is the scene y of the label box's bottom: door y 25, plus offset -15, minus the part
    // of the label below its anchor. For example, height 20 and anchor y 0.5 give 25 - 15 - 10 =
    // 0, which is below 3, so y must be -15 + 3 - 0 = -12.
    const float lowest = 25 - 15 - label->getContentSize().height * label->getAnchorPoint().y;
    if (lowest >= 3) {
        EXPECT_EQ(label->getPosition().y, -15);
    } else {
        // The raised position comes out of float arithmetic, so it is compared with a float
        // tolerance.
        EXPECT_FLOAT_EQ(label->getPosition().y, -15 + 3 - lowest);
    }
    EXPECT_EQ(label->getColor(), cocos2d::ccc3(25, 25, 25));
    EXPECT_EQ(counter(), "5");
    EXPECT_EQ(view->mTooltipKind, 1);
    EXPECT_EQ(view->getTooltipPosition(), CCPoint(18, 13));
    // The chest view is the only tooltip target registered with the scene services.
    EXPECT_EQ(mServices->mTargets, std::vector<TooltipProtocol*>{view});

    CCNode* layer = CCNode::node();
    layer->setContentSize(CCSize(300, 200));
    // buildTooltip adds its pieces as children of the layer it is given.
    view->buildTooltip(layer);
    EXPECT_EQ(layer->getChildrenCount(), 4u) << "portrait, title, separator, text";
}

TEST_F(ChestRackViewTest, TheCounterFollowsTakesAndSwaps) {
    showScene();
    ASSERT_TRUE(mGame->mTileChest->linkAt(CCPoint(25, 25)));
    // takeTile returns the id of the tile it removed, and that id is then moved into the rack.
    const int32_t taken = mGame->mTileChest->takeTile(0, -1, {});
    // The counter drops to 4 without relinking, so the label is updated when entities move out of
    // the chest.
    ASSERT_TRUE(mGame->mTileChest->moveEntityToFirstFree(taken, mRack));
    EXPECT_EQ(counter(), "4");
    // A swap puts a rack tile back into the chest.
    ASSERT_TRUE(mRack->moveEntityToFirstFree(taken, mGame->mTileChest));
    EXPECT_EQ(counter(), "5");
}

TEST_F(ChestRackViewTest, TheRackLiesUnderItsGridAndHidesItsTiles) {
    showScene();
    ASSERT_TRUE(mRack->linkAt(CCPoint(488, 21)));
    CocosTileRackLink* view = rackView();
    cocos2d::CCSprite* sprite = view->getSprite();
    EXPECT_EQ(sprite->getZOrder(), 5);
    EXPECT_EQ(sprite->getPosition(), CCPoint(488, 21));
    const CCSize art = sprite->getContentSize();
    // Guards that the rack art loaded; the position check below depends on its size.
    ASSERT_GT(art.width, 0);
    // The view's origin is the lower-left corner of the sprite centred on (488, 21); for example,
    // art of 300x42 gives (338, 0).
    EXPECT_EQ(view->getPosition(), CCPoint(488 - art.width / 2, 21 - art.height / 2));
    EXPECT_EQ(view->getCellSize(), CCSize(49, 42));

    std::vector<CCNode*> tiles;
    for (int i = 0; i < 2; ++i) {
        Entity* tile = entity(make("knight"));
        ASSERT_TRUE(mRack->addEntity(tile->mId));
        // Each tile is linked at its slot's centre so that it gets a main node the rack view can
        // hide and show.
        ASSERT_TRUE(tile->linkAt(mRack->pointForCoords(tile->mSlot, true)));
        tiles.push_back(tile->getEntityLink()->getMainNode());
    }
    view->setTilesVisible(false);
    for (CCNode* tile : tiles)
        EXPECT_FALSE(tile->getIsVisible());
    view->setTilesVisible(true);
    for (CCNode* tile : tiles)
        EXPECT_TRUE(tile->getIsVisible());
    // After unlink the sprite is detached, and its retain count of one shows that the view no
    // longer holds it.
    mRack->unlink();
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(sprite->retainCount(), 1u) << "only its pending autorelease";
}
