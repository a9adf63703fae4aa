// Every count a saved state's archive holds is bounded before its list is
// made. The counts are found by the archive's own read (each vector, map
// and string of every class, traced as it is read), not by a list kept
// here: on real self-played turns (early and late, either seat) each count
// in turn is raised far above what the game can hold, bytes enough for it
// added at the end, and the turn check must refuse the state within twice
// the CPU of the honest turn's check, measured in the same run. So must it
// a state whose taunts, fades or proto names are forged long through the
// model, and one whose archive claims more than a turn can add. Last, a
// client that follows a game by its record: a state not played again must
// be the turn the service stores.

#include "ActionsTestSupport.h"
#include "SelfPlayedGameSupport.h"
#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/archive/GameArchive.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/game/GameBounds.h"
#include "rules/game/TurnReplayCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

// The thread's CPU time of the fastest of three runs of check.
double cpuSeconds(const std::function<void()>& check) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        timespec start{};
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        check();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        best = std::min(best, double(end.tv_sec - start.tv_sec) +
                                  double(end.tv_nsec - start.tv_nsec) * 1e-9);
    }
    return best;
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[at + size_t(i)];
    return value;
}

// The archive inside a blob.
std::vector<uint8_t> archiveOf(const std::vector<uint8_t>& blob) {
    std::vector<uint8_t> raw(wordAt(blob, 8));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, blob.data() + 12, static_cast<uLong>(blob.size() - 12)) !=
            Z_OK ||
        size != raw.size())
        raw.clear();
    return raw;
}

std::vector<uint8_t> blobOf(const std::vector<uint8_t>& raw) {
    return Game::blobOfArchive(raw);
}

struct Turn {
    std::vector<uint8_t> mReceived;
    std::vector<uint8_t> mSent;
    int32_t mMover = 0;
};

class SentStateBoundsTest : public ActionsGameTest {
protected:
    SentStateBoundsTest() : ActionsGameTest(std::string(TARNWICK_SOURCE_DIR)) {}

    // The states of a self-played game (the content's first two civs), in
    // order, each as the next mover receives it; openers[k] is the mover
    // of states[k].
    static std::vector<std::vector<uint8_t>> playedStates(std::vector<int32_t>* openers = nullptr) {
        return firstCivsGameStates(5, 24, openers);
    }

    // Turns of that game: early and late, each seat moving in one of each.
    static std::vector<Turn> playedTurns() {
        std::vector<int32_t> openers;
        const std::vector<std::vector<uint8_t>> states = playedStates(&openers);
        std::vector<Turn> turns;
        for (const size_t n : {size_t{2}, size_t{3}, states.size() - 3, states.size() - 2})
            if (n + 1 < states.size())
                turns.push_back({states[n], states[n + 1], openers[n]});
        return turns;
    }
};

