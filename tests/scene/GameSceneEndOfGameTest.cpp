/*
 * Tests how the game scene builds and shows its end-of-game effect. playEndOfGameEffect picks an
 * effect puppet and a text puppet by outcome and parents them, hidden, on the scene.
 * showEndOfGameSummary then makes the effect visible, adds taunt award labels and sets the units'
 * animations. onTurnStarted and setGame reach the same path once the game is over. The fixture
 * binds a game that is not a puzzle and stands at turn 6, so the default summary earns an award,
 * and awards() reads the award labels back off the effect in child order.
 */
#include "EntityViewTestSupport.h"
#include "FakeGamesList.h"
#include "ShippedGameTestSupport.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "rules/entity/AnimStateIds.h"

#include "platform/render/CCLabelBMFont.h"

#include <string>
#include <tuple>
#include <vector>

using namespace cocos2d;

namespace {

// The animation state the tests expect for units of the side that won; it is compared with the
// puppet's current state, never set by the tests.
constexpr int32_t cAnimCheer = 41;

class GameSceneEndOfGameTest : public EntityViewTest {
protected:
    // Puzzle category and index of -1 mark a game outside puzzles, and turn 6 is the first turn
    // that earns taunts. The fields are set before the game is bound, so the scene sees them from
    // the start.
    void SetUp() override {
        EntityViewTest::SetUp();
        mGame->mPuzzleCategory = -1;
        mGame->mPuzzleIndex = -1;
        mGame->mTurnCount = 6;
        mBoardScene->setGame(mGame);
    }
    void TearDown() override {
        // The scene is unbound before the base fixture tears down what it built.
        mBoardScene->setGame(nullptr);
        EntityViewTest::TearDown();
    }

    // The award labels on the effect, in the order they were added.
    std::vector<std::string> awards() const {
        std::vector<std::string> texts;
        // Before any effect is built there is nothing to read, so an empty list comes back instead
        // of a null dereference.
        if (mBoardScene->mEndEffectPuppet == nullptr)
            return texts;
        // Only bitmap-font labels count; the dynamic_cast skips the effect's other children, such
        // as the text puppet.
        for (CCNode* child : *mBoardScene->mEndEffectPuppet->getChildren())
            if (auto* label = dynamic_cast<CCLabelBMFont*>(child))
                texts.emplace_back(label->getString());
        return texts;
    }
    // Reads the animation state from the view's puppet, the value the cheer and slump checks
    // compare.
    static int32_t stateOf(EntityView* view) { return view->puppet()->getCurrentState(); }
};

} // namespace

TEST_F(GameSceneEndOfGameTest, TheEffectFollowsTheOutcome) {
    struct Case {
        bool victory, challenge, tutorial;
        const char* effect;
        const char* text;
    };
    // A defeat picks the defeated puppets even with challenge and tutorial set, while a victory
    // with tutorial set picks the tutorial puppets over the challenge ones.
    const Case cases[] = {
        {true, true, true, "Effects/TutorialEnd01", "Effects/TutorialEndTextProgrammatic"},
        {true, true, false, "Effects/VictoryChallenge01",
         "Effects/VictoryTextProgrammaticChallenge"},
        {true, false, false, "Effects/Victory01", "Effects/VictoryTextProgrammatic"},
        {false, true, true, "Effects/Defeated01", "Effects/DefeatedTextProgrammatic"},
    };
    // One scene serves every case, so each call must replace mEndEffectPuppet and mEndEffectText
    // with the new outcome's puppets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        mBoardScene->playEndOfGameEffect(c.victory, c.challenge, c.tutorial);
        PuppetInstance* effect = mBoardScene->mEndEffectPuppet;
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(mBoardScene->mEndEffectText, nullptr);
        // Comparing registry indices from loadPuppet confirms which puppet was chosen by name.
        EXPECT_EQ(effect->getPuppetIndex(), PuppetRegistry::loadPuppet(c.effect));
        EXPECT_EQ(mBoardScene->mEndEffectText->getPuppetIndex(),
                  PuppetRegistry::loadPuppet(c.text));
        EXPECT_EQ(mBoardScene->mEndEffectText->getParent(), effect);
        EXPECT_EQ(effect->getParent(), mBoardScene);
        EXPECT_EQ(effect->getZOrder(), 1000);
        // The effect is built hidden at z-order 1000 and position (480, 320); only a summary makes
        // it visible.
        EXPECT_FALSE(effect->getIsVisible());
        EXPECT_EQ(effect->getPosition().x, 480.0f);
        EXPECT_EQ(effect->getPosition().y, 320.0f);
    }
    // The text attachments are registered under their own names.
    for (const char* name : {"VictoryFX_TextProgrammaticChallenge", "VictoryFX_TextProgrammatic",
                             "DefeatedFX_DefeatedTextProgrammatic"})
        EXPECT_GE(PuppetRegistry::loadAttachment(name), 0) << name;
}

