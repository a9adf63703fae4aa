// Turns of an online game of the shipped content through the scene: a unit
// dropped from the rack, Submit, "Submit With Taunt" (the service hears the
// turn with its taunt, the unit taunts, and the rack refills once the taunt
// is over); an attack undone while its visuals still play; a submitted turn
// replayed, whose unit bars go after their fade while the replay runs.

#include "FakeGamesList.h"
#include "ShippedGameTestSupport.h"

#include "scene/EntityView.h"
#include "scene/SettingsLayer.h"
#include "scene/widgets/HealthBar.h"
#include "scene/SubmitConfirmLayer.h"
#include "scene/widgets/Button.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "puppet/PuppetInstance.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/GameBoard.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/TileRack.h"
#include "rules/core/EntityState.h"
#include "rules/grid/EntityGrid.h"

#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace cocos2d;

namespace {

constexpr int64_t cGameId = 77;

// The games list with one record of "Ada" (local) and "Bob"; turns sent are
// recorded with their taunt request.
class TurnList : public FakeGamesList {
public:
    int submitTurn(int64_t gameId, const uint8_t*, int32_t stateSize, int32_t& tauntRequest,
                   int32_t turnCount, int32_t, int32_t) override {
        mSent.push_back({gameId, stateSize, tauntRequest, turnCount});
        if (mFail)
            return 2;
        mRecords.front()->mCurrentTurnPlayer = "Bob"; // the turn passes
        return 0;
    }
    bool mFail = false;
    struct Sent {
        int64_t gameId;
        int32_t size;
        int32_t taunt;
        int32_t turnCount;
    };
    std::vector<Sent> mSent;
};

// The program's scene services, noting each taunt asked of a view with the
// number of tiles the rack refill has flown by then.
class TauntWatch : public GameSceneServices {
public:
    void playEntityAnimation(Entity* entity, int32_t state, const GridSlot& own,
                             const GridSlot& toward, float delay, const GridSlot& end) override {
        if (state >= cAnimStateTaunt && state <= cAnimStateTaunt3)
            mTaunts.push_back({entity->mId, gCurrentGame->mFlownRackTileIds.size()});
        GameSceneServices::playEntityAnimation(entity, state, own, toward, delay, end);
    }
    struct Taunt {
        int32_t entityId;
        size_t flownBefore;
    };
    std::vector<Taunt> mTaunts;
};

class GameSceneTurnScenarioTest : public ShippedSceneTest {
protected:
    void SetUp() override {
        ShippedSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        setSceneServices(&mWatch);
        mList.add(cGameId, {"Ada", "Bob"}).mCurrentTurnPlayer = "Ada";
    }
    void TearDown() override {
        if (mBoardScene != nullptr)
            mBoardScene->setGame(nullptr);
        undoStack().clear();
        ShippedSceneTest::TearDown();
    }

