/*
 * Checks the audio engine's bookkeeping against a recording back end and a hand-set clock, and the
 * SDL mixer back end on SDL's dummy driver. The fixture puts a RecordingAudioBackend and a clock
 * that reads mNow into the shared engine, and ends the engine after each test. Because of that,
 * every test's expected call lists start again at effect id 1. Fades move only when update() runs
 * and the test has stepped mNow by hand. The mixer tests write WAV files into the temporary folder
 * and poll update() in real time while the dummy device plays them; RestingMixer adds a
 * hand-stepped clock for the checks on when the device rests.
 */
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace CocosDenshion;

namespace {

using Calls = std::vector<std::string>;

// The engine over a recording back end and a hand-set clock.
class AudioTest : public ::testing::Test {
protected:
    // The engine takes ownership of the back end, so mRecord is a borrowed pointer that is valid
    // only until end() in TearDown. The clock lambda reads mNow on every call, so a test moves the
    // engine's time just by adding to mNow.
    void SetUp() override {
        auto backend = std::make_unique<RecordingAudioBackend>();
        mRecord = backend.get();
        engine()->setBackend(std::move(backend));
        engine()->setClock([this] { return mNow; });
    }
    // Ending the shared engine also destroys the recording back end; the next test's SetUp gets a
    // fresh engine from sharedEngine(), with new ids and no fades left running.
    void TearDown() override { SimpleAudioEngine::end(); }

    static SimpleAudioEngine* engine() { return SimpleAudioEngine::sharedEngine(); }
    // The calls since the last look.
    Calls take() {
        Calls calls = mRecord->calls();
        mRecord->clear();
        return calls;
    }

    RecordingAudioBackend* mRecord = nullptr;
    // Fades count the time elapsed since they started, so only what a test adds to this start
    // value matters: 0.25 s into a one-second fade from 1 to 0 gives 0.75.
    double mNow = 100.0;
};

// A 16-bit mono WAV of a sine tone.
void writeTone(const std::string& path, double seconds) {
    // At 22050 Hz a 0.2 s tone is 4410 frames, which is 8820 data bytes; the RIFF size field is
    // those bytes plus 36 for the rest of the header.
    const uint32_t rate = 22050;
    const auto frames = uint32_t(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    // These write each value's bytes in host order, which matches WAV's little-endian fields on a
    // little-endian host.
    const auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // A 16-byte fmt chunk: PCM, one channel, the rate, a byte rate of rate * 2, and a block align
    // of 2 for one 16-bit sample per frame.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(uint16_t(int16_t(8000 * std::sin(i * 440.0 * 2 * 3.14159265 / rate))));
}

// Seconds of 8-bit mono silence at 8 kHz: a few bytes a second in the file,
// 176 kB a second once decoded for the device.
void writeSilence(const std::string& path, uint32_t seconds) {
    // At 8 bits one byte is one frame, so 60 s is 480000 bytes, and the byte rate equals the rate
    // with a block align of 1.
    const uint32_t rate = 8000;
    const uint32_t bytes = rate * seconds;
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(bytes);
    // 8-bit WAV samples are unsigned, so 0x80 is the midpoint, that is, silence.
    const std::string silence(bytes, char(0x80));
    out.write(silence.data(), std::streamsize(silence.size()));
}

} // namespace

// Ids are nonzero and consecutive. The engine records the clamped volume and pan as 1 and -1, and
// the zero pitch leaves no line in the record at all.
TEST_F(AudioTest, EffectsGetIdsAndCarryTheirOwnVolumePitchAndPan) {
    const unsigned int first = engine()->playEffect("sound/Hit.wav");
    const unsigned int second = engine()->playEffect("sound/Loop.wav", true);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, first + 1);
    engine()->setEffectVolume(second, 0.8f);
    engine()->setEffectPitch(second, 1.2f);
    engine()->setEffectPan(second, -0.5f);
    engine()->setEffectVolume(second, 3.0f); // clamped
    engine()->setEffectPan(second, -7.0f);   // clamped
    engine()->setEffectPitch(second, 0.0f);  // no such pitch: ignored
    engine()->stopEffect(second);
    const Calls want = {
        "playEffect 1 sound/Hit.wav loop=0",
        "playEffect 2 sound/Loop.wav loop=1",
        "setEffectVolume 2 0.8",
        "setEffectPitch 2 1.2",
        "setEffectPan 2 -0.5",
        "setEffectVolume 2 1",
        "setEffectPan 2 -1",
        "stopEffect 2",
    };
    EXPECT_EQ(take(), want);
    // The recording back end never ends an effect on its own, so the first effect still counts as
    // playing; only the stopped one does not.
    EXPECT_TRUE(engine()->isEffectPlaying(first));
    EXPECT_FALSE(engine()->isEffectPlaying(second));
}

