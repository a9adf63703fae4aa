// The turn check a server runs on every submitted state (TurnReplayCheck),
// on the self-played game's long turn: the check of the honest turn, the
// floor, beside the refusal of the same turn forged with 10,000 extra
// entities (copies of a unit in no slot, as corpses), which the check must
// refuse in no more time. Beside them, what the forged state costs a load
// that knows nothing of the state before it (a fresh game, no record): read
// whole before it is refused or loaded.

#include "MidGame.h"

#include "rules/game/TurnReplayCheck.h"

#include "content/protos/ProtoEntity.h"

#include <benchmark/benchmark.h>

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
        mForged = forged();
        if (TurnReplayCheck::checkTurn(mReceived, mForged, mMover, -1).empty())
            MidGame::fail("the forged turn passes the turn check");
    }

    std::vector<uint8_t> mReceived;
    std::vector<uint8_t> mSent;
    std::vector<uint8_t> mForged;
    int32_t mMover = 0;

private:
    // The sent state with extra copies of a unit on the board, killed: Dead,
    // at health 0, in no slot.
    std::vector<uint8_t> forged() const {
        Game* game = MidGame::load(mSent, 1 - mMover);
        int32_t unitProto = -1;
        for (const Entity* entity : game->mEntities)
            if (entity->mGrid == game->mGameBoard && entity->getProto() != nullptr &&
                entity->getProto()->mType == cEntityUnit && !entity->isVictoryUnit())
                unitProto = entity->mProtoId;
        if (unitProto < 0)
            MidGame::fail("the long turn has no unit on the board");
        for (int32_t i = 0; i < cExtraEntities; ++i) {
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

// The same turn with 10,000 extra entities, refused.
void BM_RefuseForgedEntities(benchmark::State& state) {
    const LongTurn& turn = longTurn();
    for (auto _ : state)
        if (TurnReplayCheck::checkTurn(turn.mReceived, turn.mForged, turn.mMover, -1).empty())
            state.SkipWithError("the forged turn passes");
    setCounters(state, turn.mForged);
}
BENCHMARK(BM_RefuseForgedEntities)->Unit(benchmark::kMillisecond);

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

} // namespace
