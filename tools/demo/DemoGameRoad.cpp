/*
 * Plays one turn against the bot through the running shell, as a state machine that step advances
 * once per frame. It asks for the games list through bridge calls, opens the oldest bot game
 * waiting for the local player, waits for the board to settle, drags a legal rack unit onto the
 * board with mouse events, submits, waits for the bot's reply and opens the game again, calling
 * mShoot for a screenshot at each point. mFrames counts frames since the current stage began, and
 * mLastAsk paces repeated requests. Any failure, or the timeout counted from construction, ends
 * the road and quits the application.
 */
#include "DemoGameRoad.h"
#include "DemoInput.h"

#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"

#include "platform/browser/BridgeDispatcher.h"
#include "platform/engine/CCDirector.h"
#include "platform/render/CCEGLView.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/EntityGrid.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GameSceneInterface.h"
#include "scene/GameScene.h"
#include "scene/SubmitConfirmLayer.h"
#include "service/WebService.h"

#include <SDL.h>

#include <cstdio>

using namespace cocos2d;

namespace {

// Frames between steps, so each screenshot shows the settled step.
constexpr int cSettleFrames = 30;
// Milliseconds between games-list requests; a game's opening is retried after twice this.
constexpr uint32_t cAskInterval = 1500;
constexpr int cDragMoves = 8;
// Frames a replay may run before it is skipped.
constexpr int cReplayFrames = 1200;

// The oldest listed game against the bot (the seeded one, before the games
// a run creates) that waits for the local player, 0 when none; its turn
// count goes to turnCount.
int64_t botGameWaiting(int32_t& turnCount) {
    WebService& service = webService();
    const std::string nickname = service.nickname();
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    int64_t found = 0;
    // The smallest matching ID wins, whatever the list's order: IDs 12 then 9 give 9, with 9's
    // turn count.
    for (const auto& record : service.mGames) {
        if (record->getLocalPlayerGameState(nickname) != cMyTurn ||
            record->findPlayerIndex("Bot") < 0 || (found != 0 && record->mGameID > found))
            continue;
        turnCount = record->mTurnCount;
        found = record->mGameID;
    }
    return found;
}

// Events go straight to the view's handler rather than through SDL's queue, so each is handled
// during this call.
void mouse(uint32_t type, int x, int y) {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    if (view == nullptr)
        return;
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
        // The left-button mask makes the motion read as a drag with the button held.
        event.motion.state = SDL_BUTTON_LMASK;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    view->handleEvent(event);
}

SubmitConfirmLayer* confirmLayer(CCNode* scene) {
    if (scene == nullptr || scene->getChildren() == nullptr)
        return nullptr;
    // Only the scene's direct children are searched.
    for (unsigned i = 0; i < scene->getChildrenCount(); ++i)
        if (auto* layer =
                dynamic_cast<SubmitConfirmLayer*>(scene->getChildren()->getObjectAtIndex(i)))
            return layer;
    return nullptr;
}

} // namespace

DemoGameRoad::DemoGameRoad(std::function<bool(const char*)> shoot, uint32_t timeoutMs)
    : mShoot(std::move(shoot)), mTimeout(timeoutMs), mStart(shellMilliseconds()) {}

// Callers write return fail(...), mResult, so Failed goes out in the same step.
void DemoGameRoad::fail(const std::string& why) {
    std::fprintf(stderr, "tarnwick-demo: %s\n", why.c_str());
    mResult = Result::Failed;
    mStage = Stage::End;
    quitApplication();
}

void DemoGameRoad::clickEntry(uint32_t now) {
    // The game ID goes as a JSON string, followed by true; mLastAsk restarts the pacing of
    // re-clicks.
    answerBridgeCall("selectGame", "[\"" + std::to_string(mGameId) + "\", true]");
    mLastAsk = now;
}

