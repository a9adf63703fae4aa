// The board program in a window of its own on the display the environment
// names (run under Xvfb), its input put on SDL's event queue: a hot-seat
// game played to its end, the end shown to both seats, and a rematch; Esc
// on the Settings menu and on the questions; the window's title.

#include "BoardPlaySupport.h"

#include "puppet/PuppetInstance.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/GameBoard.h"
#include "scene/SettingsLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"

#include "platform/render/CCLabelTTF.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

int32_t distance(const GridSlot& a, const GridSlot& b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

} // namespace

class BoardWindowTest : public BoardPlayTest {
protected:
    BoardWindowTest() {
        mInWindow = true;
        // Near the end of a self-played game that the first player wins
        // with the attacks open to it.
        mSeed = 7;
        mTurns = 142;
    }

    // The drop a player bent on winning makes: an attack, else the move
    // closest to an enemy, else a deploy; false when none is left.
    bool bestDrop(SelfPlay::Drop& best) {
        Game& playing = *game();
        int32_t bestScore = INT_MAX;
        for (const SelfPlay::Drop& drop : SelfPlay::legalDrops(playing)) {
            if (drop.mGridType != cGridGameBoard)
                continue;
            int32_t score = INT_MAX - 1;
            if (drop.mKind == cActionAttack) {
                score = 0;
            } else if (drop.mKind == cActionMove) {
                score = 1000;
                for (const Entity* enemy : playing.mEntities)
                    if (enemy->mOwner != playing.mCurrentPlayer && enemy->mOwner >= 0 &&
                        enemy->mGrid == playing.mGameBoard)
                        score = std::min(score, 1 + distance(enemy->mSlot, GridSlot(drop.mX, drop.mY)));
            } else if (drop.mKind == cActionDeploy) {
                score = 2000;
            } else {
                continue;
            }
            if (score < bestScore) {
                bestScore = score;
                best = drop;
            }
        }
        return bestScore != INT_MAX;
    }

    // The turn's drops, made with the mouse.
    void playTurn() {
        for (int32_t made = 0; made < 8; ++made) {
            Game* playing = game();
            SelfPlay::Drop drop{};
            if (playing->mGameOver || !bestDrop(drop))
                return;
            Entity* entity = playing->getEntity(drop.mEntityId);
            const size_t before = playing->mCommands.size();
            const cocos2d::CCPoint to = squarePoint(drop.mGridType, entity->mOwner, GridSlot(drop.mX, drop.mY));
            const Player* opponent = playing->getPlayer(playing->mCurrentPlayer == 0 ? 1 : 0);
            const int32_t health = opponent->getVictoryHealth();
            const std::string shown = scene()->mOpponentHealthLabel->getString();
            drag(viewPoint(*entity), to, false);
            mouse(SDL_MOUSEBUTTONUP, to);
            frames(2);
            if (playing->mCommands.size() == before)
                return;
            // A hit on a crystal: the banner's percentage changes with its
            // bar, when the hit lands, not at the drop.
            const bool hurt = opponent->getVictoryHealth() < health;
            if (hurt) {
                EXPECT_EQ(std::string(scene()->mOpponentHealthLabel->getString()), shown)
                    << "at the drop";
            }
            frames(98);
            if (hurt && !playing->mGameOver) {
                EXPECT_NE(std::string(scene()->mOpponentHealthLabel->getString()), shown)
                    << "after the hit: " << health << " to " << opponent->getVictoryHealth() << " of "
                    << opponent->getVictoryMaxHealth();
                ++mCrystalHits;
            }
        }
    }

    int32_t mCrystalHits = 0;

    // GO, then OK on the confirmation it opens.
    void submit() {
        clickButton(scene()->mSubmitButton);
        frames(10);
        auto* confirm = shownLayer<ConfirmLayer>();
        ASSERT_NE(confirm, nullptr) << "GO asks first";
        frames(150); // past the unspent action points' warning
        clickButton(confirm->getOkButton());
        frames(60);
    }
};

