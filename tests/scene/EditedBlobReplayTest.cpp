// Saved turns of a self-played game on the shipped content, each edited in
// one field as a hostile or buggy peer could send it, opened as the
// opponent opens them: the load refuses the edit, or the replay ends by
// itself with the program's entity views and with the stand-ins alike,
// saves to the bytes it was opened from, and the turn is then played on
// and finished.

#include "ShippedGameTestSupport.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"

#include "tools/scenefakes/HeadlessReplay.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct SavedTurn {
    std::vector<uint8_t> blob;
    int64_t gameId;
    int32_t opener;
};

// Whether a turn recorded an action of that type.
bool recorded(const Game& game, int32_t type) {
    for (const CandidateAction* action : game.mActions)
        if (action != nullptr && action->mActionType == type)
            return true;
    return false;
}

// A turn edited: loaded without views, changed, saved again. Empty when
// the edit does not apply to that turn.
std::vector<uint8_t> edited(const SavedTurn& turn, const std::function<bool(Game&)>& edit) {
    Game* game = new Game();
    game->mCurrentPlayer = turn.opener;
    std::vector<uint8_t> blob;
    if (game->loadFromBuffer(turn.blob.data(), static_cast<int32_t>(turn.blob.size()), turn.gameId,
                             false) &&
        edit(*game))
        blob = game->saveToBuffer();
    game->release();
    return blob;
}

class EditedBlobReplayTest : public ShippedReplayTest {};

} // namespace

TEST_F(EditedBlobReplayTest, EveryEditIsRefusedOrReplaysToItsEndAndPlaysOn) {
    struct Edit {
        const char* what;
        std::function<bool(Game&)> edit;
    };
    const Edit edits[] = {
        {"nothing", [](Game& game) { return !game.mActions.empty(); }},
        {"every proto name unknown",
         [](Game& game) {
             if (game.mActions.empty())
                 return false;
             for (auto& [id, name] : game.mProtoNames)
                 name = "unknown" + std::to_string(id);
             return true;
         }},
        {"the shared chest held as player 0's own, with a swap in the turn",
         [](Game& game) {
             if (!recorded(game, cActionSwap) || game.mTileChest == nullptr)
                 return false;
             std::swap(game.mPlayers[0]->mTileChest, game.mTileChest);
             return true;
         }},
        {"a swap naming no target grid",
         [](Game& game) {
             for (CandidateAction* action : game.mActions)
                 if (action->mActionType == cActionSwap) {
                     action->mTargetGrid = -1;
                     return true;
                 }
             return false;
         }},
        {"the turn count at its largest",
         [](Game& game) {
             game.mTurnCount = INT_MAX;
             return !game.mActions.empty();
         }},
        {"a health change of INT_MIN",
         [](Game& game) {
             for (CandidateAction* action : game.mActions)
                 if (action->mActionType == cActionAttack)
                     for (ActionResultInfo* result : action->mResults)
                         if (result->mHealthChange < 0) {
                             result->mHealthChange = INT_MIN;
                             return true;
                         }
             return false;
         }},
        {"a move's squares a million away",
         [](Game& game) {
             for (CandidateAction* action : game.mActions)
                 if (action->mActionType == cActionMove) {
                     action->mSourceSlot = GridSlot(-1000000, 1000000);
                     action->mTargetSlot = GridSlot(1000000, -1000000);
                     return true;
                 }
             return false;
         }},
        {"an attack's squares a million away",
         [](Game& game) {
             for (CandidateAction* action : game.mActions)
                 if (action->mActionType == cActionAttack) {
                     action->mSourceSlot = GridSlot(1000000, 1000000);
                     action->mTargetSlot = GridSlot(-1000000, -1000000);
                     for (ActionResultInfo* result : action->mResults)
                         result->mInitialSlot = GridSlot(INT_MIN, INT_MAX);
                     return true;
                 }
             return false;
         }},
    };
    // Each edit on the first turn of a self-played game that takes it,
    // opened as the opponent opens it (the game's record in the games list).
    std::vector<SavedTurn> editedTurns(std::size(edits));
    GameSceneServices real;
    SelfPlayOptions options;
    options.mSeed = 3;
    options.mCivs = {0, 3}; // humans against orcs
    options.mMaxTurns = 30;
    SelfPlay game(options);
    game.mCheckSavedTurn = [&](const std::vector<uint8_t>& saved, int64_t gameId, int32_t opener) {
        for (size_t i = 0; i < std::size(edits); ++i) {
            if (!editedTurns[i].blob.empty())
                continue;
            std::vector<uint8_t> blob = edited({saved, gameId, opener}, edits[i].edit);
            if (blob.empty())
                continue;
            SCOPED_TRACE(edits[i].what);
            for (SceneServices* services :
                 {static_cast<SceneServices*>(&real), static_cast<SceneServices*>(nullptr)}) {
                SCOPED_TRACE(services != nullptr ? "program's views" : "stand-ins");
                HeadlessReplayOptions opening;
                opening.mOpener = opener;
                opening.mGameId = gameId;
                opening.mServices = services;
                const HeadlessReplayResult result = HeadlessReplay::run(blob, opening);
                const std::string outcome =
                    result.mLoaded ? "replayed in " + std::to_string(result.mTicks) + " ticks"
                                   : "refused";
                std::printf("%s, %s: %s\n", edits[i].what,
                            services != nullptr ? "program's views" : "stand-ins", outcome.c_str());
                if (!result.mLoaded)
                    continue;
                EXPECT_TRUE(result.mReplayed);
                EXPECT_EQ(result.problem(), "");
            }
            editedTurns[i] = {std::move(blob), gameId, opener};
        }
        setSceneServices(&mSceneServices);
        return std::string();
    };
    const SelfPlayResult result = game.run();
    ASSERT_TRUE(result.mSetUp);
    EXPECT_TRUE(result.mProblems.empty());

    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].what);
        const SavedTurn& turn = editedTurns[i];
        ASSERT_FALSE(turn.blob.empty()) << "no turn of the game takes the edit";
        // The opener plays the turn on and finishes it.
        SelfPlayOptions again;
        again.mSeed = 7;
        SelfPlay player(again);
        SelfPlayTurn played;
        SelfPlayResult outcome;
        const std::vector<uint8_t> next =
            player.playTurn(turn.blob, turn.opener, 3, played, outcome);
        for (const std::string& problem : outcome.mProblems)
            EXPECT_NE(problem.find("does not load"), std::string::npos) << problem;
        if (!next.empty()) {
            EXPECT_GE(played.mNextTurn, 1);
        }
    }
}
