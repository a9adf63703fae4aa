#pragma once

// The decode of a sound effect into the device's sample format, bounded by
// the sound itself rather than by what its file's headers claim: the file
// is decoded (libsndfile: WAV, Ogg Vorbis, FLAC, Opus, MP3) and converted
// (SDL's audio stream) a piece at a time, and the decode stops, refused, as
// soon as it holds more than the longest sound allowed. A file that claims
// a few frames and holds hours costs no more than the bound. A file of a
// low rate is read in pieces small enough that none makes more than a few
// thousand of the device's frames, and one whose rate is below any sound
// format's (a few bytes claiming minutes) is refused unread.

#include <cstdint>
#include <string>
#include <vector>

namespace CocosDenshion {

// The device's format, as SDL_mixer reports it (Mix_QuerySpec).
struct DeviceFormat {
    int rate = 0;
    uint16_t format = 0; // an SDL audio format
    int channels = 0;
};

struct DecodedEffect {
    std::vector<uint8_t> samples; // in the device's format; empty when refused
    // Why it was refused: "its sound cannot be read", "longer than a sound
    // effect"; empty when decoded.
    std::string refusal;
    // The most bytes of sound held at once while decoding (the decoded
    // sound's, plus one piece of the file's).
    uint64_t peakBytes = 0;
};

// Decodes the file at path for a device of that format; anything longer
// than maxSeconds is refused.
DecodedEffect decodeEffect(const std::string& path, const DeviceFormat& device, double maxSeconds);

} // namespace CocosDenshion
