/*
 * Loads the game content the server's rules checks need, in an order that matters: the dummy audio
 * driver is set first, then language, strings and the resource path, and the puzzle script support
 * before the database. It returns false with a message naming the data folder when the database or
 * the settings fail to load.
 */
#include "tools/server/ServerContent.h"

#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "content/protos/Database.h"
#include "content/settings/SettingsManager.h"
#include "puzzle/PuzzleScriptLoader.h"
#include "scene/sound/SoundPlayback.h"

#include "platform/engine/CCFileUtils.h"
#include "platform/steam/SteamClient.h"

#include <cstdlib>

bool loadServerContent(std::string& error) {
    // The last argument overwrites any driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setupLanguageAndPaths(SteamClient::currentGameLanguage());
    loadLocalizableStrings();
    cocos2d::CCFileUtils::setResourcePath(resolvePath("data").string());
    // The catalogue reads the puzzles' scripts through it.
    installPuzzleScriptSupport();
    if (!Database::init()) {
        error = "failed to init database under " + resolvePath("data").string();
        return false;
    }
    if (!SettingsManager::instance().init()) {
        error = "failed to init settings under " + resolvePath("data").string();
        return false;
    }
    muteAudioForGood();
    return true;
}
