// A hot-seat game on the board program played with the mouse and the keys:
// the views of each new turn's scene, taps that lift and drop, a finished
// turn, GO and the keys of --help.

#include "BoardPlaySupport.h"

#include "puppet/PuppetInstance.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/GameBoard.h"
#include "content/settings/PremiumTileInfo.h"
#include "rules/links/CocosEntityLink.h"
#include "scene/EntityView.h"
#include "scene/SettingsLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"
#include "scene/widgets/MessageLayer.h"
#include "scene/widgets/TooltipManager.h"

#include "content/FontNames.h"
#include "content/protos/Database.h"
#include "content/Preferences.h"
#include "content/protos/AuraType.h"

#include "platform/engine/CCMenu.h"
#include "platform/engine/CCProtocols.h"
#include "platform/render/CCImage.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <string>
#include <vector>

using namespace cocos2d;

namespace {

// Every unit on the board drawn where and as its model slot says: at its
// square, opaque and visible, knocked out exactly when the model says so.
void expectViewsAtModelState(Game& game, const std::string& when) {
    GameBoard* board = game.mGameBoard;
    ASSERT_NE(board, nullptr);
    int32_t checked = 0;
    for (int32_t index = 0; index < board->getSlotCount(); ++index) {
        const Entity* entity = game.getEntity(board->getEntityIdAtIndex(index));
        if (entity == nullptr)
            continue;
        const auto* view = dynamic_cast<const EntityView*>(entity->getEntityLink());
        ASSERT_NE(view, nullptr) << when << ": entity " << entity->mId << " has no view";
        CCNode* node = view->getMainNode();
        ASSERT_NE(node, nullptr);
        const CCPoint square = board->pointForCoords(entity->mSlot, true);
        const CCPoint at = node->getPosition();
        EXPECT_LT(std::fabs(at.x - square.x) + std::fabs(at.y - square.y), 1.0f)
            << when << ": entity " << entity->mId << " at (" << at.x << ", " << at.y
            << "), its square at (" << square.x << ", " << square.y << ")";
        if (CCRGBAProtocol* colored = ccRGBAProtocolOf(node)) {
            EXPECT_EQ(colored->getOpacity(), 255) << when << ": entity " << entity->mId;
        }
        EXPECT_TRUE(node->getIsVisible()) << when << ": entity " << entity->mId;
        EXPECT_EQ(view->isAuraShown(cAuraKnockedOut), entity->mState == cStateKnockedOut)
            << when << ": entity " << entity->mId << " in state " << entity->mState;
        ++checked;
    }
    EXPECT_GT(checked, 0) << when;
}

} // namespace

TEST_F(BoardPlayTest, EveryPassShowsTheLastTurnsUnitsWhereTheModelHasThem) {
    for (int32_t turn = 0; turn < 4; ++turn) {
        const std::string when = "turn " + std::to_string(turn + 1);
        Game* playing = game();
        // A deploy, then a move when one is open, made with the mouse.
        for (int32_t wanted : {cActionDeploy, cActionMove, cActionDeploy}) {
            for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(*playing)) {
                if (drop.mKind != wanted || drop.mGridType != cGridGameBoard)
                    continue;
                Entity* entity = playing->getEntity(drop.mEntityId);
                const size_t before = playing->mCommands.size();
                drag(viewPoint(*entity),
                     squarePoint(drop.mGridType, entity->mOwner, GridSlot(drop.mX, drop.mY)));
                // A second of the clock: the drop's animations are over in
                // less than that (its changes to the picture shrink to the
                // idle puppets' within 40 frames).
                frames(60);
                EXPECT_EQ(playing->mCommands.size(), before + 1) << when << ": drop refused";
                break;
            }
        }
        ASSERT_FALSE(playing->mCommands.empty()) << when << ": no drop made";
        key(SDLK_n);
        ASSERT_NE(game(), playing) << when << ": the turn was not passed";
        frames(90);
        expectViewsAtModelState(*game(), when);
        // The racks refilled from the shared chest hold each civ's own tiles.
        expectRacksOfTheirCivs(*game(), when);
    }
}

namespace {

// The first legal drop of that kind from the rack onto the board, or none.
bool findRackDrop(Game& game, int32_t kind, SelfPlay::Drop& found, int32_t skipId = -1) {
    for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(game)) {
        const Entity* entity = game.getEntity(drop.mEntityId);
        if (drop.mKind == kind && drop.mGridType == cGridGameBoard && drop.mEntityId != skipId &&
            entity != nullptr && entity->mState == cStateOnTileRack) {
            found = drop;
            return true;
        }
    }
    return false;
}

float viewScale(const Entity& entity) {
    return entity.getEntityLink()->getMainNode()->getScale();
}

} // namespace