TEST_F(BoardWindowTest, AWholeGameEndsForBothSeatsAndARematchBegins) {
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "a window on the display";
    ASSERT_NE(mApp->view()->getWindow(), nullptr);
    EXPECT_NE(SDL_GetWindowFlags(mApp->view()->getWindow()) & SDL_WINDOW_SHOWN, 0u);

    for (int32_t turn = 0; turn < 12 && !game()->mGameOver; ++turn) {
        const std::string when = "turn " + std::to_string(game()->mTurnCount);
        expectRacksOfTheirCivs(*game(), when, false);
        playTurn();
        Game* before = game();
        submit();
        ASSERT_NE(game(), before) << when << ": GO did not pass";
        frames(60);
    }
    ASSERT_TRUE(game()->mGameOver) << "the game did not end";
    EXPECT_GT(mCrystalHits, 0) << "no hit on a crystal was seen landing";
    const int32_t winner = mApp->winner();
    ASSERT_GE(winner, 0);
    const int32_t loser = winner == 0 ? 1 : 0;

    // The seat that lost sees the end first, then hands the screen over.
    EXPECT_EQ(game()->mCurrentPlayer, loser);
    frames(120);
    EXPECT_TRUE(mApp->endShownTo(loser));
    EXPECT_FALSE(mApp->endShownTo(winner));
    ASSERT_NE(scene()->mEndEffectPuppet, nullptr);
    EXPECT_TRUE(scene()->mEndEffectPuppet->getIsVisible());
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-window-end-loser.png"));
    ASSERT_TRUE(scene()->mSubmitButton->getIsVisible());
    EXPECT_FALSE(scene()->mSubmitButton->mDisabled) << "GO hands the screen to the winner";
    clickButton(scene()->mSubmitButton);
    frames(120);
    EXPECT_EQ(game()->mCurrentPlayer, winner);
    EXPECT_TRUE(mApp->endShownTo(winner));
    ASSERT_NE(scene()->mEndEffectPuppet, nullptr);
    EXPECT_TRUE(scene()->mEndEffectPuppet->getIsVisible());
    EXPECT_TRUE(mApp->view()->saveScreenshot("board-window-end-winner.png"));
    EXPECT_TRUE(scene()->mSubmitButton->mDisabled) << "both seats have seen the end";

    // Rematch: a new game of the same civs.
    const std::array<int32_t, 2> civs{game()->getPlayer(0)->mCivId, game()->getPlayer(1)->mCivId};
    ASSERT_TRUE(scene()->mRematchButton->getIsVisible());
    clickButton(scene()->mRematchButton);
    frames(60);
    EXPECT_EQ(mApp->gamesStarted(), 2);
    EXPECT_FALSE(game()->mGameOver);
    EXPECT_EQ(game()->mCurrentPlayer, 0);
    EXPECT_EQ(game()->getPlayer(0)->mCivId, civs[0]);
    EXPECT_EQ(game()->getPlayer(1)->mCivId, civs[1]);
    expectRacksOfTheirCivs(*game(), "the rematch");
    EXPECT_FALSE(mApp->endShownTo(0));
    EXPECT_FALSE(mApp->endShownTo(1));
}

// A game just begun, in the window.
class BoardWindowKeysTest : public BoardPlayTest {
protected:
    BoardWindowKeysTest() { mInWindow = true; }
};

TEST_F(BoardWindowKeysTest, EscClosesTheSettingsMenuAndTheBoardAnswersAgain) {
    for (int round = 0; round < 2; ++round) {
        const std::string when = "round " + std::to_string(round);
        clickButton(scene()->mSettingsButton);
        frames(30);
        ASSERT_NE(shownLayer<SettingsLayer>(), nullptr) << when << ": Settings opens";
        key(SDLK_ESCAPE);
        // A second Esc while the menu fades does no harm.
        key(SDLK_ESCAPE);
        frames(30);
        EXPECT_EQ(shownLayer<SettingsLayer>(), nullptr) << when << ": Esc closes Settings";
    }

    // The menu's touch catcher is gone with it: a tap lifts a tile again.
    Entity* tile = spriteRackTile();
    ASSERT_NE(tile, nullptr);
    click(viewPoint(*tile));
    frames(30);
    EXPECT_TRUE(tile->mDragging) << "the board takes the tap once Settings is closed";
    key(SDLK_ESCAPE);
    frames(30);
    EXPECT_FALSE(tile->mDragging) << "Esc still puts a lifted tile back";
}

// Esc answers a question as its Cancel does: GO's and Resign's, each
// asked again after it; the turn and the game go on, and the board takes
// a tap again. The window carries the program's title.
TEST_F(BoardWindowKeysTest, EscCancelsTheGoAndResignQuestionsInATitledWindow) {
    EXPECT_STREQ(SDL_GetWindowTitle(mApp->view()->getWindow()), "Tarnwick Board");
    Game* first = game();
    for (int round = 0; round < 2; ++round) {
        const std::string when = "round " + std::to_string(round);
        clickButton(scene()->mSubmitButton);
        frames(10);
        ASSERT_NE(shownLayer<ConfirmLayer>(), nullptr) << when << ": GO asks first";
        key(SDLK_ESCAPE);
        key(SDLK_ESCAPE); // during the fade: nothing more
        frames(30);
        EXPECT_EQ(shownLayer<ConfirmLayer>(), nullptr) << when << ": Esc cancels GO's question";
        EXPECT_EQ(game(), first) << when << ": the turn was passed";

        clickButton(scene()->mSettingsButton);
        frames(30);
        cocos2d::CCNode* resign = settingsItem("Resign");
        ASSERT_NE(resign, nullptr) << "Settings offers Resign";
        clickButton(resign);
        frames(30);
        ASSERT_NE(shownLayer<ConfirmLayer>(), nullptr) << when << ": Resign asks first";
        key(SDLK_ESCAPE);
        frames(30);
        EXPECT_EQ(shownLayer<ConfirmLayer>(), nullptr) << when << ": Esc cancels Resign's question";
        EXPECT_FALSE(game()->mGameOver) << when << ": the seat resigned";
    }
    Entity* tile = spriteRackTile();
    ASSERT_NE(tile, nullptr);
    click(viewPoint(*tile));
    frames(30);
    EXPECT_TRUE(tile->mDragging) << "the board takes the tap once the questions are gone";
}
