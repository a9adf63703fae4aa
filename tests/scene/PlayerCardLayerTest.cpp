// The player card over a running board scene: whose tiles it counts and how
// its avatar faces, the round, the civ line and button, the touches it keeps
// from the board, and its dismissal.

#include "EntityViewTestSupport.h"

#include "scene/PlayerCardLayer.h"
#include "scene/ShellServices.h"
#include "scene/widgets/Button.h"

#include "content/settings/PlayerColor.h"
#include "content/settings/ProtoCiv.h"
#include "rules/seams/GameRecord.h"

#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"

using namespace cocos2d;

namespace {

// Records the team-details requests.
class TeamDetailsShell : public ShellServices {
public:
    // Each request is appended, so a test can check both how many arrived and in what order; the
    // civ button test expects {4, 6}.
    void showTeamDetailsFromBoard(int32_t civId) override { mCivIds.push_back(civId); }
    std::vector<int32_t> mCivIds;
};

// Runs a board scene with mGame set. The card is opened from mRecord through the scene, and the
// team-details requests it makes are recorded in mShell.
class PlayerCardLayerTest : public EntityViewTest {
protected:
    // The scene gets the game and mShell becomes the shell services before any card opens, so
    // requests from a card land in mShell.mCivIds.
    void SetUp() override {
        EntityViewTest::SetUp();
        mBoardScene->setGame(mGame);
        setShellServices(&mShell);
        writeSolidPng("Avatars/Ada.png", 64, 64, {200, 200, 200, 255});
        writeSolidPng("Avatars/Ada_Color.png", 64, 64, {255, 255, 255, 255});
        SettingsManager& settings = SettingsManager::instance();
        // Civ 4 has a card emblem and civ 6 has an empty one. The civ button test relies on this:
        // orcs gives a button with 2 children, elves one with 1.
        addCiv(4, "orcs", "Orcs", "Emblem.png", "CardEmblem.png");
        addCiv(6, "elves", "Elves", "Emblem.png", "");
        // The home and away lists get one colour each, and the two differ only in blue (home 30,
        // away 40). The colour test can tell which list a seat used from the blue value alone.
        // Index 5 is past the end of both one-entry lists.
        for (auto* list : {&settings.mHomeColors, &settings.mAwayColors}) {
            auto colour = std::make_unique<PlayerColor>();
            colour->mRed = 10;
            colour->mGreen = 20;
            colour->mBlue = list == &settings.mHomeColors ? 30 : 40;
            list->push_back(std::move(colour));
        }
        // Two tiles in the first rack, three in the second, four shared.
        fill(mGame->mPlayers[0]->mTileRack, 2);
        // The second rack's three scouts are owned by player 1; fill's owner defaults to 0 for the
        // others.
        fill(mGame->mPlayers[1]->mTileRack, 3, 1);
        fill(mGame->mTileChest, 4);
        // Tests change mIsLocal, mColor and mCivName on this record before each open().
        mRecord.mName = "Ada";
        mRecord.mAvatar = "Avatars/Ada.png";
        mRecord.mCivName = "orcs";
    }
    // Shell services are unset before the base teardown because mShell is a fixture member. The
    // game is taken off the scene only when a scene exists.
    void TearDown() override {
        setShellServices(nullptr);
        if (mBoardScene != nullptr)
            mBoardScene->setGame(nullptr);
        EntityViewTest::TearDown();
    }

    static void addCiv(int32_t id, const char* name, const char* display, const char* emblem,
                       const char* cardEmblem) {
        auto civ = std::make_unique<ProtoCiv>(id);
        civ->mName = name;
        civ->mDisplayName = display;
        civ->mEmblemImage = emblem;
        civ->mPlayerCardEmblemImage = cardEmblem;
        SettingsManager::instance().mCivs.push_back(std::move(civ));
    }
    // Each tile is a new "scout" entity; EXPECT_TRUE reports any entity the grid refuses.
    void fill(EntityGrid* grid, int32_t count, int32_t owner = 0) {
        for (int32_t i = 0; i < count; ++i)
            EXPECT_TRUE(grid->addEntity(mGame->createEntity(proto("scout"), owner)));
    }
    // Returns the last PlayerCardLayer among the scene's children, or nullptr if openPlayerCard
    // added none.
    PlayerCardLayer* open() {
        mBoardScene->openPlayerCard(mRecord);
        const std::vector<PlayerCardLayer*> cards = onScene();
        return cards.empty() ? nullptr : cards.back();
    }
    std::vector<PlayerCardLayer*> onScene() const {
        std::vector<PlayerCardLayer*> found;
        for (CCNode* child : *mBoardScene->getChildren())
            if (auto* card = dynamic_cast<PlayerCardLayer*>(child))
                found.push_back(card);
        return found;
    }
    // Only CCLabelTTF children of the card's background count; other labels and deeper nodes are
    // skipped.
    static std::vector<std::string> captions(const PlayerCardLayer* card) {
        std::vector<std::string> found;
        for (CCNode* child : *card->getBackground()->getChildren())
            if (auto* label = dynamic_cast<CCLabelTTF*>(child))
                found.emplace_back(label->getString());
        return found;
    }
    // Taps the button's anchor point in world space, so the tap reaches the button through the
    // touch dispatcher.
    void tapButton(const Button* button) {
        const CCPoint at = button->convertToWorldSpaceAR(CCPoint(0, 0));
        tap(at.x, at.y);
    }

    PlayerRecord mRecord;
    TeamDetailsShell mShell;
};

} // namespace

TEST_F(PlayerCardLayerTest, CountsTheShownPlayersTilesAndMirrorsTheSecondSeat) {
    struct Case {
        bool local;
        int32_t current;
        bool splitChest; // the second player holds a chest of one tile
        const char* count;
        bool flipped;
    };
    // A local record shows the current seat and a remote record shows the other seat. The avatar
    // flips exactly when seat 1 is shown. For example, local at current 1 shows seat 1: 3 rack
    // tiles plus 1 chest tile give "4". The game's shared chest of four never counts.
    for (const Case& c : {Case{true, 0, false, "2", false}, Case{false, 0, false, "3", true},
                          Case{false, 0, true, "4", true}, Case{false, 1, false, "2", false},
                          Case{true, 1, true, "4", true}}) {
        SCOPED_TRACE(testing::Message() << c.local << c.current << c.splitChest);
        Player* second = mGame->mPlayers[1];
        // The chest is made once and kept for later cases. In the fourth case, remote at current 1
        // shows seat 0, which has no chest, so its count stays "2".
        if (c.splitChest && second->mTileChest == nullptr) {
            second->mTileChest = new TileChest(1, mGame);
            second->mTileChest->setSize(2, 1);
            fill(second->mTileChest, 1, 1);
        }
        mGame->mCurrentPlayer = c.current;
        mRecord.mIsLocal = c.local;
        PlayerCardLayer* card = open();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(std::string(card->getReinforcementsLabel()->getString()), c.count);
        EXPECT_EQ(card->getAvatar()->isFlipX(), c.flipped);
        EXPECT_EQ(std::string(card->getRoundLabel()->getString()), "1") << "the first round";
        // Each card is removed before the next open(), so open() finds only the new one.
        card->removeFromParentAndCleanup(true);
    }
}

TEST_F(PlayerCardLayerTest, TheAvatarWearsTheSeatsColourOnlyForAListedIndex) {
    struct Case {
        bool local;
        int32_t colourIndex;
        int expectedBlue; // -1: no colour layer
    };
    // A local seat at index 0 takes the home colour (blue 30) and a remote seat takes the away
    // colour (blue 40). Index 5 is listed in neither, so the avatar gets no colour child.
    for (const Case& c : {Case{true, 0, 30}, Case{false, 0, 40}, Case{true, 5, -1}}) {
        SCOPED_TRACE(c.colourIndex);
        mRecord.mIsLocal = c.local;
        mRecord.mColor = c.colourIndex;
        PlayerCardLayer* card = open();
        CCSprite* avatar = card->getAvatar();
        ASSERT_EQ(avatar->getChildrenCount(), c.expectedBlue < 0 ? 0u : 1u);
        if (c.expectedBlue >= 0) {
            auto* layer = dynamic_cast<CCSprite*>(avatar->getChildren()->getObjectAtIndex(0));
            EXPECT_EQ(layer->getColor().b, c.expectedBlue);
            // The colour layer must flip with the avatar, or it would face the other way on a
            // mirrored seat.
            EXPECT_EQ(layer->isFlipX(), avatar->isFlipX());
        }
        card->removeFromParentAndCleanup(true);
    }
}