TEST_F(BoardPlayTest, ATapLiftsATileAndASecondTapDropsItOrPutsItBack) {
    Game* playing = game();
    SelfPlay::Drop drop{};
    ASSERT_TRUE(findRackDrop(*playing, cActionDeploy, drop));
    Entity* tile = playing->getEntity(drop.mEntityId);
    const CCPoint home = viewPoint(*tile);

    // Lifted by a tap, put back by a tap on itself.
    click(home);
    frames(30);
    EXPECT_TRUE(tile->mDragging) << "a tap lifts the tile";
    click(home);
    frames(30);
    EXPECT_FALSE(tile->mDragging) << "a tap on the held tile puts it back";
    EXPECT_FLOAT_EQ(viewScale(*tile), 1.0f);
    EXPECT_TRUE(playing->mCommands.empty());

    // Lifted, then put back by Esc.
    click(home);
    frames(30);
    ASSERT_TRUE(tile->mDragging);
    key(SDLK_ESCAPE);
    frames(30);
    EXPECT_FALSE(tile->mDragging) << "Esc puts the held tile back";
    EXPECT_FLOAT_EQ(viewScale(*tile), 1.0f);

    // Lifted, then a tap on a square that takes nothing: the tile flies back.
    click(home);
    frames(30);
    click(CCPoint(2, 2));
    frames(60);
    EXPECT_FALSE(tile->mDragging);
    EXPECT_TRUE(playing->mCommands.empty());
    const CCPoint back = viewPoint(*tile);
    EXPECT_LT(std::fabs(back.x - home.x) + std::fabs(back.y - home.y), 1.0f);
    EXPECT_FLOAT_EQ(viewScale(*tile), 1.0f);

    // Lifted, then a tap on a square it can go to: it is deployed there.
    click(home);
    frames(30);
    const GridSlot square(drop.mX, drop.mY);
    click(squarePoint(cGridGameBoard, tile->mOwner, square));
    frames(90);
    ASSERT_EQ(playing->mCommands.size(), 1u) << "a tap on a square drops the held tile";
    EXPECT_EQ(tile->mGrid, playing->mGameBoard);
    EXPECT_EQ(tile->mSlot, square);
    EXPECT_FALSE(tile->mDragging);
    EXPECT_FLOAT_EQ(viewScale(*tile), 1.0f);
    const CCPoint at = tile->getViewPosition();
    const CCPoint centre = playing->mGameBoard->pointForCoords(square, true);
    EXPECT_LT(std::fabs(at.x - centre.x) + std::fabs(at.y - centre.y), 1.0f);
}

TEST_F(BoardPlayTest, TheDragTooltipDescribesTheUnitBeneathAndStaysInsideTheScene) {
    Game* playing = game();
    SelfPlay::Drop drop{};
    ASSERT_TRUE(findRackDrop(*playing, cActionDeploy, drop));
    Entity* tile = playing->getEntity(drop.mEntityId);
    // The other player's units on the board, each to be dragged over.
    std::vector<Entity*> enemies;
    GameBoard* board = playing->mGameBoard;
    for (int32_t index = 0; index < board->getSlotCount(); ++index)
        if (Entity* entity = playing->getEntity(board->getEntityIdAtIndex(index));
            entity != nullptr && entity->mOwner == 1 && entity->hasLink())
            enemies.push_back(entity);
    ASSERT_FALSE(enemies.empty());
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    // A point of the scene 50 units from every tooltip target.
    CCPoint empty(-1, -1);
    for (float y = 40; y < win.height - 40 && empty.x < 0; y += 10)
        for (float x = 40; x < win.width - 40 && empty.x < 0; x += 10) {
            bool clear = true;
            for (TooltipProtocol* target : gTooltipManager.targets())
                clear = clear && ccpDistance(target->getTooltipIndicatorPosition(),
                                             CCPoint(x, y)) > 50.0f;
            if (clear)
                empty = CCPoint(x, y);
        }
    ASSERT_GE(empty.x, 0.0f);
    for (Entity* enemy : enemies) {
        SCOPED_TRACE(enemy->mId);
        const auto* view = dynamic_cast<const EntityView*>(enemy->getEntityLink());
        drag(viewPoint(*tile), world(view->getTooltipIndicatorPosition()), false);
        frames(10);
        GameScene* shown = scene();
        EXPECT_EQ(shown->mDragTooltipEntity, enemy) << "the panel describes the unit beneath";
        EXPECT_TRUE(view->isAuraShown(cAuraHighlight));
        EXPECT_FALSE(dynamic_cast<const EntityView*>(tile->getEntityLink())
                         ->isAuraShown(cAuraHighlight));
        ASSERT_NE(shown->mDragTooltip, nullptr);
        const CCPoint place = shown->mDragTooltip->getPosition();
        const CCSize size = shown->mDragTooltip->getContentSize();
        const float width = size.width * shown->mDragTooltip->getScaleX();
        EXPECT_GE(place.x, 0.0f);
        EXPECT_LE(place.x + width, win.width + 0.5f);
        // Over empty board far from every unit the panel closes.
        mouse(SDL_MOUSEMOTION, world(empty));
        frames(2);
        EXPECT_EQ(shown->mDragTooltip, nullptr) << "nothing beneath the pointer";
        mouse(SDL_MOUSEBUTTONUP, world(empty));
        frames(60);
        EXPECT_EQ(shown->mDragTooltip, nullptr);
        EXPECT_FALSE(tile->mDragging);
    }
}

TEST_F(BoardPlayTest, TheSecondPlayersUnitsKeepFacingTheirWayThroughLiftsAndDrops) {
    key(SDLK_n);
    frames(30);
    Game* playing = game();
    ASSERT_EQ(playing->mCurrentPlayer, 1);
    SelfPlay::Drop drop{};
    ASSERT_TRUE(findRackDrop(*playing, cActionDeploy, drop));
    Entity* unit = playing->getEntity(drop.mEntityId);
    CCNode* node = unit->getEntityLink()->getMainNode();
    // Mirrored: drawn with a negative x scale, every frame.
    int32_t unmirrored = 0;
    const auto watch = [&](int count) {
        for (int i = 0; i < count; ++i) {
            frames(1);
            unmirrored += node->nodeToParentTransform().a >= 0.0f ? 1 : 0;
        }
    };
    ASSERT_LT(node->nodeToParentTransform().a, 0.0f) << "the second team faces left";
    mouse(SDL_MOUSEBUTTONDOWN, viewPoint(*unit));
    watch(20);
    const CCPoint to = squarePoint(cGridGameBoard, 1, GridSlot(drop.mX, drop.mY));
    mouse(SDL_MOUSEMOTION, to);
    watch(5);
    mouse(SDL_MOUSEBUTTONUP, to);
    watch(120);
    ASSERT_EQ(unit->mGrid, playing->mGameBoard);
    // Lifted on the board by a tap and put back by another.
    click(viewPoint(*unit));
    watch(30);
    click(viewPoint(*unit));
    watch(30);
    EXPECT_EQ(unmirrored, 0) << "frames drawn facing the other way";
    EXPECT_LT(node->nodeToParentTransform().a, 0.0f);
}

