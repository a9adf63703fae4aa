#pragma once

// A games list of one record, installed for the calling thread while it
// lives (setThreadGamesList), for games played away from the service
// (self-play, a turn played again to check it): the record names the player
// to move the active turn player and the local one, so that the rules see
// the conditions a client sees on its own turn.

#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"

#include <cstdint>
#include <memory>
#include <string>

class StandInGamesList : public GamesList {
public:
    // The id of the one listed game.
    static constexpr int64_t cGameId = 1;

    StandInGamesList() : mPrevious(threadGamesList()) {
        mRecord.mGameID = cGameId;
        for (int32_t index = 0; index < 2; ++index) {
            auto player = std::make_unique<PlayerRecord>();
            player->mName = "player" + std::to_string(index);
            player->mStatus = cGameActive;
            player->mSubstatus = cSubstatusNone;
            mRecord.mPlayers.push_back(std::move(player));
        }
        mRecord.mCreationPlayer = mRecord.mPlayers[0]->mName;
        setThreadGamesList(this);
    }
    ~StandInGamesList() override { setThreadGamesList(mPrevious); }
    StandInGamesList(const StandInGamesList&) = delete;
    StandInGamesList& operator=(const StandInGamesList&) = delete;

    GameRecord* findGame(int64_t gameId) override { return gameId == cGameId ? &mRecord : nullptr; }
    std::string getNickname() const override { return mRecord.mCurrentTurnPlayer; }

    // The player to move is the record's active turn player and the local
    // one; the record has counted turnCount turns.
    void startTurn(int32_t player, int32_t turnCount) {
        mRecord.mCurrentTurnPlayer = mRecord.mPlayers[static_cast<size_t>(player)]->mName;
        mRecord.mTurnCount = turnCount;
    }

    GameRecord mRecord;

private:
    GamesList* mPrevious;
};
