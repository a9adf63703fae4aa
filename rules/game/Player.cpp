/*
 * Implements one side of a game: the grids it owns (rack, graveyard and, with split chests, its
 * own chest), linking their views, taking a civ, spending action points while notifying the scene,
 * and the unit counts and victory-health sums that Game::getWinner and the attrition check read.
 * Victory health is summed over the entities listed in mVictoryUnitIds, and damage to that pool is
 * shared among the standing ones and recorded in the game's executing action. The split-chest
 * setting decides whether the player's own chest is linked and counted.
 */
#include "rules/game/Player.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"
#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/PuzzleScript.h"
#include "rules/seams/SceneServices.h"

#include "content/settings/SettingsManager.h"

#include "platform/engine/CCDirector.h"

#include <algorithm>

using cocos2d::CCPoint;

namespace {

// Read on every call, so each count and link follows the setting current at the time.
bool splitTileChest() {
    return SettingsManager::instance().mSplitTileChest;
}

} // namespace

Player::Player(Game* game, int32_t index) : mGame(game), mIndex(index) {}

// The grids lose their views before they are freed; any of the three may be null.
Player::~Player() {
    unlink();
    delete mTileRack;
    delete mGraveyard;
    delete mTileChest;
}

// Only the current player links its rack and chest; any other player links just its own node and
// reports true.
bool Player::linkAt(const CCPoint& position) {
    if (!link(position, cocos2d::CCSize(0.0f, 0.0f)))
        return false;
    if (mGame == nullptr || mGame->getCurrentPlayer() != this)
        return true;
    if (gGameScene != nullptr)
        gGameScene->refreshPlayerBanners();
    bool linked = true;
    if (mTileRack != nullptr) {
        // Centres the rack horizontally with an 8-point shift: a window 480 wide puts it at x 248;
        // without a director the width counts as 0, giving x 8.
        const float width = cocos2d::CCDirector::hasSharedDirector()
                                ? cocos2d::CCDirector::sharedDirector()->getWinSize().width
                                : 0.0f;
        linked = mTileRack->linkAt(CCPoint(width / 2.0f + 8.0f, 21.0f)) && linked;
    }
    // The same position Game::linkAt gives the shared chest.
    if (splitTileChest() && mTileChest != nullptr)
        linked = mTileChest->linkAt(CCPoint(25.0f, 25.0f)) && linked;
    return linked;
}

void Player::unlink() {
    if (mTileRack != nullptr)
        mTileRack->unlink();
    if (mTileChest != nullptr)
        mTileChest->unlink();
    CocosLinkageDelegate::unlink();
}

// Calling it again frees and replaces both grids, along with any tiles they held. Clearing
// mHasFinishedTurn lets refillRack record rack draws as new when the refill is not units-first,
// until finishTurn sets the flag.
bool Player::createGrids() {
    mHasFinishedTurn = false;
    delete mTileRack;
    mTileRack = new TileRack(mIndex, mGame);
    mTileRack->setSize(SettingsManager::instance().mTileRackWidth, 1);
    delete mGraveyard;
    mGraveyard = new Graveyard(mIndex, mGame);
    mGraveyard->setSize(1, 1);
    return true;
}

// An existing chest is kept with the tiles it holds.
bool Player::createTileChest() {
    if (mTileChest != nullptr)
        return true;
    mTileChest = new TileChest(mIndex, mGame);
    mTileChest->setSize(1, 1);
    TileChest::fill(mTileChest);
    return true;
}

// The id is checked against the settings before anything changes. With no game only the id is
// stored, since there are no entities to convert.
bool Player::setCiv(int32_t civId, bool keepEntities) {
    if (SettingsManager::instance().getCiv(civId) == nullptr)
        return false;
    mCivId = civId;
    if (keepEntities || mGame == nullptr)
        return true;
    for (Entity* entity : mGame->mEntities)
        if (entity->mOwner == mIndex)
            entity->applyCivVariant(civId);
    return true;
}

