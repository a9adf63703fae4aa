// The native call road's refusal of an oversized call, the whole road from
// the request's URL to the reply: a megabyte and sixteen megabytes of text
// (sizes that once stopped frames for a minute and for half a second)
// against the floor of a short call of the same function, answered by an
// empty dispatcher. A refusal should cost the same whatever the size.

#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/ClientHandler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

std::string callUrl(size_t textBytes) {
    return "tarnwick://app/bridge/displayError?%5B%22" + std::string(textBytes, 'x') + "%22%5D";
}

void answer(benchmark::State& state, const std::string& url) {
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr); // one refusal line a call
    for (auto _ : state) {
        const SchemeRequest request = ClientHandler::OnBeforeResourceLoad(url);
        benchmark::DoNotOptimize(answerPageBridgeCall(
            BridgeCall{request.function, request.arguments, bridgeSecret(), "", request.oversized}));
    }
    (void)quiet;
}

void BM_ShortCallFloor(benchmark::State& state) {
    answer(state, callUrl(64));
}
BENCHMARK(BM_ShortCallFloor);

void BM_MegabyteCallRefused(benchmark::State& state) {
    answer(state, callUrl(1 << 20));
}
BENCHMARK(BM_MegabyteCallRefused)->Unit(benchmark::kMicrosecond);

void BM_SixteenMegabyteCallRefused(benchmark::State& state) {
    answer(state, callUrl(16 << 20));
}
BENCHMARK(BM_SixteenMegabyteCallRefused)->Unit(benchmark::kMicrosecond);

void BM_LargestTextAccepted(benchmark::State& state) {
    answer(state, callUrl(kBridgeMaxTextArgument));
}
BENCHMARK(BM_LargestTextAccepted)->Unit(benchmark::kMicrosecond);

} // namespace
