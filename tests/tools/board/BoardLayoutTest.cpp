// What the board program shows stays inside its scene, as a player meets
// it with the mouse: the chest's counter and the action-points circle in
// the bottom corner, a rack tile lifted and carried to the window's edge,
// a ranged unit's arrows, the separator of its tooltip, which runs below
// the range and movement lines, and the banners' names and health numbers,
// apart in every layout.

#include "BoardPlaySupport.h"

#include "puppet/PuppetInstance.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileChest.h"
#include "content/settings/PremiumTileInfo.h"
#include "rules/links/CocosGameBoardLink.h"
#include "rules/links/CocosTileChestLink.h"
#include "scene/EntityView.h"
#include "scene/SettingsLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/HealthBar.h"

#include "platform/render/CCImage.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCTextureCache.h"

#include <string>
#include <tuple>
#include <vector>

using namespace cocos2d;

namespace {

class BoardLayoutTest : public BoardPlayTest {
protected:
    // The scene's rectangle in world space.
    static CCRect sceneBox() {
        GameScene* shown = scene();
        const CCSize size = CCDirector::sharedDirector()->getWinSize();
        const CCPoint origin = shown->convertToWorldSpace(CCPointZero);
        return CCRect(origin.x, origin.y, size.width, size.height);
    }
    // A node's content rectangle in world space, turned as the node is: the
    // box of its four corners.
    static CCRect cornersBox(CCNode* node) {
        const CCSize size = node->getContentSize();
        float left = 0, bottom = 0, right = 0, top = 0;
        bool first = true;
        for (const CCPoint& corner : {CCPoint(0, 0), CCPoint(size.width, 0), CCPoint(0, size.height),
                                      CCPoint(size.width, size.height)}) {
            const CCPoint at = node->convertToWorldSpace(corner);
            left = first ? at.x : std::min(left, at.x);
            right = first ? at.x : std::max(right, at.x);
            bottom = first ? at.y : std::min(bottom, at.y);
            top = first ? at.y : std::max(top, at.y);
            first = false;
        }
        return CCRect(left, bottom, right - left, top - bottom);
    }
    // Whether the box lies inside the scene, to a tenth of a point.
    static ::testing::AssertionResult insideScene(const CCRect& box) {
        const CCRect scene = sceneBox();
        constexpr float cSlack = 0.1f;
        if (box.origin.x >= scene.origin.x - cSlack && box.origin.y >= scene.origin.y - cSlack &&
            box.origin.x + box.size.width <= scene.origin.x + scene.size.width + cSlack &&
            box.origin.y + box.size.height <= scene.origin.y + scene.size.height + cSlack)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "(" << box.origin.x << ", " << box.origin.y << ") to ("
               << box.origin.x + box.size.width << ", " << box.origin.y + box.size.height
               << ") is not inside the scene";
    }

    // Deploys, with the mouse, a rack unit that shoots where its arrow
    // toward the near edge reaches the first row without being cut short
    // (the row of its range), else on the farthest row it may go to; the
    // unit, or null when the rack holds no unit that shoots.
    Entity* deployRangedUnitFarBack() {
        const SelfPlay::Drop* best = nullptr;
        const std::vector<SelfPlay::Drop> drops = SelfPlay::legalDrops(*game());
        const auto rank = [this](const SelfPlay::Drop& drop) {
            return drop.mY == game()->getEntity(drop.mEntityId)->getRange() ? 100 : drop.mY;
        };
        for (const SelfPlay::Drop& drop : drops) {
            const Entity* unit = game()->getEntity(drop.mEntityId);
            if (drop.mKind != cActionDeploy || drop.mGridType != cGridGameBoard || unit == nullptr ||
                unit->getRange() < 2)
                continue;
            if (best == nullptr || rank(drop) > rank(*best))
                best = &drop;
        }
        if (best == nullptr)
            return nullptr;
        Entity* unit = game()->getEntity(best->mEntityId);
        drag(viewPoint(*unit), squarePoint(cGridGameBoard, 0, GridSlot(best->mX, best->mY)));
        frames(120);
        return unit->mGrid == game()->mGameBoard ? unit : nullptr;
    }

