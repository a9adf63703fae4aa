// The settings menu over a running board scene: which items it offers, the
// sound and partial-undo switches, the hand-over to the scene's resign,
// replay and close, and the touches it keeps from the board.

#include "EntityViewTestSupport.h"
#include "FakeGamesList.h"

#include "scene/SettingsLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"

#include "content/Preferences.h"
#include "rules/seams/GameRecord.h"

#include "platform/engine/CCMenu.h"
#include "platform/render/CCLabelTTF.h"

using namespace cocos2d;

namespace {

// mList holds a record for this id with players Ada and Bo. A game whose id has no record, such as
// 99, gets the ended items.
constexpr int64_t cGameId = 31;
const std::string cClick = "sound/Generic_Push_Button.mp3";

// A game that counts the replays asked of it.
class ReplayCountingGame : public StepCountingGame {
public:
    // Returns true and only counts, so a test can check that one Replay choice starts exactly one
    // replay.
    bool startReplay() override {
        ++mReplays;
        return true;
    }
    int32_t mReplays = 0;
};

class SettingsLayerTest : public EntityViewTest {
protected:
    // Clearing the store gives "Sound: ON" and "Partial Undo: OFF", the starting texts every
    // expected item list assumes.
    void SetUp() override {
        EntityViewTest::SetUp();
        builtInPreferenceStore().clear();
        mGame->mGameID = cGameId;
        mList.add(cGameId, {"Ada", "Bo"});
        mBoardScene->setGame(mGame);
    }
    // Clearing again keeps switches toggled by one test from reaching the next.
    void TearDown() override {
        if (mBoardScene != nullptr)
            mBoardScene->setGame(nullptr);
        builtInPreferenceStore().clear();
        EntityViewTest::TearDown();
    }

    // Added at cModalZOrder, the same order the scene's settings button uses in the last test.
    SettingsLayer* open() {
        auto* layer = new SettingsLayer();
        mBoardScene->addChild(layer, GameScene::cModalZOrder);
        return layer;
    }
    template <class T> std::vector<T*> onScene() const {
        std::vector<T*> found;
        for (CCNode* child : *mBoardScene->getChildren())
            if (auto* typed = dynamic_cast<T*>(child))
                found.push_back(typed);
        return found;
    }
    static std::vector<CCNode*> items(const SettingsLayer* layer) {
        std::vector<CCNode*> found;
        for (CCNode* child : *layer->getMenu()->getChildren())
            found.push_back(child);
        return found;
    }
    // choose maps a text's index here to the item at that index, so it relies on each menu item
    // holding exactly one CCLabelTTF.
    static std::vector<std::string> texts(const SettingsLayer* layer) {
        std::vector<std::string> found;
        for (CCNode* item : items(layer))
            for (CCNode* child : *item->getChildren())
                if (auto* label = dynamic_cast<CCLabelTTF*>(child))
                    found.emplace_back(label->getString());
        return found;
    }
    // Taps the item with that text.
    void choose(const SettingsLayer* layer, const std::string& text) {
        const std::vector<std::string> shown = texts(layer);
        const auto at = std::find(shown.begin(), shown.end(), text);
        ASSERT_NE(at, shown.end()) << text;
        const CCNode* item = items(layer)[size_t(at - shown.begin())];
        const CCPoint point = item->convertToWorldSpaceAR(CCPoint(0, 0));
        tap(point.x, point.y);
    }

    FakeGamesList mList;
};

} // namespace

TEST_F(SettingsLayerTest, ItemsFollowTheGameAndItsRecord) {
    const std::vector<std::string> running = {"Replay", "Resign", "Sound: ON", "Partial Undo: OFF",
                                              "Close"};
    const std::vector<std::string> ended = {
        "Replay", "Delete", "Rematch", "Sound: ON", "Partial Undo: OFF", "Close"};
    // A tutorial or challenge has no record to delete, nobody to rematch.
    const std::vector<std::string> puzzle = {"Replay", "Sound: ON", "Partial Undo: OFF", "Close"};
    struct Case {
        const char* name;
        // The lambda takes Game*& so "no game" can null the current game without touching mGame.
        void (*arrange)(Game*&, GameRecord&);
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"running, current player active", [](Game*&, GameRecord&) {}, running},
        {"game over", [](Game*& game, GameRecord&) { game->mGameOver = true; }, ended},
        {"current player inactive",
         [](Game*&, GameRecord& record) { record.mPlayers[0]->mStatus = cGameInactive; }, ended},
        {"no record", [](Game*& game, GameRecord&) { game->mGameID = 99; }, ended},
        {"no game", [](Game*& game, GameRecord&) { game = nullptr; }, ended},
        {"a tutorial",
         [](Game*& game, GameRecord&) {
             game->mGameID = -1;
             game->mPuzzleCategory = 0;
             game->mPuzzleIndex = 1;
         },
         puzzle},
        {"a challenge, over",
         [](Game*& game, GameRecord&) {
             game->mGameID = -1;
             game->mGameOver = true;
             game->mPuzzleCategory = 1;
             game->mPuzzleIndex = 0;
         },
         puzzle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case resets the record, mGame and the puzzle fields, because earlier cases change
        // this shared state.
        GameRecord& record = *mList.mRecords[0];
        record.mPlayers[0]->mStatus = cGameActive;
        mGame->mGameOver = false;
        mGame->mGameID = cGameId;
        mGame->mPuzzleCategory = -1;
        mGame->mPuzzleIndex = -1;
        Game* current = mGame;
        c.arrange(current, record);
        // The layer reads gCurrentGame, so the "no game" case changes only that pointer.
        gCurrentGame = current;
        SettingsLayer* layer = open();
        EXPECT_EQ(texts(layer), c.shown);
        layer->removeFromParentAndCleanup(true);
    }
    gCurrentGame = mGame;
    mGame->mGameOver = false;
    mGame->mGameID = cGameId;
    mGame->mPuzzleCategory = -1;
    mGame->mPuzzleIndex = -1;
    // With cGameHasActions set, the first item becomes "Replay (Resets Actions)".
    mGame->mFlags |= cGameHasActions;
    SettingsLayer* layer = open();
    EXPECT_EQ(texts(layer).front(), "Replay (Resets Actions)");
    // The layer's quad leaves the screen as it is; the menu is centred.
    EXPECT_EQ(layer->getBlendFunc(), (ccBlendFunc{kCCBlendZero, kCCBlendOne}));
    EXPECT_EQ(layer->getMenu()->getPosition().x, 480);
}

