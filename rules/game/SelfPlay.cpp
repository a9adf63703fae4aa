#include "rules/game/SelfPlay.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/game/StandInGamesList.h"
#include "rules/game/StandInScene.h"
#include "rules/game/TurnReplayCheck.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/PremiumTileType.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace {

// The id of the self-played game in the stand-in games list.
constexpr int64_t cSelfPlayGameId = StandInGamesList::cGameId;

// The trains an action sent: its sub-actions (and theirs) cast by a
// train hazard.
int32_t countTrains(const Game& game, const CandidateAction& action) {
    // Walks the sub-actions at every depth: an action whose train cast has a train cast beneath it
    // counts 2.
    int32_t trains = 0;
    for (const CandidateAction* sub : action.mSubActions) {
        const Entity* source = game.getEntity(sub->mSourceEntity);
        const ProtoEntity* proto = source != nullptr ? source->getProto() : nullptr;
        if (proto != nullptr && sub->mActionType == cActionCastPower &&
            proto->mName == cTrainHazardProto)
            ++trains;
        trains += countTrains(game, *sub);
    }
    return trains;
}

// A game released when it goes out of scope.
struct GameHolder {
    // Freed with release rather than delete; copying is refused so that release runs once.
    GameHolder() : mGame(new Game()) {}
    ~GameHolder() { mGame->release(); }
    GameHolder(const GameHolder&) = delete;
    GameHolder& operator=(const GameHolder&) = delete;
    Game* mGame;
};

// A stored game opened for the player to move, as the opener does: the
// games list names that player the turn player at recordTurns.
class OpenedTurn {
public:
    // Members are built in declaration order, so the scene exists with the game before the blob
    // loads; on destruction the scene goes before the game and the games list goes last. The load
    // also counts as failed when it leaves no current player.
    OpenedTurn(const std::vector<uint8_t>& blob, int32_t mover, int32_t recordTurns) {
        mGames.startTurn(mover, recordTurns);
        Game& game = *mHolder.mGame;
        game.mCurrentPlayer = mover;
        mLoaded = game.loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()),
                                      cSelfPlayGameId, true) &&
                  game.getCurrentPlayer() != nullptr;
    }
    // The game, or nullptr when the blob did not load.
    Game* game() { return mLoaded ? mHolder.mGame : nullptr; }

private:
    StandInGamesList mGames;
    GameHolder mHolder;
    // Shown as a client shows it, so that it scores as a client does.
    StandInScene mScene{mHolder.mGame};
    bool mLoaded = false;
};

} // namespace