TEST_F(BoardPlayTest, GoEndsTheTurnAndPutsALiftedTileBack) {
    Game* first = game();
    SelfPlay::Drop drop{};
    // GO is there once the turn has an action.
    ASSERT_TRUE(findRackDrop(*first, cActionDeploy, drop));
    drag(viewPoint(*first->getEntity(drop.mEntityId)),
         squarePoint(cGridGameBoard, 0, GridSlot(drop.mX, drop.mY)));
    frames(90);
    ASSERT_EQ(first->mCommands.size(), 1u);
    ASSERT_TRUE(findRackDrop(*first, cActionDeploy, drop));
    Entity* tile = first->getEntity(drop.mEntityId);
    first->retain(); // looked at after the pass
    click(viewPoint(*tile));
    frames(10);
    ASSERT_TRUE(tile->mDragging);
    GameScene* shown = scene();
    ASSERT_NE(shown->mSubmitButton, nullptr);
    clickButton(shown->mSubmitButton);
    frames(10);
    EXPECT_FALSE(tile->mDragging) << "the lifted tile went back";
    EXPECT_EQ(first->mPonderCount, 0);
    // The turn passes once the confirmation's OK is tapped (it shows after
    // the unspent action points' warning).
    auto* confirm = shownLayer<ConfirmLayer>();
    ASSERT_NE(confirm, nullptr) << "GO asks first";
    EXPECT_EQ(game(), first);
    frames(150);
    clickButton(confirm->getOkButton());
    frames(10);
    ASSERT_NE(game(), first) << "GO passed the turn";
    EXPECT_EQ(game()->mCurrentPlayer, 1);
    EXPECT_EQ(game()->mTurnCount, first->mTurnCount);
    first->release();
}

namespace {

// A game under way in which the seat to play has an attack to make.
class BoardTallyTest : public BoardPlayTest {
protected:
    BoardTallyTest() { mTurns = 13; }

    bool findAttack(SelfPlay::Drop& found) const {
        for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(*game()))
            if (drop.mKind == cActionAttack && drop.mGridType == cGridGameBoard) {
                found = drop;
                return true;
            }
        return false;
    }
};

} // namespace

// An attack's points fill the tally in the top band with the turn's score
// so far; the undo of the turn takes it away.
TEST_F(BoardTallyTest, TheTallyShowsTheTurnsPointsInTheTopBandUntilAnUndo) {
    SelfPlay::Drop attack{};
    // Which game a seed gives also depends on what the process drew before.
    for (int32_t turns = mTurns + 1; !findAttack(attack) && turns < 40; ++turns)
        restartAfter(turns);
    ASSERT_TRUE(findAttack(attack)) << "no attack to make";
    frames(120); // the awards of the turn's start land
    GameScene* shown = scene();
    CCSprite* tally = shown->mScoreTallyBackground;
    // What the turn's start awarded counts already.
    const int32_t counted = shown->mScoreTallyCount;
    EXPECT_EQ(tally->getIsVisible(), counted > 0);
    const int32_t before = game()->getCurrentPlayer()->mScore;

    drag(viewPoint(*game()->getEntity(attack.mEntityId)),
         squarePoint(cGridGameBoard, 0, GridSlot(attack.mX, attack.mY)));
    frames(240);
    ASSERT_EQ(game()->mCommands.size(), 1u);
    const int32_t gained = game()->getCurrentPlayer()->mScore - before;
    ASSERT_GT(gained, 0) << "the attack scored nothing";
    EXPECT_EQ(shown->mScoreTallyCount, counted + gained);
    EXPECT_EQ(std::string(shown->mScoreTallyLabel->getString()),
              "+" + std::to_string(counted + gained));
    EXPECT_TRUE(tally->getIsVisible());
    EXPECT_EQ(tally->getOpacity(), 255);
    // Whole in the top band, clear of the board, Settings and the banners'
    // names and numbers.
    const CCRect box = worldBox(tally);
    const CCRect band = worldBox(shown);
    const float bandBottom = world(CCPoint(0, shown->topBandBottom())).y;
    EXPECT_GE(box.origin.y, bandBottom);
    EXPECT_LE(box.origin.y + box.size.height, band.origin.y + band.size.height);
    EXPECT_LE(box.origin.x + box.size.width, band.origin.x + band.size.width);
    for (CCNode* other :
         std::initializer_list<CCNode*>{shown->mSettingsButton->getSprite(), shown->mLocalNameLabel,
                                        shown->mOpponentNameLabel, shown->mLocalHealthLabel,
                                        shown->mOpponentHealthLabel, shown->mVsBadge})
        EXPECT_FALSE(CCRect::CCRectIntersectsRect(box, worldBox(other)));
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-score-tally.png"));

    clickButton(shown->mActionPointsButton);
    frames(30);
    EXPECT_TRUE(game()->mCommands.empty()) << "the turn was undone";
    EXPECT_FALSE(tally->getIsVisible());
    EXPECT_EQ(shown->mScoreTallyCount, 0);
}

namespace {

// The failure notice of a submit, in English and in a longer translation.
constexpr const char* cFailureNotices[] = {
    "Failed to submit turn.\nPlease check your internet connection\nor try again later.",
    "Der Zug konnte nicht übermittelt werden.\nBitte überprüfe deine Internetverbindung\n"
    "oder versuche es später noch einmal.",
};

} // namespace

