/*
 * Keeps one engine per process that passes music and effect calls on to an AudioBackend, resolving
 * each file name against the resource root first. The back end is the mixer one, made on first use
 * unless one was set. Volumes are clamped to 0..1 and pass through apply, which records them
 * before sending them on. Fades are queued by startFade and move only when update runs. update
 * also forgets the recorded volumes of effects the back end no longer reports as playing. The
 * clock that fades read can be replaced, so tests can step time.
 */
#include "platform/audio/SimpleAudioEngine.h"

#include "platform/audio/MixerAudioBackend.h"
#include "platform/engine/CCFileUtils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

namespace CocosDenshion {

namespace {

// Owned here: end deletes it and clears the pointer, so the next sharedEngine call builds a fresh
// engine.
SimpleAudioEngine* gSharedEngine = nullptr;
// The thread that made the engine; none (a default id) before that. Set
// once the engine exists, read by any thread.
std::atomic<std::thread::id> gEngineThread{};

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A null path becomes the empty string before it is resolved.
std::string fullPath(const char* path) {
    return cocos2d::CCFileUtils::fullPathFromRelativePath(path ? path : "");
}

float unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// There is no lock here; the thread that first calls this is recorded as the audio thread.
SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    if (!gSharedEngine) {
        gSharedEngine = new SimpleAudioEngine();
        gEngineThread.store(std::this_thread::get_id());
    }
    return gSharedEngine;
}

// Once an engine exists, the caller is compared with the thread that made it. Before that, a Linux
// thread whose id equals the process id is the process's first thread.
bool SimpleAudioEngine::onAudioThread() {
    const std::thread::id maker = gEngineThread.load();
    if (maker != std::thread::id())
        return maker == std::this_thread::get_id();
    return gettid() == getpid();
}

void SimpleAudioEngine::end() {
    delete gSharedEngine;
    gSharedEngine = nullptr;
}

SimpleAudioEngine::SimpleAudioEngine() : mClock(steadySeconds) {}

// Music is stopped with its data released before the back end is destroyed along with the engine.
SimpleAudioEngine::~SimpleAudioEngine() {
    if (mBackend)
        mBackend->stopMusic(true);
}

// Running fades and recorded per-effect volumes go with the old back end; mMusicVolume and
// mEffectsVolume stay as they were.
void SimpleAudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    mBackend = std::move(backend);
    mFades.clear();
    mEffectVolumes.clear();
}

AudioBackend* SimpleAudioEngine::getBackend() {
    if (!mBackend)
        mBackend = std::make_unique<MixerAudioBackend>();
    return mBackend.get();
}

void SimpleAudioEngine::setClock(std::function<double()> clock) {
    // An empty function restores the steady clock, so mClock is never empty when update or
    // startFade calls it.
    mClock = clock ? std::move(clock) : std::function<double()>(steadySeconds);
}

void SimpleAudioEngine::update() {
    const double now = mClock();
    std::vector<Fade> running;
    // Swapping empties mFades, so only unfinished fades are pushed back. A fade that reaches its
    // end applies its target exactly and is dropped.
    running.swap(mFades);
    for (const Fade& fade : running) {
        // Example: a fade from 1 to 0 over 2 s starts at 10. At 11, t is 0.5 and the volume 0.5;
        // at 13, t clamps to 1. A zero-length fade completes on its first update.
        const float t = fade.seconds > 0 ? float((now - fade.start) / fade.seconds) : 1.0f;
        const float done = std::clamp(t, 0.0f, 1.0f);
        apply(fade.target, fade.id, fade.from + (fade.to - fade.from) * done);
        if (done < 1.0f)
            mFades.push_back(fade);
    }
    // This call makes sure mBackend exists, which the lambda below dereferences directly.
    getBackend()->update();
    // Forget the volumes of effects that have ended.
    std::erase_if(mEffectVolumes,
                  [this](const auto& entry) { return !mBackend->isEffectPlaying(entry.first); });
}

void SimpleAudioEngine::killActions() {
    mFades.clear();
}

void SimpleAudioEngine::startFade(FadeTarget target, unsigned int id, float from, float to,
                                  float seconds) {
    // Removing any earlier fade of the same target and id first keeps at most one fade per volume.
    cancelFade(target, id);
    // Only the end value is clamped. A negative duration becomes 0, so the fade finishes on the
    // next update.
    mFades.push_back(Fade{target, id, from, unit(to), mClock(), std::max(0.0f, seconds)});
}

