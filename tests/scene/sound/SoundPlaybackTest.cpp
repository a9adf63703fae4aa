/*
 * Exercises the sound helpers against a recording audio back end whose calls take() drains as
 * strings. The tests cover how a panned play turns an x position into a pan, and which switches
 * stop a play: the gSoundsEnabled flag and the Sound and Music options. They also cover how
 * toggling, loading, muting and resuming change the flag, the volumes and the stored preference,
 * and which page sound paths are accepted. Within each test, every accepted play gets the next
 * effect id, starting at 1. The flag, BConfig options and resource path are global, so tests put
 * back what they change.
 */
#include "SoundTestSupport.h"

#include "scene/sound/PageSound.h"

#include "platform/engine/CCFileUtils.h"
#include "platform/engine/CCNode.h"

#include <sys/stat.h>

using cocos2d::CCPoint;

namespace {

class SoundPlaybackTest : public SoundTest {
protected:
    // The pan a panned play at x gives to the recording back end.
    std::string panAt(float x) {
        // id starts at -1 so a refused play stays visible. The second recorded call is returned
        // because a panned play records its playEffect first and the setEffectPan after it; "?"
        // marks any other call count.
        int32_t id = -1;
        EXPECT_TRUE(playSoundEffectPanned("sound/p.wav", CCPoint(x, 10), &id, false));
        const Calls calls = take();
        return calls.size() == 2 ? calls[1] : "?";
    }
};

} // namespace

// The expectations fit pan = factor * (x - halfWidth) / halfWidth with a factor of 0.5 until
// cOptSoundPanFactor is set. With a 960 wide scene, x = 0 gives (0 - 480) / 480 * 0.5 = -0.5;
// without a scene, x = 360 gives (360 - 240) / 240 * 0.5 = 0.25.
TEST_F(SoundPlaybackTest, PanSpansTheGameScenesWidth) {
    cocos2d::CCNode* scene = cocos2d::CCNode::node();
    // The test keeps its own reference so the node lives through the attach, detach and reattach
    // below, and drops it only after the scene node is cleared.
    scene->retain();
    scene->setContentSize(cocos2d::CCSize(960, 640));
    setSoundSceneNode(scene);
    EXPECT_EQ(panAt(0), "setEffectPan 1 -0.5");
    EXPECT_EQ(panAt(480), "setEffectPan 2 0");
    EXPECT_EQ(panAt(960), "setEffectPan 3 0.5");

    setSoundSceneNode(nullptr); // half-width 240
    EXPECT_EQ(panAt(0), "setEffectPan 4 -0.5");
    EXPECT_EQ(panAt(360), "setEffectPan 5 0.25");

    BConfig::instance().setFloatById(cOptSoundPanFactor, 1.0f);
    setSoundSceneNode(scene);
    EXPECT_EQ(panAt(0), "setEffectPan 6 -1");
    // With factor 1: (720 - 480) / 480 = 0.5, the pan that a panned play at that x would send.
    EXPECT_FLOAT_EQ(soundPanForPosition(CCPoint(720, 0)), 0.5f);
    setSoundSceneNode(nullptr);
    scene->release();
}

TEST_F(SoundPlaybackTest, GatesStopFilesBeforeTheyPlay) {
    int32_t id = -1;
    // An empty path is refused before the enabled flag or the Sound option is consulted.
    EXPECT_FALSE(playSoundFile("", &id, false));
    gSoundsEnabled = false;
    EXPECT_FALSE(playSoundEffect("sound/a.wav", &id, false));
    EXPECT_FALSE(playSoundEffectPanned("sound/a.wav", CCPoint(1, 1), &id, false));
    gSoundsEnabled = true;
    BConfig::instance().unsetById(cOptSound);
    EXPECT_FALSE(playSoundFilePanned("sound/a.wav", CCPoint(1, 1), &id, false));
    stopSoundEffect(1); // not while "Sound" is unset
    // None of the refused plays wrote through the id pointer.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(take().empty());

    BConfig::instance().defineById(cOptSound);
    playSoundEffectSimple("sound/a.wav");
    stopSoundEffect(1);
    // A negative id records nothing, as the expected list shows.
    stopSoundEffect(-1);
    EXPECT_EQ(take(), (Calls{"playEffect 1 sound/a.wav loop=0", "stopEffect 1"}));
}

// The expectations show that only the third call, with both the Music option and the flag on,
// reaches the back end, as one looping play.
TEST_F(SoundPlaybackTest, TitleMusicNeedsMusicAndSound) {
    playTitleMusic();
    BConfig::instance().defineById(cOptMusic);
    gSoundsEnabled = false;
    playTitleMusic();
    gSoundsEnabled = true;
    playTitleMusic();
    EXPECT_EQ(take(), (Calls{"playMusic sound/Mx_Title_Theme_v4.mp3 loop=1"}));
    // Clears the global Music option so later tests start without it.
    BConfig::instance().unsetById(cOptMusic);
}

// Starting enabled, each toggle returns the new state, stores it as "true" or "false", and sets
// the effects volume, then pauses or resumes music, then sets the music volume, in that order.
TEST_F(SoundPlaybackTest, ToggleSoundFlipsTheSwitchAndStoresIt) {
    EXPECT_FALSE(toggleSound());
    EXPECT_FALSE(gSoundsEnabled);
    EXPECT_EQ(builtInPreferenceStore().values().at("SoundsEnabled"), "false");
    EXPECT_EQ(take(), (Calls{"setEffectsVolume 0", "pauseMusic", "setMusicVolume 0"}));
    EXPECT_TRUE(toggleSound());
    EXPECT_TRUE(gSoundsEnabled);
    EXPECT_EQ(builtInPreferenceStore().values().at("SoundsEnabled"), "true");
    EXPECT_EQ(take(), (Calls{"setEffectsVolume 1", "resumeMusic", "setMusicVolume 1"}));
}

