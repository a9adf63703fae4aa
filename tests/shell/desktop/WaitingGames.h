#pragma once

// A games list of waiting games for the tray's tests.

#include "rules/seams/GamesList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Waiting games in order, oldest first, each against an opponent of its
// own; a login flag and the nickname "Ada".
class WaitingGames : public GamesList {
public:
    WaitingGames() { setGamesList(this); }
    ~WaitingGames() override { setGamesList(nullptr); }

    GameRecord* findGame(int64_t gameId) override {
        for (const auto& record : mRecords)
            if (record->mGameID == gameId)
                return record.get();
        return nullptr;
    }
    std::string getNickname() const override { return "Ada"; }
    bool isLoggedIn() const override { return mLoggedIn; }
    int32_t countGamesInState(LocalGameState state) override {
        return state == cMyTurn ? int32_t(mRecords.size()) : 0;
    }
    GameRecord* findNthGameInState(int32_t n, LocalGameState state) override {
        return state == cMyTurn && n >= 0 && n < int32_t(mRecords.size()) ? mRecords[n].get()
                                                                          : nullptr;
    }

    // Games 1..count against "Foe1".."FoeN", Ada playing humans and the
    // opponents orcs.
    void setWaiting(int count) {
        mRecords.clear();
        for (int i = 1; i <= count; ++i)
            add(i, "Foe" + std::to_string(i), "orcs");
    }
    GameRecord& add(int64_t id, const std::string& opponent, const std::string& civ) {
        auto record = std::make_unique<GameRecord>();
        record->mGameID = id;
        record->mCreationPlayer = opponent;
        // The opponent moved last, the later the higher the id.
        record->mLastTurnTime = 1700000000 + id * 60;
        record->mHasLastTurnTime = true;
        for (const auto& [name, playerCiv] :
             {std::pair<std::string, std::string>{"Ada", "Humans"}, {opponent, civ}}) {
            auto player = std::make_unique<PlayerRecord>();
            player->mName = name;
            player->mStatus = cGameActive;
            player->mCivName = playerCiv;
            player->mIsLocal = name == "Ada";
            record->mPlayers.push_back(std::move(player));
        }
        mRecords.push_back(std::move(record));
        return *mRecords.back();
    }

    bool mLoggedIn = true;
    std::vector<std::unique_ptr<GameRecord>> mRecords;
};
