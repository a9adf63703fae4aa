#include "rules/game/TurnReplayCheck.h"

#include "rules/achievements/AchievementTracker.h"
#include "rules/archive/FollowedState.h"
#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/core/EntityState.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/entity/RulesMath.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/game/StandInGamesList.h"
#include "rules/game/StandInScene.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PreplacedEntity.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"
#include "scene/sound/SoundPlayback.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The most actions one turn may record: far above what a turn's action
// points buy, so that a forged list of thousands is refused before it is
// played.
constexpr size_t cMaxTurnActions = 200;

// What the process holds that play touches, set aside while the check plays
// and put back afterwards: the games list (a stand-in names the player to
// move), the scene and the current game, the undo stack, the statistics,
// the sound and the cosmetic generator.
class SetAside {
public:
    SetAside()
        : mScene(gGameScene), mCurrent(gCurrentGame), mSounds(gSoundsEnabled), mCosmetic(gRng),
          mTracker(AchievementTracker::saveState()) {
        gGameScene = nullptr;
        gCurrentGame = nullptr;
        gSoundsEnabled = false;
        mUndo.swap(undoStack());
    }
    ~SetAside() {
        undoStack().swap(mUndo);
        gGameScene = mScene;
        gCurrentGame = mCurrent;
        gSoundsEnabled = mSounds;
        gRng = mCosmetic;
        AchievementTracker::restoreState(std::move(mTracker));
    }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

    StandInGamesList mGames;

private:
    GameSceneInterface* mScene;
    Game* mCurrent;
    bool mSounds;
    RNG mCosmetic;
    AchievementTracker::SavedState mTracker;
    std::vector<std::unique_ptr<GameSnapshot>> mUndo;
};

// A game released when it goes out of scope.
struct GameHolder {
    GameHolder() : mGame(new Game()) {}
    ~GameHolder() { mGame->release(); }
    GameHolder(const GameHolder&) = delete;
    GameHolder& operator=(const GameHolder&) = delete;
    Game& operator*() const { return *mGame; }
    Game* operator->() const { return mGame; }
    Game* mGame;
};

// Opens a blob as the client of player current does (-1: no one's turn),
// without the turn-start score when skipScore.
bool open(Game& game, std::span<const uint8_t> blob, int32_t current, bool skipScore,
          bool pushSnapshot) {
    if (blob.empty() || blob.size() > static_cast<size_t>(INT32_MAX))
        return false;
    game.mCurrentPlayer = current;
    game.mSkipTurnStartScore = skipScore;
    const bool loaded = game.loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()),
                                            StandInGamesList::cGameId, pushSnapshot);
    game.mSkipTurnStartScore = false;
    return loaded;
}

void forgetRackSquares(CandidateAction& action) {
    if (action.mSourceGrid == cGridTileRack)
        action.mSourceSlot = GridSlot();
    if (action.mTargetGrid == cGridTileRack)
        action.mTargetSlot = GridSlot();
    for (ActionResultInfo* result : action.mResults) {
        if (result == nullptr)
            continue;
        if (result->mInitialState == cStateOnTileRack)
            result->mInitialSlot = GridSlot();
        if (result->mFinalState == cStateOnTileRack)
            result->mFinalSlot = GridSlot();
    }
    for (CandidateAction* sub : action.mSubActions)
        if (sub != nullptr)
            forgetRackSquares(*sub);
}

// Puts what the rules leave free in one form: the mover's rack in the order
// of its tiles' ids, the rack squares the actions record forgotten, every
// taunt the plain one.
void normalise(Game& game, int32_t mover) {
    if (Player* player = game.getPlayer(mover); player != nullptr && player->mTileRack != nullptr) {
        EntityGrid& rack = *player->mTileRack;
        const int32_t count = rack.getSlotCount();
        const auto rank = [&rack](int32_t index) {
            const int32_t id = rack.getEntityIdAtIndex(index);
            return id < 0 ? INT32_MAX : id;
        };
        for (int32_t i = 0; i < count; ++i) {
            int32_t lowest = i;
            for (int32_t j = i + 1; j < count; ++j)
                if (rank(j) < rank(lowest))
                    lowest = j;
            if (lowest != i)
                rack.swapSlots(rack.coordsOfIndex(i), rack.coordsOfIndex(lowest));
        }
    }
    for (CandidateAction* action : game.mActions)
        if (action != nullptr)
            forgetRackSquares(*action);
    for (const auto& taunt : game.mTaunts)
        if (taunt->mAnimType == cAnimStateTaunt2 || taunt->mAnimType == cAnimStateTaunt3)
            taunt->mAnimType = cAnimStateTaunt;
}