// isSoundEnabled turns true even though the Sound option was just unset, so loading sets the
// option as well as the flag.
TEST_F(SoundPlaybackTest, LoadSoundSettingAppliesTheStoredChoice) {
    BConfig::instance().unsetById(cOptSound);
    loadSoundSetting(); // nothing stored: sound on
    EXPECT_TRUE(gSoundsEnabled);
    EXPECT_TRUE(isSoundEnabled());

    // An unrecognised stored value counts as off and is written back as "false".
    builtInPreferenceStore().setValue("SoundsEnabled", "no");
    loadSoundSetting();
    EXPECT_FALSE(gSoundsEnabled);
    EXPECT_FALSE(isSoundEnabled());
    EXPECT_EQ(builtInPreferenceStore().values().at("SoundsEnabled"), "false");
}

TEST_F(SoundPlaybackTest, MuteSilencesAndResumeRestoresOnlyWhileSoundIsSet) {
    int32_t id = -1;
    ASSERT_TRUE(playSoundFile("sound/loop.wav", &id, true));
    // The play reports a signed id, while the audio calls below take an unsigned effect handle.
    const auto effect = static_cast<unsigned int>(id);
    audio()->fadeEffectVolume(effect, 0.2f, 2.0f);
    ASSERT_EQ(audio()->runningFadeCount(), 1u);
    // Drains the play call so the next check sees only what muteAudio records.
    take();
    muteAudio();
    EXPECT_FALSE(gSoundsEnabled);
    EXPECT_TRUE(isSoundEnabled()); // the option keeps its state
    EXPECT_EQ(take(), (Calls{"setEffectsVolume 0", "pauseMusic", "setMusicVolume 0"}));
    EXPECT_EQ(audio()->runningFadeCount(), 0u);
    // One second is half of the 2 s fade toward 0.2. The volume staying at 1 shows that muting
    // cancelled the fade rather than pausing it.
    mNow += 1.0;
    audio()->update();
    EXPECT_FLOAT_EQ(audio()->getEffectVolume(effect), 1.0f); // the fade stopped

    BConfig::instance().unsetById(cOptSound);
    resumeAudio();
    EXPECT_FALSE(gSoundsEnabled);
    EXPECT_TRUE(take().empty());
    BConfig::instance().defineById(cOptSound);
    resumeAudio();
    EXPECT_TRUE(gSoundsEnabled);
    EXPECT_EQ(take(), (Calls{"setEffectsVolume 1", "resumeMusic", "setMusicVolume 1"}));
}

// Every path in the list is refused with one stderr line and no audio call. The list has absolute
// paths, paths that climb out of data, symlinks to a device, to a file outside and to a directory,
// an oversized file, a fifo, a directory, a missing file, a backslash path, an empty name and a
// hard link to a file outside data.
TEST_F(SoundPlaybackTest, APageSoundIsASetOrASmallRegularFileInsideTheDataFolder) {
    namespace fs = std::filesystem;
    const fs::path data = mRoot / "data";
    cocos2d::CCFileUtils::setResourcePath(data.string() + "/");
    std::ofstream(data / "sound/ok.wav") << "RIFF";
    std::ofstream(mRoot / "outside.wav") << "RIFF";
    fs::create_symlink("/dev/zero", data / "sound/zero.wav");
    fs::create_symlink("../../outside.wav", data / "sound/out.wav");
    fs::create_symlink(mRoot, data / "sound/root");
    fs::create_symlink("ok.wav", data / "sound/inside.wav");
    fs::create_hard_link(mRoot / "outside.wav", data / "sound/linked.wav");
    std::ofstream(data / "sound/big.wav") << "RIFF";
    // One byte over the cMaxPageSoundBytes limit.
    fs::resize_file(data / "sound/big.wav", cMaxPageSoundBytes + 1);
    ASSERT_EQ(mkfifo((data / "sound/pipe.wav").c_str(), 0600), 0);

    for (const std::string& name : std::vector<std::string>{
             "/dev/zero", (data / "sound/ok.wav").string(), "../outside.wav",
          "sound/../../outside.wav", "sound/zero.wav", "sound/out.wav", "sound/root/outside.wav",
          "sound/big.wav", "sound/pipe.wav", "sound", "sound/missing.wav", "sound\\ok.wav", "",
          "sound/linked.wav"}) {
        testing::internal::CaptureStderr();
        playPageSound(name);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(take().empty()) << name;
        EXPECT_EQ(log, "sound: refused a page's sound that is no set and no data file\n") << name;
    }

    // inside.wav is a symlink to ok.wav in the same folder; it is accepted and played under its
    // own path, not its target's.
    playPageSound("sound/ok.wav");
    playPageSound("sound/inside.wav");
    EXPECT_EQ(take(), (Calls{"playEffect 1 " + (data / "sound/ok.wav").string() + " loop=0",
                             "playEffect 2 " + (data / "sound/inside.wav").string() + " loop=0"}));
    // The resource path is global, so it is cleared for the tests that follow.
    cocos2d::CCFileUtils::setResourcePath("");
}