bool DemoGameRoad::settled() {
    // At least 120 frames since the stage's counter was reset.
    if (mFrames < cSettleFrames * 4)
        return false;
    if (!gCurrentGame->isReplaying())
        return true;
    // A replay that has not ended after a while is skipped, as a tap would.
    if (mFrames > cReplayFrames) {
        std::printf("skipping the replay\n");
        gCurrentGame->skipReplay();
    }
    return false;
}

bool DemoGameRoad::startDrag() {
    Game* game = gCurrentGame;
    if (game == nullptr || gGameScene == nullptr)
        return false;
    // Rack units onto the board first: a deploy the rules accept.
    std::vector<SelfPlay::Drop> drops = SelfPlay::legalDrops(*game);
    // Board drops of units still on the rack come first, the rest keep their order after them;
    // mAttempt indexes this list, so each retry tries the next drop.
    std::stable_partition(drops.begin(), drops.end(), [game](const SelfPlay::Drop& drop) {
        const Entity* entity = game->getEntity(drop.mEntityId);
        return drop.mGridType == cGridGameBoard && entity != nullptr &&
               entity->mState == cStateOnTileRack;
    });
    if (size_t(mAttempt) >= drops.size())
        return false;
    const SelfPlay::Drop& drop = drops[size_t(mAttempt)];
    const Entity* entity = game->getEntity(drop.mEntityId);
    EntityGrid* grid = game->getGrid(drop.mGridType, entity->mOwner);
    CocosEntityLink* link = entity->getEntityLink();
    CCNode* node = link != nullptr ? link->getMainNode() : nullptr;
    if (grid == nullptr || node == nullptr || node->getParent() == nullptr)
        return false;
    windowPixel(node->getParent(), node->getPosition(), mFromX, mFromY);
    windowPixel(node->getParent(), grid->pointForCoords(GridSlot(drop.mX, drop.mY), true), mToX,
                mToY);
    std::printf("dragging entity %d to (%d, %d): pixels (%d, %d) to (%d, %d)\n", drop.mEntityId,
                drop.mX, drop.mY, mFromX, mFromY, mToX, mToY);
    // The command count before the drag; WaitDrop takes a larger count as the drop accepted.
    mCommands = game->mCommands.size();
    mDragStep = 0;
    return true;
}

DemoGameRoad::Result DemoGameRoad::step() {
    // A nested call while stepOnce runs returns the current result without running a second step.
    if (mInStep)
        return mResult;
    mInStep = true;
    const Result result = stepOnce();
    mInStep = false;
    return result;
}