std::string differs(const std::string& what, int64_t played, int64_t sent) {
    return what + ": " + std::to_string(played) + " when played again, " + std::to_string(sent) +
           " sent";
}

int32_t gridTypeOf(const Entity& entity) {
    return entity.mGrid != nullptr ? entity.mGrid->getGridType() : -1;
}

// The first difference a reader can name between the game played again and
// the one sent (both normalised, their blobs unequal).
std::string nameDifference(const Game& played, const Game& sent) {
    if (played.mTurnCount != sent.mTurnCount)
        return differs("the turn count", played.mTurnCount, sent.mTurnCount);
    if (played.mGameOver != sent.mGameOver)
        return differs("the game-over flag", played.mGameOver, sent.mGameOver);
    if (played.getWinner(nullptr) != sent.getWinner(nullptr))
        return differs("the winner", played.getWinner(nullptr), sent.getWinner(nullptr));
    if (played.mPlayers.size() != sent.mPlayers.size())
        return differs("the players", played.mPlayers.size(), sent.mPlayers.size());
    for (size_t i = 0; i < played.mPlayers.size(); ++i) {
        const Player& a = *played.mPlayers[i];
        const Player& b = *sent.mPlayers[i];
        const std::string who = "player " + std::to_string(i) + "'s ";
        if (a.mActionPoints != b.mActionPoints)
            return differs(who + "action points", a.mActionPoints, b.mActionPoints);
        if (a.mScore != b.mScore)
            return differs(who + "score", a.mScore, b.mScore);
        if (a.mCivId != b.mCivId)
            return differs(who + "civ", a.mCivId, b.mCivId);
        if (a.mVictoryUnitIds != b.mVictoryUnitIds)
            return who + "victory units differ";
        if (a.mHasFinishedTurn != b.mHasFinishedTurn || a.mLastTurn != b.mLastTurn)
            return who + "turn flags differ";
    }
    if (played.mEntities.size() != sent.mEntities.size())
        return differs("the entities", played.mEntities.size(), sent.mEntities.size());
    for (size_t i = 0; i < played.mEntities.size(); ++i) {
        const Entity& a = *played.mEntities[i];
        const Entity& b = *sent.mEntities[i];
        const std::string which = "entity " + std::to_string(i) + "'s ";
        const ProtoEntity* protoA = a.getProto();
        const ProtoEntity* protoB = b.getProto();
        if ((protoA == nullptr) != (protoB == nullptr) ||
            (protoA != nullptr && protoA->mName != protoB->mName))
            return which + "proto differs";
        const std::pair<int64_t, int64_t> fields[] = {
            {a.mOwner, b.mOwner},
            {gridTypeOf(a), gridTypeOf(b)},
            {a.mGrid != nullptr ? a.mGrid->getOwner() : -2,
             b.mGrid != nullptr ? b.mGrid->getOwner() : -2},
            {a.mSlot.x, b.mSlot.x},
            {a.mSlot.y, b.mSlot.y},
            {a.mState, b.mState},
            {a.mHealth, b.mHealth},
            {a.mShields, b.mShields},
            {a.mCharge, b.mCharge},
            {a.mKnockedOutTurns, b.mKnockedOutTurns},
            {a.mCreatorEntityID, b.mCreatorEntityID},
            {a.mMaxHealthBonus, b.mMaxHealthBonus},
            {a.mOngoingTargetEntityID, b.mOngoingTargetEntityID},
            {a.mPuppetUpgradeLevel, b.mPuppetUpgradeLevel},
        };
        static const char* const names[] = {
            "owner",  "grid",    "grid's owner",       "column",  "row",
            "state",  "health",  "shields",            "charge",  "knocked-out turns",
            "creator", "health bonus", "ongoing target", "upgrade level"};
        for (size_t f = 0; f < std::size(fields); ++f)
            if (fields[f].first != fields[f].second)
                return differs(which + names[f], fields[f].first, fields[f].second);
        const std::vector<int32_t> none;
        if ((a.mInventory != nullptr ? a.mInventory->getSlots() : none) !=
            (b.mInventory != nullptr ? b.mInventory->getSlots() : none))
            return which + "items and buffs differ";
    }
    if (played.mActions.size() != sent.mActions.size())
        return differs("the recorded actions", played.mActions.size(), sent.mActions.size());
    if (played.mTaunts.size() != sent.mTaunts.size())
        return differs("the taunts", played.mTaunts.size(), sent.mTaunts.size());
    return "the recorded actions, the generator or the turn-end lists differ";
}

