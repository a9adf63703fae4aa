#include "tools/board/BoardApplication.h"

#include "content/DataPath.h"
#include "puzzle/PuzzleSceneSupport.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/seams/SceneServices.h"
#include "scene/GameScene.h"
#include "scene/SettingsLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"
#include "scene/widgets/TooltipManager.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/engine/CCKeypadDispatcher.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCFrameDamage.h"
#include "platform/render/CCGLRenderer.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>

#include <cstdio>

using namespace cocos2d;

namespace {

int32_t otherSeat(int32_t seat) {
    return seat == 0 ? 1 : 0;
}

// The game scene on show (or about to be), or null.
GameScene* boardScene() {
    return dynamic_cast<GameScene*>(gGameScene);
}

} // namespace

bool BoardApplication::HotSeat::hotSeatEndToShow() const {
    const Game* game = mApp.game();
    return game != nullptr && game->mGameOver && !mApp.endShownTo(otherSeat(game->mCurrentPlayer));
}

void BoardApplication::HotSeat::passHotSeatTurn() {
    mApp.mHandOver = HandOver::Pass;
}

void BoardApplication::HotSeat::resignHotSeat() {
    mApp.resign();
}

void BoardApplication::HotSeat::rematchHotSeat() {
    mApp.mHandOver = HandOver::Rematch;
}

void BoardApplication::BackKey::keyBackClicked() {
    // The topmost of the Settings menu and the questions (Resign, GO)
    // closes as its Close or Cancel does; a question already going, or
    // one without Cancel, stays as it is.
    GameScene* scene = boardScene();
    cocos2d::CCNode* top = nullptr;
    for (unsigned i = 0; scene != nullptr && i < scene->getChildrenCount(); ++i) {
        cocos2d::CCNode* child = scene->getChildren()->getObjectAtIndex(i);
        if (dynamic_cast<SettingsLayer*>(child) != nullptr ||
            dynamic_cast<ConfirmLayer*>(child) != nullptr)
            top = child;
    }
    if (auto* settings = dynamic_cast<SettingsLayer*>(top)) {
        settings->onClose(nullptr);
    } else if (auto* question = dynamic_cast<ConfirmLayer*>(top)) {
        const Button* cancel = question->getCancelButton();
        if (cancel != nullptr && !cancel->mDisabled)
            question->onCancel();
    }
}

void BoardApplication::runHandOver() {
    const HandOver asked = mHandOver;
    mHandOver = HandOver::None;
    if (asked == HandOver::Pass && !passTurn())
        std::printf("the turn could not be passed\n");
    else if (asked == HandOver::Rematch && !rematch())
        std::printf("the new game could not be set up\n");
}

BoardApplication::BoardApplication(int32_t seed, std::array<int32_t, 2> civs, int32_t turns)
    : mSeed(seed), mCivs(civs), mTurns(turns) {}

BoardApplication::~BoardApplication() {
    // The scenes and their views go while the window and the services they
    // reach still exist.
    if (CCDirector::hasSharedDirector()) {
        CCDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(&mBackKey);
        CCDirector::sharedDirector()->purgeDirector();
    }
    if (mGame != nullptr)
        mGame->release();
    gCurrentGame = nullptr;
    setSceneServices(nullptr);
    setShellServices(nullptr);
}

bool BoardApplication::setLayoutMode(int32_t mode) {
    if (mode < 0 || mode >= int32_t(cLayouts.size()))
        return false;
    mLayout = cLayouts[size_t(mode)];
    return true;
}