TEST_F(BoardPlayTest, NoticesFitTheirTextIntoTheScene) {
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    for (const char* text : cFailureNotices) {
        SCOPED_TRACE(text);
        GameScene* shown = scene();
        // As the scene shows a notice (the submit's failure in an online game).
        shown->addChild(new MessageLayer(text), 10000);
        frames(20);
        MessageLayer* notice = nullptr;
        for (unsigned i = 0; i < shown->getChildrenCount(); ++i)
            if (auto* layer = dynamic_cast<MessageLayer*>(shown->getChildren()->getObjectAtIndex(i)))
                notice = layer;
        ASSERT_NE(notice, nullptr);
        CCNode* label = notice->getTextLabel();
        ASSERT_NE(label, nullptr);
        const CCRect box = label->boundingBox();
        EXPECT_GE(box.origin.x, 0.0f);
        EXPECT_LE(box.origin.x + box.size.width, win.width);
        EXPECT_GE(box.origin.y, 0.0f);
        EXPECT_LE(box.origin.y + box.size.height, win.height);
        if (std::string(text).starts_with("Failed")) {
            EXPECT_TRUE(mApp->view()->saveScreenshot("board-failure-notice.png"));
        }
        click(CCPoint(win.width / 2, win.height / 2)); // dismissed by a tap
        frames(20);
    }
}

// The screenshots a player's eye checks: after a pass, during a drag over an
// enemy and with the settings layer open (written beside the test program).
TEST_F(BoardPlayTest, ScreenshotsOfAPassADragAndTheSettings) {
    SelfPlay::Drop drop{};
    ASSERT_TRUE(findRackDrop(*game(), cActionDeploy, drop));
    Entity* unit = game()->getEntity(drop.mEntityId);
    drag(viewPoint(*unit), squarePoint(cGridGameBoard, 0, GridSlot(drop.mX, drop.mY)));
    frames(30);
    // The new unit's bar pops up over it for a moment.
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-deployed-bar.png"));
    frames(90);
    key(SDLK_n);
    frames(120);
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-after-pass.png"));

    Game* playing = game();
    ASSERT_TRUE(findRackDrop(*playing, cActionDeploy, drop));
    Entity* tile = playing->getEntity(drop.mEntityId);
    Entity* enemy = playing->getEntity(drop.mEntityId); // replaced below
    for (Entity* entity : playing->mEntities)
        if (entity->mOwner == 0 && entity->mGrid == playing->mGameBoard && entity->hasLink())
            enemy = entity;
    ASSERT_NE(enemy->mOwner, 1) << "player 0 has a unit on the board";
    const auto* view = dynamic_cast<const EntityView*>(enemy->getEntityLink());
    drag(viewPoint(*tile), world(view->getTooltipIndicatorPosition()), false);
    frames(20);
    EXPECT_EQ(scene()->mDragTooltipEntity, enemy);
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-drag-over-enemy.png"));
    mouse(SDL_MOUSEBUTTONUP, viewPoint(*tile));
    frames(60);

    GameScene* shown = scene();
    click(shown->mSettingsButton->getParent()->convertToWorldSpace(
        shown->mSettingsButton->getPosition()));
    frames(60);
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-settings.png"));
}

namespace {

// The texts of the labels under a node.
void collectTexts(CCNode* node, std::string& out) {
    if (auto* label = dynamic_cast<CCLabelTTF*>(node))
        out += std::string(label->getString()) + "\n";
    for (unsigned i = 0; node->getChildren() != nullptr && i < node->getChildrenCount(); ++i)
        collectTexts(node->getChildren()->getObjectAtIndex(i), out);
}

std::string actionPointsHelp(GameScene& shown) {
    CCNode* background = CCNode::node();
    shown.mActionPointsButton->buildTooltip(background);
    std::string texts;
    collectTexts(background, texts);
    return texts;
}

} // namespace

TEST_F(BoardPlayTest, TheHealthNumbersShowWholeAndTheUndoHelpFollowsItsSetting) {
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    Game* playing = game();
    SelfPlay::Drop drop{};
    ASSERT_TRUE(findRackDrop(*playing, cActionDeploy, drop));
    mouse(SDL_MOUSEBUTTONDOWN, viewPoint(*playing->getEntity(drop.mEntityId)));
    frames(20);
    GameScene* shown = scene();
    for (CCLabelTTF* label : {shown->mLocalHealthLabel, shown->mOpponentHealthLabel}) {
        EXPECT_GT(label->getOpacity(), 0) << "shown while the board is touched";
        const CCRect box = label->boundingBox();
        EXPECT_LE(box.origin.y + box.size.height, win.height) << "cut off at the top";
    }
    mouse(SDL_MOUSEBUTTONUP, viewPoint(*playing->getEntity(drop.mEntityId)));
    key(SDLK_ESCAPE);
    frames(20);

    // Settings, Partial Undo: the action points' help says what a tap does now.
    prefSetBool(SettingsLayer::cPartialUndoKey, false);
    click(shown->mSettingsButton->getParent()->convertToWorldSpace(
        shown->mSettingsButton->getPosition()));
    frames(30);
    SettingsLayer* settings = nullptr;
    for (unsigned i = 0; i < shown->getChildrenCount(); ++i)
        if (auto* layer = dynamic_cast<SettingsLayer*>(shown->getChildren()->getObjectAtIndex(i)))
            settings = layer;
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(actionPointsHelp(*shown).find("Reset your turn"), std::string::npos);
    settings->onTogglePartialUndo(nullptr);
    EXPECT_NE(actionPointsHelp(*shown).find("rewind one action"), std::string::npos)
        << actionPointsHelp(*shown);
    settings->onTogglePartialUndo(nullptr);
    EXPECT_NE(actionPointsHelp(*shown).find("Reset your turn"), std::string::npos);
}