TEST_F(SentStateBoundsTest, EveryCountInflatedIsRefusedWithinTheHonestChecksCpu) {
    const std::vector<Turn> turns = playedTurns();
    ASSERT_EQ(turns.size(), 4u);
    // Far above what any list of these games can hold; bytes for each
    // element at its widest follow, so the count is within the archive.
    constexpr uint64_t cInflated = 1u << 15;
    const std::vector<uint8_t> filler(8 * cInflated, 0);
    for (const Turn& turn : turns) {
        ASSERT_EQ(TurnReplayCheck::checkTurn(turn.mReceived, turn.mSent, turn.mMover, -1), "");
        const double honest = cpuSeconds(
            [&] { TurnReplayCheck::checkTurn(turn.mReceived, turn.mSent, turn.mMover, -1); });

        // The counts of the sent state, as its read finds them.
        std::vector<GameIArchive::CountField> counts;
        Game* game = new Game();
        game->mCurrentPlayer = 1 - turn.mMover;
        GameIArchive::traceCounts(&counts);
        const bool loaded = game->loadFromBuffer(turn.mSent.data(),
                                                 static_cast<int32_t>(turn.mSent.size()), -1, false);
        GameIArchive::traceCounts(nullptr);
        game->release();
        ASSERT_TRUE(loaded);
        // Lists of every kind: the grids' slots and flags, the players' and
        // entities' lists, actions, results and their flags, taunts, names.
        ASSERT_GT(counts.size(), 50u);
        const std::vector<uint8_t> raw = archiveOf(turn.mSent);
        ASSERT_FALSE(raw.empty());

        double slowest = 0.0;
        for (const GameIArchive::CountField& field : counts) {
            ASSERT_LE(field.offset + field.width, raw.size());
            std::vector<uint8_t> forged = raw;
            std::memset(forged.data() + field.offset, 0, field.width);
            std::memcpy(forged.data() + field.offset, &cInflated, std::min<size_t>(field.width, 8));
            forged.insert(forged.end(), filler.begin(), filler.end());
            const std::vector<uint8_t> blob = blobOf(forged);
            ASSERT_FALSE(blob.empty());
            std::string problem;
            const double cost = cpuSeconds([&] {
                problem = TurnReplayCheck::checkTurn(turn.mReceived, blob, turn.mMover, -1);
            });
            EXPECT_NE(problem, "") << "the count at byte " << field.offset;
            EXPECT_LE(cost, 2 * honest) << "the count at byte " << field.offset;
            slowest = std::max(slowest, cost);
        }
        std::printf("turn of seat %d: %zu counts, honest check %.3f ms, slowest refusal %.3f ms\n",
                    turn.mMover, counts.size(), honest * 1e3, slowest * 1e3);
    }
}

TEST_F(SentStateBoundsTest, LongListsAndLargeArchivesAreRefusedWithinTheHonestChecksCpu) {
    const std::vector<Turn> turns = playedTurns();
    ASSERT_EQ(turns.size(), 4u);
    const Turn& turn = turns.back();
    const double honest = cpuSeconds(
        [&] { TurnReplayCheck::checkTurn(turn.mReceived, turn.mSent, turn.mMover, -1); });
    const auto forged = [&](const std::function<void(Game&, int32_t)>& edit) {
        Game* game = new Game();
        game->mCurrentPlayer = 1 - turn.mMover;
        EXPECT_TRUE(game->loadFromBuffer(turn.mSent.data(),
                                         static_cast<int32_t>(turn.mSent.size()), -1, false));
        int32_t unit = -1;
        for (const Entity* entity : game->mEntities)
            if (entity->mGrid == game->mGameBoard && entity->mOwner == turn.mMover)
                unit = entity->mId;
        edit(*game, unit);
        std::vector<uint8_t> blob = game->saveToBuffer();
        game->release();
        return blob;
    };
    // A hundred times any list of an honest state, and far above the
    // bound: refused at its count. (What a list as long as the archive's
    // size bound allows costs is the inflation of that size, which
    // rules_bench's forged-list rows measure.)
    constexpr int32_t cLong = 20000;
    const struct {
        const char* name;
        std::vector<uint8_t> state;
    } rows[] = {
        {"taunts", forged([](Game& game, int32_t unit) {
             for (int32_t i = 0; i < cLong; ++i)
                 game.mTaunts.push_back(
                     std::make_unique<TauntInfo>(TauntInfo{unit, cAnimStateTaunt}));
         })},
        {"fades", forged([](Game& game, int32_t unit) {
             for (int32_t i = 0; i < cLong; ++i)
                 game.mKnockOutFades.push_back(
                     std::make_unique<KnockOutFadeInfo>(KnockOutFadeInfo{unit, GridSlot(0, 0)}));
         })},
        {"proto names", forged([](Game& game, int32_t) {
             for (int32_t i = 0; i < cLong; ++i)
                 game.mProtoNames[1000000 + i] = "unusedProto" + std::to_string(i);
         })},
        {"a name as long as the body", forged([](Game& game, int32_t) {
             game.mProtoNames[1000000] = std::string(1u << 20, 'n');
         })},
        {"an archive larger than a turn adds", [&] {
             std::vector<uint8_t> raw = archiveOf(turn.mSent);
             raw.resize(raw.size() + size_t(GameBounds::mostTurnBytes()) + 1, 0);
             return blobOf(raw);
         }()},
    };
    for (const auto& row : rows) {
        ASSERT_FALSE(row.state.empty()) << row.name;
        std::string problem;
        const double cost = cpuSeconds([&] {
            problem = TurnReplayCheck::checkTurn(turn.mReceived, row.state, turn.mMover, -1);
        });
        EXPECT_EQ(problem, "the state does not load") << row.name;
        // What the archive's size bound lets through costs at least the
        // inflation of its bytes into memory touched for the first time (a
        // name as long as the body is a megabyte before its read can refuse
        // it): the refusal may cost twice the honest check and that
        // inflation, no more.
        const double inflation = cpuSeconds([&] { archiveOf(row.state); });
        EXPECT_LE(cost, 2 * (honest + inflation)) << row.name;
        std::printf("%s: refused in %.3f ms, the honest check %.3f ms, its inflation %.3f ms\n",
                    row.name, cost * 1e3, honest * 1e3, inflation * 1e3);
    }
}

