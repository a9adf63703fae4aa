// The game-state blob of self-played games: saving it, loading it into a
// game, and beside them the floors under each: zlib's own inflate of the
// same blob's body (under any load) and zlib's compress of the same archive
// (under any save). Two states, both reached by play: the mid-game (0), and
// the late game after its longest turn (1), whose recorded actions make the
// largest blob a turn leaves.

#include "MidGame.h"

#include "rules/game/GameInvariants.h"

#include <libdeflate.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

class MidGameBlob {
public:
    explicit MidGameBlob(int64_t which) {
        const MidGame& source = midGame();
        mBlob = which == 0 ? source.mBlob : source.mLongTurnBlob;
        mGame = MidGame::load(mBlob, 0);
        mRawSize =
            static_cast<uLongf>(mBlob[8] | mBlob[9] << 8 | mBlob[10] << 16 | mBlob[11] << 24);
        mArchive.resize(mRawSize);
        uLongf produced = mRawSize;
        if (uncompress(mArchive.data(), &produced, mBlob.data() + 12, mBlob.size() - 12) != Z_OK ||
            produced != mRawSize)
            MidGame::fail("the blob does not inflate");
    }
    ~MidGameBlob() {
        if (mGame)
            mGame->release();
    }
    MidGameBlob(const MidGameBlob&) = delete;
    MidGameBlob& operator=(const MidGameBlob&) = delete;

    Game* mGame = nullptr;
    std::vector<uint8_t> mBlob;
    // The archive inside the blob.
    std::vector<uint8_t> mArchive;
    uLongf mRawSize = 0;
};

MidGameBlob& midGameBlob(const benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<MidGameBlob>> blobs;
    std::unique_ptr<MidGameBlob>& blob = blobs[state.range(0)];
    if (!blob)
        blob = std::make_unique<MidGameBlob>(state.range(0));
    return *blob;
}

// The mid-game and the late game's longest turn.
void actionCounts(benchmark::internal::Benchmark* bench) {
    bench->Arg(0)->Arg(1);
}

void setCounters(benchmark::State& state, const MidGameBlob& blob) {
    state.counters["blob bytes"] = static_cast<double>(blob.mBlob.size());
    state.counters["archive bytes"] = static_cast<double>(blob.mRawSize);
    state.counters["actions"] = static_cast<double>(blob.mGame->mActions.size());
}

void BM_SaveMidGameBlob(benchmark::State& state) {
    MidGameBlob& blob = midGameBlob(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(blob.mGame->saveToBuffer());
    setCounters(state, blob);
}
BENCHMARK(BM_SaveMidGameBlob)->Apply(actionCounts);

void BM_LoadMidGameBlob(benchmark::State& state) {
    MidGameBlob& blob = midGameBlob(state);
    Game* target = new Game();
    for (auto _ : state) {
        const bool loaded = target->loadFromBuffer(
            blob.mBlob.data(), static_cast<int32_t>(blob.mBlob.size()), -1, false);
        if (!loaded)
            state.SkipWithError("the blob does not load");
    }
    target->release();
    setCounters(state, blob);
}
BENCHMARK(BM_LoadMidGameBlob)->Apply(actionCounts);

// The load's check of a read game alone: the consistency with the rules.
void BM_CheckMidGame(benchmark::State& state) {
    MidGameBlob& blob = midGameBlob(state);
    for (auto _ : state) {
        const std::vector<std::string> problems = GameInvariants::problems(*blob.mGame, 1);
        if (!problems.empty())
            state.SkipWithError(problems.front().c_str());
    }
    setCounters(state, blob);
}
BENCHMARK(BM_CheckMidGame)->Apply(actionCounts);

void BM_SaveAndLoadMidGameBlob(benchmark::State& state) {
    MidGameBlob& blob = midGameBlob(state);
    Game* target = new Game();
    for (auto _ : state) {
        const std::vector<uint8_t> saved = blob.mGame->saveToBuffer();
        if (!target->loadFromBuffer(saved.data(), static_cast<int32_t>(saved.size()), -1, false))
            state.SkipWithError("the blob does not load");
    }
    target->release();
    setCounters(state, blob);
}
BENCHMARK(BM_SaveAndLoadMidGameBlob)->Apply(actionCounts);

// zlib alone: the blob's body inflated into the archive's size.
void BM_InflateMidGameBlob(benchmark::State& state) {
    MidGameBlob& blob = midGameBlob(state);
    std::vector<uint8_t> raw(blob.mRawSize);
    for (auto _ : state) {
        uLongf produced = blob.mRawSize;
        if (uncompress(raw.data(), &produced, blob.mBlob.data() + 12, blob.mBlob.size() - 12) !=
            Z_OK)
            state.SkipWithError("the blob does not inflate");
        benchmark::DoNotOptimize(raw.data());
    }
    setCounters(state, blob);
}
BENCHMARK(BM_InflateMidGameBlob)->Apply(actionCounts);

// libdeflate's inflate of the same blob, the decompressor the load uses:
// beside zlib's floor, it shows how much of the load is the inflating.
void BM_LibdeflateMidGameBlob(benchmark::State& state) {
    MidGameBlob& blob = midGameBlob(state);
    std::vector<uint8_t> raw(blob.mRawSize);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        if (libdeflate_zlib_decompress(decompressor, blob.mBlob.data() + 12, blob.mBlob.size() - 12,
                                       raw.data(), raw.size(), nullptr) != LIBDEFLATE_SUCCESS)
            state.SkipWithError("the blob does not inflate");
        benchmark::DoNotOptimize(raw.data());
    }
    libdeflate_free_decompressor(decompressor);
    setCounters(state, blob);
}
BENCHMARK(BM_LibdeflateMidGameBlob)->Apply(actionCounts);

// zlib alone: the same archive compressed into a blob's room.
void BM_CompressMidGameArchive(benchmark::State& state) {
    MidGameBlob& blob = midGameBlob(state);
    std::vector<uint8_t> compressed(compressBound(blob.mRawSize));
    for (auto _ : state) {
        uLongf size = compressed.size();
        if (compress(compressed.data(), &size, blob.mArchive.data(), blob.mRawSize) != Z_OK)
            state.SkipWithError("the archive does not compress");
        benchmark::DoNotOptimize(compressed.data());
    }
    setCounters(state, blob);
}
BENCHMARK(BM_CompressMidGameArchive)->Apply(actionCounts);

} // namespace
