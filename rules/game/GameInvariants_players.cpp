// The checks of each player (points, score, rack), the victory units and
// the game's end.

#include "rules/game/GameInvariantsFinder.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/GameBounds.h"
#include "rules/game/GameInvariants.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include "content/Preferences.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PreplacedEntity.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace invariants {

void Finder::checkPlayer(const Player& player) {
    const std::string name = playerName(player.mIndex);
    // Beyond a turn's points, a player gains one for each unit its
    // stomping units kill.
    int32_t most = mBounds.mTurnActionPoints;
    for (const Entity* entity : mGame.mEntities) {
        const ProtoEntity* proto = entity->getProto();
        if (proto != nullptr && proto->mAPForStomp && entity->mOwner == player.mIndex) {
            most += static_cast<int32_t>(mGame.mEntities.size());
            break;
        }
    }
    if (player.mActionPoints < 0 || player.mActionPoints > most)
        add(name + " has " + std::to_string(player.mActionPoints) + " action points");
    checkScore(player);
    if (mGame.mGameOver && player.mActionPoints != 0)
        add(name + " has action points in a game that is over");
    checkTurnPoints(player);
}

// A player scores only in its own turns, no more in each than the
// content and settings let a turn score (GameBounds).
void Finder::checkScore(const Player& player) {
    const int64_t most =
        std::min<int64_t>(mBounds.mostScore(mGame.mTurnCount), GameBounds::cMaxScore);
    if (player.mScore < 0)
        add(playerName(player.mIndex) + " has score " + std::to_string(player.mScore));
    else if (player.mScore > most)
        add(playerName(player.mIndex) + " has score " + std::to_string(player.mScore) +
            ", above the " + std::to_string(most) + " its turns can give");
}

// The player the game was opened for starts its turn with the turn's
// points, the first player's first turn with the first turn's (the
// second player has none before it); later in the turn, or after it, it
// has what its own recorded actions left of those, and a point for each
// unit stomped.
void Finder::checkTurnPoints(const Player& player) {
    if (player.mIndex != mGame.mCurrentPlayer || mGame.mGameOver || mGame.isLocalGame() ||
        mGame.mPuzzleIndex >= 0 || mGame.mPuzzleCategory >= 0)
        return;
    const SettingsManager& settings = SettingsManager::instance();
    int32_t firstTurn = settings.mActionPointsPerTurn;
    prefGetInt("Vellix_FirstTurnAP", firstTurn);
    const int32_t points = player.mActionPoints;
    // Before the first turn ends the second player has none yet.
    if (points == settings.mActionPointsPerTurn ||
        (mGame.mTurnCount == 1 && player.mIndex == 0 && points == firstTurn) ||
        (mGame.mTurnCount == 1 && player.mIndex != 0 && points == 0))
        return;
    int64_t spent = 0;
    int64_t stomps = 0;
    bool own = !mGame.mActions.empty();
    const auto kills = [&](const CandidateAction* action, const auto& self) -> void {
        if (action == nullptr)
            return;
        for (const ActionResultInfo* result : action->mResults)
            stomps += result != nullptr && result->mKilled ? 1 : 0;
        for (const CandidateAction* sub : action->mSubActions)
            self(sub, self);
    };
    for (const CandidateAction* action : mGame.mActions) {
        const Entity* source = action != nullptr ? mGame.getEntity(action->mSourceEntity) : nullptr;
        own = own && source != nullptr && source->mOwner == player.mIndex;
        spent += action != nullptr ? std::max(action->mActionPointCost, 0) : 0;
        kills(action, kills);
    }
    const int32_t start = mGame.mTurnCount == 1 && player.mIndex == 0
                              ? std::max(firstTurn, settings.mActionPointsPerTurn)
                              : settings.mActionPointsPerTurn;
    if (!own || points + spent > start + stomps)
        add(playerName(player.mIndex) + " has " + std::to_string(points) +
            " action points at its turn, not what its turn's actions left");
}

