/*
 * Plays effects and music through SDL_mixer, closing the device when nothing can be heard and
 * opening it again on the next sound. Effects are decoded once per path into chunks in the
 * device's format, and each effect id gets a Voice. mChannelOwner maps each mixer channel back to
 * the id playing on it, so a channel taken by a newer play marks the older voice as ended. update
 * drops ended voices and, through silent and rest, closes the device; wake, called by each call
 * that makes sound, reopens it and restarts the loops that can be heard. A pitch is heard by
 * replaying the channel with a resampled copy that the voice owns.
 */
#include "platform/audio/MixerAudioBackend.h"

#include "platform/audio/EffectDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace CocosDenshion {

namespace {

// Mixer channels allocated at each open, so at most this many effects sound at once.
constexpr int kChannels = 32;

// Clamps to 0..1 and scales to the mixer's range: 0.25 gives round(0.25 × 128) = 32.
int mixerVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace

// The default clock counts seconds from SDL's millisecond ticks. mOpen is still false during this
// first openDevice, so that call runs Mix_Init and skips dropping chunks.
MixerAudioBackend::MixerAudioBackend()
    : mClock([] { return double(SDL_GetTicks64()) / 1000.0; }) {
    mOpen = openDevice();
    if (!mOpen)
        std::printf("Sound is off: no audio device could be opened.\n");
}

// Channels and music are halted before any chunk or track is freed, so the mixer never reads freed
// samples; Mix_Quit pairs with the Mix_Init that only a successful first open made.
MixerAudioBackend::~MixerAudioBackend() {
    if (mDeviceOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& [id, voice] : mVoices) {
        if (voice.resampled)
            Mix_FreeChunk(voice.resampled);
    }
    for (auto& entry : mChunks)
        Mix_FreeChunk(entry.second);
    for (auto& entry : mMusics)
        Mix_FreeMusic(entry.second);
    if (mDeviceOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (mOpen)
        Mix_Quit();
}

// An empty function is ignored and the clock in use is kept.
void MixerAudioBackend::setClock(std::function<double()> clock) {
    if (clock)
        mClock = std::move(clock);
}

bool MixerAudioBackend::openDevice() {
    const auto open = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        // Mix_QuerySpec below reads the format the device gave, which may differ from the one
        // asked for here.
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            // A failed mixer open undoes its own SDL init, so each attempt leaves the subsystem as
            // it found it.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    };
    if (!open()) {
        // Once set, the hint stays, so a later reopen by wake uses the dummy driver too.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!open())
            return false;
    }
    // Mix_Init runs only on the first open; reopens by wake skip it.
    if (!mOpen)
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    // Every channel starts free: the channels of a closed device carry no voice.
    mChannelOwner.assign(kChannels, 0);
    int frequency = 0;
    int channels = 0;
    unsigned short format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // Chunks hold samples in the device's format: another format (another
    // device came) decodes them again.
    if (mOpen && (frequency != mFrequency || format != mFormat || channels != mChannels)) {
        for (auto& entry : mChunks)
            Mix_FreeChunk(entry.second);
        mChunks.clear();
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    mDriverName = driver ? driver : "";
    mFrequency = frequency;
    mFormat = format;
    mChannels = channels;
    mDeviceOpen = true;
    mSilentSince = -1.0;
    return true;
}

// Loops whose own volume times the effects volume is 0 stay off any channel; the paused track is
// not taken up here but by resumeMusic.
bool MixerAudioBackend::wake() {
    if (mDeviceOpen)
        return true;
    if (!mOpen || !openDevice())
        return false;
    for (auto& [id, voice] : mVoices) {
        if (voice.volume * mEffectsVolume > 0.0f)
            restartLoop(id, voice);
    }
    return true;
}

// Only update calls this, and only when silent, so by then every voice is a loop: any one-shot
// keeps silent false.
void MixerAudioBackend::rest() {
    // The loops keep their voices, off any channel; the pitched copies are
    // made again for the next device.
    for (auto& [id, voice] : mVoices) {
        if (voice.channel >= 0)
            mChannelOwner[size_t(voice.channel)] = 0;
        voice.channel = -1;
        voice.chunk = nullptr;
        if (voice.resampled) {
            Mix_FreeChunk(voice.resampled);
            voice.resampled = nullptr;
        }
    }
    // The paused track is opened again when resumed: the decoders are made
    // for the device that plays them.
    if (mMusic != nullptr && Mix_PlayingMusic()) {
        // Mix_PlayingMusic also holds for a paused track, so a paused track is remembered; a
        // stopped one is not and stays stopped.
        mRestingMusicPath = mMusicPath;
        // A negative position, from a decoder that cannot tell, is kept as 0, which resumeMusic
        // takes as playing from the start.
        mRestingMusicPosition = std::max(0.0, Mix_GetMusicPosition(mMusic));
    }
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : mMusics)
        Mix_FreeMusic(entry.second);
    // Tracks are loaded again by playMusic for the next device.
    mMusics.clear();
    mMusic = nullptr;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mDeviceOpen = false;
}

bool MixerAudioBackend::silent(bool& muted) {
    const bool musicHeard = Mix_PlayingMusic() && !Mix_PausedMusic();
    // With the effects volume at 0 every loop is silent whatever its own volume, so only a
    // one-shot still playing keeps a muted backend from resting.
    muted = !musicHeard && mEffectsVolume <= 0.0f;
    if (musicHeard)
        return false;
    // Example: effects volume 0.5 and one loop at volume 0 gives 0, so this is silent but not
    // muted, and it rests only after kRestAfterSeconds.
    for (const auto& [id, voice] : mVoices) {
        // A one-shot effect may be heard again before it ends.
        if (!voice.loop || voice.volume * mEffectsVolume > 0.0f)
            return false;
    }
    return true;
}

void MixerAudioBackend::restartLoop(unsigned int id, Voice& voice) {
    if (voice.channel >= 0)
        return;
    Mix_Chunk* chunk = chunkFor(voice.path);
    // Loops forever on any free channel; if that channel is still marked with an ended voice's id,
    // that voice is dropped first.
    const int channel = chunk ? Mix_PlayChannel(-1, chunk, -1) : -1;
    if (channel < 0)
        return;
    if (const unsigned int previous = mChannelOwner[size_t(channel)])
        dropVoice(previous);
    mChannelOwner[size_t(channel)] = id;
    voice.channel = channel;
    voice.chunk = chunk;
    voice.startTicks = SDL_GetTicks();
    applyVolume(voice);
    // A loop plays whole, so its pitched copy starts at frame 0.
    if (std::fabs(voice.pitch - 1.0f) >= 1e-3f)
        resample(voice, 0);
    applyPan(voice);
}

std::string MixerAudioBackend::driverName() const {
    return mDriverName;
}

Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& path) {
    const auto found = mChunks.find(path);
    if (found != mChunks.end())
        return found->second;
    // A refused path is decoded and logged only once; later calls return null at once.
    if (mRefusedEffects.count(path))
        return nullptr;
    DecodedEffect decoded =
        decodeEffect(path, DeviceFormat{mFrequency, mFormat, mChannels}, kMaxEffectSeconds);
    if (!decoded.refusal.empty()) {
        mRefusedEffects.insert(path);
        std::printf("Sound not loaded: %s (%s)\n", path.c_str(), decoded.refusal.c_str());
        return nullptr;
    }
    // A chunk of our own samples, which Mix_FreeChunk frees as its own.
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    auto* samples = static_cast<Uint8*>(SDL_malloc(decoded.samples.size()));
    // An allocation failure is not marked refused, so the next play tries the decode again.
    if (chunk == nullptr || samples == nullptr) {
        SDL_free(chunk);
        SDL_free(samples);
        return nullptr;
    }
    // Until decoded goes out of scope, the sound is held twice.
    std::memcpy(samples, decoded.samples.data(), decoded.samples.size());
    chunk->allocated = 1;
    chunk->abuf = samples;
    chunk->alen = Uint32(decoded.samples.size());
    chunk->volume = MIX_MAX_VOLUME;
    mChunks[path] = chunk;
    return chunk;
}

void MixerAudioBackend::preloadEffect(const std::string& path) {
    // Chunks are decoded for the open device: a resting one decodes at
    // the first play.
    if (mDeviceOpen)
        chunkFor(path);
}

void MixerAudioBackend::unloadEffect(const std::string& path) {
    const auto found = mChunks.find(path);
    if (found == mChunks.end())
        return;
    for (auto it = mVoices.begin(); it != mVoices.end();) {
        const unsigned int id = it->first;
        // Advanced before stopEffect, which erases the voice and would leave this iterator
        // dangling.
        ++it;
        // Pitched voices keep the original in chunk, so they match too; resting loops hold no
        // chunk, stay, and decode the path again when they restart.
        if (mVoices[id].chunk == found->second)
            stopEffect(id);
    }
    Mix_FreeChunk(found->second);
    mChunks.erase(found);
}

MixerAudioBackend::Voice* MixerAudioBackend::voiceOf(unsigned int id) {
    const auto found = mVoices.find(id);
    if (found == mVoices.end())
        return nullptr;
    Voice& voice = found->second;
    // A loop keeps playing, silently, while the device rests.
    if (voice.channel < 0)
        return voice.loop ? &voice : nullptr;
    // A channel owned by another id, or finished, means this effect has ended; its voice stays in
    // mVoices until update or stopEffect drops it.
    if (mChannelOwner[size_t(voice.channel)] != id || !Mix_Playing(voice.channel))
        return nullptr;
    return &voice;
}

void MixerAudioBackend::applyVolume(const Voice& voice) {
    if (voice.channel < 0)
        return;
    Mix_Volume(voice.channel, mixerVolume(voice.volume * mEffectsVolume));
}

void MixerAudioBackend::applyPan(const Voice& voice) {
    if (voice.channel < 0)
        return;
    const float p = std::clamp(voice.pan, -1.0f, 1.0f);
    // Both sides are full at the centre, and panning only lowers the far side: p = 0.5 gives left
    // round(127.5) = 128 and right 255.
    const auto left = Uint8(std::lround(255 * std::min(1.0f, 1.0f - p)));
    const auto right = Uint8(std::lround(255 * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(voice.channel, left, right);
}

void MixerAudioBackend::playEffect(unsigned int id, const std::string& path, bool loop) {
    // Waking first makes chunkFor decode for an open device.
    if (!wake())
        return;
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk)
        return;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0)
        return;
    if (const unsigned int previous = mChannelOwner[size_t(channel)])
        dropVoice(previous);
    mChannelOwner[size_t(channel)] = id;
    // Clears panning left on the channel by its previous voice; the new voice starts at volume 1,
    // pan 0, pitch 1.
    Mix_SetPanning(channel, 255, 255);
    Voice voice;
    voice.path = path;
    voice.channel = channel;
    voice.chunk = chunk;
    voice.startTicks = SDL_GetTicks();
    voice.loop = loop;
    mVoices[id] = voice;
    applyVolume(voice);
}

void MixerAudioBackend::dropVoice(unsigned int id) {
    const auto found = mVoices.find(id);
    if (found == mVoices.end())
        return;
    const int channel = found->second.channel;
    if (found->second.resampled) {
        // Halted only while the channel still plays this copy, before the copy is freed; otherwise
        // the channel has stopped or plays another voice's sound.
        if (channel >= 0 && Mix_GetChunk(channel) == found->second.resampled)
            Mix_HaltChannel(channel);
        Mix_FreeChunk(found->second.resampled);
    }
    if (channel >= 0 && mChannelOwner[size_t(channel)] == id)
        mChannelOwner[size_t(channel)] = 0;
    mVoices.erase(found);
}

void MixerAudioBackend::stopEffect(unsigned int id) {
    // Ended effects and resting loops get null from voiceOf and are only dropped.
    if (Voice* voice = voiceOf(id); voice != nullptr && voice->channel >= 0)
        Mix_HaltChannel(voice->channel);
    dropVoice(id);
}

bool MixerAudioBackend::isEffectPlaying(unsigned int id) {
    return voiceOf(id) != nullptr;
}

void MixerAudioBackend::setEffectVolume(unsigned int id, float volume) {
    if (Voice* voice = voiceOf(id)) {
        voice->volume = volume;
        // Raising a resting loop above 0 wakes the device; if wake fails, the volume is still
        // kept.
        if (voice->channel < 0 && volume * mEffectsVolume > 0.0f && wake())
            restartLoop(id, *voice);
        applyVolume(*voice);
    }
}

void MixerAudioBackend::setEffectPitch(unsigned int id, float pitch) {
    Voice* voice = voiceOf(id);
    // A pitch within 1e-3 of 1 returns before anything is stored.
    if (!voice || std::fabs(pitch - 1.0f) < 1e-3f)
        return;
    voice->pitch = pitch;
    if (voice->channel < 0)
        return;
    // A one-shot goes on from the time since it started: 500 ms at 44100 Hz starts the copy at
    // frame 22050.
    const double elapsed = (SDL_GetTicks() - voice->startTicks) / 1000.0;
    resample(*voice, voice->loop ? 0 : size_t(elapsed * mFrequency));
}

void MixerAudioBackend::resample(Voice& voice, size_t firstFrame) {
    // In any other format the pitch is stored but not heard.
    if (mFormat != AUDIO_S16SYS || mChannels <= 0)
        return;
    const double pitch = voice.pitch;
    // The rest of the sound from the first frame, resampled by the pitch.
    const Mix_Chunk* source = voice.chunk;
    const size_t frameBytes = size_t(mChannels) * 2;
    // Reads the original chunk, not the earlier copy, so successive pitches do not compound.
    const size_t frames = source->alen / frameBytes;
    const size_t first = std::min(frames, firstFrame);
    // 44100 frames from frame 0 at pitch 2 give 22050 frames out; from the last frame on, nothing
    // changes.
    const size_t outFrames = size_t(double(frames - first) / pitch);
    if (outFrames == 0)
        return;
    auto* samples = static_cast<Uint8*>(SDL_malloc(outFrames * frameBytes));
    if (!samples)
        return;
    const auto* in = reinterpret_cast<const Sint16*>(source->abuf);
    auto* out = reinterpret_cast<Sint16*>(samples);
    for (size_t f = 0; f < outFrames; ++f) {
        // Linear interpolation between neighbouring frames; i1 is clamped so the last frame
        // repeats instead of reading past the end.
        const double at = double(first) + double(f) * pitch;
        const size_t i0 = std::min(frames - 1, size_t(at));
        const size_t i1 = std::min(frames - 1, i0 + 1);
        const double t = at - double(i0);
        for (int c = 0; c < mChannels; ++c) {
            const double a = in[i0 * size_t(mChannels) + size_t(c)];
            const double b = in[i1 * size_t(mChannels) + size_t(c)];
            out[f * size_t(mChannels) + size_t(c)] = Sint16(std::lround(a + (b - a) * t));
        }
    }
    // The buffer is used in place, not copied.
    Mix_Chunk* resampled = Mix_QuickLoad_RAW(samples, Uint32(outFrames * frameBytes));
    if (!resampled) {
        SDL_free(samples);
        return;
    }
    resampled->allocated = 1; // freed with the chunk
    const int channel = voice.channel;
    Mix_Chunk* old = voice.resampled;
    // Playing again on the channel drops its effects, the pan among them.
    Mix_PlayChannel(channel, resampled, voice.loop ? -1 : 0);
    // The old copy is freed only after the channel has switched to the new one.
    if (old)
        Mix_FreeChunk(old);
    voice.resampled = resampled;
    applyVolume(voice);
    applyPan(voice);
}

void MixerAudioBackend::setEffectPan(unsigned int id, float pan) {
    if (Voice* voice = voiceOf(id)) {
        voice->pan = pan;
        applyPan(*voice);
    }
}

void MixerAudioBackend::setEffectsVolume(float volume) {
    mEffectsVolume = volume;
    for (auto& [id, voice] : mVoices) {
        // The first audible resting loop wakes the device, which restarts every audible loop; for
        // the others restartLoop then returns at once.
        if (voice.channel < 0 && voice.volume * volume > 0.0f && wake())
            restartLoop(id, voice);
        if (voice.channel >= 0 && mChannelOwner[size_t(voice.channel)] == id)
            applyVolume(voice);
    }
}

void MixerAudioBackend::preloadMusic(const std::string& path) {
    // A failed load is not remembered, so each call tries and logs again.
    if (!mDeviceOpen || mMusics.count(path))
        return;
    if (Mix_Music* music = Mix_LoadMUS(path.c_str()))
        mMusics[path] = music;
    else
        std::printf("Music not loaded: %s (%s)\n", path.c_str(), Mix_GetError());
}

void MixerAudioBackend::playMusic(const std::string& path, bool loop) {
    // A new track cancels any resting one, so resumeMusic will not bring it back.
    mRestingMusicPath.clear();
    if (!wake())
        return;
    preloadMusic(path);
    const auto found = mMusics.find(path);
    if (found == mMusics.end())
        return;
    mMusic = found->second;
    mMusicPath = path;
    mMusicLoop = loop;
    Mix_PlayMusic(mMusic, loop ? -1 : 1);
}

void MixerAudioBackend::stopMusic(bool releaseData) {
    // Cancels any resting track, so a later resumeMusic resumes nothing.
    mRestingMusicPath.clear();
    if (!mDeviceOpen)
        return;
    Mix_HaltMusic();
    if (releaseData) {
        for (auto& entry : mMusics)
            Mix_FreeMusic(entry.second);
        mMusics.clear();
        mMusic = nullptr;
    }
}

void MixerAudioBackend::pauseMusic() {
    if (mDeviceOpen)
        Mix_PauseMusic();
}

void MixerAudioBackend::resumeMusic() {
    if (!mRestingMusicPath.empty()) {
        // Taken up where it was paused.
        const std::string path = mRestingMusicPath;
        const double position = mRestingMusicPosition;
        playMusic(path, mMusicLoop);
        // A position of 0 plays from the start; a failed play leaves mMusic null and skips the
        // seek.
        if (mMusic != nullptr && position > 0.0)
            Mix_SetMusicPosition(position);
        return;
    }
    if (mDeviceOpen)
        Mix_ResumeMusic();
}

double MixerAudioBackend::musicPosition() {
    if (!mRestingMusicPath.empty())
        return mRestingMusicPosition;
    if (!mDeviceOpen || mMusic == nullptr || !Mix_PlayingMusic())
        return 0.0;
    return std::max(0.0, Mix_GetMusicPosition(mMusic));
}

bool MixerAudioBackend::isMusicPlaying() {
    return mDeviceOpen && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void MixerAudioBackend::setMusicVolume(float volume) {
    // Kept by the mixer for the next track while the device rests.
    if (mOpen)
        Mix_VolumeMusic(mixerVolume(volume));
}

void MixerAudioBackend::update() {
    if (!mDeviceOpen)
        return;
    // Free the voices whose sound has ended.
    std::vector<unsigned int> ended;
    for (const auto& [id, voice] : mVoices) {
        // A loop off any channel waits to be heard again.
        if (voice.channel >= 0 &&
            (mChannelOwner[size_t(voice.channel)] != id || !Mix_Playing(voice.channel)))
            ended.push_back(id);
    }
    for (unsigned int id : ended)
        dropVoice(id);
    bool muted = false;
    if (!silent(muted)) {
        mSilentSince = -1.0;
        return;
    }
    const double now = mClock();
    // Example: silent first at 10 s, the device rests at the first update at or after 15 s; when
    // muted it rests at once.
    if (mSilentSince < 0.0)
        mSilentSince = now;
    if (muted || now - mSilentSince >= kRestAfterSeconds)
        rest();
}

} // namespace CocosDenshion