    // A new online game of the first two civs, player 0 to move; with
    // fight, a knight of player 0 stands beside a warrior of player 1. It
    // is opened as the program opens a received game (saved, then loaded
    // with the turn's first snapshot) and bound to the scene.
    void start(bool fight) {
        const SettingsManager& settings = SettingsManager::instance();
        ASSERT_GE(settings.mCivs.size(), 2u);
        Game* fresh = new Game();
        ASSERT_TRUE(
            SelfPlay::setUpNewGame(*fresh, 5, {settings.mCivs[0]->mId, settings.mCivs[1]->mId}));
        fresh->mCurrentPlayer = 0;
        fresh->mFlags &= static_cast<uint8_t>(~cGameLocal);
        if (mBesideVictory) {
            // A knight of player 0 beside a victory unit of player 1.
            GameBoard* board = fresh->mGameBoard;
            for (int32_t index = 0; index < board->getSlotCount() && mKnight < 0; ++index) {
                const Entity* victory = fresh->getEntity(board->getEntityIdAtIndex(index));
                if (victory == nullptr || victory->mOwner != 1 || !victory->isVictoryUnit())
                    continue;
                for (int32_t dx : {-1, 1}) {
                    const GridSlot beside(victory->mSlot.x + dx, victory->mSlot.y);
                    if (mKnight < 0 && beside.x >= 0 && beside.x < board->getWidth() &&
                        board->getEntityIdAt(beside) < 0) {
                        mKnight = place(*fresh, "knight", 0, beside);
                        mVictory = victory->mId;
                    }
                }
            }
            ASSERT_GE(mKnight, 0);
        }
        if (fight) {
            GameBoard* board = fresh->mGameBoard;
            for (int32_t y = 0; y < board->getHeight() && mKnight < 0; ++y)
                for (int32_t x = 0; x + 1 < board->getWidth() && mKnight < 0; ++x) {
                    if (board->getEntityIdAt(GridSlot(x, y)) >= 0 ||
                        board->getEntityIdAt(GridSlot(x + 1, y)) >= 0)
                        continue;
                    mKnight = place(*fresh, "knight", 0, GridSlot(x, y));
                    mWarrior = place(*fresh, "warrior", 1, GridSlot(x + 1, y));
                }
            ASSERT_GE(mWarrior, 0);
        }
        const std::vector<uint8_t> blob = fresh->saveToBuffer();
        fresh->release();
        mGame = new Game();
        mGame->mCurrentPlayer = 0; // the opener's choice, kept by the load
        ASSERT_TRUE(
            mGame->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), cGameId, true));
        gCurrentGame = mGame;
        mBoardScene->setGame(mGame);
    }
    // A unit of that proto put on the board: a tile taken from the chest,
    // of that proto if it holds one, else of its class (the game holds no
    // more tiles of a class than the allocation gave), else a new one.
    static int32_t place(Game& game, const char* name, int32_t owner, GridSlot slot) {
        EntityGrid* chest = game.getGrid(cGridTileChest, owner);
        const ProtoEntity* wanted = Database::getProto(Database::getProtoIdByName(name));
        int32_t id = -1;
        int32_t rank = 0;
        for (int32_t i = 0; chest != nullptr && i < chest->getSlotCount(); ++i) {
            const Entity* tile = chest->getEntityAtIndex(i);
            const ProtoEntity* own = tile != nullptr ? tile->getProto() : nullptr;
            const int32_t fit = own == nullptr ? 0
                                : own == wanted ? 3
                                : wanted != nullptr && own->mClassName == wanted->mClassName ? 2
                                                                                             : 1;
            if (fit > rank) {
                id = tile->mId;
                rank = fit;
            }
        }
        if (id >= 0)
            chest->removeEntity(id);
        // With none of its class in the chest, one of the owner's rack,
        // whose square the chest's tile then fills as a draw does.
        TileRack* rack = game.mPlayers[static_cast<size_t>(owner)]->mTileRack;
        for (int32_t k = 0; rank < 2 && wanted != nullptr && k < rack->getSlotCount(); ++k) {
            Entity* held = rack->getEntityAtIndex(k);
            if (held == nullptr || held->getProto() == nullptr ||
                held->getProto()->mClassName != wanted->mClassName)
                continue;
            const GridSlot square = held->mSlot;
            rack->removeEntity(held->mId);
            if (Entity* refill = game.getEntity(id)) {
                refill->applyCivVariant(game.mPlayers[static_cast<size_t>(owner)]->mCivId);
                refill->mOwner = owner;
                rack->addEntityAt(id, square);
                refill->mState = cStateOnTileRack;
            }
            id = held->mId;
            rank = 2;
        }
        if (id < 0)
            id = game.createEntity(Database::getProtoIdByName(name), owner);
        Entity* entity = game.getEntity(id);
        if (entity == nullptr || !game.mGameBoard->addEntityAt(id, slot))
            return -1;
        entity->mProtoId = Database::getProtoIdByName(name);
        entity->mOwner = owner;
        entity->mHealth = entity->getMaxHealth();
        entity->mState = cStateDeployedToGameBoard;
        return id;
    }

    // Drops the first unit of player 0's rack on the first square that
    // takes it; its id, or -1.
    int32_t dropAUnit() {
        TileRack* rack = mGame->mPlayers[0]->mTileRack;
        GameBoard* board = mGame->mGameBoard;
        for (int32_t k = 0; k < rack->getSlotCount(); ++k) {
            const Entity* tile = rack->getEntityAtIndex(k);
            if (tile == nullptr || tile->getProto()->mType != cEntityUnit)
                continue;
            for (int32_t y = 0; y < board->getHeight(); ++y)
                for (int32_t x = 0; x < board->getWidth(); ++x)
                    if (mGame->dropEntity(tile->mId, cGridGameBoard, GridSlot(x, y)))
                        return tile->mId;
        }
        return -1;
    }

    // Drags an entity's view onto a square of the board, then lets the
    // frames run.
    void dragTo(const Entity& entity, const GridSlot& square) {
        dragOnto(entity, square);
        run(0.5f);
    }
    // The first deployment of a unit from the rack onto the board the game
    // would take. Which tiles the rack draws follows the content, so a power
    // cast (which stays on the rack) may come first; it is not what is meant.
    bool rackDrop(SelfPlay::Drop& found) {
        for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(*mGame))
            if (drop.mGridType == cGridGameBoard && drop.mKind == cActionDeploy &&
                mGame->getEntity(drop.mEntityId)->mState == cStateOnTileRack) {
                found = drop;
                return true;
            }
        return false;
    }

    // Settings, then its Replay; false when the layer did not open.
    bool replayFromSettings() {
        mBoardScene->onSettingsButton();
        for (CCNode* child : *mBoardScene->getChildren())
            if (auto* layer = dynamic_cast<SettingsLayer*>(child)) {
                layer->onReplay(nullptr);
                return true;
            }
        return false;
    }

    TauntWatch mWatch;
    TurnList mList;
    int32_t mKnight = -1;
    int32_t mWarrior = -1;
    bool mBesideVictory = false;
    int32_t mVictory = -1;
};

} // namespace