    // The sprites of the panel drawn from that image.
    static std::vector<CCSprite*> panelSprites(CCNode* panel, const char* image) {
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->textureForKey(image);
        std::vector<CCSprite*> found;
        for (unsigned i = 0; texture != nullptr && i < panel->getChildrenCount(); ++i)
            if (auto* sprite = dynamic_cast<CCSprite*>(panel->getChildren()->getObjectAtIndex(i));
                sprite != nullptr && dynamic_cast<CCLabelTTF*>(sprite) == nullptr &&
                sprite->getTexture() == texture)
                found.push_back(sprite);
        return found;
    }
};

} // namespace

TEST_F(BoardLayoutTest, TheChestCounterAndTheActionPointsCircleAreWholeInTheScene) {
    frames(30);
    EntityGrid* chest = game()->getGrid(cGridTileChest, -1);
    ASSERT_NE(chest, nullptr);
    const auto* view = dynamic_cast<const CocosTileChestLink*>(chest->getLink());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->getCountLabel(), nullptr);
    EXPECT_TRUE(insideScene(worldBox(view->getCountLabel()))) << "the chest's counter";
    // Still on its door, in its lower half.
    const CCRect counter = worldBox(view->getCountLabel());
    const CCPoint door = view->getDoor()->convertToWorldSpace(CCPointZero);
    EXPECT_LE(counter.origin.y + counter.size.height * 0.5f, door.y) << "the counter's middle";

    GameScene* shown = scene();
    EXPECT_TRUE(insideScene(worldBox(shown->mActionPointsButton->getSprite())))
        << "the action-points circle";
    for (CCSprite* gem : shown->mActionPointGems)
        EXPECT_TRUE(insideScene(cornersBox(gem))) << "an action-point gem";
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-bottom-corner.png"));
}

TEST_F(BoardLayoutTest, ALiftedRackTileAndOneCarriedToTheEdgeStayWholeInTheScene) {
    Entity* tile = spriteRackTile();
    ASSERT_NE(tile, nullptr) << "the rack holds an item drawn as a sprite";
    CCNode* node = tile->getEntityLink()->getMainNode();
    const CCPoint home = node->getPosition();

    // Lifted by a tap: grown to 1.5 and risen as far as it takes.
    click(viewPoint(*tile));
    frames(30);
    ASSERT_TRUE(tile->mDragging);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.5f);
    EXPECT_TRUE(insideScene(worldBox(node))) << "the lifted tile";
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-lifted-sprite-tile.png"));
    key(SDLK_ESCAPE);
    frames(30);
    EXPECT_FALSE(tile->mDragging);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.0f);
    EXPECT_LT(ccpDistance(node->getPosition(), home), 0.5f) << "back on its square";

    // Carried to the bottom and the left edge with the button down: the
    // tile follows the pointer as far as the scene lets it.
    const CCRect scene = sceneBox();
    for (const CCPoint& edge :
         {CCPoint(world(home).x, scene.origin.y + 1.0f), CCPoint(scene.origin.x + 1.0f, world(home).y)}) {
        drag(viewPoint(*tile), edge, false);
        frames(20);
        EXPECT_TRUE(insideScene(worldBox(node))) << "carried to (" << edge.x << ", " << edge.y << ")";
        mouse(SDL_MOUSEBUTTONUP, edge);
        frames(30);
        EXPECT_EQ(tile->mState, cStateOnTileRack) << "a drop off the board puts it back";
        EXPECT_LT(ccpDistance(node->getPosition(), home), 0.5f);
    }
}

TEST_F(BoardLayoutTest, RangeArrowsEndOnTheBoardAndTheTooltipSeparatorRunsBelowTheRangeBlock) {
    Entity* archer = deployRangedUnitFarBack();
    ASSERT_NE(archer, nullptr) << "a unit that shoots was deployed";
    const int32_t range = archer->getRange();
    ASSERT_GE(range, 2);

    // The arrow art's tip: its last opaque column.
    CCImage art;
    ASSERT_TRUE(art.initWithImageFile(std::string(TARNWICK_SOURCE_DIR) + "/data/RangedAttackArrow.png",
                                      CCImage::kFmtPng));
    int tipColumn = -1;
    for (int x = 0; x < art.getWidth(); ++x)
        if (art.alphaAt(x, art.getHeight() / 2) >= 0x80)
            tipColumn = x;
    ASSERT_GE(tipColumn, 0);
    const float tipFraction = float(tipColumn + 1) / float(art.getWidth());

    // Held down on the unit: the four arrows grow out to its range, each
    // ending on a square of the board.
    mouse(SDL_MOUSEBUTTONDOWN, viewPoint(*archer));
    frames(30);
    GameBoard* board = game()->mGameBoard;
    const auto* boardView = dynamic_cast<const CocosGameBoardLink*>(board->getLink());
    ASSERT_NE(boardView, nullptr);
    ASSERT_EQ(boardView->getRangeArrows().size(), 4u);
    int32_t shown = 0;
    for (CCSprite* arrow : boardView->getRangeArrows()) {
        if (arrow->getOpacity() == 0 || std::fabs(arrow->getScaleX()) < 0.01f)
            continue;
        ++shown;
        const CCSize size = arrow->getContentSize();
        const CCPoint tip =
            arrow->convertToWorldSpace(CCPoint(size.width * tipFraction, size.height * 0.5f));
        const GridSlot square = board->coordsForPoint(scene()->convertToNodeSpace(tip));
        EXPECT_TRUE(square.x >= 0 && square.y >= 0)
            << "an arrow at " << arrow->getRotation() << " degrees ends at (" << tip.x << ", "
            << tip.y << "), off the board";
        EXPECT_TRUE(insideScene(CCRect(tip.x, tip.y, 0, 0)));
    }
    EXPECT_GE(shown, 2) << "the unit at (" << archer->mSlot.x << ", " << archer->mSlot.y
                        << ") shows its arrows";
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-range-arrows.png"));
    // Released where it was taken, the unit stays held until Esc.
    mouse(SDL_MOUSEBUTTONUP, viewPoint(*archer));
    key(SDLK_ESCAPE);
    frames(30);

    // A rack tile carried over the unit shows the unit's panel: its wide
    // separator runs below the range and movement lines, and the help text
    // below it ends inside the panel.
    Entity* tile = spriteRackTile();
    ASSERT_NE(tile, nullptr);
    const auto* view = dynamic_cast<const EntityView*>(archer->getEntityLink());
    drag(viewPoint(*tile), world(view->getTooltipIndicatorPosition()), false);
    frames(20);
    ASSERT_EQ(scene()->mDragTooltipEntity, archer);
    CCNode* layer = scene()->mDragTooltip;
    ASSERT_NE(layer, nullptr);
    CCNode* panel = nullptr;
    for (unsigned i = 0; i < layer->getChildrenCount(); ++i)
        if (auto* sprite = dynamic_cast<CCSprite*>(layer->getChildren()->getObjectAtIndex(i)))
            panel = sprite;
    ASSERT_NE(panel, nullptr);
    const std::vector<CCSprite*> separators = panelSprites(panel, "HelpTooltip_SeparatorWide.png");
    ASSERT_EQ(separators.size(), 1u);
    const CCRect separator = worldBox(separators[0]);
    int32_t lines = 0;
    for (const char* image : {"UI/TooltipIcon_Range.png", "UI/TooltipIcon_Movement.png",
                              "TooltipIcon_RangeTile.png", "TooltipIcon_MovementTile.png"})
        for (CCSprite* part : panelSprites(panel, image)) {
            ++lines;
            const CCRect box = worldBox(part);
            EXPECT_GE(box.origin.y, separator.origin.y + separator.size.height)
                << image << " reaches down to " << box.origin.y << ", the separator's top is at "
                << separator.origin.y + separator.size.height;
        }
    EXPECT_GE(lines, 4) << "the panel shows the range block";
    EXPECT_TRUE(insideScene(worldBox(panel))) << "the panel";
    EXPECT_GE(separator.origin.y, worldBox(panel).origin.y) << "the separator is on the panel";
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-unit-tooltip.png"));
    mouse(SDL_MOUSEBUTTONUP, viewPoint(*tile));
    frames(30);
}

