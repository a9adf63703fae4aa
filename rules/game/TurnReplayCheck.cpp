#include "rules/game/TurnReplayCheck.h"

#include "rules/achievements/AchievementTracker.h"
#include "rules/archive/FollowedState.h"
#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/core/EntityState.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/GameBounds.h"
#include "rules/game/Player.h"
#include "rules/game/StandInGamesList.h"
#include "rules/game/StandInScene.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/TileRack.h"
#include "rules/seams/GameSceneInterface.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"
#include "scene/sound/SoundPlayback.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The most actions one turn may record: far above what a turn's action
// points buy, so that a forged list of thousands is refused before it is
// played.
constexpr size_t cMaxTurnActions = 200;

// What the thread holds that play touches, set aside while the check plays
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

// The score the player at seat earns when its client opens state (its
// turn-start score); 0 when it does not load.
int32_t turnStartScore(std::span<const uint8_t> state, int32_t seat) {
    GameHolder raw;
    GameHolder opened;
    if (!open(*raw, state, seat, true, false) || !open(*opened, state, seat, false, false))
        return 0;
    return opened->getPlayer(seat)->mScore - raw->getPlayer(seat)->mScore;
}

// Whether the tiles of records, created from entity id first on, are the
// sent game's entities there: the same proto, or for a tile a rack holds
// (which took its player's civ variant) one of the same class. exact counts
// the tiles of the same proto.
bool tilesAsSent(const Game& sent, const std::vector<const TileRecord*>& records, size_t first,
                 int64_t& exact) {
    size_t id = first;
    exact = 0;
    for (const TileRecord* record : records) {
        const ProtoEntity* proto = Database::getProto(Database::getProtoIdByName(record->mName));
        for (int32_t copy = 0; copy < record->mCount; ++copy, ++id) {
            const Entity* entity = id < sent.mEntities.size() ? sent.mEntities[id] : nullptr;
            const ProtoEntity* sentProto = entity != nullptr ? entity->getProto() : nullptr;
            if (proto == nullptr || sentProto == nullptr)
                return false;
            if (sentProto == proto)
                ++exact;
            else if (sentProto->mClassName != proto->mClassName)
                return false;
        }
    }
    return true;
}

// Lets made's chests keep, of each random allocation entry, the records
// the sent game's tiles show were kept (the choice is the cosmetic
// generator's, which no state carries): of every way to keep the entry's
// count, the one whose tiles are most exactly the sent game's entities from
// the next id on. When none fits, the first way: the comparison refuses.
void chooseTilesAsSent(Game& made, const Game& sent) {
    made.mTileChoice = [&made, &sent](const TileAllocationEntry& entry,
                                      std::vector<const TileRecord*>& records) {
        const size_t n = records.size();
        const auto keep = static_cast<size_t>(std::clamp<int32_t>(entry.mChoose, 0, int32_t(n)));
        if (keep == n)
            return;
        const std::vector<const TileRecord*> all = records;
        std::vector<bool> kept(n, false);
        std::fill(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(keep), true);
        int64_t best = -1;
        std::vector<const TileRecord*> choice;
        do {
            choice.clear();
            for (size_t i = 0; i < n; ++i)
                if (kept[i])
                    choice.push_back(all[i]);
            int64_t exact = 0;
            if (tilesAsSent(sent, choice, made.mEntities.size(), exact) && exact > best) {
                best = exact;
                records = choice;
            }
        } while (std::prev_permutation(kept.begin(), kept.end()));
        if (best < 0)
            records.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(keep));
    };
}

// Empty when made's blob is sent's byte for byte; else what differs.
std::string compareFirstStates(Game& made, Game& sent) {
    if (made.saveToBuffer() == sent.saveToBuffer())
        return {};
    return "set-up does not make it: " + nameDifference(made, sent);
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
        // Its archive too: no larger than the received one's and what a
        // turn adds, refused before it is inflated.
        std::optional<FollowedState> follows;
        if (!received.mGame->mEntities.empty())
            follows.emplace(*received.mGame, 1, Game::archiveBytesOf(previous));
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
                                            int32_t previousTurn, std::span<const uint8_t> next,
                                            int32_t* nextTurnOut, bool* playedAgain) {
    int32_t nextTurn = 0;
    bool played = false;
    struct Report {
        int32_t& turn;
        bool& played;
        int32_t* turnOut;
        bool* playedOut;
        ~Report() {
            if (turnOut != nullptr)
                *turnOut = turn;
            if (playedOut != nullptr)
                *playedOut = played;
        }
    } report{nextTurn, played, nextTurnOut, playedAgain};
    {
        SetAside aside;
        GameHolder game;
        // Two turns on at most (below): what two turns add to the held
        // state's archive bounds this one's before it is inflated.
        const FollowedState follows(-1, 2, Game::archiveBytesOf(previous));
        if (!open(*game, next, -1, true, false))
            return "the state does not load";
        nextTurn = game->mTurnCount;
    }
    if (previousTurn == 1 && nextTurn == 1) {
        played = true;
        return checkFirstState(next);
    }
    // Between two looks at a game its player moves once at most (twice when
    // it also plays the game elsewhere): a state further on is no turn.
    if (previousTurn >= 1 && nextTurn > previousTurn + 2)
        return differs("the turn count", previousTurn + 1, nextTurn);
    if (previousTurn < 1 || nextTurn != previousTurn + 1)
        return {};
    played = true;
    return checkTurn(previous, next, (previousTurn - 1) % 2, -1);
}