// The state the mover received, opened on the mover's board as its
// client opens it (so that it scores as the mover's client did), to play
// the turn again on.
class Received {
public:
    Received(std::span<const uint8_t> previous, int32_t mover) : mScene(mGame.mGame) {
        mLoaded = open(*mGame, previous, mover, false, true) && mGame->getCurrentPlayer() != nullptr;
    }

    // Plays the turn again: the submitted actions when withDrops, else none
    // (a turn ended without a drop). Empty when the outcome is sent.
    std::string playAgain(Game& sent, int32_t mover, int32_t tauntCount, bool withDrops) {
        Game& game = *mGame;
        if (!mLoaded)
            return "the previous state does not load";
        if (game.mGameOver)
            return "the game was over before the turn";
        if (withDrops) {
            for (size_t k = 0; k < sent.mActions.size(); ++k) {
                const CandidateAction& action = *sent.mActions[k];
                const std::string which = "action " + std::to_string(k + 1);
                const Entity* entity = game.getEntity(action.mSourceEntity);
                if (entity == nullptr || !entity->canBeDragged())
                    return which + " moves a tile the mover may not play";
                if (!game.dropEntity(action.mSourceEntity, action.mTargetGrid, action.mTargetSlot))
                    return which + " is not a drop the rules accept";
            }
        }
        if (!game.finishTurn(tauntCount))
            return "the turn does not end";
        normalise(game, mover);
        normalise(sent, mover);
        if (game.saveToBuffer() == sent.saveToBuffer())
            return {};
        return nameDifference(game, sent);
    }

    GameHolder mGame;

private:
    StandInScene mScene;
    bool mLoaded = false;
};

// The class a tile counts under: a tile drawn into a rack takes its
// player's civ variant, which keeps its class.
std::string classOf(int32_t protoId) {
    const ProtoEntity* proto = Database::getProto(protoId);
    return proto != nullptr ? proto->mClassName.str() : std::string();
}

// The score the player at seat earns when its client opens state (its
// turn-start score); 0 when it does not load.
int32_t turnStartScore(std::span<const uint8_t> state, int32_t seat) {
    GameHolder raw;
    GameHolder opened;
    if (!open(*raw, state, seat, true, false) || !open(*opened, state, seat, false, false))
        return 0;
    return opened->getPlayer(seat)->mScore - raw->getPlayer(seat)->mScore;
}

