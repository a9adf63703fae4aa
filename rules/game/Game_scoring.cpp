// Game: the premium-square sums that scoring and the attack rules read, and
// adding score. A "living board unit" is an entity on the game board that is
// neither knocked out nor dead.

#include "rules/game/Game.h"

#include "rules/entity/Entity.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/PremiumTileInfo.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The board's premium squares; null when there is no board or its layout
// has none.
const PremiumTileInfo* premiumSquares(const GameBoard* board) {
    return board != nullptr ? board->getPremiumSquares() : nullptr;
}

// Calls visit(unit) for each living board unit, in slot order.
template <class Visit> void forEachLivingUnit(const GameBoard& board, Visit visit) {
    // The proto test lets visitors read getProto() without checking it again, as
    // getVictoryDamageModifier does.
    for (int32_t i = 0; i < board.getSlotCount(); ++i) {
        const Entity* unit = board.getEntityAtIndex(i);
        if (unit != nullptr && unit->isAlive() && unit->getProto() != nullptr)
            visit(*unit);
    }
}

} // namespace

// Starts from 1, and each living unit of the player on a premium square folds its multiplier bonus
// in through applyBonusAt. With no premium squares the result is 1.
int32_t Game::getScoreMultiplier(int32_t player) const {
    const PremiumTileInfo* squares = premiumSquares(mGameBoard);
    if (squares == nullptr)
        return 1;
    int32_t multiplier = 1;
    forEachLivingUnit(*mGameBoard, [&](const Entity& unit) {
        if (unit.mOwner == player)
            squares->applyBonusAt(unit.mSlot.x, unit.mSlot.y, cPremiumScoreMultiplier, multiplier,
                                  1.0f);
    });
    return multiplier;
}

int32_t Game::getVictoryDamageModifier(int32_t player) const {
    const PremiumTileInfo* squares = premiumSquares(mGameBoard);
    if (squares == nullptr)
        return 1;
    // Starts from 0. The player's own units apply the add bonus and the other side's units apply
    // the subtract bonus, each scaled by its proto's mPremiumBonus.
    int32_t modifier = 0;
    forEachLivingUnit(*mGameBoard, [&](const Entity& unit) {
        const int32_t type =
            unit.mOwner == player ? cPremiumVictoryDamageAdd : cPremiumVictoryDamageSubtract;
        squares->applyBonusAt(unit.mSlot.x, unit.mSlot.y, type, modifier,
                              unit.getProto()->mPremiumBonus);
    });
    return modifier;
}

void Game::addScore(int32_t player, int32_t points) {
    Player* scorer = getPlayer(player);
    // An unknown player or 0 points changes nothing, and then the banner is not refreshed.
    if (scorer == nullptr || points == 0)
        return;
    scorer->mScore += points;
    refreshBannerText(player);
}

void Game::refreshBannerText(int32_t player) const {
    // The second argument is 0 for the current player's banner and 1 for the other's.
    if (gGameScene != nullptr && getPlayer(player) != nullptr)
        gGameScene->setPlayerHealthText(player, player == mCurrentPlayer ? 0 : 1, -1);
}

void Game::awardTurnStartScore() {
    // A snapshot that undo reloads holds this turn's award already.
    if (std::exchange(mSkipTurnStartScore, false))
        return;
    Player* player = getCurrentPlayer();
    const PremiumTileInfo* squares = premiumSquares(mGameBoard);
    if (player == nullptr || SettingsManager::instance().mScoreToWin == 0 || squares == nullptr)
        return;
    const int32_t multiplier = getScoreMultiplier(mCurrentPlayer);
    std::vector<const Entity*> units;
    forEachLivingUnit(*mGameBoard, [&](const Entity& unit) {
        if (unit.mOwner == mCurrentPlayer)
            units.push_back(&unit);
    });
    // Sorting by id fixes the order of the flyouts and their delays, whatever the slots are.
    std::sort(units.begin(), units.end(),
              [](const Entity* a, const Entity* b) { return a->mId < b->mId; });
    int32_t total = 0;
    int32_t awards = 0;
    for (const Entity* unit : units) {
        int32_t amount = 0;
        squares->applyBonusAt(unit->mSlot.x, unit->mSlot.y, cPremiumScore, amount, 1.0f);
        if (amount <= 0)
            continue;
        // For example, a bonus of 2 with a multiplier of 3 gives 6 points.
        const int32_t points = amount * multiplier;
        total += points;
        // Each award is queued with a delay of 1.0 + 0.15 per earlier award, so the second starts
        // at 1.15. The flyouts are only queued here.
        mScoreFlyouts.push_back(std::make_unique<ScoreFlyoutInfo>(
            ScoreFlyoutInfo{points, unit->mId, 1.0f + 0.15f * static_cast<float>(awards++)}));
    }
    // The score is raised once, by the sum of all awards.
    if (total > 0)
        player->mScore += total;
}