// The per-turn archive bound counts each item at the bytes the archive
// writes for it at most: items of each kind added through the model to a
// real late state, at their widest (units with equipment grids, results as
// play makes them, actions with them), grow its archive by no more, an
// entity with room for the slot a list grid gives it. And every step of the self-played game grows
// it far less than a turn may.
TEST_F(SentStateBoundsTest, WhatATurnAddsIsWithinTheBoundItemByItem) {
    std::vector<int32_t> openers;
    const std::vector<std::vector<uint8_t>> states = playedStates(&openers);
    ASSERT_GE(states.size(), 4u);
    int64_t grown = 0;
    for (size_t k = 1; k < states.size(); ++k)
        grown =
            std::max(grown, Game::archiveBytesOf(states[k]) - Game::archiveBytesOf(states[k - 1]));
    EXPECT_LT(grown * 16, GameBounds::mostTurnBytes());

    const std::vector<uint8_t>& last = states.back();
    const int64_t before = Game::archiveBytesOf(last);
    constexpr int32_t cItems = 200;
    const auto growth = [&](const std::function<void(Game&, Entity&)>& add) {
        Game* game = new Game();
        game->mCurrentPlayer = openers.back();
        EXPECT_TRUE(
            game->loadFromBuffer(last.data(), static_cast<int32_t>(last.size()), -1, false));
        Entity* unit = nullptr;
        for (Entity* entity : game->mEntities)
            if (entity->mGrid == game->mGameBoard && entity->mInventory != nullptr)
                unit = entity;
        EXPECT_NE(unit, nullptr);
        if (unit != nullptr)
            add(*game, *unit);
        const int64_t after = Game::archiveBytesOf(game->saveToBuffer());
        game->release();
        return double(after - before) / cItems;
    };
    const double entity = growth([](Game& game, Entity& unit) {
        for (int32_t i = 0; i < cItems; ++i)
            EXPECT_NE(game.getEntity(game.createEntity(unit.mProtoId, unit.mOwner))->mInventory,
                      nullptr);
    });
    const double record = growth([](Game& game, Entity& unit) {
        // Half actions, half results, as a turn of one-result actions.
        for (int32_t i = 0; i < cItems / 2; ++i) {
            auto* action = new CandidateAction(&game, 1);
            action->mSourceEntity = unit.mId;
            action->getOrCreateResult(unit.mId);
            game.mActions.push_back(action);
        }
    });
    const double result = growth([](Game& game, Entity& unit) {
        auto* action = new CandidateAction(&game, 1);
        for (int32_t i = 0; i < cItems; ++i)
            action->mResults.push_back(new ActionResultInfo(unit.mId, &game));
        game.mActions.push_back(action);
    });
    const double taunt = growth([](Game& game, Entity& unit) {
        for (int32_t i = 0; i < cItems; ++i)
            game.mTaunts.push_back(
                std::make_unique<TauntInfo>(TauntInfo{unit.mId, cAnimStateTaunt}));
    });
    const double fade = growth([](Game& game, Entity& unit) {
        for (int32_t i = 0; i < cItems; ++i)
            game.mKnockOutFades.push_back(
                std::make_unique<KnockOutFadeInfo>(KnockOutFadeInfo{unit.mId, GridSlot(8, 4)}));
    });
    std::printf("bytes per item: entity %.1f, action and result %.1f, result %.1f, taunt %.1f, "
                "fade %.1f; a step of the game grew the archive by %lld at most, a turn may by "
                "%lld\n",
                entity, record, result, taunt, fade, static_cast<long long>(grown),
                static_cast<long long>(GameBounds::mostTurnBytes()));
    EXPECT_LE(entity + 4, double(GameBounds::cEntityArchiveBytes));
    EXPECT_LE(record, double(GameBounds::cRecordArchiveBytes));
    EXPECT_LE(result, double(GameBounds::cRecordArchiveBytes));
    EXPECT_LE(taunt, double(GameBounds::cTauntArchiveBytes));
    EXPECT_LE(fade, double(GameBounds::cFadeArchiveBytes));
}

