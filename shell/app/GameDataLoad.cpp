/*
 * Loads the game data once per run and fills the menu page's login screen by running statements in
 * the page. prepLaunch is the entry point: its first call runs initGame (the loaders, then the
 * service and option set-up) and then fillLoginPage. Later calls only refill the page, after
 * pageRestarted or pageRestartedWithoutNews has set the refill flag and text. A failing loader
 * sets gGameInitFailed without stopping the others, and initGame ends the program with a message
 * box once all of them have run. The stored credentials and the build version text are escaped
 * before they go into page literals.
 */
#include "shell/app/GameDataLoad.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/MessageBoxes.h"
#include "shell/desktop/Popup.h"
#include "shell/desktop/ShellWindows.h"
#include "shell/page/PageHost.h"

#include "content/AvatarPack.h"
#include "content/BConfig.h"
#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/RegisteredOptions.h"
#include "content/protos/Database.h"
#include "content/settings/SettingsManager.h"
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/browser/PageText.h"
#include "platform/engine/CCDirector.h"
#include "platform/render/CCTexture2D.h"
#include "puppet/PuppetRegistry.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"
#include "scene/GameScene.h"
#include "scene/sound/SoundPlayback.h"
#include "scene/sound/SoundSet.h"
#include "scene/widgets/TauntPack.h"
#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* cLoopbackServer = "http://127.0.0.1:8787/";

constexpr const char* cPreloadedEffects[] = {
    "sound/UI_Front_End_Back_Option.mp3", "sound/UI_Front_End_Begin_Battle.mp3",
    "sound/UI_Front_End_Select.mp3",      "sound/UI_Front_End_Tutorial_SlideThrough.mp3",
    "sound/Game_Select_Character.mp3",    "sound/Game_Touch_Scroll.mp3",
    "sound/Game_Ponder_LP.mp3",           "sound/UI_Characters_Spawn_In.mp3",
};
constexpr const char* cPreloadedMusic = "sound/Amb_Field_LP.mp3";

// Flushed at once so each progress word appears immediately, in order with other output.
void printWord(const char* word) {
    std::printf("%s\n", word);
    std::fflush(stdout);
}

// This does not stop loading. The flag is only read by initGame after every loader has run.
void failLoader(const char* line) {
    std::printf("%s\n", line);
    gGameInitFailed = true;
}

// A rect of x 10, y 20, width 300, height 400 gives "10, 20, 300, 400", ready to go into a script
// call.
std::string rectArguments(const LayoutRect& rect) {
    return std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
           std::to_string(rect.width) + ", " + std::to_string(rect.height);
}

} // namespace

// Each panel is placed only when the layout mode gives it a rectangle. The board also gets its
// size passed separately.
void positionPageElements(int mode) {
    LayoutRect rect;
    if (layoutNavMenuRect(mode, rect))
        runInPage("positionElement('navmenu-outer', " + rectArguments(rect) + ");");
    if (layoutBoardRect(mode, rect)) {
        runInPage("positionElement('boardContainer', " + rectArguments(rect) + ");");
        runInPage("setBoardSize(" + std::to_string(rect.width) + ", " +
                  std::to_string(rect.height) + ");");
    }
    if (layoutChatRect(mode, rect))
        runInPage("positionElement('ChatArea', " + rectArguments(rect) + ");");
}

std::string serverBaseUrl() {
    const char* url = std::getenv("TARNWICK_SERVER_URL");
    // An empty variable counts as unset and falls back to the loopback server.
    return url != nullptr && *url != '\0' ? std::string(url) : std::string(cLoopbackServer);
}

std::string backgroundStatement(int layoutMode) {
    // Any mode other than 1 or 2 gives an empty statement, which fillLoginPage then skips.
    if (layoutMode == 2)
        return "$('#BackgroundFrame').attr(\"src\", \"tarnwick://UI/GameScreen_Lge.png\");";
    if (layoutMode == 1)
        return "$('#BackgroundFrame').attr(\"src\", \"tarnwick://UI/GameScreen-Nav_Med.png\");";
    return {};
}

namespace {

// Set by the restart calls and consumed by the next prepLaunch, which shows gPageRefillText once.
bool gPageRefillDue = false;
const char* gPageRefillText = cPageRestartedText;

} // namespace

void pageRestarted() {
    recordShellCall("pageRestarted");
    gPageRefillDue = true;
    gPageRefillText = cPageRestartedText;
}

void pageRestartedWithoutNews(const char* text) {
    recordShellCall("pageRestartedWithoutNews");
    // Unlike pageRestarted, this also turns the news off and takes the caller's text for the
    // popup.
    gNewsOff = true;
    gPageRefillDue = true;
    gPageRefillText = text;
}