TEST_F(AudioTest, MusicPlaysPausesResumesAndStops) {
    // Pausing makes the music count as not playing, and stopping with false is recorded as
    // release=0; the getter returns the volume that was last set.
    engine()->preloadBackgroundMusic("sound/Amb_Field_LP.mp3");
    engine()->playBackgroundMusic("sound/Amb_Field_LP.mp3", true);
    EXPECT_TRUE(engine()->isBackgroundMusicPlaying());
    engine()->pauseBackgroundMusic();
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    engine()->resumeBackgroundMusic();
    engine()->setBackgroundMusicVolume(0.25f);
    engine()->stopBackgroundMusic(false);
    EXPECT_FALSE(engine()->isBackgroundMusicPlaying());
    const Calls want = {
        "preloadMusic sound/Amb_Field_LP.mp3",
        "playMusic sound/Amb_Field_LP.mp3 loop=1",
        "pauseMusic",
        "resumeMusic",
        "setMusicVolume 0.25",
        "stopMusic release=0",
    };
    EXPECT_EQ(take(), want);
    EXPECT_FLOAT_EQ(engine()->getBackgroundMusicVolume(), 0.25f);
}

TEST_F(AudioTest, FadesAdvanceWithUpdateUntilKilledOrReplaced) {
    const unsigned int id = engine()->playEffect("sound/Hum.wav", true);
    take();
    // Three fades at once: all effects from 1 to 0 over 1 s, the music from 1 to 0.5 over 2 s, and
    // effect 1 from 0.8 to 0.4 over 0.5 s. The direct setEffectVolume is recorded at once, ahead
    // of the fade lines that update() produces.
    engine()->fadeEffectsVolume(0.0f, 1.0f);
    engine()->fadeBackgroundMusicVolume(0.5f, 2.0f);
    engine()->setEffectVolume(id, 0.8f);
    engine()->fadeEffectVolume(id, 0.4f, 0.5f);
    // At 0.25 s the effects are at 1 - 0.25 = 0.75, the music at 1 - 0.5 * 0.125 = 0.9375, and the
    // effect at 0.8 - 0.4 * 0.5 = 0.6.
    mNow += 0.25;
    engine()->update();
    EXPECT_EQ(take(), (Calls{"setEffectVolume 1 0.8", "setEffectsVolume 0.75",
                             "setMusicVolume 0.9375", "setEffectVolume 1 0.6"}));
    // At 0.75 s the effects are at 0.25 and the music at 1 - 0.5 * 0.375 = 0.8125. The effect's
    // 0.5 s fade has ended at 0.4 and drops out of the count.
    mNow += 0.5;
    engine()->update();
    EXPECT_EQ(take(),
              (Calls{"setEffectsVolume 0.25", "setMusicVolume 0.8125", "setEffectVolume 1 0.4"}));
    EXPECT_EQ(engine()->runningFadeCount(), 2u); // the effect's fade is done

    // A direct setting ends its own fade only; killActions ends the rest.
    engine()->setEffectsVolume(1.0f);
    // The setEffectsVolume(1) call is recorded as it is made and ends the effects fade. The music
    // fade goes on to 1 - 0.5 * 0.425 = 0.7875 at 0.85 s.
    mNow += 0.1;
    engine()->update();
    EXPECT_EQ(take(), (Calls{"setEffectsVolume 1", "setMusicVolume 0.7875"}));
    engine()->killActions();
    // With the music fade killed, five more seconds produce no calls, and the volume stays where
    // the fade left it instead of reaching 0.5.
    mNow += 5;
    engine()->update();
    EXPECT_TRUE(take().empty());
    EXPECT_FLOAT_EQ(engine()->getBackgroundMusicVolume(), 0.7875f);
    EXPECT_EQ(engine()->runningFadeCount(), 0u);
}

