/*
 * Gives default bodies for the optional scene hooks and defines the per-thread scene pointer,
 * which starts null on each thread.
 */
#include "rules/seams/GameSceneInterface.h"

#include "platform/engine/CCDirector.h"

thread_local GameSceneInterface* gGameScene = nullptr;

GameSceneInterface::~GameSceneInterface() = default;

void GameSceneInterface::hideTurnMarkers() {}

void GameSceneInterface::onTurnUndone(bool /*wholeTurn*/) {}

bool GameSceneInterface::playsVisuals() const {
    return true;
}

// The default reserves no top band, so bubbles may reach the window's top edge.
float GameSceneInterface::topBandBottom() {
    return cocos2d::CCDirector::sharedDirector()->getWinSize().height;
}