namespace {

// The banners in each layout of the game scene (0 small, 1 medium, 2 large).
class BoardBannerTest : public BoardLayoutTest, public ::testing::WithParamInterface<int32_t> {
protected:
    BoardBannerTest() { mLayoutMode = GetParam(); }

    static bool overlap(const CCRect& a, const CCRect& b) {
        return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
               a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
    }
    static std::string text(const CCRect& box) {
        return "(" + std::to_string(box.origin.x) + ", " + std::to_string(box.origin.y) + ") to (" +
               std::to_string(box.origin.x + box.size.width) + ", " +
               std::to_string(box.origin.y + box.size.height) + ")";
    }
    // An empty square of the board, where a press lifts nothing.
    CCPoint emptySquare() const {
        const GameBoard* board = game()->mGameBoard;
        for (int32_t index = 0; index < board->getSlotCount(); ++index)
            if (board->getEntityIdAtIndex(index) < 0)
                return squarePoint(cGridGameBoard, 0,
                                   GridSlot(index % board->getWidth(), index / board->getWidth()));
        ADD_FAILURE() << "the board is full";
        return CCPointZero;
    }
};

} // namespace

TEST_P(BoardBannerTest, TheHealthNumbersAndTheNamesKeepClearOfEachOther) {
    frames(30);
    // Held down on the board, the banners show the health numbers.
    const CCPoint square = emptySquare();
    mouse(SDL_MOUSEBUTTONDOWN, square);
    frames(20);
    GameScene* shown = scene();
    ASSERT_NE(shown, nullptr);
    const std::string layout = "layout " + std::to_string(GetParam());
    const struct {
        const char* side;
        CCLabelTTF* name;
        CCLabelTTF* health;
        CCSprite* banner;
    } sides[] = {{"your", shown->mLocalNameLabel, shown->mLocalHealthLabel, shown->mLocalBanner},
                 {"the opponent's", shown->mOpponentNameLabel, shown->mOpponentHealthLabel,
                  shown->mOpponentBanner}};
    std::vector<CCRect> boxes;
    for (const auto& side : sides) {
        SCOPED_TRACE(std::string(side.side) + " banner, " + layout);
        ASSERT_NE(side.name, nullptr);
        ASSERT_NE(side.health, nullptr);
        EXPECT_FALSE(std::string(side.health->getString()).empty());
        EXPECT_EQ(side.health->getOpacity(), 255) << "the number shows while the press lasts";
        const CCRect name = worldBox(side.name);
        const CCRect health = worldBox(side.health);
        EXPECT_FALSE(overlap(name, health))
            << "the name at " << text(name) << ", the number at " << text(health);
        EXPECT_TRUE(insideScene(health)) << "the number";
        EXPECT_TRUE(insideScene(name)) << "the name";
        boxes.push_back(name);
        boxes.push_back(health);
    }
    // Neither side's texts reach into the other's.
    for (size_t mine = 0; mine < 2; ++mine)
        for (size_t theirs = 2; theirs < 4; ++theirs)
            EXPECT_FALSE(overlap(boxes[mine], boxes[theirs])) << layout;
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-banners-layout-" +
                                             std::to_string(GetParam()) + ".png"));
    mouse(SDL_MOUSEBUTTONUP, square);
    frames(20);
    EXPECT_EQ(shown->mLocalHealthLabel->getOpacity(), 0) << "released, the numbers go";
}