std::string TurnReplayCheck::checkFollowingRecord(std::span<const uint8_t> previous,
                                                  int32_t previousTurn,
                                                  std::span<const uint8_t> next,
                                                  int32_t recordTurnCount, bool stateBehind,
                                                  bool& refetch) {
    refetch = false;
    int32_t nextTurn = 0;
    bool playedAgain = false;
    std::string refusal = checkFollowing(previous, previousTurn, next, &nextTurn, &playedAgain);
    if (!refusal.empty() || playedAgain || recordTurnCount < 1 ||
        int64_t{nextTurn} == int64_t{recordTurnCount} + 1)
        return refusal;
    if (stateBehind) {
        refetch = true;
        return {};
    }
    return "the turn count: " + std::to_string(int64_t{recordTurnCount} + 1) + " stored, " +
           std::to_string(nextTurn) + " sent";
}

std::string TurnReplayCheck::checkAcceptance(std::span<const uint8_t> stored,
                                             std::span<const uint8_t> accepted, int32_t seat,
                                             int32_t civId) {
    if (seat != 0 && seat != 1)
        return "no such seat";
    // The stored state and one player's first state at most.
    const int64_t storedBytes = Game::archiveBytesOf(stored);
    if (storedBytes < 0 ||
        Game::archiveBytesOf(accepted) > storedBytes + GameBounds::mostFirstStateBytes())
        return "the state is larger than set-up makes";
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
    // With chests of their own, the acceptor's chest is filled here.
    chooseTilesAsSent(*made, *sent);
    if (!made->setUpFirstState(seat, civId))
        return "the civ is none the settings hold";
    return compareFirstStates(*made, *sent);
}

std::string TurnReplayCheck::checkFirstState(std::span<const uint8_t> state) {
    SetAside aside;
    aside.mGames.startTurn(0, 0);
    GameHolder sent;
    {
        const FollowedState first{FollowedState::FirstState{}};
        if (!open(*sent, state, -1, true, false))
            return "the state does not load";
    }
    if (sent->mTurnCount != 1)
        return differs("the turn count", 1, sent->mTurnCount);
    if (!sent->mActions.empty() || !sent->mTaunts.empty() || !sent->mKnockOutFades.empty() ||
        sent->mGameOver)
        return "the state holds play";
    if (sent->mPlayers.size() != 2 || sent->mGameBoard == nullptr)
        return "the state has not two players and a board";

    // Set-up draws far fewer than the 624 words a reload makes, so the
    // words the state saves are the ones set-up started from: set-up runs
    // again from them, for the civs the state names, seat 0 then seat 1.
    GameHolder made;
    made->mRng = sent->mRng;
    made->mRng.rewind();
    chooseTilesAsSent(*made, *sent);
    if (!made->setUpFromGenerator())
        return "set-up fails";
    const SettingsManager& settings = SettingsManager::instance();
    for (const Player* player : sent->mPlayers) {
        if (player->mCivAssigned && !made->setUpFirstState(player->mIndex, player->mCivId))
            return "player " + std::to_string(player->mIndex) + "'s civ is none the settings hold";
    }
    for (Player* player : made->mPlayers) {
        const int32_t index = player->mIndex;
        // The first turn's action points as the settings give them (not
        // as this process's preferences would).
        if (index == 0)
            player->mActionPoints = settings.mActionPointsPerTurn;
        // A player who set its first state up opened the game first: its
        // turn-start score may be in the state.
        const int32_t score = sent->mPlayers[static_cast<size_t>(index)]->mScore;
        if (score != 0) {
            const int32_t earned = turnStartScore(state, index);
            if (score != earned)
                return differs("player " + std::to_string(index) + "'s score", earned, score);
            player->mScore = score;
        }
    }
    return compareFirstStates(*made, *sent);
}

std::string TurnReplayCheck::checkNewGame(std::span<const uint8_t> state, int32_t civId) {
    {
        SetAside aside;
        GameHolder sent;
        const FollowedState first{FollowedState::FirstState{}};
        if (!open(*sent, state, -1, true, false))
            return "the state does not load";
        const Player* creator = sent->getPlayer(0);
        const Player* invited = sent->getPlayer(1);
        if (creator == nullptr || !creator->mCivAssigned || creator->mCivId != civId)
            return "the creator's first state is not of its civ";
        if (invited == nullptr || invited->mCivAssigned)
            return "the invited player's first state is set up already";
    }
    return checkFirstState(state);
}