TEST_F(AudioTest, AFadeOfAnEndedEffectIsForgotten) {
    const unsigned int id = engine()->playEffect("sound/Short.wav");
    engine()->setEffectVolume(id, 0.5f);
    // Once the back end reports the effect ended, update() drops what the engine kept for that id,
    // and the engine reports 1.0 instead of the 0.5 that was set.
    mRecord->finishEffect(id);
    engine()->update();
    EXPECT_FLOAT_EQ(engine()->getEffectVolume(id), 1.0f);
}

TEST(MixerAudioBackendTest, OpensOnTheDummyDriverAndPlaysASoundToItsEnd) {
    // The driver must be chosen before the mixer opens; the dummy driver needs no sound card. The
    // pid in the file name keeps parallel test processes from sharing a file.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string file = (std::filesystem::path(::testing::TempDir()) / ("tone-" + std::to_string(getpid()) + ".wav")).string();
    writeTone(file, 0.2);
    MixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isOpen());
    EXPECT_EQ(mixer.driverName(), "dummy");
    mixer.playEffect(7, file, false);
    EXPECT_TRUE(mixer.isEffectPlaying(7));
    mixer.setEffectVolume(7, 0.5f);
    mixer.setEffectPan(7, 0.5f);
    mixer.setEffectPitch(7, 1.5f);
    EXPECT_TRUE(mixer.isEffectPlaying(7));
    // The effect ends in real time as the dummy device's thread consumes the 0.2 s tone. The loop
    // calls update() every 10 ms and gives up after 5 s, so a hang fails the test instead of
    // blocking it.
    const auto start = std::chrono::steady_clock::now();
    while (mixer.isEffectPlaying(7) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        mixer.update();
    }
    EXPECT_FALSE(mixer.isEffectPlaying(7));
    mixer.playEffect(8, file + ".missing", false); // nothing plays, nothing fails
    EXPECT_FALSE(mixer.isEffectPlaying(8));
    std::filesystem::remove(file);
}

TEST(MixerAudioBackendTest, AnEffectLongerThanASoundEffectIsRefusedWithoutBeingDecoded) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("long-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    MixerAudioBackend mixer;
    ASSERT_TRUE(mixer.isOpen());
    // Silence at 8 kHz keeps the files small while their length, not their size, decides the
    // result: ten seconds under kMaxEffectSeconds plays, one second over it is refused, and so are
    // ten minutes.
    const struct {
        uint32_t seconds;
        bool plays;
    } cases[] = {{uint32_t(kMaxEffectSeconds) - 10, true}, {uint32_t(kMaxEffectSeconds) + 1, false},
                 {600, false}};
    unsigned int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::string file = (folder / (std::to_string(c.seconds) + ".wav")).string();
        writeSilence(file, c.seconds);
        ::testing::internal::CaptureStdout();
        // Asked twice, as a page looping on it would: refused once.
        mixer.playEffect(id, file, false);
        EXPECT_EQ(mixer.isEffectPlaying(id), c.plays);
        mixer.stopEffect(id++);
        mixer.playEffect(id, file, false);
        EXPECT_EQ(mixer.isEffectPlaying(id), c.plays);
        mixer.stopEffect(id++);
        // Two plays of the same file, each under a fresh id, produce at most one line: a refused
        // file is reported once, and one that plays prints nothing.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  c.plays ? "" : "Sound not loaded: " + file + " (longer than a sound effect)\n");
        mixer.unloadEffect(file);
    }
    std::filesystem::remove_all(folder);
}

namespace {

// A mixer on the dummy driver with a clock stepped by hand, and a tone
// file of that many seconds.
struct RestingMixer {
    // The pid in the file name keeps parallel runs apart. The clock lambda reads now on every
    // call, so tests step the mixer's idea of silence by hand while the device itself plays in
    // real time.
    explicit RestingMixer(double toneSeconds)
        : file((std::filesystem::path(::testing::TempDir()) /
                ("rest-" + std::to_string(getpid()) + ".wav"))
                   .string()) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        writeTone(file, toneSeconds);
        mixer.setClock([this] { return now; });
    }
    ~RestingMixer() { std::filesystem::remove(file); }
    // Updates until the effect ended (real time: the dummy device plays).
    void playOut(unsigned int id) {
        const auto start = std::chrono::steady_clock::now();
        while (mixer.isEffectPlaying(id) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            mixer.update();
        }
    }

    std::string file;
    MixerAudioBackend mixer;
    double now = 10.0;
};

} // namespace