// The banners are refreshed only when this is the current player; a running puzzle script is told
// about any player's change.
void Player::addActionPoints(int32_t amount) {
    mActionPoints += amount;
    if (gGameScene == nullptr)
        return;
    // Health changes when the hits land, through the playback.
    if (mGame != nullptr && mGame->getCurrentPlayer() == this)
        gGameScene->refreshActionPoints();
    if (PuzzleScript* script = gGameScene->getPuzzleScript())
        script->onAPRemaining(this);
}

const EntityGrid* Player::board() const {
    return mGame != nullptr ? mGame->getGrid(cGridGameBoard, mIndex) : nullptr;
}

// Chest tiles have no owner (refillRack gives a tile its owner only when it leaves the chest), so
// the own chest is counted with owner -1. The tests short-circuit at the first grid holding a
// living unit.
bool Player::hasUnitsLeft() const {
    return EntityGrid::countLiving(mTileRack, mIndex, nullptr) ||
           EntityGrid::countLiving(board(), mIndex, nullptr) ||
           (splitTileChest() && EntityGrid::countLiving(mTileChest, -1, nullptr));
}

// countLiving adds to count on each call, so the three grids accumulate into one total.
int32_t Player::countRemainingUnits() const {
    int32_t count = 0;
    EntityGrid::countLiving(mTileRack, mIndex, &count);
    EntityGrid::countLiving(board(), mIndex, &count);
    if (splitTileChest())
        EntityGrid::countLiving(mTileChest, -1, &count);
    return count;
}

// Ids whose entity is missing add nothing. Victory units at 3 and 5 health give 8; getWinner
// treats a total below 1 as that player's defeat.
int32_t Player::getVictoryHealth() const {
    int32_t health = 0;
    for (int32_t id : mVictoryUnitIds)
        if (const Entity* entity = mGame != nullptr ? mGame->getEntity(id) : nullptr)
            health += entity->mHealth;
    return health;
}

int32_t Player::getVictoryMaxHealth() const {
    int32_t health = 0;
    for (int32_t id : mVictoryUnitIds)
        if (const Entity* entity = mGame != nullptr ? mGame->getEntity(id) : nullptr)
            health += entity->getMaxHealth();
    return health;
}

// Amounts below 1 do nothing. Seven damage over three standing units gives each 2 and drops the
// remaining 1; an amount below the number of standing units gives each a share of 0.
void Player::distributeVictoryDamage(int32_t amount) {
    if (amount < 1 || mGame == nullptr)
        return;
    auto standing = [this](int32_t id) {
        const Entity* entity = mGame->getEntity(id);
        return entity != nullptr && entity->mState != cStateDead &&
               entity->mState != cStateKnockedOut;
    };
    const auto living = static_cast<int32_t>(
        std::count_if(mVictoryUnitIds.begin(), mVictoryUnitIds.end(), standing));
    if (living == 0)
        return;
    // The shares are fixed before the hits: a unit that dies on the way
    // changes nothing for the others.
    const int32_t share = amount / living;
    for (int32_t id : mVictoryUnitIds) {
        // Checked again for each unit: once there is no executing action, the remaining units take
        // nothing.
        CandidateAction* action = mGame->mExecutingAction;
        if (action == nullptr)
            return;
        if (!standing(id))
            continue;
        Entity* entity = mGame->getEntity(id);
        ActionResultInfo* result = action->getOrCreateResult(id);
        // The result records the state and health fraction before and after the hit, with the
        // health change as the negative of what takeDamage reports.
        result->mInitialHealthFraction = entity->getHealthFraction();
        result->mInitialState = entity->mState;
        const int32_t dealt = entity->takeDamage(share, 0, 0);
        result->mFinalState = entity->mState;
        result->mFinalHealthFraction = entity->getHealthFraction();
        result->mHealthChange = -dealt;
    }
}