TEST_F(BoardPlayTest, ATutorialsHighlightedControlShowsItsIndicatorOnIt) {
    GameScene* shown = scene();
    struct Control {
        const char* name;
        Button* button;
    };
    for (const Control& control : {Control{"SubmitButton", shown->mSubmitButton},
                                   Control{"ResetButton", shown->mActionPointsButton},
                                   Control{"SettingsButton", shown->mSettingsButton}}) {
        SCOPED_TRACE(control.name);
        ASSERT_NE(control.button, nullptr);
        shown->unhighlightControl(control.name);
        EXPECT_EQ(control.button->mTooltipIndicator, nullptr);
        // As a tutorial's result shows the control.
        shown->highlightControl(control.name);
        CCNode* indicator = control.button->mTooltipIndicator;
        ASSERT_NE(indicator, nullptr);
        frames(30);
        EXPECT_TRUE(indicator->getIsVisible()) << "the highlight reveals its indicator";
        EXPECT_EQ(ccRGBAProtocolOf(indicator)->getOpacity(), 255);
        const CCPoint at = indicator->getPosition();
        const CCPoint expected = control.button->getTooltipIndicatorPosition();
        EXPECT_LT(std::fabs(at.x - expected.x) + std::fabs(at.y - expected.y), 0.5f);
        shown->unhighlightControl(control.name);
        EXPECT_EQ(control.button->mTooltipIndicator, nullptr);
    }
}

namespace {

// The share of pure white pixels in a rectangle of the window, given as
// fractions of its width and height from the top left.
double whiteShare(CCEGLView& view, float left, float top, float right, float bottom) {
    CCImage image;
    if (!view.readPixels(image))
        return 1.0;
    const std::vector<uint8_t>& rgba = image.getData();
    const int width = image.getWidth(), height = image.getHeight();
    int white = 0, all = 0;
    for (int y = int(top * float(height)); y < int(bottom * float(height)); ++y) {
        for (int x = int(left * float(width)); x < int(right * float(width)); ++x) {
            const uint8_t* pixel = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            white += pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255;
            ++all;
        }
    }
    return all == 0 ? 1.0 : double(white) / double(all);
}

} // namespace

// A second board window in the same process (as a test program or a shell
// that makes its view again opens one) draws the HUD with its own textures,
// also after the first game's scene has gone and freed its unused ones.
TEST_F(BoardPlayTest, ASecondWindowsGameDrawsItsHudAfterAPass) {
    key(SDLK_n);
    frames(60);
    mApp.reset();
    mApp = std::make_unique<BoardApplication>(2, std::array<int32_t, 2>{0, 3});
    mApp->setClock([this] { return mNow; });
    ASSERT_TRUE(mApp->runStart(nullptr, BoardApplication::cWidth, BoardApplication::cHeight));
    frames(30);
    key(SDLK_n);
    frames(120);
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-second-window.png"));
    // The GO button, the turn counter and the middle of the banners.
    EXPECT_LT(whiteShare(*mApp->view(), 0.86f, 0.89f, 0.98f, 0.98f), 0.2);
    EXPECT_LT(whiteShare(*mApp->view(), 0.01f, 0.90f, 0.07f, 0.99f), 0.2);
    EXPECT_LT(whiteShare(*mApp->view(), 0.47f, 0.01f, 0.53f, 0.09f), 0.2);
}

namespace {

// The texts of the settings menu's items, in order, and the item reading
// text (null when none does).
std::vector<std::string> menuTexts(SettingsLayer& layer, CCNode** itemOf = nullptr,
                                   const std::string& text = "") {
    std::vector<std::string> texts;
    for (unsigned i = 0; i < layer.getChildrenCount(); ++i) {
        auto* menu = dynamic_cast<CCMenu*>(layer.getChildren()->getObjectAtIndex(i));
        for (unsigned j = 0; menu != nullptr && j < menu->getChildrenCount(); ++j) {
            CCNode* item = menu->getChildren()->getObjectAtIndex(j);
            std::string label;
            collectTexts(item, label);
            if (!label.empty())
                label.pop_back();
            texts.push_back(label);
            if (itemOf != nullptr && label == text)
                *itemOf = item;
        }
    }
    return texts;
}

} // namespace

// GO passes an empty turn after asking; Settings offers Resign while the
// game runs and Rematch after it, never Delete; a resignation ends the game
// for both seats, the resigning one first.
TEST_F(BoardPlayTest, GoPassesAnEmptyTurnSettingsResignsAndRematchStartsAgain) {
    Game* first = game();
    ASSERT_TRUE(first->mCommands.empty());
    EXPECT_FALSE(scene()->mSubmitButton->mDisabled) << "GO is there with no action made";
    clickButton(scene()->mSubmitButton);
    frames(10);
    auto* confirm = shownLayer<ConfirmLayer>();
    ASSERT_NE(confirm, nullptr) << "GO asks first";
    frames(150);
    clickButton(confirm->getCancelButton());
    frames(30);
    EXPECT_EQ(game(), first) << "Cancel keeps the turn";
    clickButton(scene()->mSubmitButton);
    frames(150);
    confirm = shownLayer<ConfirmLayer>();
    ASSERT_NE(confirm, nullptr);
    clickButton(confirm->getOkButton());
    frames(60);
    ASSERT_NE(game(), first) << "OK passed the empty turn";
    EXPECT_EQ(game()->mCurrentPlayer, 1);

    // Seat 1 resigns through Settings.
    clickButton(scene()->mSettingsButton);
    frames(30);
    auto* settings = shownLayer<SettingsLayer>();
    ASSERT_NE(settings, nullptr);
    CCNode* resign = nullptr;
    const std::vector<std::string> running = menuTexts(*settings, &resign, "Resign");
    EXPECT_EQ(std::count(running.begin(), running.end(), "Delete"), 0);
    EXPECT_EQ(std::count(running.begin(), running.end(), "Rematch"), 0);
    ASSERT_NE(resign, nullptr) << "Settings offers Resign";
    clickButton(resign);
    frames(30);
    confirm = shownLayer<ConfirmLayer>();
    ASSERT_NE(confirm, nullptr) << "Resign asks first";
    clickButton(confirm->getOkButton());
    frames(90);
    ASSERT_TRUE(game()->mGameOver);
    EXPECT_EQ(mApp->winner(), 0);
    EXPECT_TRUE(mApp->endShownTo(1));
    ASSERT_NE(scene()->mEndEffectPuppet, nullptr);
    EXPECT_TRUE(scene()->mEndEffectPuppet->getIsVisible());
    // N hands the screen to the winner, who sees the end too.
    key(SDLK_n);
    frames(90);
    EXPECT_EQ(game()->mCurrentPlayer, 0);
    EXPECT_TRUE(game()->mGameOver);
    EXPECT_TRUE(mApp->endShownTo(0));

    clickButton(scene()->mSettingsButton);
    frames(30);
    settings = shownLayer<SettingsLayer>();
    ASSERT_NE(settings, nullptr);
    CCNode* rematch = nullptr;
    const std::vector<std::string> over = menuTexts(*settings, &rematch, "Rematch");
    EXPECT_EQ(std::count(over.begin(), over.end(), "Delete"), 0);
    EXPECT_EQ(std::count(over.begin(), over.end(), "Resign"), 0);
    ASSERT_NE(rematch, nullptr) << "Settings offers Rematch";
    clickButton(rematch);
    frames(60);
    EXPECT_EQ(mApp->gamesStarted(), 2);
    EXPECT_FALSE(game()->mGameOver);
    EXPECT_EQ(game()->getPlayer(0)->mCivId, 0);
    EXPECT_EQ(game()->getPlayer(1)->mCivId, 3);
}