TEST(MixerAudioBackendTest, TheDeviceRestsAfterAWhileOfSilenceAndOpensForTheNextSound) {
    RestingMixer rest(0.1);
    MixerAudioBackend& mixer = rest.mixer;
    ASSERT_TRUE(mixer.isOpen());
    mixer.playEffect(1, rest.file, false);
    rest.playOut(1);
    ASSERT_FALSE(mixer.isEffectPlaying(1));
    // Half a second short of kRestAfterSeconds of hand-clock silence keeps the device open; the
    // next half second reaches the bound and closes it.
    rest.now += kRestAfterSeconds - 0.5;
    mixer.update();
    EXPECT_TRUE(mixer.isDeviceOpen()) << "a short silence keeps the device";
    rest.now += 0.5;
    mixer.update();
    EXPECT_FALSE(mixer.isDeviceOpen());
    // With the device closed the back end stays open on the same driver, and the next playEffect
    // reopens the device at once.
    EXPECT_TRUE(mixer.isOpen());
    EXPECT_EQ(mixer.driverName(), "dummy");

    mixer.playEffect(2, rest.file, false);
    EXPECT_TRUE(mixer.isDeviceOpen());
    EXPECT_TRUE(mixer.isEffectPlaying(2));
    // Silence counts from where it began, not from the first rest.
    rest.playOut(2);
    // The hand clock has not moved since the rest, so the silence after effect 2 ends has lasted
    // zero seconds by this clock and the device stays open.
    mixer.update();
    EXPECT_TRUE(mixer.isDeviceOpen());
}

TEST(MixerAudioBackendTest, MutedTheDeviceRestsAtOnceAndItsLoopsAndMusicComeBackWithTheSound) {
    RestingMixer rest(3.0);
    MixerAudioBackend& mixer = rest.mixer;
    ASSERT_TRUE(mixer.isOpen());
    mixer.playEffect(1, rest.file, true);
    mixer.setEffectVolume(1, 0.5f);
    mixer.setEffectPan(1, -0.5f);
    // The sample content's title music (an MP3, as the game's music is).
    const std::string music =
        (std::filesystem::path(TARNWICK_SOURCE_DIR) / "data/sound/Mx_Title_Theme_v4.mp3").string();
    mixer.playMusic(music, true);
    // The real-time wait lets the music move past 0.1 s, so the later position checks can tell
    // whether it went back to the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Muted as the window losing the focus mutes: no rest while the music
    // plays, a rest at the next update once it is paused.
    mixer.setEffectsVolume(0.0f);
    // Muting the effects alone keeps the device open while the music still plays; once the music
    // is paused and at volume 0, the next update() closes it.
    mixer.update();
    EXPECT_TRUE(mixer.isDeviceOpen());
    mixer.pauseMusic();
    const double paused = mixer.musicPosition();
    EXPECT_GT(paused, 0.1);
    mixer.setMusicVolume(0.0f);
    mixer.update();
    EXPECT_FALSE(mixer.isDeviceOpen());
    EXPECT_TRUE(mixer.isEffectPlaying(1)) << "the loop plays on, unheard";
    EXPECT_FALSE(mixer.isMusicPlaying());
    EXPECT_NEAR(mixer.musicPosition(), paused, 1e-6);
    // A volume change of a loop nobody can hear keeps the rest.
    mixer.setEffectVolume(1, 0.8f);
    EXPECT_FALSE(mixer.isDeviceOpen());

    // The focus back: the loop sounds again, the music goes on from where
    // it was paused.
    mixer.setEffectsVolume(1.0f);
    // Raising the effects volume reopens the device without waiting for an update(), and the
    // looping effect and the music's paused position are still there.
    EXPECT_TRUE(mixer.isDeviceOpen());
    EXPECT_TRUE(mixer.isEffectPlaying(1));
    EXPECT_NEAR(mixer.musicPosition(), paused, 1e-6) << "the reopened device kept the music's place";
    mixer.resumeMusic();
    mixer.setMusicVolume(1.0f);
    EXPECT_TRUE(mixer.isMusicPlaying());
    // Playing again it moves on from there (how far by now depends on the
    // device's thread), not from the start.
    EXPECT_GE(mixer.musicPosition(), paused - 1e-6);
    mixer.update();
    EXPECT_TRUE(mixer.isDeviceOpen());
    mixer.stopEffect(1);
    EXPECT_FALSE(mixer.isEffectPlaying(1));
}