INSTANTIATE_TEST_SUITE_P(Layouts, BoardBannerTest, ::testing::Values(0, 1, 2));

// The Settings button shows a symbol (a gear), not a letter: its white mark
// reads the same mirrored and upside down, as a letter such as "S" does not;
// a click on it opens the settings.
TEST_P(BoardBannerTest, TheSettingsButtonShowsAGearAndOpensTheSettings) {
    frames(10);
    Button* settings = scene()->mSettingsButton;
    ASSERT_NE(settings, nullptr);
    CCImage image;
    ASSERT_TRUE(mApp->view()->readPixels(image));
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float winHeight = CCDirector::sharedDirector()->getWinSize().height;
    const CCRect box = worldBox(settings->getSprite());
    // The square in the middle of the button, in window pixels.
    const int side = int(box.size.height * 0.8f * scale);
    const int left = int((box.origin.x + box.size.width / 2) * scale) - side / 2;
    const int topRow = int((winHeight - box.origin.y - box.size.height / 2) * scale) - side / 2;
    const auto white = [&](int x, int y) {
        const uint8_t* pixel =
            &image.getData()[(size_t(topRow + y) * size_t(image.getWidth()) + size_t(left + x)) * 4];
        return pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200;
    };
    // Mirrored about the mark's own middle (the small layout draws it a
    // few pixels wide, not always on the box's middle pixel).
    int marked = 0;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (white(x, y)) {
                ++marked;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(marked, 0) << "the button shows no mark";
    const int twiceX = int(std::lround(2 * sumX / marked)), twiceY = int(std::lround(2 * sumY / marked));
    const auto whiteAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < side && y < side && white(x, y); };
    int mirrored = 0, flipped = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (white(x, y)) {
                mirrored += whiteAt(twiceX - x, y);
                flipped += whiteAt(x, twiceY - y);
            }
    EXPECT_GT(marked, side * side / 10) << "the button shows a mark";
    EXPECT_GT(mirrored, marked * 8 / 10) << "the mark does not read the same mirrored";
    EXPECT_GT(flipped, marked * 8 / 10) << "the mark does not read the same upside down";
    // And it still opens the settings.
    clickButton(settings);
    frames(30);
    EXPECT_NE(shownLayer<SettingsLayer>(), nullptr) << "a click on the gear opens nothing";
}

namespace {

// The board of a game whose board sends a train, in the small layout.
class BoardRailsTest : public BoardLayoutTest {
protected:
    BoardRailsTest() { mLayoutMode = 0; }

    // The column a train runs down, -1 when the board sends none.
    int32_t railColumn() const {
        const GameBoard* board = game()->mGameBoard;
        const PremiumTileInfo* squares = board->getPremiumSquares();
        for (int32_t y = 0; squares != nullptr && y < board->getHeight(); ++y)
            for (int32_t x = 0; x < board->getWidth(); ++x)
                if (const PremiumTileEntry* entry = squares->getEntryAt(x, y);
                    entry != nullptr && entry->mType == cPremiumSendTrain)
                    return entry->mLinkTarget;
        return -1;
    }
};

} // namespace

