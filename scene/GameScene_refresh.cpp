// The HUD kept in step with the bound game: which turn buttons show and
// pulse, the action-point gems, the rack and chest around a replay, the
// turn's start and the game's chat read mark.

#include "scene/GameScene.h"

#include "scene/ShellServices.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/HeaderTextStyle.h"

#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/settings/SettingsManager.h"
#include "puppet/PuppetInstance.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosEntityGridLink.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionMove.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <boost/thread/recursive_mutex.hpp>

#include <mutex>

using namespace cocos2d;

namespace {

// Pulses run "for ever": until the next refresh stops them.
constexpr unsigned cPulseRepeats = 100000;

// Visibility setter that ignores null, for HUD nodes that may be absent.
void setVisible(CCNode* node, bool visible) {
    if (node != nullptr)
        node->setIsVisible(visible);
}

void enable(Button* button) {
    // Only a disabled button is redrawn as released. An enabled one is left as it is. The button
    // must not be null.
    if (button->mDisabled) {
        button->mDisabled = false;
        button->showReleased();
    }
}

// The current player's rack and the chest in use (the player's own with
// split chests, else the shared one) shown or hidden with their tiles.
void showTurnGrids(Game& game, bool shown) {
    // With split chests each player has a chest, else the game's shared one is used.
    Player* player = game.getCurrentPlayer();
    TileChest* chest =
        SettingsManager::instance().mSplitTileChest ? player->mTileChest : game.mTileChest;
    for (EntityGrid* grid :
         {static_cast<EntityGrid*>(player->mTileRack), static_cast<EntityGrid*>(chest)}) {
        // A null rack or chest is skipped, so one missing grid still lets the other change.
        if (grid == nullptr)
            continue;
        grid->setViewHidden(!shown);
        // Only grids linked to a CocosEntityGridLink get their entity views refreshed. Any other
        // grid only gets the hidden flag.
        if (auto* view = dynamic_cast<CocosEntityGridLink*>(grid->getLink()))
            view->refreshEntities(shown);
    }
}

} // namespace

void GameScene::refreshTurnButtons() {
    if (!mHighlightSubmit)
        return; // a tutorial has hidden Submit
    // Pulse is set only in the local-turn branch, when the current player has 0 action points
    // left.
    bool pulse = false;
    Game* game = mGame;
    // The record and the list's counts are the service's: read under its lock
    // (an accepted drop refreshes the buttons from the touch that made it).
    const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    const Player* current = game != nullptr ? game->getCurrentPlayer() : nullptr;
    const PlayerRecord* record = game != nullptr ? game->getCurrentPlayerRecord() : nullptr;
    // An online game needs the current player's record. A local game goes on without one.
    // Otherwise the three buttons keep their state, while the overlays below are still reset with
    // pulse false.
    if (current != nullptr && (record != nullptr || game->isLocalGame())) {
        const bool localTurn = game->isLocalTurn();
        // Two seats on one screen may pass a turn with no action in it.
        const bool mayPass = game->canUndo() || (isHotSeat() && !game->isReplaying() &&
                                                 (game->mFlags & cGameTurnFinished) == 0);
        // Hot seat after the end, with an end the shell still has to show: Submit then passes the
        // device to the other seat (see onSubmitButton), and Rematch is offered with it.
        const bool handOver = isHotSeat() && game->mGameOver && shellServices().hotSeatEndToShow();
        // Example: a local turn in a running game where canUndo is true shows an enabled Submit
        // and hides Rematch and Next Game.
        if (localTurn && ((!game->mGameOver && mayPass) || handOver)) {
            enable(mSubmitButton);
            mSubmitButton->setIsVisible(true);
            if (handOver)
                enable(mRematchButton);
            mRematchButton->setIsVisible(handOver);
            mNextGameButton->setIsVisible(false);
            pulse = current->mActionPoints == 0;
        } else {
            // It is the opponent's turn here while another game waits on the player: Next Game
            // replaces Submit.
            const bool waiting = !localTurn && gamesList().countGamesInState(cMyTurn) >= 1;
            // Online games offer a rematch once over, or once the record's status is neither
            // active nor no-status. Local games offer one only in hot seat after the end.
            const bool rematch =
                (!game->isLocalGame() || (isHotSeat() && game->mGameOver)) &&
                (game->mGameOver || (record != nullptr && record->mStatus != cGameActive &&
                                     record->mStatus != cGameNoStatus));
            if (rematch)
                enable(mRematchButton);
            mRematchButton->setIsVisible(rematch);
            if (waiting) {
                mSubmitButton->setIsVisible(false);
                mNextGameButton->setIsVisible(true);
                enable(mNextGameButton);
            } else {
                // Next Game goes with the last waiting game: shown before,
                // it would stay over a disabled Submit and open nothing.
                mNextGameButton->setIsVisible(false);
                // Submit stays visible but disabled.
                mSubmitButton->setEnabled(false);
                mSubmitButton->setIsVisible(true);
            }
        }
    }
    // The submit overlay pulses between 255 and 127 with a 1 s period. 100000 repeats last about
    // 27.8 hours.
    if (mSubmitOverlay != nullptr) {
        mSubmitOverlay->stopAllActions();
        if (pulse) {
            mSubmitOverlay->runAction(CCSequence::actions(
                CCShow::action(), CCRepeat::actionWithAction(
                                      CCSequence::actions(CCFadeTo::actionWithDuration(0.5f, 255),
                                                          CCFadeTo::actionWithDuration(0.5f, 127)),
                                      cPulseRepeats)));
        } else {
            mSubmitOverlay->setIsVisible(false);
        }
    }
    if (mRematchOverlay != nullptr) {
        mRematchOverlay->stopAllActions();
        // Reads the Rematch visibility just set, or the earlier one when the branches above were
        // skipped. The overlay waits 3 s at opacity 0, fades in over 1 s, then pulses with a 1.6 s
        // period.
        if (mRematchButton->getIsVisible()) {
            mRematchOverlay->setOpacity(0);
            mRematchOverlay->runAction(CCSequence::actions(
                CCDelayTime::actionWithDuration(3.0f), CCShow::action(),
                CCFadeTo::actionWithDuration(1.0f, 255),
                CCRepeat::actionWithAction(
                    CCSequence::actions(CCFadeTo::actionWithDuration(0.8f, 127),
                                        CCFadeTo::actionWithDuration(0.8f, 255)),
                    cPulseRepeats)));
        } else {
            mRematchOverlay->setIsVisible(false);
        }
    }
}

