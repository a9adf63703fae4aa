// The turn check a server runs on every submitted state (TurnReplayCheck),
// on the self-played game's long turn: the check of the honest turn, the
// floor, beside the refusal of the same turn forged with extra entities
// (copies of a unit in no slot, as corpses), which the check must refuse in
// no more time: 10,000, more than one turn's archive may add, refused before
// the blob is inflated, and as many as one turn may make, read and refused
// at their count. Beside them, what the 10,000 cost a load that knows
// nothing of the state before it (a fresh game, no record): read whole
// before it is refused or loaded. Then the lists besides the entities, each
// forged 250,000 long (taunts, fades, proto names nothing uses), refused
// before inflation; the taunts again as many as fill what one turn may add
// to the archive, the worst container that is inflated and read, refused
// at its count; and a blob whose archive claims 60 MB (a 60 KB zlib stream
// of zeros), each refused, to set against the honest check of the same run.

#include "MidGame.h"

#include "rules/game/GameBounds.h"
#include "rules/game/TurnReplayCheck.h"

#include "content/protos/ProtoEntity.h"

#include <benchmark/benchmark.h>

#include "rules/entity/AnimStateIds.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32_t cExtraEntities = 10000;

// The long turn: the state its mover received, the state it sent, the
// mover, and the sent state forged.
class LongTurn {
public:
    LongTurn() {
        const MidGame& game = midGame();
        mReceived = game.mTurns[game.mLongTurn - 1];
        mSent = game.mTurns[game.mLongTurn];
        mMover = static_cast<int32_t>(game.mLongTurn % 2);
        if (!TurnReplayCheck::checkTurn(mReceived, mSent, mMover, -1).empty())
            MidGame::fail("the long turn does not pass the turn check");
        mForged = forged(cExtraEntities);
        if (TurnReplayCheck::checkTurn(mReceived, mForged, mMover, -1).empty())
            MidGame::fail("the forged turn passes the turn check");
        // Fewer than one turn makes at most, and within its archive bytes.
        Game* sent = MidGame::load(mSent, 1 - mMover);
        const int64_t turnEntities = GameBounds::of(*sent).mTurnEntities;
        sent->release();
        mForgedTurnEntities = forged(static_cast<int32_t>(std::min<int64_t>(
            turnEntities, GameBounds::mostTurnBytes() / GameBounds::cEntityArchiveBytes)));
        if (TurnReplayCheck::checkTurn(mReceived, mForgedTurnEntities, mMover, -1).empty())
            MidGame::fail("the turn forged with a turn's entities passes the turn check");
    }

    std::vector<uint8_t> mReceived;
    std::vector<uint8_t> mSent;
    std::vector<uint8_t> mForged;
    std::vector<uint8_t> mForgedTurnEntities;
    int32_t mMover = 0;

private:
    // The sent state with extra copies of a unit on the board, killed: Dead,
    // at health 0, in no slot.
    std::vector<uint8_t> forged(int32_t extra) const {
        Game* game = MidGame::load(mSent, 1 - mMover);
        int32_t unitProto = -1;
        for (const Entity* entity : game->mEntities)
            if (entity->mGrid == game->mGameBoard && entity->getProto() != nullptr &&
                entity->getProto()->mType == cEntityUnit && !entity->isVictoryUnit())
                unitProto = entity->mProtoId;
        if (unitProto < 0)
            MidGame::fail("the long turn has no unit on the board");
        for (int32_t i = 0; i < extra; ++i) {
            Entity* copy = game->getEntity(game->createEntity(unitProto, mMover));
            copy->mState = cStateDead;
            copy->mHealth = 0;
        }
        std::vector<uint8_t> blob = game->saveToBuffer();
        game->release();
        return blob;
    }
};

const LongTurn& longTurn() {
    static const LongTurn turn;
    return turn;
}

void setCounters(benchmark::State& state, const std::vector<uint8_t>& sent) {
    state.counters["blob bytes"] = static_cast<double>(sent.size());
    state.counters["archive bytes"] = static_cast<double>(MidGame::rawSize(sent));
}

// The floor: the honest long turn played again and compared.
void BM_CheckHonestLongTurn(benchmark::State& state) {
    const LongTurn& turn = longTurn();
    for (auto _ : state)
        if (!TurnReplayCheck::checkTurn(turn.mReceived, turn.mSent, turn.mMover, -1).empty())
            state.SkipWithError("the honest turn is refused");
    setCounters(state, turn.mSent);
}
BENCHMARK(BM_CheckHonestLongTurn)->Unit(benchmark::kMillisecond);

