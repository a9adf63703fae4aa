/*
 * Attaches the game's cocos views and takes them away again. linkAt links the game's own node,
 * then the shared chest, each player and the board, and then either registers the game as a
 * swallowing touch delegate or, when relinking without touch, replays the queued score flyouts and
 * the last-turn notice. unlink undoes this in reverse, each grid dropping its view before the game
 * drops its own. Two lists kept in the game outlive the views: queued flyouts stay until their
 * entity has a view again, and the ids of newly drawn rack tiles are used to make those tiles
 * transparent again.
 */
#include "rules/game/Game.h"

#include "rules/entity/Entity.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileChest.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/SceneServices.h"

#include "content/settings/SettingsManager.h"
#include "scene/sound/SoundPlayback.h"

#include "platform/engine/CCNode.h"
#include "platform/engine/CCProtocols.h"
#include "platform/engine/CCTouchDispatcher.h"

#include <string>

using cocos2d::CCPoint;
using cocos2d::CCSize;

namespace {

// Touch priority of a game's registration; it swallows the touches it claims.
constexpr int cGameTouchPriority = 3;

// The notice that the opponent reached the score to win.
std::string lastTurnNotice(const GameRecord* record, int32_t currentPlayer) {
    // The opponent is the other of players 0 and 1. With no record, or no record of that player,
    // the name is empty and the text starts with the line break; with scoreToWin 100 it reads
    // "<name>\nreached 100 points!\nYou get one last turn!".
    const PlayerRecord* other =
        record != nullptr ? record->getPlayer(currentPlayer == 0 ? 1 : 0) : nullptr;
    return (other != nullptr ? other->mName : std::string()) + "\nreached " +
           std::to_string(SettingsManager::instance().mScoreToWin) +
           " points!\nYou get one last turn!";
}

} // namespace

// False only when the game's own node fails to link; failures of the chest, players or board still
// link the rest and make the result false.
bool Game::linkAt(const CCPoint& position, bool registerTouch) {
    if (!link(position, CCSize(0.0f, 0.0f)))
        return false;
    bool linked = true;
    if (mTileChest != nullptr)
        linked = mTileChest->linkAt(CCPoint(25.0f, 25.0f)) && linked;
    for (Player* player : mPlayers) {
        linked = player->linkAt(CCPoint(0.0f, 0.0f)) && linked;
        // Runs after each player links, so rack tiles recorded as new are transparent once their
        // views exist, matching the opacity 0 refillRack gives a tile when it draws it.
        hideNewRackTiles();
    }
    if (mGameBoard != nullptr) {
        const CCPoint at =
            sceneServices().layoutMode() == 2 ? CCPoint(23.0f, 89.0f) : CCPoint(6.0f, 54.0f);
        linked = mGameBoard->linkAt(at) && linked;
    }
    // A relink without touch, such as undo's relink after a reload, shows what the reload left
    // pending: queued flyouts and, on the current player's last turn, the notice.
    if (!registerTouch) {
        showScoreFlyouts();
        const Player* current = getCurrentPlayer();
        if (current != nullptr && current->mLastTurn && gGameScene != nullptr)
            gGameScene->showTurnNotice(lastTurnNotice(getGameRecord(), mCurrentPlayer));
    } else {
        cocos2d::CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(
            this, cGameTouchPriority, true);
    }
    return linked;
}

// Undo calls this with removeTouch false, so the game's touch registration survives the reload;
// only the views go.
void Game::unlink(bool removeTouch) {
    fadeOutPonderSound();
    if (removeTouch)
        cocos2d::CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    // The touched entity is forgotten together with the views.
    mTouchEntity = nullptr;
    if (mTileChest != nullptr)
        mTileChest->unlink();
    if (mGameBoard != nullptr)
        mGameBoard->unlink();
    for (Player* player : mPlayers)
        player->unlink();
    CocosLinkageDelegate::unlink();
}

void Game::showScoreFlyouts() {
    // Walks backwards so that erasing an entry does not shift entries not yet visited. An entity
    // at (100, 200) gets its flyout at (100, 150). With no scene the entries are still erased,
    // unshown.
    for (size_t i = mScoreFlyouts.size(); i-- > 0;) {
        const ScoreFlyoutInfo& flyout = *mScoreFlyouts[i];
        const Entity* entity = getEntity(flyout.mEntityId);
        if (entity == nullptr || !entity->hasLink())
            continue;
        if (gGameScene != nullptr) {
            const CCPoint at = entity->getViewPosition();
            gGameScene->showScoreFlyout(flyout.mPoints, CCPoint(at.x, at.y - 50.0f), 0.0f, true,
                                        flyout.mScale);
        }
        // The entry shown goes; those without views wait for theirs.
        mScoreFlyouts.erase(mScoreFlyouts.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The awards raised the current player's score: its banner (label 0,
    // the local one) recomputes its text.
    if (gGameScene != nullptr)
        gGameScene->setPlayerHealthText(mCurrentPlayer, 0, -1);
}

// The list is not cleared here; tiles that have since left the rack keep whatever opacity they
// have.
void Game::hideNewRackTiles() {
    for (int32_t id : mNewRackTileIds) {
        const Entity* entity = getEntity(id);
        if (entity == nullptr || entity->mState != cStateOnTileRack)
            continue;
        const CocosEntityLink* view = entity->getEntityLink();
        cocos2d::CCNode* node = view != nullptr ? view->getMainNode() : nullptr;
        if (cocos2d::CCRGBAProtocol* colored = cocos2d::ccRGBAProtocolOf(node))
            colored->setOpacity(0);
    }
}
