#include "shell/bridge/BridgeGameRows.h"

#include "shell/bridge/BridgeUpdate.h"
#include "shell/page/ChatPage.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "content/TextFormat.h"
#include "platform/engine/CCDirector.h"
#include "scene/GameScene.h"
#include "scene/sound/SoundPlayback.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A chat line is cut to this many bytes (at a whole character).
constexpr size_t cChatLineBytes = 141;

GameScene* shownGameScene() {
    return dynamic_cast<GameScene*>(gGameScene);
}

// The page leaves the game on screen before asking for another: the
// request stands once the scene was left, at once or when the player
// agreed to drop the turn's actions (never when the player kept them).
void leaveShownGameThen(const std::function<void()>& request) {
    if (GameScene* scene = shownGameScene())
        scene->onBackButton(request);
    else
        request();
}

void setGameViewShown(bool shown) {
    if (PageHost* host = pageHost())
        host->setGameViewShown(shown);
}

bool onlyBlanks(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

} // namespace

void playOpeningSound(std::string_view function) {
    if (function == "selectGame" || function == "selectGameDeferred")
        playSoundEffectSimple("sound/UI_Front_End_Begin_Battle.mp3");
}

BridgeResult bridgeSelectGame(CocosV8Handler& handler, const BridgeArguments& arguments) {
    CocosV8Handler* const target = &handler;
    leaveShownGameThen([target, gameId = arguments.gameId(0), overlay = arguments.boolean(1)] {
        target->mGameToOpen = gameId;
        target->mShowLoadingOverlay = overlay;
    });
    return std::nullopt;
}

BridgeResult bridgeSelectGameDeferred(CocosV8Handler& handler, const BridgeArguments& arguments) {
    CocosV8Handler* const target = &handler;
    leaveShownGameThen([target, gameId = arguments.gameId(0), overlay = arguments.boolean(1)] {
        target->mDeferredGameID = gameId;
        target->mShowLoadingOverlay = overlay;
    });
    return std::nullopt;
}

BridgeResult bridgeReloadGame(CocosV8Handler& handler, const BridgeArguments& arguments) {
    CocosV8Handler* const target = &handler;
    leaveShownGameThen([target, gameId = arguments.gameId(0)] {
        target->mShowLoadingOverlay = false;
        target->mGameToOpen = gameId;
        target->mFetchGameToOpen = gameId != 0;
    });
    return std::nullopt;
}

BridgeResult bridgeManualRequestGamesList(CocosV8Handler& handler, const BridgeArguments&) {
    handler.mGamesListRequested = true;
    handler.mGamesListBuilt = false;
    return std::nullopt;
}

BridgeResult bridgeShowGameView(CocosV8Handler&, const BridgeArguments&) {
    setGameViewShown(true);
    // The scene shown learns that its view appeared.
    if (cocos2d::CCDirector::hasSharedDirector())
        cocos2d::CCDirector::sharedDirector()->viewDidAppear(false);
    return std::nullopt;
}

BridgeResult bridgeHideGameView(CocosV8Handler&, const BridgeArguments&) {
    setGameViewShown(false);
    return std::nullopt;
}

BridgeResult bridgeCloseGameView(CocosV8Handler& handler, const BridgeArguments&) {
    if (GameScene* scene = shownGameScene())
        scene->backToGames();
    if (BConfig::instance().isSetById(cOptSound))
        playTitleMusic();
    setGameViewShown(false);
    handler.mCurrentGameID = 0;
    return std::nullopt;
}

BridgeResult bridgeGetCurrentGame(CocosV8Handler& handler, const BridgeArguments&) {
    return nlohmann::json(std::to_string(handler.mCurrentGameID.load()));
}

namespace {

// A screen's id as the page names its elements: letters only, short.
bool screenId(const std::string& text) {
    return !text.empty() && text.size() <= 64 &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

} // namespace

BridgeResult bridgeEnableGamesList(CocosV8Handler& handler, const BridgeArguments& arguments) {
    handler.mGamesListEnabled = arguments.boolean(0);
    // The page names the screen it shows beside the flag; anything else
    // leaves no screen to put back.
    const std::string screen = arguments.size() > 1 ? arguments.text(1) : std::string();
    handler.mShownScreen = screenId(screen) ? screen : std::string();
    setPageFocusElement("ChatInput");
    return std::nullopt;
}

BridgeResult bridgeChatTyped(CocosV8Handler& handler, const BridgeArguments& arguments) {
    // The chat on screen is the shown game's: the line goes there, whatever
    // the team selection beside it is for.
    const int64_t gameId = handler.mCurrentGameID;
    std::string text = arguments.text(0);
    if (onlyBlanks(text))
        return std::nullopt;
    truncateUtf8(text, cChatLineBytes);
    // No game's chat to take it (the page emptied its input already): the
    // line is marked and its text given back, never dropped.
    if (gameId == 0) {
        showChatLineNotSent(text);
        return std::nullopt;
    }
    startSendChatWorker(handler, gameId, text);
    showTypedChatLine(handler, gameId, text);
    return std::nullopt;
}
