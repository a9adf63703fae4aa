#pragma once

// The SDL2_mixer back end. It opens the sound device on construction; when
// there is none it retries with SDL's dummy driver, and when that fails too
// it stays closed and every call does nothing. Effects play on mixer
// channels (chunks cached by path); pitch is played by switching the
// channel to a resampled copy of the rest of the sound.
//
// A device that plays nothing one can hear rests: closed, so that its
// thread no longer wakes to mix silence. It rests at the next update once
// everything is muted (the effects volume 0, the music paused or stopped),
// and after kRestAfterSeconds of silence otherwise (no one-shot effect
// playing, every loop at volume 0, the music paused or stopped). The next
// sound opens it again: an effect played, the music played or resumed, a
// resting loop's volume raised. A paused track is taken up again where it
// was paused, and loops that were playing silently start again once they
// can be heard; effects and the music keep their ids, volumes, pans and
// pitches across the rest.
//
// An effect is decoded whole into memory, a piece at a time
// (EffectDecoder): a file that holds more than kMaxEffectSeconds, whatever
// its headers claim, or whose sound cannot be read, is refused as soon as
// the decode shows it (once; later plays of it do nothing). A few
// kilobytes of a low rate can otherwise hold hours of sound, gigabytes once
// decoded.

#include "platform/audio/AudioBackend.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace CocosDenshion {

// The longest sound effect decoded, in seconds (about 32 MB decoded).
inline constexpr double kMaxEffectSeconds = 180;
// Silence, unmuted, after which the device rests.
inline constexpr double kRestAfterSeconds = 5;

class MixerAudioBackend : public AudioBackend {
public:
    MixerAudioBackend();
    ~MixerAudioBackend() override;

    // Whether sound can play (a device, the dummy one at worst, opened).
    bool isOpen() const { return mOpen; }
    // Whether the device is open now (not resting).
    bool isDeviceOpen() const { return mDeviceOpen; }
    // Where the music is, in seconds (a paused track's too, resting or
    // not); 0 without one or when its decoder cannot tell.
    double musicPosition();
    // The clock the rest is timed on, in seconds (SDL's by default).
    void setClock(std::function<double()> clock);
    // The SDL audio driver opened ("dummy" without a sound device).
    std::string driverName() const;

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void playEffect(unsigned int id, const std::string& path, bool loop) override;
    void stopEffect(unsigned int id) override;
    bool isEffectPlaying(unsigned int id) override;
    void setEffectVolume(unsigned int id, float volume) override;
    void setEffectPitch(unsigned int id, float pitch) override;
    void setEffectPan(unsigned int id, float pan) override;
    void setEffectsVolume(float volume) override;
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() override;
    void setMusicVolume(float volume) override;
    void update() override;

private:
    struct Voice {
        std::string path;
        int channel = -1; // -1 while the device rests (a loop)
        Mix_Chunk* chunk = nullptr;     // what the channel plays
        Mix_Chunk* resampled = nullptr; // owned, when pitched
        float volume = 1.0f;
        float pan = 0.0f; // -1 left .. 1 right
        float pitch = 1.0f;
        unsigned int startTicks = 0;
        bool loop = false;
    };

    // Opens the device; chunks decoded for another format are dropped.
    bool openDevice();
    // Opens a resting device again, taking up the paused track and the
    // loops that can be heard; false when it cannot open.
    bool wake();
    // Closes the device, keeping the paused track and the loops.
    void rest();
    // Whether nothing can be heard now; muted says whether nothing could be
    // without an unmute.
    bool silent(bool& muted);
    // Starts a resting loop on a channel.
    void restartLoop(unsigned int id, Voice& voice);
    void resample(Voice& voice, size_t firstFrame);
    Mix_Chunk* chunkFor(const std::string& path);
    // The voice of a playing effect, or null.
    Voice* voiceOf(unsigned int id);
    void applyVolume(const Voice& voice);
    void applyPan(const Voice& voice);
    void dropVoice(unsigned int id);

    std::map<std::string, Mix_Chunk*> mChunks;
    std::set<std::string> mRefusedEffects; // too long or of no known length
    std::map<std::string, Mix_Music*> mMusics;
    std::map<unsigned int, Voice> mVoices;
    std::vector<unsigned int> mChannelOwner; // effect id per channel, 0 free
    Mix_Music* mMusic = nullptr;
    std::string mMusicPath;
    bool mMusicLoop = false;
    // The paused track while the device rests, and where it was paused
    // (seconds; 0 when unknown).
    std::string mRestingMusicPath;
    double mRestingMusicPosition = 0.0;
    float mEffectsVolume = 1.0f;
    std::function<double()> mClock;
    double mSilentSince = -1.0; // -1 while something can be heard
    std::string mDriverName;
    int mFrequency = 0;
    int mChannels = 0;
    unsigned short mFormat = 0;
    bool mOpen = false;
    bool mDeviceOpen = false;
};

} // namespace CocosDenshion