// Turn 5 earns nothing, turn 6 earns 2 taunts for a winner and 1 for a loser, and a puzzle index
// of 0 earns nothing even at turn 9.
TEST_F(GameSceneEndOfGameTest, TheTauntAwardCountsFromTheSixthTurnOutsidePuzzles) {
    struct Case {
        const char* what;
        int32_t turn;
        int32_t puzzle;
        bool victory;
        const char* award; // null: none
    };
    const Case cases[] = {
        {"turn 5", 5, -1, true, nullptr},
        {"winner", 6, -1, true, "You were awarded 2 taunts!"},
        {"loser", 6, -1, false, "You were awarded 1 taunt!"},
        {"puzzle", 9, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mGame->mTurnCount = c.turn;
        mGame->mPuzzleCategory = c.puzzle;
        mGame->mPuzzleIndex = c.puzzle;
        // Labels from earlier cases stay on the reused effect, so the count is taken first and one
        // more label is expected only when the case names an award.
        const size_t before = awards().size();
        mBoardScene->showEndOfGameSummary(c.victory, false);
        ASSERT_NE(mBoardScene->mEndEffectPuppet, nullptr);
        EXPECT_TRUE(mBoardScene->mEndEffectPuppet->getIsVisible());
        const std::vector<std::string> texts = awards();
        ASSERT_EQ(texts.size(), before + (c.award != nullptr ? 1 : 0));
        if (c.award != nullptr) {
            EXPECT_EQ(texts.back(), c.award);
        }
    }
}

// A second summary reuses the first effect puppet, and each summary at turn 6 appends its own
// label, giving 2.
TEST_F(GameSceneEndOfGameTest, TwoSummariesReuseOneEffectAndStackTheirAwards) {
    mBoardScene->showEndOfGameSummary(true, false);
    PuppetInstance* effect = mBoardScene->mEndEffectPuppet;
    mBoardScene->showEndOfGameSummary(true, false);
    EXPECT_EQ(mBoardScene->mEndEffectPuppet, effect);
    EXPECT_EQ(awards().size(), 2u);
}

TEST_F(GameSceneEndOfGameTest, WithoutTheEffectPuppetTheUnitsStillReactAndNoAwardShows) {
    EntityView* knight = view("knight", 0, GridSlot(1, 1));
    // With the content folder at the bare root the effect puppets cannot load, so no effect
    // exists, yet the unit animation step still runs and the knight cheers.
    setBaseFolder(mRoot); // no end effect puppets here
    mBoardScene->showEndOfGameSummary(true, false);
    EXPECT_EQ(mBoardScene->mEndEffectPuppet, nullptr);
    EXPECT_EQ(stateOf(knight), cAnimCheer);
}

// With a victory, player 0's units on the board and in its rack cheer and player 1's living board
// unit slumps. The crystal, the knocked-out unit and player 1's rack unit keep the states captured
// before the summary.
TEST_F(GameSceneEndOfGameTest, LivingUnitsCheerOrSlumpCrystalsAndKnockedOutUnitsDoNot) {
    EntityView* winner = view("knight", 0, GridSlot(1, 1));
    EntityView* loser = view("knight", 1, GridSlot(2, 1));
    EntityView* crystal = view("crystal", 0, GridSlot(3, 1));
    EntityView* knockedOut = view("knight", 1, GridSlot(4, 1), nullptr, cStateKnockedOut);
    EntityView* racked = view("knight", 0, GridSlot(0, 0), mGame->mPlayers[0]->mTileRack);
    EntityView* otherRack = view("knight", 1, GridSlot(0, 0), mGame->mPlayers[1]->mTileRack);
    const int32_t crystalState = stateOf(crystal);
    const int32_t knockedOutState = stateOf(knockedOut);
    const int32_t otherRackState = stateOf(otherRack);
    mBoardScene->showEndOfGameSummary(true, false);
    EXPECT_EQ(stateOf(winner), cAnimCheer);
    EXPECT_EQ(stateOf(racked), cAnimCheer);
    // The slump picks one state in the range cAnimStateDefeated to cAnimStateDefeated5, so only
    // the range is checked.
    EXPECT_GE(stateOf(loser), cAnimStateDefeated);
    EXPECT_LE(stateOf(loser), cAnimStateDefeated5);
    EXPECT_EQ(stateOf(crystal), crystalState);
    EXPECT_EQ(stateOf(knockedOut), knockedOutState);
    EXPECT_EQ(stateOf(otherRack), otherRackState);
    // A defeat turns it round.
    mBoardScene->showEndOfGameSummary(false, false);
    // The same views are reused: a defeat makes player 1's knight cheer and player 0's slump.
    EXPECT_EQ(stateOf(loser), cAnimCheer);
    EXPECT_GE(stateOf(winner), cAnimStateDefeated);
}

TEST_F(GameSceneEndOfGameTest, ATurnStartingInAFinishedGameShowsTheSummary) {
    // While the game runs, starting a turn builds no effect; after mGameOver is set the same call
    // shows a visible summary.
    mBoardScene->onTurnStarted();
    EXPECT_EQ(mBoardScene->mEndEffectPuppet, nullptr);
    mGame->mGameOver = true;
    mBoardScene->onTurnStarted();
    ASSERT_NE(mBoardScene->mEndEffectPuppet, nullptr);
    EXPECT_TRUE(mBoardScene->mEndEffectPuppet->getIsVisible());
}

// For an online finished game, binding builds the effect only when the local player's record says
// inactive, and builds it hidden.
TEST_F(GameSceneEndOfGameTest, BindingAFinishedGameBuildsItsEffectOnlyWhenTheLocalPlayerLeftPlay) {
    FakeGamesList list;
    // The record for game 5 lists Ada first; each case sets her status.
    PlayerRecord& ada = *list.add(5, {"Ada", "Bob"}).mPlayers[0];
    // Clearing cGameLocal makes the game an online one, so the record's status decides.
    mGame->mFlags &= static_cast<uint8_t>(~cGameLocal);
    mGame->mGameID = 5;
    mGame->mGameOver = true;
    for (int32_t status : {cGameActive, cGameInactive}) {
        SCOPED_TRACE(status);
        ada.mStatus = status;
        // Rebinding reruns the check: the active case builds nothing and the inactive case builds
        // the effect.
        mBoardScene->setGame(mGame);
        EXPECT_EQ(mBoardScene->mEndEffectPuppet != nullptr, status == cGameInactive);
    }
    ASSERT_NE(mBoardScene->mEndEffectPuppet, nullptr);
    EXPECT_FALSE(mBoardScene->mEndEffectPuppet->getIsVisible());
    // The fixture's TearDown also unbinds, so unbinding here twice is harmless to the test.
    mBoardScene->setGame(nullptr);
}

namespace {

using ShippedEndOfGameTest = ShippedSceneTest;

} // namespace

TEST_F(ShippedEndOfGameTest, TheShippedContentHasEveryEffectAndText) {
    // A fresh game, initialised with init(0), is bound so the shipped content is loaded against a
    // real game.
    mGame = new Game();
    ASSERT_TRUE(mGame->init(0));
    mGame->mCurrentPlayer = 0;
    mBoardScene->setGame(mGame);
    // Each outcome combination the game shows must load an effect and a text puppet whose puppet
    // data resolves to non-null.
    for (const auto& [victory, challenge, tutorial] :
         {std::tuple(true, false, true), std::tuple(true, true, false),
          std::tuple(true, false, false), std::tuple(false, false, false)}) {
        mBoardScene->playEndOfGameEffect(victory, challenge, tutorial);
        ASSERT_NE(mBoardScene->mEndEffectPuppet, nullptr);
        ASSERT_NE(mBoardScene->mEndEffectText, nullptr);
        EXPECT_NE(mBoardScene->mEndEffectText->getPuppet(), nullptr);
    }
    mBoardScene->setGame(nullptr);
}