// A player's victory units are the crystals the board placed for it,
// each of that player and on the board (or, knocked out long enough, in
// its graveyard).
void Finder::checkVictoryUnits() {
    // Without victory pools the lists decide nothing (games saved before
    // players kept them have none).
    if (!SettingsManager::instance().mUseVictoryHealthPool)
        return;
    // Without its layout (content not loaded) what the board placed is
    // not known.
    const GameBoard* board = mGame.mGameBoard;
    if (board == nullptr || board->getProtoGameBoard() == nullptr)
        return;
    const std::vector<const PreplacedEntity*> victoryPieces = GameInvariants::victoryPieces(mGame);
    std::unordered_set<int32_t> listed;
    for (const Player* player : mGame.mPlayers) {
        const std::string name = playerName(player->mIndex);
        const auto placed = std::count_if(
            victoryPieces.begin(), victoryPieces.end(),
            [&](const PreplacedEntity* piece) { return piece->mPlayer == player->mIndex; });
        if (static_cast<size_t>(placed) != player->mVictoryUnitIds.size())
            add(name + " has " + std::to_string(player->mVictoryUnitIds.size()) +
                " victory units, not " + std::to_string(placed));
        std::vector<const PreplacedEntity*> own;
        for (const PreplacedEntity* piece : victoryPieces)
            if (piece->mPlayer == player->mIndex)
                own.push_back(piece);
        for (size_t k = 0; k < player->mVictoryUnitIds.size(); ++k) {
            const int32_t id = player->mVictoryUnitIds[k];
            const Entity* entity = mGame.getEntity(id);
            if (entity == nullptr || !listed.insert(id).second) {
                add(name + " lists victory unit " + std::to_string(id) + " twice");
                continue;
            }
            // A crystal, or the piece the layout gives the pool.
            const ProtoEntity* proto = entity->getProto();
            const bool piece =
                proto != nullptr &&
                (proto->mVictoryUnit ||
                 std::any_of(victoryPieces.begin(), victoryPieces.end(),
                             [&](const PreplacedEntity* p) { return p->mName == proto->mName; }));
            if (entity->mOwner != player->mIndex || !piece)
                add(name + "'s victory unit " + std::to_string(id) + " is not its crystal");
            // Set-up lists them as the layout places them, and they
            // stay where they stand while on the board.
            if (k < own.size() && placedOn(*entity) == board &&
                (entity->mSlot.x != own[k]->mX || entity->mSlot.y != own[k]->mY))
                add(name + "'s victory unit " + std::to_string(id) + " stands at (" +
                    std::to_string(entity->mSlot.x) + ", " + std::to_string(entity->mSlot.y) +
                    "), not on the square the board placed it");
        }
    }
    for (const Entity* entity : mGame.mEntities) {
        const ProtoEntity* proto = entity->getProto();
        if (proto != nullptr && proto->mVictoryUnit && !listed.contains(entity->mId))
            add(entityName(*entity) + " is a crystal no player has");
    }
}

// The end of the game: over exactly when the rules' winner test names a
// winner, whatever the flag says. A player is without victory health
// only after a recorded action of the turn knocked its last crystal out
// (in a game not over yet, an action of the player whose turn it is,
// when the game has one: the next turn end decides). The turn's mover
// may knock its own crystal out (a stomp on its own corpse costs victory
// health), but every action of a turn is its mover's.
void Finder::checkEnd() {
    const bool pool = SettingsManager::instance().mUseVictoryHealthPool;
    if (mGame.mGameOver && !mGame.isLocalGame() && mGame.getWinner(nullptr) == -1)
        add("the game is over without a winner");
    if (!pool)
        return;
    for (const Player* player : mGame.mPlayers)
        if (!player->mVictoryUnitIds.empty() && player->getVictoryHealth() < 1 &&
            !crystalKnockedOutThisTurn(*player))
            add(playerName(player->mIndex) +
                " has no victory health and no recorded action knocked its crystal out");
}

bool Finder::crystalKnockedOutThisTurn(const Player& player) const {
    const auto knocked = [&](const CandidateAction* action, const auto& self) -> bool {
        if (action == nullptr)
            return false;
        for (const ActionResultInfo* result : action->mResults)
            if (result != nullptr && result->mFinalState == cStateKnockedOut &&
                result->mInitialState != cStateKnockedOut &&
                std::find(player.mVictoryUnitIds.begin(), player.mVictoryUnitIds.end(),
                          result->mEntityID) != player.mVictoryUnitIds.end())
                return true;
        for (const CandidateAction* sub : action->mSubActions)
            if (self(sub, self))
                return true;
        return false;
    };
    for (const CandidateAction* action : mGame.mActions) {
        const Entity* source = mGame.getEntity(action->mSourceEntity);
        if (source == nullptr || (!mGame.mGameOver && mGame.mCurrentPlayer >= 0 &&
                                  source->mOwner != mGame.mCurrentPlayer))
            continue;
        if (knocked(action, knocked))
            return true;
    }
    return false;
}