TEST_F(SettingsLayerTest, SoundClicksOnlyWhenSwitchedOnAndPartialUndoIsStored) {
    SettingsLayer* layer = open();
    // Draining the played sounds first means later checks see only the switches' sounds. The click
    // plays only when sound is switched back on.
    playedSounds();
    choose(layer, "Sound: ON");
    EXPECT_FALSE(isSoundEnabled());
    EXPECT_EQ(std::string(layer->getSoundLabel()->getString()), "Sound: OFF");
    EXPECT_TRUE(playedSounds().empty()) << "switching off is silent";
    choose(layer, "Sound: OFF");
    EXPECT_TRUE(isSoundEnabled());
    EXPECT_EQ(std::string(layer->getSoundLabel()->getString()), "Sound: ON");
    EXPECT_EQ(playedSounds(), std::vector<std::string>{cClick});

    // stored is a reference, so each check reads the value stored by the choice just before it,
    // kept as the text "true" or "false".
    const auto& stored = builtInPreferenceStore().values();
    choose(layer, "Partial Undo: OFF");
    EXPECT_EQ(stored.at(SettingsLayer::cPartialUndoKey), "true");
    EXPECT_EQ(std::string(layer->getPartialUndoLabel()->getString()), "Partial Undo: ON");
    choose(layer, "Partial Undo: ON");
    EXPECT_EQ(stored.at(SettingsLayer::cPartialUndoKey), "false");
    EXPECT_EQ(std::string(layer->getPartialUndoLabel()->getString()), "Partial Undo: OFF");
    EXPECT_EQ(onScene<SettingsLayer>().size(), 1u) << "the switches keep the menu open";
}

TEST_F(SettingsLayerTest, ResignLeavesOnlyTheConfirmation) {
    bool gone = false;
    SettingsLayer* layer = open();
    auto* watched = new WatchedNode(&gone);
    layer->addChild(watched);
    watched->release();
    // The layer is taken off the scene at once but freed only on the next tick, which WatchedNode
    // confirms; the confirmation opens at the modal order.
    choose(layer, "Resign");
    EXPECT_TRUE(onScene<SettingsLayer>().empty()) << "removed at once";
    director()->tick(0);
    EXPECT_TRUE(gone) << "and freed";
    ASSERT_EQ(onScene<ConfirmLayer>().size(), 1u);
    EXPECT_EQ(onScene<ConfirmLayer>()[0]->getZOrder(), GameScene::cModalZOrder);
}

TEST_F(SettingsLayerTest, ReplayAndCloseFadeOutAndReplayOnce) {
    auto* game = new ReplayCountingGame();
    gCurrentGame = game;
    SettingsLayer* layer = open();
    choose(layer, "Replay");
    // A second Replay during the fade starts no second replay. The fade ends between 0.1 s and 0.2
    // s.
    choose(layer, "Replay"); // during the fade
    EXPECT_EQ(game->mReplays, 1);
    run(0.1f);
    EXPECT_EQ(onScene<SettingsLayer>().size(), 1u);
    run(0.1f);
    EXPECT_TRUE(onScene<SettingsLayer>().empty());

    // With no current game, Replay still closes its layer. Both layers opened here are gone after
    // 0.2 s.
    gCurrentGame = nullptr;
    choose(open(), "Replay");
    choose(open(), "Close");
    run(0.2f);
    EXPECT_TRUE(onScene<SettingsLayer>().empty());
    gCurrentGame = mGame;
    // The game was made with new, so it is released once the layers are gone.
    game->release();
}

TEST_F(SettingsLayerTest, TheSettingsButtonOpensItAndItKeepsTouchesFromTheBoard) {
    const CCPoint button = mBoardScene->mSettingsButton->getPosition();
    tap(button.x, button.y);
    ASSERT_EQ(onScene<SettingsLayer>().size(), 1u);
    EXPECT_EQ(onScene<SettingsLayer>()[0]->getZOrder(), GameScene::cModalZOrder);

    auto* below = new CountingDelegate();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(below, 1, true);
    // The open menu swallows a tap on the settings button too, so no second menu opens and the
    // board below counts no touch.
    tap(20, 20);
    tap(button.x, button.y);
    EXPECT_EQ(below->mBegan, 0);
    EXPECT_EQ(onScene<SettingsLayer>().size(), 1u) << "no second menu, still open";
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(below);
    below->release();
}