namespace {

// A game of seed 2 just begun, whose deploys score.
class BoardReplayTest : public BoardPlayTest {
protected:
    BoardReplayTest() { mSeed = 2; }

    // Deploys a rack tile onto the board with the mouse; the score it
    // gained.
    int32_t deployOne() {
        const int32_t before = game()->getCurrentPlayer()->mScore;
        for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(*game()))
            if (drop.mKind == cActionDeploy && drop.mGridType == cGridGameBoard) {
                const size_t made = game()->mCommands.size();
                drag(viewPoint(*game()->getEntity(drop.mEntityId)),
                     squarePoint(cGridGameBoard, 0, GridSlot(drop.mX, drop.mY)));
                // A second of the clock: the deploy's points reach the
                // tally after about half of it, and it stays so for the two
                // seconds more the case once waited.
                frames(60);
                EXPECT_EQ(game()->mCommands.size(), made + 1) << "the deploy was refused";
                return game()->getCurrentPlayer()->mScore - before;
            }
        ADD_FAILURE() << "nothing to deploy";
        return 0;
    }
    // The tally as the top band shows it: "" while hidden.
    static std::string tallyShown() {
        return scene()->mScoreTallyBackground->getIsVisible()
                   ? std::string(scene()->mScoreTallyLabel->getString())
                   : std::string();
    }
};

} // namespace

// The settings' Replay takes the turn back as the action points' reset
// does: the turn's tally goes with the actions, and the next action's
// points count from nothing.
TEST_F(BoardReplayTest, ReplayTakesTheTurnsTallyBackWithItsActions) {
    frames(120);
    const std::string atStart = tallyShown();
    const int32_t gained = deployOne() + deployOne();
    ASSERT_GT(gained, 0) << "the deploys scored nothing";
    EXPECT_EQ(tallyShown(), "+" + std::to_string(gained));

    clickButton(scene()->mSettingsButton);
    frames(30);
    CCNode* replay = settingsItem("Replay (Resets Actions)");
    ASSERT_NE(replay, nullptr) << "Settings offers the replay that resets the turn";
    clickButton(replay);
    frames(120);
    EXPECT_TRUE(game()->mCommands.empty()) << "the turn was taken back";
    EXPECT_EQ(tallyShown(), atStart) << "the tally outlived the turn's actions";

    const int32_t again = deployOne();
    ASSERT_GT(again, 0);
    EXPECT_EQ(tallyShown(), "+" + std::to_string(again));
}

namespace {

// The board of seed 2 has Train Signal squares.
class BoardTrainTest : public BoardPlayTest {
protected:
    BoardTrainTest() { mSeed = 2; }

    bool isTrainSignal(int32_t x, int32_t y) const {
        const PremiumTileInfo* squares = game()->mGameBoard->getPremiumSquares();
        const PremiumTileEntry* entry = squares != nullptr ? squares->getEntryAt(x, y) : nullptr;
        return entry != nullptr && entry->mType == cPremiumSendTrain;
    }
    // The drop onto a Train Signal square, else the deploy or move that
    // comes closest to one; false when there is neither.
    bool dropTowardTheSignal(SelfPlay::Drop& best, bool& onSignal) {
        int32_t bestDistance = INT_MAX;
        GameBoard* board = game()->mGameBoard;
        for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(*game())) {
            if (drop.mGridType != cGridGameBoard ||
                (drop.mKind != cActionMove && drop.mKind != cActionDeploy))
                continue;
            for (int32_t y = 0; y < board->getHeight(); ++y)
                for (int32_t x = 0; x < board->getWidth(); ++x)
                    if (isTrainSignal(x, y)) {
                        const int32_t d = std::abs(x - drop.mX) + std::abs(y - drop.mY);
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = drop;
                        }
                    }
        }
        onSignal = bestDistance == 0;
        return bestDistance != INT_MAX;
    }
};

} // namespace

