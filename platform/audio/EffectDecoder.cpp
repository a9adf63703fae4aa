#include "platform/audio/EffectDecoder.h"

#include <SDL2/SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <memory>

namespace CocosDenshion {

namespace {

// The device's frames one piece of the file may make: a piece is read,
// converted and checked against the bound as one, so this is all a piece
// can cost beyond the bound, whatever the two rates.
constexpr sf_count_t kPieceFrames = 4096;
// What a file may say of itself and still be read as a sound effect. Below
// the lowest rate any sound format uses, a few bytes of a file would claim
// minutes of sound.
constexpr int kLeastRate = 4000;
constexpr int kMostRate = 384000;
constexpr int kMostChannels = 8;

struct FileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
struct StreamFreer {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

} // namespace

DecodedEffect decodeEffect(const std::string& path, const DeviceFormat& device, double maxSeconds) {
    DecodedEffect result;
    const auto refuse = [&result](const char* why) {
        result.samples.clear();
        result.samples.shrink_to_fit();
        result.refusal = why;
        return std::move(result);
    };
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, FileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.samplerate < kLeastRate || info.samplerate > kMostRate || info.channels <= 0 ||
        info.channels > kMostChannels || device.rate <= 0 || device.channels <= 0)
        return refuse("its sound cannot be read");
    const std::unique_ptr<SDL_AudioStream, StreamFreer> stream(
        SDL_NewAudioStream(AUDIO_S16SYS, uint8_t(info.channels), info.samplerate, device.format,
                           uint8_t(device.channels), device.rate));
    if (!stream)
        return refuse("its sound cannot be read");
    const uint64_t frameBytes = uint64_t(SDL_AUDIO_BITSIZE(device.format) / 8) * uint64_t(device.channels);
    // One frame more than the bound tells a sound that is too long.
    const uint64_t mostBytes = (uint64_t(maxSeconds * device.rate) + 1) * frameBytes;
    // A file of a lower rate than the device's makes more frames than it
    // holds: it is read in smaller pieces, so that no piece makes more than
    // kPieceFrames of the device's.
    const sf_count_t pieceFrames = std::clamp<sf_count_t>(
        kPieceFrames * info.samplerate / std::max(device.rate, info.samplerate), 1, kPieceFrames);
    std::vector<int16_t> piece(size_t(pieceFrames) * size_t(info.channels));
    const uint64_t pieceBytes = piece.size() * sizeof(int16_t);
    const auto drain = [&]() {
        const int ready = SDL_AudioStreamAvailable(stream.get());
        if (ready <= 0)
            return true;
        const size_t at = result.samples.size();
        if (at + uint64_t(ready) > mostBytes)
            return false;
        result.samples.resize(at + size_t(ready));
        const int got = SDL_AudioStreamGet(stream.get(), result.samples.data() + at, ready);
        result.samples.resize(at + size_t(got > 0 ? got : 0));
        if (result.samples.capacity() + pieceBytes > result.peakBytes)
            result.peakBytes = result.samples.capacity() + pieceBytes;
        return true;
    };
    for (;;) {
        const sf_count_t frames = sf_readf_short(file.get(), piece.data(), pieceFrames);
        if (frames <= 0)
            break;
        if (SDL_AudioStreamPut(stream.get(), piece.data(),
                               int(frames * info.channels * sf_count_t(sizeof(int16_t)))) != 0)
            return refuse("its sound cannot be read");
        if (!drain())
            return refuse("longer than a sound effect");
    }
    SDL_AudioStreamFlush(stream.get());
    if (!drain())
        return refuse("longer than a sound effect");
    if (result.samples.empty())
        return refuse("its sound cannot be read");
    return result;
}

} // namespace CocosDenshion