// The same turn with 10,000 extra entities (0), or as many as one turn
// makes (1), refused.
void BM_RefuseForgedEntities(benchmark::State& state) {
    const LongTurn& turn = longTurn();
    const std::vector<uint8_t>& forged =
        state.range(0) == 0 ? turn.mForged : turn.mForgedTurnEntities;
    for (auto _ : state)
        if (TurnReplayCheck::checkTurn(turn.mReceived, forged, turn.mMover, -1).empty())
            state.SkipWithError("the forged turn passes");
    state.SetLabel(state.range(0) == 0 ? "10,000" : "a turn's");
    setCounters(state, forged);
}
BENCHMARK(BM_RefuseForgedEntities)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The forged state loaded by a game that knows no state before it.
void BM_LoadForgedEntitiesUnfollowed(benchmark::State& state) {
    const LongTurn& turn = longTurn();
    Game* game = new Game();
    for (auto _ : state) {
        game->mCurrentPlayer = 1 - turn.mMover;
        benchmark::DoNotOptimize(game->loadFromBuffer(
            turn.mForged.data(), static_cast<int32_t>(turn.mForged.size()), -1, false));
    }
    game->release();
    setCounters(state, turn.mForged);
}
BENCHMARK(BM_LoadForgedEntitiesUnfollowed)->Unit(benchmark::kMillisecond);

constexpr int32_t cForgedListLength = 250000;

// The long turn's sent state with one list forged long: 0 taunts, 1
// fades, 2 proto names, 3 taunts filling what a turn may add.
std::vector<uint8_t> forgedList(int32_t list) {
    const LongTurn& turn = longTurn();
    Game* game = MidGame::load(turn.mSent, 1 - turn.mMover);
    int32_t unit = -1;
    for (const Entity* entity : game->mEntities)
        if (entity->mGrid == game->mGameBoard && entity->mOwner == turn.mMover)
            unit = entity->mId;
    const int64_t length =
        list == 3 ? (GameBounds::mostTurnBytes() - int64_t{1024}) / GameBounds::cTauntArchiveBytes
                  : int64_t{cForgedListLength};
    for (int64_t i = 0; i < length; ++i) {
        if (list == 0 || list == 3)
            game->mTaunts.push_back(std::make_unique<TauntInfo>(TauntInfo{unit, cAnimStateTaunt}));
        else if (list == 1)
            game->mKnockOutFades.push_back(
                std::make_unique<KnockOutFadeInfo>(KnockOutFadeInfo{unit, GridSlot(0, 0)}));
        else
            game->mProtoNames[static_cast<int32_t>(1000000 + i)] =
                "unusedProto" + std::to_string(i);
    }
    std::vector<uint8_t> blob = game->saveToBuffer();
    game->release();
    return blob;
}

// A list 250,000 long, refused before it is inflated, or one filling what
// a turn may add, refused at its count.
void BM_RefuseForgedList(benchmark::State& state) {
    static const char* const names[] = {"taunts", "fades", "proto names",
                                        "taunts of a turn's bytes"};
    const LongTurn& turn = longTurn();
    const std::vector<uint8_t> forged = forgedList(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        if (TurnReplayCheck::checkTurn(turn.mReceived, forged, turn.mMover, -1).empty())
            state.SkipWithError("the forged list passes");
    state.SetLabel(names[state.range(0)]);
    setCounters(state, forged);
}
BENCHMARK(BM_RefuseForgedList)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// A blob whose zlib stream inflates to 60 MB of zeros, refused before it is inflated.
void BM_Refuse60MBInflation(benchmark::State& state) {
    const LongTurn& turn = longTurn();
    const std::vector<uint8_t> zeros(60u << 20, 0);
    const std::vector<uint8_t> forged = Game::blobOfArchive(zeros);
    for (auto _ : state)
        if (TurnReplayCheck::checkTurn(turn.mReceived, forged, turn.mMover, -1).empty())
            state.SkipWithError("the inflated state passes");
    state.counters["blob bytes"] = static_cast<double>(forged.size());
    state.counters["archive bytes"] = static_cast<double>(zeros.size());
}
BENCHMARK(BM_Refuse60MBInflation)->Unit(benchmark::kMillisecond);

} // namespace