TEST_F(SentStateBoundsTest, AStateNotPlayedAgainMustBeTheTurnItsRecordStores) {
    std::vector<int32_t> openers;
    const std::vector<std::vector<uint8_t>> states = playedStates(&openers);
    ASSERT_GE(states.size(), 14u);
    const auto turnOf = [&](size_t k) {
        Game* game = new Game();
        game->mCurrentPlayer = openers[k];
        const bool loaded = game->loadFromBuffer(states[k].data(),
                                                 static_cast<int32_t>(states[k].size()), -1, false);
        const int32_t turn = loaded ? game->mTurnCount : -1;
        game->release();
        return turn;
    };
    const size_t n = 8;
    const int32_t held = turnOf(n);
    ASSERT_EQ(turnOf(n + 2), held + 2);
    bool refetch = true;
    // The player's own turn sent from elsewhere and the other's: two on,
    // the turn after the record's count.
    EXPECT_EQ(TurnReplayCheck::checkFollowingRecord(states[n], held, states[n + 2], held + 1,
                                                    false, refetch),
              "");
    EXPECT_FALSE(refetch);
    // Two on where the service stores one on (its count plus two): refused,
    // whether or not the record's state is behind its count once fetched again.
    EXPECT_EQ(TurnReplayCheck::checkFollowingRecord(states[n], held, states[n + 2], held, false,
                                                    refetch),
              "the turn count: " + std::to_string(held + 1) + " stored, " +
                  std::to_string(held + 2) + " sent");
    EXPECT_FALSE(refetch);
    EXPECT_EQ(TurnReplayCheck::checkFollowingRecord(states[n], held, states[n + 2], held, true,
                                                    refetch),
              "");
    EXPECT_TRUE(refetch);
    // A games-list refresh put a newer count beside an older state kept:
    // fetched again, not refused; the state fetched then plays again.
    EXPECT_EQ(TurnReplayCheck::checkFollowingRecord(states[n + 2], held + 2, states[n], held + 2,
                                                    true, refetch),
              "");
    EXPECT_TRUE(refetch);
    EXPECT_NE(TurnReplayCheck::checkFollowingRecord(states[n + 2], held + 2, states[n], held + 2,
                                                    false, refetch),
              "");
    EXPECT_EQ(TurnReplayCheck::checkFollowingRecord(states[n + 2], held + 2, states[n + 3],
                                                    held + 2, false, refetch),
              "");
    EXPECT_FALSE(refetch);
}

} // namespace