void GameScene::refreshActionPoints() {
    // Reads the global current game, not mGame.
    Game* game = gCurrentGame;
    const Player* current = game != nullptr ? game->getCurrentPlayer() : nullptr;
    // Nothing changes when mHighlightReset is false or there is no current player.
    if (current == nullptr || !mHighlightReset)
        return;
    mActionPointsButton->setIsVisible(!game->mGameOver);
    if (mActionPointsArrow != nullptr)
        mActionPointsArrow->setOpacity(game->canUndo() ? 255 : 0);
    int32_t shown = 0;
    for (size_t i = 0; i < mActionPointGems.size(); ++i) {
        CCSprite* gem = mActionPointGems[i];
        // Gems below the action-point count are shown, and newly shown ones pop from scale 2 to 1,
        // each 0.15 s after the last. Example: 3 points with gem 0 already visible start gem 1 at
        // once and gem 2 after 0.15 s.
        if (int32_t(i) < current->mActionPoints) {
            // A gem already visible keeps its state and does not add to the stagger.
            if (gem->getIsVisible())
                continue;
            gem->stopAllActions();
            gem->setScale(2.0f);
            gem->setOpacity(255);
            gem->runAction(CCSequence::actions(
                CCDelayTime::actionWithDuration(0.15f * float(shown)), CCShow::action(),
                CCEaseIn::actionWithAction(CCScaleTo::actionWithDuration(0.25f, 1.0f), 2.0f)));
            ++shown;
        } else {
            // A gem at or above the count grows to 2, waits, fades over 0.2 s and hides. The
            // sequence is restarted on every refresh.
            gem->stopAllActions();
            gem->runAction(CCSequence::actions(
                CCScaleTo::actionWithDuration(0.1f, 2.0f), CCDelayTime::actionWithDuration(0.1f),
                CCFadeTo::actionWithDuration(0.2f, 0), CCHide::action()));
        }
    }
    // The submit pulse depends on the action points just shown.
    refreshTurnButtons();
}