// Whether the allocation's tiles, with one choice of each random entry,
// make exactly counts (tile class to copies; all 0 on success).
bool matchesAllocation(const TileAllocation& allocation, size_t entry,
                       std::map<std::string, int64_t>& counts) {
    if (entry == allocation.mEntries.size()) {
        return std::all_of(counts.begin(), counts.end(),
                           [](const auto& count) { return count.second == 0; });
    }
    const TileAllocationEntry& choice = *allocation.mEntries[entry];
    const auto take = [&counts](const TileRecord& tile, int64_t sign) {
        counts[classOf(Database::getProtoIdByName(tile.mName))] -= sign * tile.mCount;
    };
    if (choice.mType != TileAllocationEntry::cRandomChoice) {
        for (const auto& tile : choice.mTiles)
            take(*tile, 1);
        const bool matched = matchesAllocation(allocation, entry + 1, counts);
        if (!matched)
            for (const auto& tile : choice.mTiles)
                take(*tile, -1);
        return matched;
    }
    // Every way to keep mChoose of the entry's records.
    const size_t n = choice.mTiles.size();
    const auto keep = static_cast<size_t>(std::clamp<int32_t>(choice.mChoose, 0, int32_t(n)));
    std::vector<bool> kept(n, false);
    std::fill(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(keep), true);
    do {
        for (size_t i = 0; i < n; ++i)
            if (kept[i])
                take(*choice.mTiles[i], 1);
        if (matchesAllocation(allocation, entry + 1, counts))
            return true;
        for (size_t i = 0; i < n; ++i)
            if (kept[i])
                take(*choice.mTiles[i], -1);
    } while (std::prev_permutation(kept.begin(), kept.end()));
    return false;
}

// Whether the tiles dealt from chest (in it and in the racks it filled)
// are the allocation's, each rack tile as its player's civ has it.
std::string checkDealtTiles(Game& game, const EntityGrid* chest,
                            const std::vector<const EntityGrid*>& racks,
                            const TileAllocation* allocation, const std::string& whose) {
    if (chest == nullptr || allocation == nullptr)
        return whose + " has no tile chest";
    std::map<std::string, int64_t> counts;
    for (const EntityGrid* grid : racks) {
        if (grid == nullptr)
            continue;
        const Player* owner = game.getPlayer(grid->getOwner());
        for (int32_t i = 0; i < grid->getSlotCount(); ++i) {
            Entity* entity = game.getEntity(grid->getEntityIdAtIndex(i));
            if (entity == nullptr)
                continue;
            const int32_t protoId = entity->mProtoId;
            if (owner != nullptr)
                entity->applyCivVariant(owner->mCivId);
            if (entity->mProtoId != protoId)
                return "a rack tile of " + whose + " is not as its player's civ has it";
            const ProtoEntity* proto = entity->getProto();
            ++counts[proto != nullptr ? proto->mClassName.str() : std::string()];
        }
    }
    for (int32_t i = 0; i < chest->getSlotCount(); ++i)
        if (const Entity* entity = game.getEntity(chest->getEntityIdAtIndex(i)))
            if (const ProtoEntity* proto = entity->getProto())
                ++counts[proto->mClassName.str()];
    if (!matchesAllocation(*allocation, 0, counts))
        return "the tiles of " + whose + " are not the allocation's";
    return {};
}

} // namespace

std::string TurnReplayCheck::checkTurn(std::span<const uint8_t> previous,
                                       std::span<const uint8_t> submitted, int32_t mover,
                                       int32_t tauntCount) {
    if (mover != 0 && mover != 1)
        return "no player is to move";
    SetAside aside;
    aside.mGames.startTurn(mover, 0);
    Received received(previous, mover);
    // The submitted state as its receiver opens it, before its turn-start
    // score. It follows the received state by one turn: a turn adds no more
    // entities than one turn makes, so a state of thousands of forged ones
    // is refused at their count.
    GameHolder sent;
    {
        std::optional<FollowedState> follows;
        if (!received.mGame->mEntities.empty())
            follows.emplace(*received.mGame, 1);
        if (!open(*sent, submitted, 1 - mover, true, false))
            return "the state does not load";
    }
    if (sent->mActions.size() > cMaxTurnActions)
        return "the state records more actions than a turn holds";
    for (const CandidateAction* action : sent->mActions)
        if (action == nullptr)
            return "the state records an empty action";
    if (tauntCount < 0)
        tauntCount = sent->mTaunts.empty() ? 0 : 1;
    // A turn without a drop keeps the previous turn's actions (the other
    // player's, or the mover's own when the other player passed too): when
    // the recorded actions do not play again, the turn may have had none.
    const bool recorded = !sent->mActions.empty();
    const std::string problem = received.playAgain(*sent, mover, tauntCount, recorded);
    if (problem.empty() || !recorded)
        return problem;
    return Received(previous, mover).playAgain(*sent, mover, tauntCount, false).empty()
               ? std::string()
               : problem;
}

std::string TurnReplayCheck::checkFollowing(std::span<const uint8_t> previous,
                                            int32_t previousTurn,
                                            std::span<const uint8_t> next) {
    int32_t nextTurn = 0;
    {
        SetAside aside;
        GameHolder game;
        if (!open(*game, next, -1, true, false))
            return "the state does not load";
        nextTurn = game->mTurnCount;
    }
    if (previousTurn == 1 && nextTurn == 1)
        return checkFirstState(next);
    // Between two looks at a game its player moves once at most (twice when
    // it also plays the game elsewhere): a state further on is no turn.
    if (previousTurn >= 1 && nextTurn > previousTurn + 2)
        return differs("the turn count", previousTurn + 1, nextTurn);
    if (previousTurn < 1 || nextTurn != previousTurn + 1)
        return {};
    return checkTurn(previous, next, (previousTurn - 1) % 2, -1);
}

std::string TurnReplayCheck::checkAcceptance(std::span<const uint8_t> stored,
                                             std::span<const uint8_t> accepted, int32_t seat,
                                             int32_t civId) {
    if (seat != 0 && seat != 1)
        return "no such seat";
    if (SettingsManager::instance().mSplitTileChest)
        return checkFirstState(accepted);
    SetAside aside;
    aside.mGames.startTurn(seat, 0);
    GameHolder sent;
    if (!open(*sent, accepted, seat, true, false))
        return "the state does not load";
    GameHolder made;
    if (!open(*made, stored, seat, false, false))
        return "the stored state does not load";
    const Player* player = made->getPlayer(seat);
    if (player == nullptr || player->mCivAssigned)
        return "the seat has its first state already";
    if (!made->setUpFirstState(seat, civId))
        return "the civ is none the settings hold";
    if (made->saveToBuffer() == sent->saveToBuffer())
        return {};
    return nameDifference(*made, *sent);
}