// The track of the board that sends a train lies on the board's squares
// only: above the back edge and below the front edge its column shows the
// ground, as the next column does.
TEST_F(BoardRailsTest, TheTrackStaysOnTheBoardsSquares) {
    for (int32_t seed = 2; railColumn() < 0 && seed < 40; ++seed) {
        mApp.reset();
        mApp = std::make_unique<BoardApplication>(seed, std::array<int32_t, 2>{0, 3});
        mApp->setClock([this] { return mNow; });
        ASSERT_TRUE(mApp->setLayoutMode(mLayoutMode));
        ASSERT_TRUE(mApp->runStart(nullptr, mApp->layout().width, mApp->layout().height));
        frames(3);
    }
    const int32_t column = railColumn();
    ASSERT_GE(column, 0) << "no board sends a train";
    GameBoard* board = game()->mGameBoard;
    auto* view = dynamic_cast<CocosGameBoardLink*>(board->getLink());
    ASSERT_NE(view, nullptr);
    // The board's art alone.
    GameScene* shown = scene();
    std::vector<CCNode*> hidden;
    for (unsigned i = 0; i < shown->getChildrenCount(); ++i) {
        CCNode* child = shown->getChildren()->getObjectAtIndex(i);
        if (child != view->getNode() && child->getIsVisible()) {
            child->setIsVisible(false);
            hidden.push_back(child);
        }
    }
    mApp->drawFrame();
    CCImage image;
    ASSERT_TRUE(mApp->view()->readPixels(image));
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-rails.png"));
    for (CCNode* child : hidden)
        child->setIsVisible(true);
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float winHeight = CCDirector::sharedDirector()->getWinSize().height;
    const int32_t top = board->getHeight() - 1;
    const CCPoint back = world(board->pointForCoords(GridSlot(column, top), true));
    const CCPoint front = world(board->pointForCoords(GridSlot(column, 0), true));
    const CCPoint next = world(board->pointForCoords(GridSlot(column + (column < 4 ? 1 : -1), 0), true));
    const float step = next.x - front.x;
    const float backEdge = back.y + (50.0f - 2.8f * float(top)) / 2 + 8.0f;
    const float frontEdge = front.y - 25.0f - 8.0f;
    // The most reddish column of a strip of the window (points): the mean of
    // red less blue down each column of pixels, a rail's brown line raising
    // it over the bluish ground.
    const auto reddest = [&](float x0, float x1, float y0, float y1) {
        double most = -255;
        for (int x = std::max(0, int(x0 * scale)); x < std::min(image.getWidth(), int(x1 * scale)); ++x) {
            double sum = 0;
            int count = 0;
            for (int y = std::max(0, int((winHeight - y1) * scale));
                 y < std::min(image.getHeight(), int((winHeight - y0) * scale)); ++y) {
                const uint8_t* pixel =
                    &image.getData()[(size_t(y) * size_t(image.getWidth()) + size_t(x)) * 4];
                sum += int(pixel[0]) - int(pixel[2]);
                ++count;
            }
            if (count > 0)
                most = std::max(most, sum / count);
        }
        return most;
    };
    const float half = std::fabs(step) * 0.35f;
    for (const auto& [y0, y1, where] :
         {std::tuple{backEdge, std::min(backEdge + 24.0f, winHeight), "above the back edge"},
          std::tuple{std::max(frontEdge - 24.0f, 0.0f), frontEdge, "below the front edge"}}) {
        const float x = where[0] == 'a' ? back.x : front.x;
        const double rails = reddest(x - half, x + half, y0, y1);
        const double ground = reddest(x + step - half, x + step + half, y0, y1);
        EXPECT_LT(rails - ground, 6.0) << "the track runs " << where << ": " << rails
                                       << " against the ground's " << ground;
    }
}

namespace {

// The pixels of the window as drawn now, without time passing.
std::vector<uint8_t> windowPixels(BoardApplication& app, int& width) {
    app.drawFrame();
    CCImage image;
    EXPECT_TRUE(app.view()->readPixels(image));
    width = image.getWidth();
    return image.getData();
}

bool pixelsApart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t at) {
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(int(a[at + c]) - int(b[at + c])) > 8)
            return true;
    return false;
}

} // namespace

