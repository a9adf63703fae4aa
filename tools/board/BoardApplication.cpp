#include "tools/board/BoardApplication.h"

#include "content/DataPath.h"
#include "puzzle/PuzzleSceneSupport.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/seams/SceneServices.h"
#include "scene/GameScene.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/TooltipManager.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCEGLView.h"

#include <SDL2/SDL.h>

#include <cstdio>

using namespace cocos2d;

// The target of the scene's GO button: in a local game the scene's Submit
// only tells a puzzle script, so the board program ends the turn itself.
class BoardApplication::GoTarget : public CCObject {
public:
    explicit GoTarget(BoardApplication& app) : mApp(app) {}
    void onGo() {
        if (!mApp.passTurn())
            std::printf("the turn could not be passed\n");
    }

private:
    BoardApplication& mApp;
};

BoardApplication::BoardApplication(int32_t seed, std::array<int32_t, 2> civs, int32_t turns)
    : mSeed(seed), mCivs(civs), mTurns(turns), mGoTarget(new GoTarget(*this)) {}

BoardApplication::~BoardApplication() {
    // The scenes and their views go while the window and the services they
    // reach still exist.
    if (CCDirector::hasSharedDirector())
        CCDirector::sharedDirector()->purgeDirector();
    if (mGame != nullptr)
        mGame->release();
    mGoTarget->release();
    gCurrentGame = nullptr;
    setSceneServices(nullptr);
}

bool BoardApplication::createViewAsChild(void* parentWindow, int width, int height) {
    mView = std::make_unique<CCEGLView>();
    if (!mView->CreateAsChild(parentWindow, width, height)) {
        std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
        return false;
    }
    mView->setKeyHandler([this](int key) { onKey(key); });
    return true;
}

bool BoardApplication::applicationDidFinishLaunching() {
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(mView.get());
    // Before any sprite: the art's scale, its "-hd" twins and where it is.
    director->setContentScaleFactor(2.0f);
    director->setIsHighDefinition(true);
    CCFileUtils::setResourcePath(resolvePath("data").string());
    setSceneDims(0, 0, cWidth, cHeight, cWidth, cHeight);
    GameScene::setLayoutMode(2);
    setSceneServices(&mServices);
    installPuzzleSceneSupport();

    // A new game, saved and opened as an opener does, player 0 to move.
    Game* fresh = new Game();
    const bool setUp = SelfPlay::setUpNewGame(*fresh, mSeed, mCivs);
    std::vector<uint8_t> blob = setUp ? fresh->saveToBuffer() : std::vector<uint8_t>();
    fresh->release();
    // The turns played before, the player to move after them opening it.
    int32_t mover = 0;
    SelfPlayOptions options;
    options.mSeed = mSeed;
    options.mCivs = mCivs;
    SelfPlay player(options);
    for (int32_t turnCount = 1; turnCount <= mTurns && !blob.empty();) {
        SelfPlayTurn turn;
        SelfPlayResult result;
        std::vector<uint8_t> next = player.playTurn(blob, mover, turnCount, turn, result);
        if (next.empty())
            break;
        blob = std::move(next);
        mover = (turn.mNextTurn - 1) % 2;
        turnCount = turn.mNextTurn;
        if (turn.mGameOver || result.mReason != 0)
            break;
    }
    Game* game = blob.empty() ? nullptr : openLocalGame(blob, mover);
    if (game == nullptr) {
        std::fprintf(stderr, "the game could not be set up\n");
        return false;
    }
    showGame(game);
    return true;
}

Game* BoardApplication::openLocalGame(const std::vector<uint8_t>& blob, int32_t current) {
    // The blob keeps neither the local flag nor whose screen this is.
    Game* game = new Game();
    game->mFlags |= cGameLocal;
    game->mPuzzleCategory = -1;
    game->mPuzzleIndex = -1;
    game->mCurrentPlayer = current;
    if (!game->loadFromBuffer(blob.data(), int32_t(blob.size()), -1, true) ||
        game->getCurrentPlayer() == nullptr) {
        game->release();
        return nullptr;
    }
    return game;
}

void BoardApplication::showGame(Game* game) {
    Game* old = mGame;
    mGame = game;
    gCurrentGame = game;
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = GameScene::sceneWithGame();
    auto* layer = scene->getChildrenCount() > 0
                      ? dynamic_cast<GameScene*>(scene->getChildren()->getObjectAtIndex(0))
                      : nullptr;
    if (layer != nullptr && layer->mSubmitButton != nullptr) {
        layer->mSubmitButton->mTapTarget = mGoTarget;
        layer->mSubmitButton->mTapSelector = callfunc_selector(GoTarget::onGo);
    }
    if (director->getRunningScene() == nullptr)
        director->runWithScene(scene);
    else
        director->replaceScene(scene);
    // The old scene keeps its own reference until it goes.
    if (old != nullptr)
        old->release();
    mAppearIn = 1;
}

bool BoardApplication::passTurn() {
    // A finished game has no turn to pass.
    if (mGame == nullptr || mGame->mGameOver)
        return false;
    mGame->releaseHold();
    if (!mGame->finishTurn(0))
        return false;
    const int32_t next = mGame->mCurrentPlayer == 0 ? 1 : 0;
    Game* game = openLocalGame(mGame->saveToBuffer(), next);
    if (game == nullptr)
        return false;
    showGame(game);
    return true;
}

void BoardApplication::onKey(int key) {
    if (key == SDLK_F1) {
        gTooltipManager.beginTooltipMode();
    } else if (key == SDLK_n) {
        if (!passTurn())
            std::printf("the turn could not be passed\n");
    }
}

void BoardApplication::drawFrame() {
    runTick();
    if (mAppearIn > 0 && --mAppearIn == 0)
        CCDirector::sharedDirector()->viewDidAppear(false);
}

bool BoardApplication::runFrame() {
    if (!mView->pollEvents())
        return false;
    if (checkRunTick()) {
        drawFrame();
        mView->swapBuffers();
    } else {
        SDL_Delay(1);
    }
    return true;
}