std::string TurnReplayCheck::checkFirstState(std::span<const uint8_t> state) {
    SetAside aside;
    aside.mGames.startTurn(0, 0);
    GameHolder holder;
    if (!open(*holder, state, -1, true, false))
        return "the state does not load";
    Game& game = *holder;
    const SettingsManager& settings = SettingsManager::instance();
    if (game.mTurnCount != 1)
        return differs("the turn count", 1, game.mTurnCount);
    if (!game.mActions.empty() || !game.mTaunts.empty() || !game.mKnockOutFades.empty() ||
        game.mGameOver)
        return "the state holds play";
    if (game.mPlayers.size() != 2 || game.mGameBoard == nullptr)
        return "the state has not two players and a board";
    for (const Player* player : game.mPlayers) {
        const std::string who = "player " + std::to_string(player->mIndex) + "'s ";
        if (player->mLastTurn || player->mHasFinishedTurn)
            return who + "turn flags are not a new game's";
        // A player who set its first state up opened the game first: its
        // turn-start score may be in the state.
        if (player->mScore != 0 && player->mScore != turnStartScore(state, player->mIndex))
            return differs(who + "score", turnStartScore(state, player->mIndex), player->mScore);
        const int32_t points = player->mIndex == 0 ? settings.mActionPointsPerTurn : 0;
        if (player->mActionPoints != points)
            return differs(who + "action points", points, player->mActionPoints);
        if (!player->mCivAssigned && (player->mCivId != 0 || player->mTileRack == nullptr ||
                                      player->mTileRack->getEntityCount() != 0))
            return who + "first state is set up without a civ";
    }

    // The board's pieces where its layout places them, as the civs have them.
    const ProtoGameBoard* layout = game.mGameBoard->getProtoGameBoard();
    if (layout == nullptr)
        return "the board is none the settings hold";
    const size_t entities = game.mEntities.size();
    int32_t placed = 0;
    std::vector<std::vector<int32_t>> victoryUnits(2);
    for (const auto& piece : layout->mPreplaced) {
        const int32_t protoId = Database::getProtoIdByName(piece->mName);
        if (Database::getProto(protoId) == nullptr)
            continue;
        ++placed;
        const int32_t id = game.mGameBoard->getEntityIdAt(GridSlot(piece->mX, piece->mY));
        const Entity* entity = game.getEntity(id);
        const Player* owner = game.getPlayer(piece->mPlayer);
        if (entity == nullptr || owner == nullptr || static_cast<size_t>(id) >= entities)
            return "the board's piece at (" + std::to_string(piece->mX) + ", " +
                   std::to_string(piece->mY) + ") is missing";
        // What set-up makes of the piece, made aside in the same game.
        const int32_t expectedId = game.createEntity(protoId, piece->mPlayer);
        Entity* expected = game.getEntity(expectedId);
        if (expected == nullptr)
            return "the board's pieces cannot be made";
        if (owner->mCivAssigned)
            expected->applyCivVariant(owner->mCivId);
        if (piece->mHealthFraction < 1.0f)
            expected->setHealth(truncateToInt(static_cast<float>(expected->getMaxHealth()) *
                                              piece->mHealthFraction));
        if (entity->getProto() != expected->getProto() || entity->mOwner != expected->mOwner ||
            entity->mHealth != expected->mHealth || entity->mState != cStateDeployedToGameBoard)
            return "the board's piece at (" + std::to_string(piece->mX) + ", " +
                   std::to_string(piece->mY) + ") is not the one set-up places";
        if (piece->mVictoryHealthPool)
            victoryUnits[static_cast<size_t>(piece->mPlayer)].push_back(id);
    }
    if (game.mGameBoard->getEntityCount() != placed)
        return differs("the pieces on the board", placed, game.mGameBoard->getEntityCount());
    for (const Player* player : game.mPlayers) {
        std::vector<int32_t> ids = player->mVictoryUnitIds;
        std::sort(ids.begin(), ids.end());
        std::vector<int32_t>& expected = victoryUnits[static_cast<size_t>(player->mIndex)];
        std::sort(expected.begin(), expected.end());
        if (ids != expected)
            return "player " + std::to_string(player->mIndex) + "'s victory units are not the board's";
    }

    // Every entity is on the board, in a chest or in a rack.
    int64_t onGrids = placed;
    for (const EntityGrid* grid :
         {static_cast<const EntityGrid*>(game.mTileChest),
          static_cast<const EntityGrid*>(game.mPlayers[0]->mTileChest),
          static_cast<const EntityGrid*>(game.mPlayers[1]->mTileChest),
          static_cast<const EntityGrid*>(game.mPlayers[0]->mTileRack),
          static_cast<const EntityGrid*>(game.mPlayers[1]->mTileRack)})
        onGrids += grid != nullptr ? grid->getEntityCount() : 0;
    if (onGrids != static_cast<int64_t>(entities))
        return differs("the entities", onGrids, static_cast<int64_t>(entities));

    // The tiles: each chest with the racks it dealt to, as its allocation
    // gives them.
    if (!settings.mSplitTileChest) {
        const ProtoCiv* civ = settings.getCiv(0);
        return checkDealtTiles(game, game.mTileChest,
                               {game.mPlayers[0]->mTileRack, game.mPlayers[1]->mTileRack},
                               civ != nullptr ? civ->mTileAllocation.get() : nullptr,
                               "the shared chest");
    }
    for (const Player* player : game.mPlayers) {
        const std::string who = "player " + std::to_string(player->mIndex);
        if (!player->mCivAssigned) {
            if (player->mTileChest != nullptr)
                return who + " has a chest before its civ";
            continue;
        }
        const ProtoCiv* civ = settings.getCiv(player->mCivId);
        std::string problem = checkDealtTiles(game, player->mTileChest, {player->mTileRack},
                                              civ != nullptr ? civ->mTileAllocation.get() : nullptr,
                                              who);
        if (!problem.empty())
            return problem;
    }
    return {};
}