// A unit deployed on the board's top row (the row furthest back) shows
// whole: nothing of the top band (banners, badge, names, bars, Settings)
// draws over that row, nor over a unit like it on any of its squares.
TEST_P(BoardBannerTest, TheTopRowAndAUnitOnItShowWholeBelowTheBanners) {
    GameBoard* board = game()->mGameBoard;
    const int32_t top = board->getHeight() - 1;
    SelfPlay::Drop drop{};
    for (const SelfPlay::Drop& candidate : SelfPlay::legalDrops(*game()))
        if (candidate.mKind == cActionDeploy && candidate.mGridType == cGridGameBoard &&
            candidate.mY == top && game()->getEntity(candidate.mEntityId)->getProto()->mType == cEntityUnit)
            drop = candidate;
    ASSERT_GE(drop.mEntityId, 0) << "a unit may be deployed on the top row";
    Entity* unit = game()->getEntity(drop.mEntityId);
    drag(viewPoint(*unit), squarePoint(cGridGameBoard, 0, GridSlot(drop.mX, drop.mY)));
    frames(120);
    ASSERT_EQ(unit->mSlot.y, top);

    GameScene* shown = scene();
    std::vector<CCNode*> band = {shown->mLocalBanner,       shown->mOpponentBanner,
                                 shown->mVsBadge,           shown->mSettingsButton,
                                 shown->mLocalNameLabel,    shown->mOpponentNameLabel,
                                 shown->mLocalHealthBar,    shown->mOpponentHealthBar,
                                 shown->mLocalProfileButton, shown->mOpponentProfileButton};
    const auto showBand = [&band](bool visible) {
        for (CCNode* node : band)
            if (node != nullptr)
                node->setIsVisible(visible);
    };
    int width = 0;
    const std::vector<uint8_t> all = windowPixels(*mApp, width);
    showBand(false);
    const std::vector<uint8_t> bare = windowPixels(*mApp, width);
    CCNode* node = unit->getEntityLink()->getMainNode();
    node->setIsVisible(false);
    const std::vector<uint8_t> empty = windowPixels(*mApp, width);
    node->setIsVisible(true);
    showBand(true);
    const int height = int(all.size() / 4) / width;
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();

    // The unit's pixels, and where a unit on each other square of the row
    // would draw them.
    std::vector<std::pair<int, int>> footprint;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixelsApart(bare, empty, (size_t(y) * width + x) * 4))
                footprint.emplace_back(x, y);
    ASSERT_GT(footprint.size(), 100u) << "the unit draws";
    const CCPoint own = world(board->pointForCoords(unit->mSlot, true));
    int32_t covered = 0, checked = 0;
    for (int32_t column = 0; column < board->getWidth(); ++column) {
        const CCPoint at = world(board->pointForCoords(GridSlot(column, top), true));
        const int dx = int(std::lround((at.x - own.x) * scale));
        for (const auto& [x, y] : footprint) {
            if (x + dx < 0 || x + dx >= width)
                continue;
            ++checked;
            covered += pixelsApart(all, bare, (size_t(y) * width + size_t(x + dx)) * 4);
        }
    }
    // The row's own squares, up to its back edge.
    const CCPoint left = world(board->pointForCoords(GridSlot(0, top), true));
    const CCPoint right = world(board->pointForCoords(GridSlot(board->getWidth() - 1, top), true));
    const float backEdge = left.y + (50.0f - 2.8f * float(top)) / 2;
    for (int y = int((CCDirector::sharedDirector()->getWinSize().height - backEdge) * scale);
         y < int((CCDirector::sharedDirector()->getWinSize().height - left.y + 15) * scale); ++y)
        for (int x = int((left.x - 20) * scale); x < int((right.x + 20) * scale); ++x) {
            ++checked;
            covered += pixelsApart(all, bare, (size_t(y) * width + size_t(x)) * 4);
        }
    EXPECT_EQ(covered, 0) << covered << " of " << checked << " pixels of the top row and its units "
                          << "are under the top band";
    mApp->drawFrame();
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-top-row-layout-" + std::to_string(GetParam()) +
                                             ".png"));
}