DemoGameRoad::Result DemoGameRoad::stepOnce() {
    if (mStage == Stage::End)
        return mResult;
    const uint32_t now = shellMilliseconds();
    // Unsigned subtraction gives the elapsed time even across a wrap of the millisecond clock.
    if (uint32_t(now - mStart) > mTimeout) {
        fail("the road timed out");
        return mResult;
    }
    ++mFrames;
    switch (mStage) {
    case Stage::AskList:
        answerBridgeCall("enableGamesList", "[true]");
        answerBridgeCall("manualRequestGamesList", "[]");
        mLastAsk = now;
        mStage = Stage::WaitList;
        break;
    case Stage::WaitList:
        mGameId = botGameWaiting(mTurnCount);
        if (mGameId == 0) {
            if (uint32_t(now - mLastAsk) > cAskInterval) {
                answerBridgeCall("manualRequestGamesList", "[]");
                mLastAsk = now;
            }
            break;
        }
        std::printf("the game against the bot: %lld\n", static_cast<long long>(mGameId));
        if (!mShoot("games-list.png"))
            return fail("no screenshot"), mResult;
        // What the page's entry calls when clicked.
        clickEntry(now);
        mFrames = 0;
        mStage = Stage::WaitBoard;
        break;
    case Stage::WaitBoard:
        if (gCurrentGame == nullptr || gCurrentGame->mGameID != mGameId || gGameScene == nullptr) {
            // An opening asked for within 2 s of the last one (or of the
            // clock's start) is dropped: the entry is clicked again.
            if (uint32_t(now - mLastAsk) > cAskInterval * 2) {
                clickEntry(now);
            }
            // mFrames stays 0 until the game is open, so its first frame counts as 1 and
            // showGameView is answered once.
            mFrames = 0;
            break;
        }
        if (mFrames == 1)
            answerBridgeCall("showGameView", "[]");
        if (!settled())
            break;
        if (!mShoot("board.png"))
            return fail("no screenshot"), mResult;
        if (!startDrag())
            return fail("no legal drop to drag"), mResult;
        mStage = Stage::Drag;
        break;
    case Stage::Drag: {
        // Ten steps: press at the source (step 0), eight moves (1 to 8), release at the target
        // (9); from (100, 200) to (300, 200), step 4 gives t = 0.5 and a move to (200, 200).
        const float t = float(mDragStep) / cDragMoves;
        if (mDragStep == 0)
            mouse(SDL_MOUSEBUTTONDOWN, mFromX, mFromY);
        else if (mDragStep <= cDragMoves)
            mouse(SDL_MOUSEMOTION, mFromX + int(float(mToX - mFromX) * t),
                  mFromY + int(float(mToY - mFromY) * t));
        else {
            mouse(SDL_MOUSEBUTTONUP, mToX, mToY);
            mFrames = 0;
            mStage = Stage::WaitDrop;
        }
        ++mDragStep;
        break;
    }
    case Stage::WaitDrop:
        if (mFrames < cSettleFrames * 2)
            break;
        if (gCurrentGame == nullptr || gCurrentGame->mCommands.size() <= mCommands) {
            // No new command: the drop was refused, and the next drop is tried, six in all
            // (attempts 0 to 5).
            ++mAttempt;
            if (mAttempt > 5 || !startDrag())
                return fail("the drop was not accepted"), mResult;
            mStage = Stage::Drag;
            break;
        }
        if (!mShoot("drop.png"))
            return fail("no screenshot"), mResult;
        if (auto* scene = dynamic_cast<GameScene*>(gGameScene))
            scene->onSubmitButton();
        mFrames = 0;
        mStage = Stage::Submit;
        break;
    case Stage::Submit: {
        if (mFrames < cSettleFrames)
            break;
        SubmitConfirmLayer* layer =
            confirmLayer(gGameScene != nullptr ? gGameScene->getSceneNode() : nullptr);
        if (layer == nullptr)
            return fail("no submit question"), mResult;
        // The question's OK: the turn goes out through the shell's job.
        mSubmitted = gCurrentGame;
        // mSubmitted lets Reopened tell the reloaded game object from the one played.
        layer->onOk();
        if (!mShoot("submitted.png"))
            return fail("no screenshot"), mResult;
        mLastAsk = now;
        mStage = Stage::WaitBack;
        break;
    }
    case Stage::WaitBack: {
        int32_t turns = 0;
        const int64_t back = botGameWaiting(turns);
        // The same game waiting with a higher turn count than at its opening means the bot has
        // played.
        if (back == mGameId && turns > mTurnCount) {
            std::printf("the bot answered: turn %d\n", turns);
            // The entry clicked again: the game opens with the bot's turn.
            clickEntry(now);
            mFrames = 0;
            mStage = Stage::Reopened;
            break;
        }
        if (uint32_t(now - mLastAsk) > cAskInterval) {
            answerBridgeCall("manualRequestGamesList", "[]");
            mLastAsk = now;
        }
        break;
    }
    case Stage::Reopened:
        // A new game object: the one submitted goes after it loaded.
        if (gCurrentGame == nullptr || gCurrentGame == mSubmitted ||
            gCurrentGame->mGameID != mGameId) {
            // An opening that never arrives is asked for again every 3 s.
            if (uint32_t(now - mLastAsk) > cAskInterval * 2) {
                clickEntry(now);
            }
            mFrames = 0;
            break;
        }
        if (!settled())
            break;
        if (!mShoot("back.png"))
            return fail("no screenshot"), mResult;
        mResult = Result::Done;
        mStage = Stage::End;
        break;
    case Stage::End:
        break;
    }
    return mResult;
}