void SimpleAudioEngine::cancelFade(FadeTarget target, unsigned int id) {
    std::erase_if(mFades, [&](const Fade& f) { return f.target == target && f.id == id; });
}

void SimpleAudioEngine::apply(FadeTarget target, unsigned int id, float volume) {
    switch (target) {
    case FadeTarget::Music:
        mMusicVolume = volume;
        getBackend()->setMusicVolume(volume);
        break;
    case FadeTarget::Effects:
        mEffectsVolume = volume;
        getBackend()->setEffectsVolume(volume);
        break;
    case FadeTarget::Effect: {
        // This is a linear search. A volume for an id not yet recorded is appended, so setting any
        // id adds an entry until update finds that effect not playing.
        auto found = std::find_if(mEffectVolumes.begin(), mEffectVolumes.end(),
                                  [id](const auto& entry) { return entry.first == id; });
        if (found == mEffectVolumes.end())
            mEffectVolumes.emplace_back(id, volume);
        else
            found->second = volume;
        getBackend()->setEffectVolume(id, volume);
        break;
    }
    }
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* path) {
    getBackend()->preloadMusic(fullPath(path));
}

void SimpleAudioEngine::playBackgroundMusic(const char* path, bool loop) {
    getBackend()->playMusic(fullPath(path), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    getBackend()->stopMusic(releaseData);
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    getBackend()->pauseMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    getBackend()->resumeMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return getBackend()->isMusicPlaying();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // The music and effects fades are always keyed with id 0.
    cancelFade(FadeTarget::Music, 0);
    apply(FadeTarget::Music, 0, unit(volume));
}

void SimpleAudioEngine::fadeBackgroundMusicVolume(float volume, float seconds) {
    startFade(FadeTarget::Music, 0, mMusicVolume, volume, seconds);
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    cancelFade(FadeTarget::Effects, 0);
    apply(FadeTarget::Effects, 0, unit(volume));
}

void SimpleAudioEngine::fadeEffectsVolume(float volume, float seconds) {
    startFade(FadeTarget::Effects, 0, mEffectsVolume, volume, seconds);
}

unsigned int SimpleAudioEngine::playEffect(const char* path, bool loop) {
    // Ids count up from 1; when the counter wraps to 0 it skips to 1, so 0 is never returned.
    const unsigned int id = mNextId++;
    if (mNextId == 0)
        mNextId = 1;
    getBackend()->playEffect(id, fullPath(path), loop);
    return id;
}

void SimpleAudioEngine::stopEffect(unsigned int id) {
    // The fade is cancelled first so update does not go on setting the volume of a stopped id.
    cancelFade(FadeTarget::Effect, id);
    getBackend()->stopEffect(id);
}

bool SimpleAudioEngine::isEffectPlaying(unsigned int id) {
    return getBackend()->isEffectPlaying(id);
}

void SimpleAudioEngine::preloadEffect(const char* path) {
    getBackend()->preloadEffect(fullPath(path));
}

void SimpleAudioEngine::unloadEffect(const char* path) {
    getBackend()->unloadEffect(fullPath(path));
}

void SimpleAudioEngine::setEffectVolume(unsigned int id, float volume) {
    cancelFade(FadeTarget::Effect, id);
    apply(FadeTarget::Effect, id, unit(volume));
}

void SimpleAudioEngine::setEffectPitch(unsigned int id, float pitch) {
    // Pitches of zero or below are ignored rather than clamped.
    if (pitch > 0)
        getBackend()->setEffectPitch(id, pitch);
}

void SimpleAudioEngine::setEffectPan(unsigned int id, float pan) {
    getBackend()->setEffectPan(id, std::clamp(pan, -1.0f, 1.0f));
}

void SimpleAudioEngine::fadeEffectVolume(unsigned int id, float volume, float seconds) {
    // The fade starts from the recorded volume, or from 1 when none is recorded.
    startFade(FadeTarget::Effect, id, getEffectVolume(id), volume, seconds);
}

float SimpleAudioEngine::getEffectVolume(unsigned int id) const {
    for (const auto& [effect, volume] : mEffectVolumes) {
        if (effect == id)
            return volume;
    }
    return 1.0f;
}

} // namespace CocosDenshion