TEST_F(PlayerCardLayerTest, TheCivButtonAsksForTeamDetailsAndKeepsTheCardOpen) {
    mRecord.mIsLocal = true;
    PlayerCardLayer* card = open();
    // mCivName "orcs" matches the civ's mName, which gives id 4; the caption uses the display name
    // "Orcs".
    EXPECT_EQ(card->getCivId(), 4);
    const std::vector<std::string> texts = captions(card);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Team: Orcs"), texts.end());
    ASSERT_NE(card->getCivButton(), nullptr);
    EXPECT_EQ(card->getCivButton()->getChildrenCount(), 2u) << "image and card emblem";
    tapButton(card->getCivButton());
    EXPECT_EQ(mShell.mCivIds, std::vector<int32_t>{4});
    // Half a second after the tap the card is still the only one on the scene, so the button does
    // not dismiss it.
    run(0.5f);
    EXPECT_EQ(onScene().size(), 1u);
    card->removeFromParentAndCleanup(true);

    struct Case {
        const char* civ;
        bool button;
        size_t buttonChildren;
    };
    for (const Case& c :
         {Case{"elves", true, 1u}, Case{"Random", false, 0u}, Case{"atlanteans", false, 0u}}) {
        SCOPED_TRACE(c.civ);
        mRecord.mCivName = c.civ;
        card = open();
        EXPECT_EQ(card->getCivButton() != nullptr, c.button);
        if (card->getCivButton() != nullptr)
            EXPECT_EQ(card->getCivButton()->getChildrenCount(), c.buttonChildren)
                << "no emblem without a card emblem";
        else
            EXPECT_EQ(card->getCivId(), -1);
        // onTeamDetails is called on every card. The final list {4, 6} shows that a card with civ
        // id -1 sends no request.
        card->onTeamDetails();
        card->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(mShell.mCivIds, (std::vector<int32_t>{4, 6}));
}

TEST_F(PlayerCardLayerTest, OtherTouchesAreSwallowedAndCancelFreesTheCard) {
    PlayerCardLayer* card = open();
    bool gone = false;
    // WatchedNode sets gone when it is freed. After release the card holds the only reference, so
    // gone proves the card's children were freed with the card.
    auto* watched = new WatchedNode(&gone);
    card->addChild(watched);
    watched->release();
    auto* below = new CountingDelegate();
    // A swallowing delegate below the card; a count of 0 means the card claimed both taps before
    // it.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(below, 1, true);
    tap(20, 20);
    tap(480, 320);
    EXPECT_EQ(below->mBegan, 0);
    EXPECT_EQ(onScene().size(), 1u);
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(below);
    below->release();

    // Cancel fades the card out: it is still on the scene after 0.15 s and gone by 0.25 s.
    tapButton(card->getCancelButton());
    run(0.15f);
    EXPECT_EQ(onScene().size(), 1u) << "still fading";
    run(0.1f);
    EXPECT_TRUE(onScene().empty());
    EXPECT_TRUE(gone);
}

TEST_F(PlayerCardLayerTest, AMissingPlayerShowsNoCountAndNoColour) {
    Player* second = mGame->mPlayers[1];
    // Without seat 1, the remote record has no player to show: no count, no flip, no colour layer.
    mGame->mPlayers.pop_back();
    mRecord.mIsLocal = false;
    PlayerCardLayer* card = open();
    EXPECT_EQ(std::string(card->getReinforcementsLabel()->getString()), "");
    EXPECT_FALSE(card->getAvatar()->isFlipX());
    EXPECT_EQ(card->getAvatar()->getChildrenCount(), 0u);
    card->removeFromParentAndCleanup(true);
    // The popped player is pushed back so the fixture's game is whole again for teardown.
    mGame->mPlayers.push_back(second);
}