// Sets up the replay layout: hides the rack, chest, turn buttons and end effect, and shows the
// replay bar. Skip is offered only while the game is not over.
void GameScene::hideTurnControls() {
    Game* game = gCurrentGame;
    if (game == nullptr || game->getCurrentPlayer() == nullptr)
        return;
    showTurnGrids(*game, false);
    setVisible(mSubmitButton, false);
    setVisible(mRematchButton, false);
    if (mRematchOverlay != nullptr) {
        mRematchOverlay->stopAllActions();
        mRematchOverlay->setIsVisible(false);
    }
    setVisible(mNextGameButton, false);
    setVisible(mActionPointsButton, false);
    if (mEndEffectPuppet != nullptr) {
        mEndEffectPuppet->stopAllActions();
        mEndEffectPuppet->setIsVisible(false);
        mEndEffectPuppet->stopSounds();
    }
    setVisible(mReplayBar, true);
    setVisible(mReplaySkipButton, !game->mGameOver);
    mDragTooltipEntity = nullptr;
}

// Undoes hideTurnControls for a live turn, then refreshes health, buttons and crystal debuffs.
void GameScene::onTurnStarted() {
    Game* game = mGame;
    const Player* current = game != nullptr ? game->getCurrentPlayer() : nullptr;
    if (current == nullptr)
        return;
    showTurnGrids(*game, true);
    refreshPlayerHealth();
    refreshTurnButtons();
    refreshCrystalDebuffs(0.0f);
    setVisible(mActionPointsButton, !game->mGameOver);
    setVisible(mReplayBar, false);
    setVisible(mReplaySkipButton, false);
    // A finished game opens its summary here as soon as the turn starts.
    showEndIfFinished();
    // Example: with 3 points per turn, a player starting with 4 sees the bonus notice.
    if (current->mActionPoints > SettingsManager::instance().mActionPointsPerTurn)
        showBonusActionNotice();
    mDragTooltipEntity = nullptr;
}

void GameScene::showEndIfFinished() {
    Game* game = mGame;
    if (game == nullptr || game->getCurrentPlayer() == nullptr)
        return;
    // The game's own flag is checked first. The record, read under the lock, is only asked when
    // that flag is false.
    bool complete = game->mGameOver;
    if (!complete) {
        std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        const GameRecord* record = game->getGameRecord();
        complete = record != nullptr && record->mIsComplete;
    }
    if (complete)
        showEndOfGameSummary(game->isCurrentPlayerWinner(), false);
}

void GameScene::showBonusActionNotice() {
    // The banner slides from x=-300 to 150 at y=80 while fading in over 0.2 s, stays 3 s, slides
    // back out, then removeEffectNode removes it. Total 3.4 s.
    const DropShadowInfo shadow = headerTextShadow();
    const OutlineFillInfo outline = headerTextOutline();
    CCLabelTTF* notice =
        CCLabelTTF::labelWithString(localizedCString("Bonus Action for going second!"),
                                    getHeaderFontName(), 30.0f, &shadow, &outline);
    addChild(notice, 1000);
    notice->setPosition(CCPoint(-300, 80));
    notice->setOpacity(0);
    notice->runAction(CCSequence::actions(
        CCSpawn::actions(CCMoveTo::actionWithDuration(0.2f, CCPoint(150, 80)),
                         CCFadeIn::actionWithDuration(0.2f)),
        CCDelayTime::actionWithDuration(3.0f),
        CCSpawn::actions(CCMoveTo::actionWithDuration(0.2f, CCPoint(-300, 80)),
                         CCFadeOut::actionWithDuration(0.2f)),
        CCCallFuncN::actionWithTarget(this, callfuncN_selector(GameScene::removeEffectNode))));
    addEffectNode(notice);
}

void GameScene::markChatRead() {
    // The lock is taken before mGame is read, and the record is looked up by game ID in the games
    // list.
    std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    if (mGame == nullptr || mGame->getCurrentPlayer() == nullptr)
        return;
    GameRecord* record = gamesList().findGame(mGame->mGameID);
    if (record == nullptr)
        return;
    // The local player is found by the list's nickname. When getPlayer gives null, no count
    // changes.
    if (PlayerRecord* local = record->getPlayer(record->findPlayerIndex(gamesList().getNickname())))
        local->mNewChatCount = 0;
}

void GameScene::onGamesListChanged() {
    // Only online games outside a replay react to list changes.
    if (mGame == nullptr || mGame->isLocalGame() || mGame->isReplaying())
        return;
    refreshTurnButtons();
}

void GameScene::hideScoreTally() {
    if (mScoreTallyBackground == nullptr || mScoreTallyLabel == nullptr)
        return;
    // The count resets and the background hides. The label's own visibility is not touched.
    mScoreTallyCount = 0;
    mScoreTallyBackground->setIsVisible(false);
}