TEST_F(GameSceneTurnScenarioTest, ADropSubmittedWithATauntTauntsThenRefillsTheRack) {
    start(false);
    ASSERT_NE(mGame, nullptr);
    const int32_t unit = dropAUnit();
    ASSERT_GE(unit, 0);
    run(1.0f);
    ASSERT_TRUE(mGame->mFlownRackTileIds.empty());

    EXPECT_FALSE(mBoardScene->mSubmitButton->mDisabled);
    mBoardScene->onSubmitButton();
    SubmitConfirmLayer* layer = nullptr;
    for (CCNode* child : *mBoardScene->getChildren())
        if (auto* found = dynamic_cast<SubmitConfirmLayer*>(child))
            layer = found;
    ASSERT_NE(layer, nullptr);
    run(3.0f); // the warning about unspent points shows first
    ASSERT_TRUE(layer->getTauntButton()->getIsVisible());
    tap(480, 320); // "Submit With Taunt"
    run(3.0f);

    ASSERT_EQ(mList.mSent.size(), 1u);
    EXPECT_EQ(mList.mSent[0].gameId, cGameId);
    EXPECT_EQ(mList.mSent[0].taunt, 1);
    EXPECT_GT(mList.mSent[0].size, 0);
    EXPECT_TRUE(mBoardScene->mSubmitButton->mDisabled) << "the buttons follow the passed turn";
    // The dropped unit, the only one of player 0 on the board, taunts
    // before any tile flies; the new tiles fly once it is over.
    ASSERT_EQ(mWatch.mTaunts.size(), 1u);
    EXPECT_EQ(mWatch.mTaunts[0].entityId, unit);
    EXPECT_EQ(mWatch.mTaunts[0].flownBefore, 0u);
    EXPECT_EQ(mGame->mTauntsRunning, 0);
    EXPECT_FALSE(mGame->mFlownRackTileIds.empty());
}

// Under the sanitizer build this also shows that no view, action or
// callback outlives the undo that reloads the game under them.
TEST_F(GameSceneTurnScenarioTest, AnUndoWhileAnAttackStillPlaysRestoresTheTurnCleanly) {
    start(true);
    ASSERT_NE(mGame, nullptr);
    const int32_t health = mGame->getEntity(mWarrior)->mHealth;
    const int32_t points = mGame->getCurrentPlayer()->mActionPoints;
    ASSERT_TRUE(mGame->dropEntity(mKnight, cGridGameBoard, mGame->getEntity(mWarrior)->mSlot));
    ASSERT_LT(mGame->getEntity(mWarrior)->mHealth, health);
    run(0.05f); // the attack's visuals under way
    ASSERT_TRUE(mGame->canUndo());
    ASSERT_NE(mGame->findAction(cPlaybackPlaying), nullptr);

    mBoardScene->onActionPointsTapped(true);
    EXPECT_EQ(mGame->findAction(cPlaybackPlaying), nullptr);
    EXPECT_EQ(mGame->getEntity(mWarrior)->mHealth, health);
    EXPECT_EQ(mGame->getCurrentPlayer()->mActionPoints, points);
    EXPECT_FALSE(mGame->canUndo());
    run(5.0f);
    // The reloaded units have views again and nothing else changed.
    EXPECT_NE(mGame->getEntity(mKnight)->getEntityLink(), nullptr);
    EXPECT_EQ(mGame->getEntity(mWarrior)->mHealth, health);
}

