/*
 * Installs itself as the game scene and game as the current game with sounds off, and restores all
 * three on destruction.
 */
#include "rules/game/StandInScene.h"

#include "scene/sound/SoundPlayback.h"

StandInScene::StandInScene(Game* game)
    : mScene(gGameScene), mCurrent(gCurrentGame), mSounds(gSoundsEnabled) {
    gGameScene = this;
    gCurrentGame = game;
    gSoundsEnabled = false;
}

// Nested instances must end in reverse order of creation, or an older scene comes back.
StandInScene::~StandInScene() {
    gGameScene = mScene;
    gCurrentGame = mCurrent;
    gSoundsEnabled = mSounds;
}