// A unit that steps onto a Train Signal square sends the train: its view
// comes on at the far end of its column, passes each square of it and goes.
TEST_F(BoardTrainTest, TheTrainRunsDownItsColumnAndGoes) {
    // A game whose board has Train Signal squares (which board a seed gives
    // also depends on what the process drew before).
    const auto hasSignals = [this] {
        for (int32_t y = 0; y < game()->mGameBoard->getHeight(); ++y)
            for (int32_t x = 0; x < game()->mGameBoard->getWidth(); ++x)
                if (isTrainSignal(x, y))
                    return true;
        return false;
    };
    for (int32_t seed = 3; seed < 40 && !hasSignals(); ++seed) {
        mApp.reset();
        mApp = std::make_unique<BoardApplication>(seed, std::array<int32_t, 2>{0, 3});
        mApp->setClock([this] { return mNow; });
        ASSERT_TRUE(mApp->runStart(nullptr, BoardApplication::cWidth, BoardApplication::cHeight));
        frames(3);
    }
    ASSERT_TRUE(hasSignals());
    bool sent = false;
    GridSlot signal;
    for (int32_t turn = 0; turn < 24 && !sent; ++turn) {
        for (int32_t made = 0; made < 5 && !sent; ++made) {
            SelfPlay::Drop drop{};
            bool onSignal = false;
            if (!dropTowardTheSignal(drop, onSignal))
                break;
            Entity* unit = game()->getEntity(drop.mEntityId);
            const size_t before = game()->mCommands.size();
            drag(viewPoint(*unit), squarePoint(cGridGameBoard, unit->mOwner,
                                                GridSlot(drop.mX, drop.mY)),
                 false);
            if (onSignal) {
                signal = GridSlot(drop.mX, drop.mY);
                sent = true;
                break; // released below, frame by frame
            }
            mouse(SDL_MOUSEBUTTONUP,
                  squarePoint(cGridGameBoard, unit->mOwner, GridSlot(drop.mX, drop.mY)));
            frames(100);
            ASSERT_EQ(game()->mCommands.size(), before + 1);
        }
        if (!sent) {
            key(SDLK_n);
            frames(60);
        }
    }
    ASSERT_TRUE(sent) << "no unit reached a Train Signal square";
    const PremiumTileEntry* entry =
        game()->mGameBoard->getPremiumSquares()->getEntryAt(signal.x, signal.y);
    const int32_t column = entry->mLinkTarget;
    mouse(SDL_MOUSEBUTTONUP, squarePoint(cGridGameBoard, game()->mCurrentPlayer, signal));

    Entity* train = nullptr;
    GameBoard* board = game()->mGameBoard;
    const int32_t rows = board->getHeight();
    std::vector<float> nearest(size_t(rows), 1e9f);
    int32_t visibleFrames = 0;
    CCNode* node = nullptr;
    for (int32_t frame = 0; frame < 180; ++frame) {
        frames(1);
        if (train == nullptr)
            for (Entity* entity : game()->mEntities)
                if (entity->getProto() != nullptr && entity->getProto()->mName == "TrainHazard" &&
                    entity->hasLink())
                    train = entity;
        if (train == nullptr)
            continue;
        node = train->getEntityLink()->getMainNode();
        ASSERT_NE(node, nullptr);
        CCRGBAProtocol* colored = ccRGBAProtocolOf(node);
        if (!node->getIsVisible() || (colored != nullptr && colored->getOpacity() == 0))
            continue;
        ++visibleFrames;
        const CCPoint at = node->getPosition();
        EXPECT_GT(ccpDistance(at, CCPoint(0, 0)), 50.0f) << "frame " << frame << ": at the corner";
        for (int32_t row = 0; row < rows; ++row)
            nearest[size_t(row)] = std::min(
                nearest[size_t(row)],
                ccpDistance(at, board->pointForCoords(GridSlot(column, row), true)));
        if (visibleFrames == 12) {
            EXPECT_TRUE(mApp->view()->saveScreenshot("board-train.png"));
        }
    }
    ASSERT_NE(train, nullptr) << "no train was sent";
    EXPECT_GT(visibleFrames, 3) << "the train was never seen";
    for (int32_t row = 0; row < rows; ++row)
        EXPECT_LT(nearest[size_t(row)], 8.0f) << "the train missed row " << row << " of column "
                                              << column;
    CCRGBAProtocol* colored = ccRGBAProtocolOf(node);
    EXPECT_TRUE(!node->getIsVisible() || (colored != nullptr && colored->getOpacity() == 0))
        << "the train is gone at the end";
}