TEST_F(GameSceneTurnScenarioTest, AFinishedTurnTakesNoDragWhileItsSubmitWaitsForARetry) {
    start(false);
    ASSERT_NE(mGame, nullptr);
    SelfPlay::Drop drop{};
    ASSERT_TRUE(rackDrop(drop));
    dragTo(*mGame->getEntity(drop.mEntityId), GridSlot(drop.mX, drop.mY));
    ASSERT_EQ(mGame->mCommands.size(), 1u);

    mList.mFail = true;
    mBoardScene->onSubmitConfirmed(nullptr);
    run(0.5f);
    ASSERT_EQ(mList.mSent.size(), 1u);
    const int32_t turn = mGame->mTurnCount;
    // Whatever the finished turn's rack and points offer, no drag acts.
    for (int32_t id = 0; id < static_cast<int32_t>(mGame->mEntities.size()); ++id) {
        Entity* entity = mGame->mEntities[static_cast<size_t>(id)];
        if (entity->mOwner != 0 || entity->mState != cStateOnTileRack || !entity->hasLink())
            continue;
        const int32_t grid = entity->mGrid != nullptr ? entity->mGrid->getGridType() : -1;
        const GridSlot slot = entity->mSlot;
        dragTo(*entity, GridSlot(drop.mX, drop.mY == 0 ? 1 : 0));
        EXPECT_EQ(entity->mGrid != nullptr ? entity->mGrid->getGridType() : -1, grid);
        EXPECT_EQ(entity->mSlot, slot);
        EXPECT_FALSE(entity->mDragging);
    }
    EXPECT_EQ(mGame->mCommands.size(), 1u) << "the finished turn took a drop";

    // Submit again: the same turn goes out.
    mList.mFail = false;
    mBoardScene->onSubmitConfirmed(nullptr);
    ASSERT_EQ(mList.mSent.size(), 2u);
    EXPECT_EQ(mList.mSent[1].turnCount, mList.mSent[0].turnCount);
    EXPECT_EQ(mGame->mTurnCount, turn);
    EXPECT_EQ(mGame->mCommands.size(), 1u);
}

TEST_F(GameSceneTurnScenarioTest, AReplayAfterASubmitPlaysTheSubmittedTurnAndEndsInIt) {
    start(false);
    ASSERT_NE(mGame, nullptr);
    SelfPlay::Drop drop{};
    ASSERT_TRUE(rackDrop(drop));
    const int32_t unit = drop.mEntityId;
    const GridSlot square(drop.mX, drop.mY);
    dragTo(*mGame->getEntity(unit), square);
    ASSERT_EQ(mGame->getEntity(unit)->mSlot, square);
    mBoardScene->onSubmitConfirmed(nullptr);
    run(1.0f);
    ASSERT_EQ(mList.mSent.size(), 1u);
    const int32_t turn = mGame->mTurnCount;
    const int32_t points = mGame->getCurrentPlayer()->mActionPoints;

    // Settings, Replay.
    ASSERT_TRUE(replayFromSettings());
    ASSERT_TRUE(mGame->isReplaying());
    const Entity* replayed = mGame->getEntity(unit);
    ASSERT_NE(replayed, nullptr);
    EXPECT_EQ(replayed->mGrid, mGame->mGameBoard) << "the model keeps the submitted turn";
    EXPECT_EQ(mGame->mTurnCount, turn);
    run(6.0f, 1.0f / 20);
    EXPECT_FALSE(mGame->isReplaying());

    const Entity* after = mGame->getEntity(unit);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->mGrid, mGame->mGameBoard);
    EXPECT_EQ(after->mSlot, square);
    EXPECT_EQ(mGame->mTurnCount, turn);
    EXPECT_EQ(mGame->getCurrentPlayer()->mActionPoints, points);
    EXPECT_NE(mGame->mFlags & cGameTurnFinished, 0) << "the submitted turn stays finished";
    const CCPoint at = after->getViewPosition();
    const CCPoint centre = mGame->mGameBoard->pointForCoords(square, true);
    EXPECT_LT(std::fabs(at.x - centre.x) + std::fabs(at.y - centre.y), 1.0f);
    EXPECT_FALSE(mGame->canUndo());
}

