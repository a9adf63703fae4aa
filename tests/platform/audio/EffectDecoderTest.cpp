#include "platform/audio/EffectDecoder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace CocosDenshion;

namespace {

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono: 417 bytes and 1152 samples
// a frame; a frame of zeros after its header is silence.
constexpr size_t kFrameBytes = 417;
constexpr double kFrameSeconds = 1152.0 / 44100.0;

// An MP3 whose first frame's Info tag claims claimedFrames frames, followed
// by frames frames of silence.
void writeMp3(const std::string& path, uint32_t claimedFrames, size_t frames) {
    std::vector<uint8_t> frame(kFrameBytes, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0xC0;
    std::vector<uint8_t> info = frame;
    const uint8_t tag[] = {'I', 'n', 'f', 'o', 0, 0, 0, 1, uint8_t(claimedFrames >> 24),
                           uint8_t(claimedFrames >> 16), uint8_t(claimedFrames >> 8),
                           uint8_t(claimedFrames)};
    std::copy(std::begin(tag), std::end(tag), info.begin() + 4 + 17); // after the side info
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(info.data()), std::streamsize(info.size()));
    for (size_t i = 0; i < frames; ++i)
        out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
}

// A 16-bit mono WAV at rate Hz holding frames frames of silence.
void writeWav(const std::string& path, uint32_t rate, uint32_t frames) {
    const uint32_t dataBytes = frames * 2;
    std::vector<uint8_t> bytes;
    const auto text = [&bytes](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
    const auto le = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    text("RIFF");
    le(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2); // PCM
    le(1, 2); // mono
    le(rate, 4);
    le(rate * 2, 4);
    le(2, 2);
    le(16, 2);
    text("data");
    le(dataBytes, 4);
    bytes.resize(bytes.size() + dataBytes, 0);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Whatever the headers claim, the decode holds no more than the bound at
// once, refuses what is longer and decodes what is not.
TEST(EffectDecoderTest, TheDecodeIsBoundedByTheSoundNotByItsHeaders) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("effects-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const DeviceFormat device{44100, AUDIO_S16SYS, 2};
    constexpr double kBound = 2.0;
    const uint64_t boundBytes = uint64_t(kBound * 44100) * 4;
    // Each file: what its header claims, what it holds, whether it is
    // refused, and the seconds decoded (a decoder's delay aside; a decoder
    // may stop at the length a header claims, never go beyond the bound).
    const struct {
        const char* name;
        uint32_t claimedFrames;
        double seconds;
        const char* refusal;
        double decodedSeconds;
    } cases[] = {
        {"claims-hours-holds-1s.mp3", 1000000, 1.0, "", 1.0},
        {"claims-hours-holds-60s.mp3", 1000000, 60.0, "longer than a sound effect", 0},
        {"claims-20-frames-holds-1s.mp3", 20, 1.0, "", 20 * kFrameSeconds},
        {"claims-20-frames-holds-60s.mp3", 20, 60.0, "", 20 * kFrameSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (folder / c.name).string();
        writeMp3(file, c.claimedFrames, size_t(c.seconds / kFrameSeconds));
        const DecodedEffect decoded = decodeEffect(file, device, kBound);
        EXPECT_EQ(decoded.refusal, c.refusal);
        EXPECT_LE(decoded.peakBytes, 2 * boundBytes + 64 * 1024);
        EXPECT_NEAR(double(decoded.samples.size()) / 4 / 44100, c.decodedSeconds, 0.1);
    }
    std::ofstream(folder / "noise.mp3") << "not a sound at all";
    EXPECT_EQ(decodeEffect((folder / "noise.mp3").string(), device, kBound).refusal,
              "its sound cannot be read");
    std::filesystem::remove_all(folder);
}

// A few bytes at a very low rate claim minutes: such a file is refused
// before anything is converted, and one at the lowest rate read costs no
// more than the bound, converted a small piece at a time.
TEST(EffectDecoderTest, ALowRateCostsNoMoreThanTheBound) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("low-rates-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const DeviceFormat device{48000, AUDIO_F32SYS, 2};
    constexpr double kBound = 2.0;
    const uint64_t boundBytes = uint64_t(kBound * 48000) * 8;
    const struct {
        const char* name;
        uint32_t rate;
        uint32_t frames;
        const char* refusal;
        double decodedSeconds;
    } cases[] = {
        {"1hz.wav", 1, 2048, "its sound cannot be read", 0},
        {"3999hz.wav", 3999, 4000, "its sound cannot be read", 0},
        {"4000hz-1s.wav", 4000, 4000, "", 1.0},
        {"4000hz-60s.wav", 4000, 240000, "longer than a sound effect", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (folder / c.name).string();
        writeWav(file, c.rate, c.frames);
        const DecodedEffect decoded = decodeEffect(file, device, kBound);
        EXPECT_EQ(decoded.refusal, c.refusal);
        EXPECT_LE(decoded.peakBytes, 2 * boundBytes + 256 * 1024);
        EXPECT_NEAR(double(decoded.samples.size()) / 8 / 48000, c.decodedSeconds, 0.01);
        if (*c.refusal) {
            EXPECT_TRUE(decoded.samples.empty());
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace
