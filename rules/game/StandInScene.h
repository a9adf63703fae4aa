#pragma once

// While it lives, a game played away from the screen has what a client's
// board gives it: a game scene (one that shows nothing) and a current game.
// The rules award some points only where a scene shows the game (a deploy,
// a cast power's damage, a heal), so self-play and a turn played again must
// have one to score as the mover's client scored. Puts back the scene and
// the current game it found.

#include "rules/game/Game.h"
#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/NullGameScene.h"

class StandInScene : public NullGameScene {
public:
    explicit StandInScene(Game* game);
    ~StandInScene() override;
    bool playsVisuals() const override { return false; }
    StandInScene(const StandInScene&) = delete;
    StandInScene& operator=(const StandInScene&) = delete;

private:
    GameSceneInterface* mScene;
    Game* mCurrent;
    bool mSounds;
};