// Each player's last turn end refilled its rack while its chest had
// tiles: the player not to move cannot lose tiles in the turn being
// played, and the player to move takes from its rack only with actions
// of its own. Before the first of them (the state as received, whose
// recorded actions are the other player's or none), its rack is as its
// last turn end left it too; once its turn has actions (the live game,
// or undo reloading a snapshot of the turn) the tiles they took leave
// room.
void Finder::checkRacks() {
    if (mGame.mCurrentPlayer < 0 || mGame.mGameOver || mGame.mPuzzleIndex >= 0 ||
        mGame.isLocalGame())
        return;
    const SettingsManager& settings = SettingsManager::instance();
    const bool withinTurn = mGame.hasActions();
    for (const Player* player : mGame.mPlayers) {
        // A player who has not chosen a civ yet has drawn nothing.
        if ((withinTurn && player->mIndex == mGame.mCurrentPlayer) ||
            player->mTileRack == nullptr || !player->mCivAssigned)
            continue;
        const TileChest* chest = settings.mSplitTileChest ? player->mTileChest : mGame.mTileChest;
        int32_t drawable = chest != nullptr ? chest->getEntityCount() : 0;
        // Tiles the recorded actions swapped into the shared chest may
        // have come after the refill.
        if (!settings.mSplitTileChest)
            for (const CandidateAction* action : mGame.mActions)
                if (action != nullptr && action->mActionType == cActionSwap)
                    --drawable;
        const int32_t free =
            player->mTileRack->getSlotCount() - player->mTileRack->getEntityCount();
        if (free > 0 && drawable > 0)
            add(playerName(player->mIndex) + "'s rack has " + std::to_string(free) +
                " free slots while its chest has tiles");
    }
}

// The player whose actions the turn records has what they left of its
// turn's points (and a point for each unit its stomping units killed),
// until the other player ends a turn, which gives it a whole turn's
// points again; a turn without a drop leaves these records in place.
// The first player's first turn starts with the points its own client
// sets.
void Finder::checkPointsLeft() {
    if (mGame.mGameOver || mGame.isLocalGame() || mGame.mPuzzleIndex >= 0 ||
        mGame.mPuzzleCategory >= 0)
        return;
    int32_t mover = -1;
    int64_t spent = 0;
    for (const CandidateAction* action : mGame.mActions) {
        if (action == nullptr)
            continue;
        const Entity* source = mGame.getEntity(action->mSourceEntity);
        if (source != nullptr && (source->mOwner == 0 || source->mOwner == 1))
            mover = source->mOwner;
        spent += std::max(action->mActionPointCost, 0);
    }
    const Player* player = mGame.getPlayer(mover);
    if (player == nullptr || (mover == 0 && mGame.mTurnCount <= 2))
        return;
    bool stomps = false;
    for (const Entity* entity : mGame.mEntities) {
        const ProtoEntity* proto = entity->getProto();
        stomps = stomps || (proto != nullptr && proto->mAPForStomp && entity->mOwner == mover);
    }
    const int32_t perTurn = SettingsManager::instance().mActionPointsPerTurn;
    const int64_t left = perTurn - spent;
    const int32_t points = player->mActionPoints;
    // A turn ended without a drop keeps these records: then their
    // player is the one to move (seat 0 at odd counts), and its turn
    // has given it a whole turn's points again.
    const int32_t toMove = (mGame.mTurnCount - 1) % 2;
    if ((points >= left && (stomps || points <= left)) ||
        (!mGame.hasActions() && points == perTurn && mover == toMove))
        return;
    add(playerName(mover) + " has " + std::to_string(points) +
        " action points after its turn's actions, not the " + std::to_string(left) + " they left");
}

} // namespace invariants