bool BoardApplication::createViewAsChild(void* parentWindow, int width, int height) {
    mView = std::make_unique<CCEGLView>();
    // A window of its own is titled; one inside another takes its host's.
    const bool created = parentWindow == nullptr ? mView->Create(cTitle, width, height)
                                                 : mView->CreateAsChild(parentWindow, width, height);
    if (!created) {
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
    director->setContentScaleFactor(mLayout.scale);
    director->setIsHighDefinition(mLayout.scale > 1.0f);
    CCFileUtils::setResourcePath(resolvePath("data").string());
    setSceneDims(0, 0, mLayout.width, mLayout.height, mLayout.width, mLayout.height);
    GameScene::setLayoutMode(mLayout.mode);
    setSceneServices(&mServices);
    setShellServices(&mHotSeat);
    installPuzzleSceneSupport();
    director->getKeypadDispatcher()->addDelegate(&mBackKey);

    int32_t mover = 0;
    const std::vector<uint8_t> blob = newGame(mSeed, mTurns, mover);
    Game* game = blob.empty() ? nullptr : openLocalGame(blob, mover);
    if (game == nullptr) {
        std::fprintf(stderr, "the game could not be set up\n");
        return false;
    }
    mGamesStarted = 1;
    showGame(game);
    return true;
}

std::vector<uint8_t> BoardApplication::newGame(int32_t seed, int32_t turns,
                                               int32_t& mover) const {
    // A new game, saved and opened as an opener does, player 0 to move.
    Game* fresh = new Game();
    const bool setUp = SelfPlay::setUpNewGame(*fresh, seed, mCivs);
    std::vector<uint8_t> blob = setUp ? fresh->saveToBuffer() : std::vector<uint8_t>();
    fresh->release();
    // The turns played before, the player to move after them opening it.
    mover = 0;
    SelfPlayOptions options;
    options.mSeed = seed;
    options.mCivs = mCivs;
    SelfPlay player(options);
    for (int32_t turnCount = 1; turnCount <= turns && !blob.empty();) {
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
    return blob;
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
    // A seat's turn here is never submitted: what it earned toward the
    // platform's statistics and achievements is dropped, not kept pending
    // for the next seat.
    AchievementTracker::popScope(true);
    // The last seat's board leaves, with its game still the current one,
    // before the next board is built: left for the director's next frame,
    // it would take that frame's input on a game no longer played, and on
    // leaving let go of the sprite sheets the new board had just taken.
    CCDirector* director = CCDirector::sharedDirector();
    director->popScene();
    director->applyPendingSceneChange();
    // It has left the screen (exited, its game unlinked, its timers and
    // actions dropped); the engine lets go of it when the frame's
    // autorelease pool drains, as of a board asked for since the last frame
    // that never ran: neither is the game scene any more.
    gGameScene = nullptr;
    Game* old = mGame;
    mGame = game;
    gCurrentGame = game;
    if (old != nullptr)
        old->release();
    director->runWithScene(GameScene::sceneWithGame());
    mAppearIn = 1;
}

int32_t BoardApplication::winner() const {
    if (mGame == nullptr || !mGame->mGameOver)
        return -1;
    return mResigned >= 0 ? otherSeat(mResigned) : mGame->getWinner(nullptr);
}

bool BoardApplication::passTurn() {
    if (mGame == nullptr)
        return false;
    mGame->releaseHold();
    if (mGame->mGameOver) {
        // The end goes round: the seat that has not seen it yet.
        const int32_t other = otherSeat(mGame->mCurrentPlayer);
        if (endShownTo(other))
            return false;
        Game* game = openLocalGame(mGame->saveToBuffer(), other);
        if (game == nullptr)
            return false;
        showGame(game);
        return true;
    }
    if (!mGame->finishTurn(0))
        return false;
    int32_t next = otherSeat(mGame->mCurrentPlayer);
    // The turn that ends the game: the seat that lost sees it first.
    if (mGame->mGameOver && winner() >= 0)
        next = otherSeat(winner());
    Game* game = openLocalGame(mGame->saveToBuffer(), next);
    if (game == nullptr)
        return false;
    showGame(game);
    return true;
}

bool BoardApplication::resign() {
    if (mGame == nullptr || mGame->mGameOver)
        return false;
    mGame->releaseHold();
    mResigned = mGame->mCurrentPlayer;
    mGame->forceGameOver();
    if (GameScene* scene = boardScene()) {
        scene->refreshActionPoints();
        scene->refreshTurnButtons();
    }
    showEnd();
    return true;
}

bool BoardApplication::rematch() {
    int32_t mover = 0;
    const std::vector<uint8_t> blob = newGame(mSeed + mGamesStarted, 0, mover);
    Game* game = blob.empty() ? nullptr : openLocalGame(blob, mover);
    if (game == nullptr)
        return false;
    ++mGamesStarted;
    mResigned = -1;
    mEndShown = {};
    showGame(game);
    return true;
}

void BoardApplication::showEnd() {
    GameScene* scene = boardScene();
    if (mGame == nullptr || !mGame->mGameOver || scene == nullptr || scene->getGame() != mGame)
        return;
    const int32_t seat = mGame->mCurrentPlayer;
    if (endShownTo(seat))
        return;
    mEndShown[size_t(seat)] = true;
    mGame->mFlags |= cGameEndShown;
    scene->showEndOfGameSummary(winner() == seat, false);
    // GO now hands the screen over, or Rematch alone is left.
    scene->refreshTurnButtons();
}

void BoardApplication::onKey(int key) {
    if (key == SDLK_F1) {
        gTooltipManager.beginTooltipMode();
    } else if (key == SDLK_n) {
        if (!passTurn())
            std::printf("the turn could not be passed\n");
    }
}

bool BoardApplication::drawFrame() {
    runHandOver();
    const bool drawn = tickAndDraw();
    if (mAppearIn > 0 && --mAppearIn == 0) {
        CCDirector::sharedDirector()->viewDidAppear(false);
        showEnd();
    }
    return drawn;
}

bool BoardApplication::tickAndDraw() {
    CCDirector* director = CCDirector::sharedDirector();
    auto* renderer = dynamic_cast<CCGLRenderer*>(director->getRenderer());
    if (renderer == nullptr) {
        runTick();
        return true;
    }
    // The tick keeps what the scene draws; then the frame is drawn only
    // where it differs from the last one, from that record.
    using Mode = CCGLRenderer::FrameMode;
    renderer->setFrameMode(Mode::Record);
    runTick();
    renderer->setFrameMode(Mode::Draw);
    const ccFrameDamage& damage = renderer->recordedDamage();
    std::vector<ccPixelRect> parts = damage.rects;
    ccMergeRects(parts, cMostFrameParts);
    // The first frame of this view, one the record cannot draw in parts,
    // and any change of a view whose picture a swap does not keep: whole,
    // the scene drawn as it stands.
    if (mRedrawWanted || damage.whole || !renderer->recordedReplayable() ||
        (!parts.empty() && !mView->keepsBackBuffer())) {
        mRedrawWanted = false;
        glDisable(GL_SCISSOR_TEST);
        director->drawScene();
        return true;
    }
    for (const ccPixelRect& part : parts) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(part.x, part.y, part.width, part.height);
        renderer->replayRecorded(part);
    }
    glDisable(GL_SCISSOR_TEST);
    return !parts.empty();
}

bool BoardApplication::runFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // What the window system did to the window (shown again, exposed,
        // resized) is drawn over whole.
        if (event.type == SDL_WINDOWEVENT)
            mRedrawWanted = true;
        if (!mView->handleEvent(event))
            return false;
    }
    if (checkRunTick()) {
        // A frame the same as the last is not drawn, nor shown again.
        if (drawFrame())
            mView->swapBuffers();
    } else {
        SDL_Delay(1);
    }
    return true;
}