TEST_F(GameSceneTurnScenarioTest, AnAttackOnAVictoryUnitShowsItsLossWithASignAndTheBannerAtTheHit) {
    mBesideVictory = true;
    start(false);
    ASSERT_NE(mGame, nullptr);
    Entity* knight = mGame->getEntity(mKnight);
    const Entity* victory = mGame->getEntity(mVictory);
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(victory, nullptr);
    const int32_t health = victory->mHealth;
    HealthBar* banner = mBoardScene->mOpponentHealthBar;
    ASSERT_NE(banner, nullptr);
    const float before = banner->getBar()->getPercentage();
    int32_t cost = 0;
    GridSlot target;
    ASSERT_EQ(knight->classifyDrop(mGame->mGameBoard, victory->mSlot, cost, target),
              cActionAttack);

    // The drag: the model takes the hit at once, the banner waits for it.
    dragOnto(*knight, victory->mSlot);
    ASSERT_LT(mGame->getEntity(mVictory)->mHealth, health);
    EXPECT_FLOAT_EQ(banner->getBar()->getPercentage(), before)
        << "the banner's bar changed before the hit landed";

    // The hit: a flyout of the loss with its minus sign, then the banner.
    std::vector<std::string> shown;
    for (int frame = 0; frame < 120; ++frame) {
        run(1.0f / 30);
        for (CCLabelBMFont* flyout : mBoardScene->mDamageFlyouts.mEntries)
            if (flyout != nullptr && flyout->getIsVisible() && flyout->getOpacity() > 0 &&
                std::find(shown.begin(), shown.end(), flyout->getString()) == shown.end())
                shown.push_back(flyout->getString());
    }
    ASSERT_FALSE(shown.empty()) << "no damage flyout";
    for (const std::string& text : shown)
        EXPECT_EQ(text.front(), '-') << text;
    EXPECT_LT(banner->getBar()->getPercentage(), before) << "the banner's bar follows the hit";
}

TEST_F(GameSceneTurnScenarioTest, ABarAReplayShowsGoesAfterItsFadeWhileTheReplayRuns) {
    // The turn: a unit deployed from the rack and the knight's hit on the
    // victory unit beside it, then Submit.
    mBesideVictory = true;
    start(false);
    ASSERT_NE(mGame, nullptr);
    SelfPlay::Drop drop{};
    ASSERT_TRUE(rackDrop(drop));
    dragTo(*mGame->getEntity(drop.mEntityId), GridSlot(drop.mX, drop.mY));
    run(1.0f);
    const int32_t health = mGame->getEntity(mVictory)->mHealth;
    dragTo(*mGame->getEntity(mKnight), mGame->getEntity(mVictory)->mSlot);
    run(2.0f);
    ASSERT_LT(mGame->getEntity(mVictory)->mHealth, health) << "the hit was refused";
    mBoardScene->onSubmitConfirmed(nullptr);
    run(1.0f);
    ASSERT_EQ(mList.mSent.size(), 1u);

    // Settings, Replay: the turn plays again with no touch on the board. A
    // bar pops up over a unit the replay deploys or hits and goes after its
    // fade, while the replay goes on.
    ASSERT_TRUE(replayFromSettings());
    ASSERT_TRUE(mGame->isReplaying());
    constexpr float cFrame = 1.0f / 40;
    std::map<int32_t, float> shownFor; // each unit's time shown without a break
    std::map<int32_t, float> longest;
    for (int frame = 0; frame < 400 && mGame->isReplaying(); ++frame) {
        run(cFrame, cFrame);
        GameBoard* board = mGame->mGameBoard;
        for (int32_t index = 0; index < board->getSlotCount(); ++index) {
            const Entity* entity = mGame->getEntity(board->getEntityIdAtIndex(index));
            const auto* view = entity != nullptr
                                   ? dynamic_cast<const EntityView*>(entity->getEntityLink())
                                   : nullptr;
            HealthBar* bar = view != nullptr ? view->getHealthBar() : nullptr;
            if (bar == nullptr)
                continue;
            float& time = shownFor[entity->mId];
            time = bar->getIsVisible() && bar->getOpacity() > 0 ? time + cFrame : 0.0f;
            longest[entity->mId] = std::max(longest[entity->mId], time);
        }
    }
    ASSERT_FALSE(mGame->isReplaying());
    EXPECT_GT(longest[mVictory], 0.5f) << "the replayed hit's loss never showed";
    EXPECT_GT(longest[drop.mEntityId], 0.5f) << "the replayed deploy showed no bar";
    for (const auto& [id, time] : longest)
        EXPECT_LT(time, 1.5f) << mGame->getEntity(id)->getProto()->mName
                              << "'s bar stayed shown through the replay";
}