namespace {

// The time Game::saveToBuffer takes for the game in blob, opened by opener:
// the best of a few saves.
double saveSeconds(const std::vector<uint8_t>& blob, int32_t opener) {
    // If the blob does not load, no saves run and the result is 0.
    OpenedTurn opened(blob, opener, 0);
    Game* game = opened.game();
    double best = 0.0;
    for (int i = 0; game != nullptr && i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<uint8_t> saved = game->saveToBuffer();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The first sample sets the best; later ones can only lower it.
        best = i == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

} // namespace

SelfPlay::SelfPlay(SelfPlayOptions options) : mOptions(std::move(options)) {
    mRng.seed(static_cast<uint32_t>(mOptions.mSeed));
}

// The global generator is seeded before init, so init's draws and the set-up draws after it follow
// the seed. Stops at the first player whose civ fails.
bool SelfPlay::setUpNewGame(Game& game, int32_t seed, const std::array<int32_t, 2>& civs) {
    gRng.seed(static_cast<uint32_t>(seed));
    if (!game.init(seed))
        return false;
    for (int32_t index = 0; index < 2; ++index)
        if (!game.setUpFirstState(index, civs[static_cast<size_t>(index)]))
            return false;
    return true;
}

std::vector<uint8_t> SelfPlay::setUpGame() {
    // Set-up looks the game up too: it must find the self-played record,
    // not whatever games list the process has installed.
    StandInGamesList games;
    // Player 0 to move at turn 1. An empty blob on failure tells run the game was not set up.
    games.startTurn(0, 1);
    GameHolder holder;
    if (!setUpNewGame(*holder.mGame, mOptions.mSeed, mOptions.mCivs))
        return {};
    return holder.mGame->saveToBuffer();
}

// Tries each draggable entity against the chest, rack and board of its owner, letting classifyDrop
// name the action kind and its cost. Returns, places and item uses are left out, as are drops
// costing more action points than the current player has. Kinds that act on an ally also need an
// entity at the resolved target.
std::vector<SelfPlay::Drop> SelfPlay::legalDrops(Game& game) {
    std::vector<Drop> drops;
    const Player* current = game.getCurrentPlayer();
    if (current == nullptr)
        return drops;
    for (Entity* entity : game.mEntities) {
        if (!entity->canBeDragged())
            continue;
        for (int32_t gridType : {cGridTileChest, cGridTileRack, cGridGameBoard}) {
            EntityGrid* grid = game.getGrid(gridType, entity->mOwner);
            if (grid == nullptr)
                continue;
            // A chest takes a tile whatever the square.
            const int32_t slots = gridType == cGridTileChest ? 1 : grid->getSlotCount();
            for (int32_t index = 0; index < slots; ++index) {
                const GridSlot slot =
                    gridType == cGridTileChest ? GridSlot(0, 0) : grid->coordsOfIndex(index);
                int32_t cost = 0;
                GridSlot target = slot;
                const int32_t kind = entity->classifyDrop(grid, slot, cost, target);
                if (kind < 0 || kind == cActionReturn || kind == cActionPlace ||
                    kind == cActionUseItem || cost > current->mActionPoints)
                    continue;
                const bool needsTarget =
                    kind == cActionHeal || kind == cActionEquip || kind == cActionAllyAbility;
                if (needsTarget && game.getEntity(grid->getEntityIdAt(target)) == nullptr)
                    continue;
                // Records the square dropped on, not the resolved target, because that square is
                // what dropEntity is given later.
                drops.push_back({entity->mId, gridType, slot.x, slot.y, kind});
            }
        }
    }
    return drops;
}

// Attacks dropped on a board square that holds a victory unit of the player not moving.
std::vector<SelfPlay::Drop> SelfPlay::crystalAttacks(Game& game) {
    std::vector<Drop> attacks;
    for (const Drop& drop : legalDrops(game)) {
        if (drop.mKind != cActionAttack || drop.mGridType != cGridGameBoard ||
            game.mGameBoard == nullptr)
            continue;
        const Entity* target =
            game.getEntity(game.mGameBoard->getEntityIdAt(GridSlot(drop.mX, drop.mY)));
        if (target != nullptr && target->isVictoryUnit() && target->mOwner != game.mCurrentPlayer)
            attacks.push_back(drop);
    }
    return attacks;
}

// Two phases: the stored game opens with player 1 to move at turnCount, the reply (or none) is
// made and the turn finished; a finish that fails or ends the game is no win. The saved result
// then opens with player 0 to move at turnCount + 1, and only the first of its victory-unit
// attacks is tried; it is a win when the game accepts it and getWinner names player 0.
SelfPlay::ReplyOutcome SelfPlay::winAfterReply(const std::vector<uint8_t>& blob,
                                               int32_t turnCount, const Drop* reply,
                                               int32_t taunt) {
    std::vector<uint8_t> next;
    {
        OpenedTurn opened(blob, 1, turnCount);
        Game* game = opened.game();
        if (game == nullptr)
            return ReplyOutcome::NoWin;
        // A drop the game refuses is one a player cannot make.
        if (reply != nullptr &&
            !game->dropEntity(reply->mEntityId, reply->mGridType, GridSlot(reply->mX, reply->mY)))
            return ReplyOutcome::Refused;
        if (!game->finishTurn(taunt) || game->mGameOver)
            return ReplyOutcome::NoWin;
        next = game->saveToBuffer();
    }
    OpenedTurn opened(next, 0, turnCount + 1);
    Game* game = opened.game();
    const std::vector<Drop> attacks =
        game != nullptr ? crystalAttacks(*game) : std::vector<Drop>();
    if (attacks.empty())
        return ReplyOutcome::NoWin;
    const Drop& attack = attacks.front();
    return game->dropEntity(attack.mEntityId, attack.mGridType, GridSlot(attack.mX, attack.mY)) &&
                   game->getWinner(nullptr) == 0
               ? ReplyOutcome::Win
               : ReplyOutcome::NoWin;
}

// Refused replies do not count against the ending; only a reply that leaves player 0 without a win
// does.
bool SelfPlay::endsAfterAnyReply(const std::vector<uint8_t>& blob, int32_t turnCount) {
    std::vector<Drop> replies;
    {
        OpenedTurn opened(blob, 1, turnCount);
        Game* game = opened.game();
        if (game == nullptr || game->mGameOver || game->getWinner(nullptr) != -1)
            return false;
        replies = legalDrops(*game);
    }
    // A first, cheap look (most turns end here): the win after a turn
    // passed without a drop.
    if (replies.empty() || winAfterReply(blob, turnCount, nullptr, 0) != ReplyOutcome::Win)
        return false;
    for (const Drop& reply : replies)
        for (const int32_t taunt : {0, 1})
            if (winAfterReply(blob, turnCount, &reply, taunt) == ReplyOutcome::NoWin)
                return false;
    return true;
}

// Plays turns as run does, but after each turn that passes the move to player 1 (turn 1 ends at
// turn 2, (2 - 1) % 2 = 1) asks whether every reply loses. With no such position before a failure,
// the end of the game or the turn cap, the ending comes back empty.
SelfPlayEnding SelfPlay::findEnding() {
    SelfPlayEnding ending;
    SelfPlayResult result;
    std::vector<uint8_t> blob = setUpGame();
    for (int32_t turnCount = 1; !blob.empty() && turnCount <= mOptions.mMaxTurns;) {
        const int32_t mover = (turnCount - 1) % 2;
        SelfPlayTurn turn;
        blob = playTurn(blob, mover, turnCount, turn, result);
        if (blob.empty() || result.mReason != 0 || turn.mGameOver)
            break;
        turnCount = turn.mNextTurn;
        if ((turnCount - 1) % 2 == 1 && endsAfterAnyReply(blob, turnCount)) {
            ending.mBlob = std::move(blob);
            ending.mTurnCount = turnCount;
            break;
        }
    }
    return ending;
}

// Only the latest action is examined. A move counts as a teleport when both its source and target
// squares are teleporter premium squares.
void SelfPlay::countRoads(const Game& game, SelfPlayTurn& turn) {
    const CandidateAction* action = game.mActions.empty() ? nullptr : game.mActions.back();
    if (action == nullptr)
        return;
    const GameBoard* board = game.mGameBoard;
    if (action->mActionType == cActionMove && board != nullptr &&
        board->getPremiumTypeAt(action->mSourceSlot) == cPremiumTeleporter &&
        board->getPremiumTypeAt(action->mTargetSlot) == cPremiumTeleporter)
        ++turn.mTeleports;
    turn.mTrains += countTrains(game, *action);
}

bool SelfPlay::actLikePlayer(Game& game, SelfPlayResult& result) {
    // randInt(n) draws from 0 to n here, as the index picks below use it. When undo is possible,
    // rolls 0 and 1 reset the turn and 2 to 9 undo one action; rolls below 25 otherwise move a
    // rack tile. Without undo, rolls under 10 also fall through to a move.
    const uint32_t roll = mRng.randInt(99);
    if (roll < 10 && game.canUndo()) {
        // Mostly one action back, now and then the whole turn.
        const bool wholeTurn = roll < 2;
        game.undo(wholeTurn);
        ++(wholeTurn ? result.mResets : result.mUndos);
        return true;
    }
    const Player* current = game.getCurrentPlayer();
    if (roll >= 25 || current == nullptr || current->mTileRack == nullptr)
        return false;
    // A rack tile dropped on a free square of its rack: a "Place", which
    // makes no action.
    EntityGrid& rack = *current->mTileRack;
    std::vector<int32_t> tiles;
    std::vector<GridSlot> free;
    for (int32_t index = 0; index < rack.getSlotCount(); ++index) {
        const int32_t id = rack.getEntityIdAtIndex(index);
        // Occupied squares holding a tile that cannot be dragged count as neither tiles nor free
        // squares.
        if (const Entity* entity = game.getEntity(id); entity != nullptr && entity->canBeDragged())
            tiles.push_back(id);
        else if (id < 0)
            free.push_back(rack.coordsOfIndex(index));
    }
    if (tiles.empty() || free.empty())
        return false;
    const int32_t tile = tiles[mRng.randInt(static_cast<uint32_t>(tiles.size() - 1))];
    const GridSlot square = free[mRng.randInt(static_cast<uint32_t>(free.size() - 1))];
    // Counted as a placing whether or not the game accepts the drop.
    game.dropEntity(tile, cGridTileRack, square);
    ++result.mPlacings;
    return true;
}

bool SelfPlay::playDrops(Game& game, SelfPlayTurn& turn, SelfPlayResult& result) {
    // The like-player steps count toward made, and run only while made is below half the cap: with
    // a cap of 40 the first 20 rounds may be undos and placings. The turn ends when no drop is
    // legal, at the cap (flagged) or when every drop is refused.
    for (int32_t made = 0;; ++made) {
        if (mOptions.mLikePlayers && made < mOptions.mMaxActionsPerTurn / 2 &&
            actLikePlayer(game, result))
            continue;
        std::vector<Drop> drops = legalDrops(game);
        if (drops.empty())
            break;
        if (made == mOptions.mMaxActionsPerTurn) {
            result.mActionCap = true;
            break;
        }
        // Refused drops are dropped from the choice; the classification
        // should never offer one.
        bool accepted = false;
        while (!drops.empty() && !accepted) {
            const size_t pick = mRng.randInt(static_cast<uint32_t>(drops.size() - 1));
            const Drop drop = drops[pick];
            accepted = game.dropEntity(drop.mEntityId, drop.mGridType, GridSlot(drop.mX, drop.mY));
            if (accepted) {
                // Tallies the accepted drops by action kind.
                ++turn.mActions[static_cast<size_t>(drop.mKind)];
                countRoads(game, turn);
            }
            else
                drops.erase(drops.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        if (!accepted)
            break;
        ++result.mActions;
        // Checked after every accepted drop; any problem ends the turn with false, which makes
        // playTurn return an empty blob.
        if (mOptions.mCheckInvariants) {
            for (std::string& problem : mInvariants.check(game))
                result.mProblems.push_back("turn " + std::to_string(game.mTurnCount) + ": " +
                                           std::move(problem));
            if (!result.mProblems.empty())
                return false;
        }
    }
    return true;
}

// An empty blob means failure, with the problem already recorded.
std::vector<uint8_t> SelfPlay::playTurn(const std::vector<uint8_t>& blob, int32_t mover,
                                        int32_t recordTurns, SelfPlayTurn& turn,
                                        SelfPlayResult& result) {
    OpenedTurn opened(blob, mover, recordTurns);
    if (opened.game() == nullptr) {
        result.mProblems.push_back("turn " + std::to_string(recordTurns) +
                                   ": the blob does not load");
        return {};
    }
    Game& game = *opened.game();
    turn.mTurn = game.mTurnCount;
    turn.mPlayer = mover;
    if (!playDrops(game, turn, result))
        return {};
    // OpenedTurn's load check guarantees a current player. The points are read before finishTurn,
    // which gives the next player its points.
    turn.mActionPointsLeft = game.getCurrentPlayer()->mActionPoints;
    // Taunt at random, as a player may.
    if (!game.finishTurn(static_cast<int32_t>(mRng.randInt(1)))) {
        result.mProblems.push_back("turn " + std::to_string(recordTurns) +
                                   ": the turn does not finish");
        return {};
    }
    std::vector<uint8_t> next = game.saveToBuffer();
    for (const Player* player : game.mPlayers) {
        const auto index = static_cast<size_t>(player->mIndex);
        turn.mScore[index] = player->mScore;
        turn.mVictoryHealth[index] = player->getVictoryHealth();
        turn.mUnitsLeft[index] = player->countRemainingUnits();
    }
    // finishTurn has advanced the game's turn count, so this is the number of the turn to play
    // next.
    turn.mNextTurn = game.mTurnCount;
    turn.mGameOver = game.mGameOver;
    // A reason other than 0 ends run's loop: 1 for an empty victory-health pool, 2 for attrition.
    result.mWinner = game.getWinner(&result.mReason);
    return next;
}

SelfPlayResult SelfPlay::run() {
    SelfPlayResult result;
    std::vector<uint8_t> blob = setUpGame();
    if (blob.empty())
        return result;
    result.mSetUp = true;
    int32_t turnCount = 1;
    for (;;) {
        // Turn 1 is player 0's; the turn passes at every turn end.
        const int32_t mover = (turnCount - 1) % 2;
        SelfPlayTurn turn;
        std::vector<uint8_t> next = playTurn(blob, mover, turnCount, turn, result);
        if (next.empty())
            break;
        if (mOptions.mCheckTurns) {
            using Clock = std::chrono::steady_clock;
            // Only the replay check is timed.
            const Clock::time_point start = Clock::now();
            const std::string problem = TurnReplayCheck::checkTurn(blob, next, mover, -1);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (!problem.empty()) {
                result.mProblems.push_back("turn " + std::to_string(turnCount) +
                                           " is refused when played again: " + problem);
                break;
            }
            ++result.mCheckedTurns;
            result.mLargestArchiveGrowth =
                std::max(result.mLargestArchiveGrowth,
                         Game::archiveBytesOf(next) - Game::archiveBytesOf(blob));
            int32_t actions = 0;
            for (const int32_t count : turn.mActions)
                actions += count;
            // The checked turn with the most actions keeps its check time and the save time of its
            // result, opened as the player to move next.
            if (actions > result.mLongestCheckedActions) {
                result.mLongestCheckedActions = actions;
                result.mLongestCheckSeconds = seconds;
                result.mLongestSaveSeconds = saveSeconds(next, (turn.mNextTurn - 1) % 2);
            }
        }
        blob = std::move(next);
        if (mCheckSavedTurn) {
            // The opener of the saved turn is the player to move next.
            const int32_t opener = (turn.mNextTurn - 1) % 2;
            StandInGamesList games;
            games.startTurn(opener, turn.mNextTurn);
            const std::string problem = mCheckSavedTurn(blob, cSelfPlayGameId, opener);
            if (!problem.empty()) {
                result.mProblems.push_back("turn " + std::to_string(turnCount) + ": " + problem);
                break;
            }
        }
        // The game's own turn number when the turn was loaded.
        result.mTurns = turn.mTurn;
        for (size_t type = 0; type < turn.mActions.size(); ++type)
            result.mActionsByType[type] += turn.mActions[type];
        result.mTeleports += turn.mTeleports;
        result.mTrains += turn.mTrains;
        if (mOnTurn)
            mOnTurn(turn);
        // A winner, or attrition that leaves no side with units.
        if (result.mReason != 0 || turn.mGameOver)
            break;
        turnCount = turn.mNextTurn;
        if (turnCount > mOptions.mMaxTurns) {
            result.mTurnCap = true;
            break;
        }
    }
    // The last saved state, or the set-up blob when the first turn failed.
    result.mFinalBlob = std::move(blob);
    return result;
}