void prepLaunch() {
    // After the first call, only a pending refill does anything; every other call returns at once.
    if (gPrepLaunchDone) {
        if (!gPageRefillDue)
            return;
        // Cleared before refilling so each restart produces exactly one refill and one popup.
        gPageRefillDue = false;
        recordShellCall("prepLaunch:refill");
        fillLoginPage(GameScene::layoutMode());
        // The login and the game on the board keep their place on the new
        // page.
        shellSeams().restorePageSession();
        showErrorPopup(localizedString(gPageRefillText));
        return;
    }
    // Marked done before loading, so a later call can never load the game data a second time.
    gPrepLaunchDone = true;
    recordShellCall("prepLaunch");
    initGame();
    fillLoginPage(GameScene::layoutMode());
}

void fillLoginPage(int mode) {
    printWord("getLayoutMode");
    positionPageElements(mode);
    // Mode 0 has no background statement, so nothing is run for it.
    if (const std::string background = backgroundStatement(mode); !background.empty())
        runInPage(background);

    printWord("prepLocText");
    runInPage("prepLocText();");
    // The stored credentials go into the page escaped: a quote in either
    // would otherwise end the literal and run the rest as script.
    printWord("getUsernameFromSecureStorage");
    runInPage("setUsername('" + escapedForPage(getStoredUsername()) + "'); ");
    runInPage("setPassword('" + escapedForPage(getStoredPassword()) +
              "'); $(\"#account\").focus();");
    printWord("getUserLogin");
    // The page gets 1 for a first-time player and 0 otherwise.
    runInPage(std::string("loadingFinished(") + (checkEverPlayedGame() ? "1" : "0") + ");");

    if (BConfig::instance().isSetById(cOptShowBuildVersion)) {
        AppDelegate& app = appDelegate();
        // Fetched once and kept on the app delegate, so later refills reuse the same text.
        if (app.mBuildVersion.empty())
            app.mBuildVersion = shellSeams().buildVersionText();
        runInPage("$('#BuildVersionText').html('" + escapedForPage(app.mBuildVersion) +
                  "'); $('#BuildVersionText').show();");
    }
    printWord("prepLaunchFinished");
}

void initGame() {
    initGameSystems();
    postInitGame();
    // Only a failed load goes on to the fatal box and the quit.
    if (!gGameInitFailed)
        return;
    std::printf("GameInitFailure\n");
    std::fprintf(stderr, "Error: GameInitFailure\n");
    destroySplashWindow();
    showMessageBox("Fatal Error", localizedString("Game Data Corrupt") + ". " +
                                      localizedString("Please delete the app and re-install."));
    quitApplication();
}

void initGameSystems() {
    recordShellCall("initGameSystems");
    AppDelegate& app = appDelegate();
    setInterfaceFontsFromOptions(app.mHeaderFont, app.mDetailsFont);

    loadSoundSetting();
    loadSoundSets("sound/SoundSets");
    PuppetRegistry::loadAttachmentsFile("Attachments");
    // The default pixel format is set before the loaders so that textures they create use
    // RGBA8888.
    cocos2d::CCTexture2D::setDefaultAlphaPixelFormat(cocos2d::kCCTexture2DPixelFormat_RGBA8888);

    recordShellCall("Database::init");
    // Each loader failure is recorded, and the next loader still runs.
    if (!Database::init())
        failLoader("failed to init database");
    recordShellCall("SettingsManager::init");
    if (!SettingsManager::instance().init())
        failLoader("failed to init settings");
    recordShellCall("loadTauntPacks");
    if (!loadTauntPacks())
        failLoader("failed to init taunt packs");
    printWord("avatar manager.");
    recordShellCall("AvatarPack::loadAll");
    if (!AvatarPack::loadAll())
        failLoader("failed to init avatar manager");

    // Times the sound preloads: 1500 ms elapsed prints "Preloaded sounds in 1.5s".
    const uint32_t start = shellMilliseconds();
    auto* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
    for (const char* effect : cPreloadedEffects)
        audio->preloadEffect(effect);
    audio->preloadBackgroundMusic(cPreloadedMusic);
    std::printf("Preloaded sounds in %gs\n", double(shellMilliseconds() - start) / 1000.0);
    std::fflush(stdout);
}

void postInitGame() {
    recordShellCall("postInitGame");
    BConfig& config = BConfig::instance();
    if (config.isSetById(cOptShowFPS))
        cocos2d::CCDirector::sharedDirector()->setDisplayFPS(true);
    printWord("ASI init.");
    const std::string base = serverBaseUrl();
    // All four base addresses use the same server.
    webService().setBaseUrls(base, base, base, base);
    ensureDeviceId();
    if (config.isSetById(cOptResetAchievements))
        AchievementTracker::queueValue(AchievementTracker::cResetAllStats, 0);
    printWord("finish post-initgame.");
}

bool checkEverPlayedGame() {
    // The forced option makes a first-time player whatever has been stored or played.
    if (BConfig::instance().isSetById(cOptForceFirstTimeUser))
        return true;
    bool played = false;
    // A stored true flag settles the answer without scanning the games list.
    if (prefGetBool("EverPlayedGame", played) && played)
        return false;
    // Any game in the cNotActive state counts. The flag is then stored so later calls take the
    // shortcut above.
    if (gamesList().countGamesInState(cNotActive) > 0) {
        prefSetBool("EverPlayedGame", true);
        return false;
    }
    return true;
}
