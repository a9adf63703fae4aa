// What decoding a sound effect costs: the file decoded as the mixer decodes
// an effect (44.1 kHz 16-bit stereo, bounded at the longest sound effect),
// with the time it took (the pass it would stop the main loop for), the
// most bytes of sound held at once and the process's peak memory.
//
//   effect-decode FILE...

#include "platform/audio/EffectDecoder.h"
#include "platform/audio/MixerAudioBackend.h"
#include "tools/arguments/PlainArguments.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (const auto code = answerSwitches(argc, argv, 1, "usage: effect-decode FILE...\n"))
        return *code;
    using namespace CocosDenshion;
    constexpr uint16_t kSigned16 = 0x8010; // SDL's AUDIO_S16LSB
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const DecodedEffect decoded =
            decodeEffect(argv[i], DeviceFormat{44100, kSigned16, 2}, kMaxEffectSeconds);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s: %s, %.2f s decoded, %.1f ms, at most %.1f MB of sound held, process "
                    "peak %.1f MB\n",
                    argv[i], decoded.refusal.empty() ? "decoded" : decoded.refusal.c_str(),
                    double(decoded.samples.size()) / 4 / 44100, ms,
                    double(decoded.peakBytes) / 1e6, double(usage.ru_maxrss) / 1e3);
    }
    return 0;
}