// The end of a game in each layout, reached by a resignation from the
// Settings menu: Rematch and its pulsing overlay keep clear of the board's
// squares, and so of the units standing on them, and of the rest of the
// HUD; the banners' names ("You", "Opponent") show whole inside their
// banners' frames.
TEST_P(BoardBannerTest, AtTheEndRematchKeepsClearOfTheBoardAndTheNamesShowWhole) {
    frames(10);
    resignThroughSettings();
    // The end plays; the overlay comes in after 3 s.
    frames(270);
    ASSERT_TRUE(game()->mGameOver);
    GameScene* shown = scene();
    ASSERT_TRUE(shown->mRematchButton->getIsVisible());
    const std::string layout = "layout " + std::to_string(GetParam());

    // Each square's box, from its corners (pixels of the scene's space).
    const auto* view = dynamic_cast<const CocosEntityGridLink*>(game()->mGameBoard->getLink());
    ASSERT_NE(view, nullptr);
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    std::vector<std::pair<GridSlot, CCRect>> squares;
    for (int32_t y = 0; y < game()->mGameBoard->getHeight(); ++y)
        for (int32_t x = 0; x < game()->mGameBoard->getWidth(); ++x) {
            std::array<float, 12> corners{};
            ASSERT_TRUE(view->getSlotCorners(x, y, corners));
            float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
            for (size_t i = 0; i < 12; i += 3) {
                const CCPoint at = world(CCPoint(corners[i] / scale, corners[i + 1] / scale));
                left = std::min(left, at.x);
                right = std::max(right, at.x);
                bottom = std::min(bottom, at.y);
                top = std::max(top, at.y);
            }
            squares.emplace_back(GridSlot(x, y), CCRect(left, bottom, right - left, top - bottom));
        }
    for (CCNode* node : {static_cast<CCNode*>(shown->mRematchButton->getSprite()),
                         static_cast<CCNode*>(shown->mRematchOverlay)}) {
        const CCRect box = cornersBox(node);
        for (const auto& [slot, square] : squares)
            EXPECT_FALSE(overlap(box, square))
                << layout << ": Rematch at " << text(box) << " covers square (" << slot.x << ", "
                << slot.y << ") at " << text(square);
        EXPECT_TRUE(insideScene(box)) << layout;
        // (The banners' art is wider than what it draws: the screenshots
        // show their ends.)
        for (CCNode* other : {static_cast<CCNode*>(shown->mLocalNameLabel),
                              static_cast<CCNode*>(shown->mOpponentNameLabel),
                              static_cast<CCNode*>(shown->mVsBadge),
                              static_cast<CCNode*>(shown->mSettingsButton->getSprite()),
                              static_cast<CCNode*>(shown->mSubmitButton->getSprite())})
            EXPECT_FALSE(overlap(box, cornersBox(other)))
                << layout << ": Rematch at " << text(box) << " covers the HUD at "
                << text(cornersBox(other));
    }
    // Inside the banner's frame: its art's outer tenth at the lower edge.
    for (const auto& [name, banner] : {std::pair{shown->mLocalNameLabel, shown->mLocalBanner},
                                       std::pair{shown->mOpponentNameLabel, shown->mOpponentBanner}}) {
        const CCRect box = worldBox(name);
        const CCRect around = cornersBox(banner);
        EXPECT_TRUE(box.origin.y >= around.origin.y + around.size.height * 0.1f - 0.1f &&
                    box.origin.y + box.size.height <= around.origin.y + around.size.height + 0.1f)
            << layout << ": \"" << name->getString() << "\" at " << text(box)
            << " reaches onto its banner's frame at " << text(around);
    }
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-end-layout-" + std::to_string(GetParam()) +
                                             ".png"));
}
