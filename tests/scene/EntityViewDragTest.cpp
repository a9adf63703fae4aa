// Dragging an entity's view: the pick-up by view kind and state, which
// tiles follow the finger, and the cancel that puts the tile down.

#include "EntityViewTestSupport.h"

#include "rules/entity/AnimStateIds.h"

#include "platform/engine/CCTouch.h"

using namespace cocos2d;

namespace {

// A touch at a scene point (the view's y runs downwards).
CCTouch* touchOver(std::vector<CCTouch*>& kept, const CCPoint& at) {
    // CCTouch takes view coordinates, whose y runs downwards, so the scene point is converted
    // first; a touch at the tile's own position therefore lands on the tile.
    const CCPoint view = CCDirector::sharedDirector()->convertToUI(at);
    auto* touch = new CCTouch(0, view.x, view.y);
    // The touch goes into the list the caller passes (each test passes mTouches), so it outlives
    // this call.
    kept.push_back(touch);
    return touch;
}

} // namespace

TEST_F(EntityViewTest, APickUpLiftsByViewKindAndState) {
    struct Case {
        const char* proto;
        bool onRack;
        float scale; // after the lift
    };
    const Case cases[] = {
        {"knight", true, 1.0f},  // a rack tile whose puppet has Select: no scaling
        {"archer", true, 1.5f},  // no puppet: scales
        {"knight", false, 1.5f}, // a board unit scales
    };
    // Each case takes the next column, so no two tiles share a square and the cases need no
    // cleanup in between.
    int32_t column = 0;
    for (const Case& row : cases) {
        // Both grids are cast to EntityGrid so the conditional has one type. Rack tiles go in row
        // 0 and board units in row 1.
        EntityGrid* grid = row.onRack ? static_cast<EntityGrid*>(mGame->mPlayers[0]->mTileRack)
                                      : static_cast<EntityGrid*>(mGame->mGameBoard);
        const GridSlot slot = row.onRack ? GridSlot(column, 0) : GridSlot(column, 1);
        EntityView* tile = view(row.proto, 0, slot, grid,
                                row.onRack ? cStateOnTileRack : cStateDeployedToGameBoard);
        ASSERT_NE(tile, nullptr);
        // ccTouchBegan must claim the touch for the drag to start; the proto name labels which
        // case failed.
        ASSERT_TRUE(tile->ccTouchBegan(touchOver(mTouches, tile->getPosition()), nullptr))
            << row.proto;
        EXPECT_TRUE(tile->entity()->mDragging);
        // The lift is animated, so a tenth of a second runs before the scale is read.
        run(0.1f);
        EXPECT_FLOAT_EQ(tile->getMainNode()->getScale(), row.scale) << row.proto << row.onRack;
        if (row.onRack) {
            // Only the rack case checks the z-order, expecting the lifted tile's node at 1000.
            EXPECT_EQ(tile->getMainNode()->getZOrder(), 1000);
        }
        // Cancelling and running again must bring the scale back to 1 and clear mDragging,
        // whatever the lift did.
        tile->ccTouchCancelled(nullptr, nullptr);
        run(0.1f);
        EXPECT_FLOAT_EQ(tile->getMainNode()->getScale(), 1.0f);
        EXPECT_FALSE(tile->entity()->mDragging);
        ++column;
    }
}

TEST_F(EntityViewTest, ARackTileFollowsTheFingerAndABoardUnitStays) {
    EntityView* rackTile =
        view("archer", 0, GridSlot(0, 0), mGame->mPlayers[0]->mTileRack, cStateOnTileRack);
    EntityView* unit = view("knight", 0, GridSlot(2, 2));
    ASSERT_NE(rackTile, nullptr);
    ASSERT_NE(unit, nullptr);
    const CCPoint unitAt = unit->getPosition();
    // Both tiles get the same gesture: a press on the tile, a move to scene point (300, 200), then
    // a cancel with no frames run in between.
    for (EntityView* tile : {rackTile, unit}) {
        CCTouch* touch = touchOver(mTouches, tile->getPosition());
        ASSERT_TRUE(tile->ccTouchBegan(touch, nullptr));
        const CCPoint to = CCDirector::sharedDirector()->convertToUI(CCPoint(300.0f, 200.0f));
        touch->setTouchInfo(0, to.x, to.y);
        tile->ccTouchMoved(touch, nullptr);
        tile->ccTouchCancelled(touch, nullptr);
    }
    // The rack tile stays where the finger left it with its drag ended; the board unit never moved
    // from unitAt.
    EXPECT_FLOAT_EQ(rackTile->getPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(rackTile->getPosition().y, 200.0f);
    EXPECT_FALSE(rackTile->isDragging());
    EXPECT_FLOAT_EQ(unit->getPosition().x, unitAt.x);
    EXPECT_FLOAT_EQ(unit->getPosition().y, unitAt.y);
}

TEST_F(EntityViewTest, APuppetWithoutSelectLiftsWithIdleActiveUnlessKnockedOut) {
    struct Case {
        int32_t state;
        int32_t held;     // the puppet's state while held
        int32_t moved;    // after the first move
        int32_t released; // after the cancel
    };
    // Rows read held, moved, released. A knocked-out ogre keeps KnockedOutIdle throughout. A rack
    // tile shows PickedUp only after the first move. Both non-knocked-out cases end in IdleFull.
    const Case cases[] = {
        {cStateDeployedToGameBoard, cAnimStateIdleActive, cAnimStateIdleActive, cAnimStateIdleFull},
        {cStateKnockedOut, cAnimStateKnockedOutIdle, cAnimStateKnockedOutIdle,
         cAnimStateKnockedOutIdle},
        {cStateOnTileRack, cAnimStateIdleActive, cAnimStatePickedUp, cAnimStateIdleFull},
    };
    int32_t column = 0;
    for (const Case& row : cases) {
        const bool onRack = row.state == cStateOnTileRack;
        EntityGrid* grid = onRack ? static_cast<EntityGrid*>(mGame->mPlayers[0]->mTileRack)
                                  : static_cast<EntityGrid*>(mGame->mGameBoard);
        EntityView* ogre = view("ogre", 0, GridSlot(column, onRack ? 0 : 1), grid, row.state);
        ASSERT_NE(ogre, nullptr);
        // Frames run before the touch so the puppet starts from its settled state.
        run(0.1f);
        CCTouch* touch = touchOver(mTouches, ogre->getPosition());
        ASSERT_TRUE(ogre->ccTouchBegan(touch, nullptr)) << row.state;
        run(0.1f);
        EXPECT_FLOAT_EQ(ogre->getMainNode()->getScale(), 1.5f) << row.state;
        EXPECT_EQ(ogre->puppet()->getCurrentState(), row.held) << row.state;
        ogre->ccTouchMoved(touch, nullptr);
        // A short run lets the move's state change take effect before it is read.
        run(0.05f);
        EXPECT_EQ(ogre->puppet()->getCurrentState(), row.moved) << row.state;
        ogre->ccTouchCancelled(touch, nullptr);
        run(0.1f);
        EXPECT_EQ(ogre->puppet()->getCurrentState(), row.released) << row.state;
        ++column;
    }
}