namespace {

class BoardConfirmTest : public BoardPlayTest {
protected:
    // Every confirmation's texts fit: the submit warning inside the window
    // and above the OK button, each OK label inside its button.
    void expectConfirmationsFit(const char* shot);
};

class BoardGermanConfirmTest : public BoardConfirmTest {
protected:
    BoardGermanConfirmTest() { mLanguage = "german"; }
};

void BoardConfirmTest::expectConfirmationsFit(const char* shot) {
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    GameScene* shown = scene();
    ASSERT_NE(shown, nullptr);
    // GO with the action points unspent: the submit confirmation and its warning.
    clickButton(shown->mSubmitButton);
    frames(150);
    ConfirmLayer* confirm = nullptr;
    for (unsigned i = 0; i < shown->getChildrenCount(); ++i)
        if (auto* layer = dynamic_cast<ConfirmLayer*>(shown->getChildren()->getObjectAtIndex(i)))
            confirm = layer;
    ASSERT_NE(confirm, nullptr);
    CCNode* warning = nullptr;
    for (unsigned i = 0; i < confirm->getChildrenCount(); ++i)
        if (auto* label = dynamic_cast<CCLabelTTF*>(confirm->getChildren()->getObjectAtIndex(i)))
            warning = label;
    ASSERT_NE(warning, nullptr) << "the unspent action points' warning";
    const CCRect text = worldBox(warning);
    const CCRect ok = worldBox(confirm->getOkButton()->getSprite());
    EXPECT_GE(text.origin.x, 0.0f);
    EXPECT_LE(text.origin.x + text.size.width, win.width);
    EXPECT_LE(text.origin.y + text.size.height, win.height);
    // One line (its box as wide as the text in one line at its size),
    // centred well clear of the OK button.
    auto* message = static_cast<CCLabelTTF*>(warning);
    CCLabelTTF* line = CCLabelTTF::labelWithString(message->getString(), getHeaderFontName(), 36.0f);
    EXPECT_LE(line->getContentSize().width, message->getContentSize().width) << "it wraps";
    EXPECT_GT(text.origin.y + text.size.height / 2, ok.origin.y + ok.size.height + text.size.height / 4)
        << "the warning runs into OK";
    EXPECT_TRUE(mApp->view()->saveScreenshot(shot));
    clickButton(confirm->getCancelButton());
    frames(30);

    // Every OK label inside its button.
    for (const char* title :
         {"Submit Turn", "Submit Victory!", "Back (Resets Actions)", "Resign", "Delete"}) {
        SCOPED_TRACE(title);
        auto* layer = new ConfirmLayer(nullptr, nullptr, nullptr, localizedCString(title), nullptr,
                                       nullptr);
        shown->addChild(layer, 10000);
        frames(30);
        Button* button = layer->getOkButton();
        ASSERT_NE(button->getLabel(), nullptr);
        const CCRect label = worldBox(button->getLabel());
        const CCRect box = worldBox(button->getSprite());
        EXPECT_GE(label.origin.x, box.origin.x);
        EXPECT_LE(label.origin.x + label.size.width, box.origin.x + box.size.width);
        clickButton(layer->getCancelButton());
        frames(30);
    }
}

} // namespace

TEST_F(BoardConfirmTest, ConfirmationTextsFitInEnglish) {
    expectConfirmationsFit("board-submit-confirm-english.png");
}

TEST_F(BoardGermanConfirmTest, ConfirmationTextsFitInGerman) {
    expectConfirmationsFit("board-submit-confirm-german.png");
}

namespace {

// The screenshots of the texts a player reads, in the fixture's language:
// a big attack's banner named after its unit, a flyout over a back-row
// unit, the board with its chest counter, and a lifted rack tile.
class BoardShotsTest : public BoardPlayTest {
protected:
    void takeShots(const std::string& language);
};

class BoardGermanShotsTest : public BoardShotsTest {
protected:
    BoardGermanShotsTest() { mLanguage = "german"; }
};

void BoardShotsTest::takeShots(const std::string& language) {
    // Every unit that attacks has the name of its big attack.
    for (int32_t id = 0; id < Database::protoCount(); ++id) {
        const ProtoEntity* proto = Database::getProto(id);
        if (proto != nullptr && proto->mType == cEntityUnit && proto->mPower > 0 &&
            !proto->mPuppetName.empty()) {
            EXPECT_FALSE(proto->mPowerAttackDisplayName.empty()) << proto->mName;
        }
    }
    // A unit of the board: its big attack's banner over it, and a damage
    // number over the far row's first unit.
    GameBoard* board = game()->mGameBoard;
    Entity* unit = nullptr;
    Entity* farthest = nullptr;
    for (int32_t index = 0; index < board->getSlotCount(); ++index) {
        Entity* entity = game()->getEntity(board->getEntityIdAtIndex(index));
        if (entity == nullptr || !entity->hasLink())
            continue;
        if (unit == nullptr && entity->getProto()->mPower > 0)
            unit = entity;
        if (farthest == nullptr || entity->mSlot.y < farthest->mSlot.y)
            farthest = entity;
    }
    SelfPlay::Drop drop{};
    if (unit == nullptr) {
        ASSERT_TRUE(findRackDrop(*game(), cActionDeploy, drop));
        unit = game()->getEntity(drop.mEntityId);
        drag(viewPoint(*unit), squarePoint(cGridGameBoard, 0, GridSlot(drop.mX, drop.mY)));
        frames(120);
    }
    ASSERT_NE(farthest, nullptr);
    const std::string name = unit->getProto()->mPowerAttackDisplayName;
    ASSERT_FALSE(name.empty());
    const CCPoint at = unit->getViewPosition();
    scene()->showBigAttackBanner(name, CCPoint(at.x, at.y + 60.0f), nullptr, 0.0f, 1.0f);
    frames(15);
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-big-attack-" + language + ".png"));
    frames(90);

    scene()->showDamageFlyout(250, farthest->getViewPosition(), 0.0f);
    frames(8);
    const auto& pool = scene()->mDamageFlyouts;
    CCLabelBMFont* number =
        pool.mEntries[(size_t(pool.mIndex) + pool.mEntries.size() - 1) % pool.mEntries.size()];
    const CCRect box = worldBox(number);
    EXPECT_LE(box.origin.y + box.size.height, worldBox(scene()->mLocalBanner).origin.y)
        << "the number runs into the banner";
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-back-row-flyout-" + language + ".png"));
    frames(120);
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-chest-counter-" + language + ".png"));

    // The lifted tile: an item drawn as a sprite where the rack holds one
    // (it grows as it lifts), else a unit that may be deployed.
    ASSERT_TRUE(findRackDrop(*game(), cActionDeploy, drop));
    Entity* tile = spriteRackTile();
    if (tile == nullptr)
        tile = game()->getEntity(drop.mEntityId);
    click(viewPoint(*tile));
    frames(30);
    ASSERT_TRUE(tile->mDragging);
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-lifted-tile-" + language + ".png"));
    key(SDLK_ESCAPE);
    frames(30);
}

} // namespace

TEST_F(BoardShotsTest, TextsAPlayerReadsInEnglish) {
    takeShots("english");
}

TEST_F(BoardGermanShotsTest, TextsAPlayerReadsInGerman) {
    takeShots("german");
}
