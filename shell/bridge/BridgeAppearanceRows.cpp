/*
 * Gives the page's bridge its calls for player colours and avatars. Each call takes the bridge
 * handler and the page's arguments, reads or updates the settings, the preferences or the web
 * service's local player, and returns a JSON value or no value. Colour and avatar calls take a
 * flag in argument 0 that picks home (true) or away. Adding a pack's avatars pushes one script
 * call per avatar into the page and returns the running index after them.
 */
#include "shell/bridge/BridgeAppearanceRows.h"

#include "shell/page/PageHost.h"

#include "content/AvatarPack.h"
#include "content/Preferences.h"
#include "content/settings/SettingsManager.h"
#include "platform/browser/PageText.h"
#include "scene/views/ImagePaths.h"
#include "service/WebService.h"

#include <string>

// Argument 1 indexes the home or away colour list; a missing colour gives no value, and red 255,
// green 0, blue 0 give "rgb(255, 0, 0);".
BridgeResult bridgeGetColorString(CocosV8Handler&, const BridgeArguments& arguments) {
    const SettingsManager& settings = SettingsManager::instance();
    const int32_t index = arguments.integer(1);
    const PlayerColor* color =
        arguments.boolean(0) ? settings.getHomeColor(index) : settings.getAwayColor(index);
    if (color == nullptr)
        return std::nullopt;
    return nlohmann::json("rgb(" + std::to_string(color->mRed) + ", " +
                          std::to_string(color->mGreen) + ", " + std::to_string(color->mBlue) +
                          ");");
}

BridgeResult bridgeGetPlayerColor(CocosV8Handler& handler, const BridgeArguments& arguments) {
    const WebService& service = handler.service();
    // The service's local home or away colour index, picked by argument 0.
    return nlohmann::json(arguments.boolean(0) ? service.localHomeColor()
                                               : service.localAwayColor());
}

BridgeResult bridgeSelectPlayerColor(CocosV8Handler& handler, const BridgeArguments& arguments) {
    // Argument 1 becomes the new home or away colour; the call returns no value.
    if (arguments.boolean(0))
        handler.service().updateHomeColor(arguments.integer(1));
    else
        handler.service().updateAwayColor(arguments.integer(1));
    return std::nullopt;
}

BridgeResult bridgeGetLocalAvatar(CocosV8Handler&, const BridgeArguments&) {
    return nlohmann::json(AvatarPack::getDefaultAvatar());
}

BridgeResult bridgeGetLocalAvatarColor(CocosV8Handler&, const BridgeArguments&) {
    std::string path;
    // No value when the default avatar has no colour image path.
    if (!findColorImagePath(AvatarPack::getDefaultAvatar(), path))
        return std::nullopt;
    return nlohmann::json(path);
}

BridgeResult bridgeAddAvatarsForPack(CocosV8Handler& handler, const BridgeArguments& arguments) {
    const std::string packId = arguments.text(0);
    const AvatarPack* pack = AvatarPack::findById(packId);
    // An unknown pack id gives no value and sends nothing to the page.
    if (pack == nullptr)
        return std::nullopt;
    // Widened: a start near the largest integer does not overflow.
    const int64_t start = arguments.integer(1);
    const int64_t count = int64_t(pack->mAvatars.size());
    // The pack id and the home colour are worked out once and reused for every entry.
    const std::string id = escapedForPage(packId);
    const std::string homeColor = std::to_string(handler.service().localHomeColor());
    for (int64_t i = 0; i < count; ++i) {
        const std::string avatar = pack->getAvatar(int32_t(i));
        // The colour layer's path is sent whether or not its file exists.
        std::string colourPath;
        findColorImagePath(avatar, colourPath);
        // Each entry carries its running index start plus i, the pack id, its index in the pack,
        // the avatar, its colour layer, the home colour and 1.
        runInPage("addAvatarPackEntry(" + std::to_string(start + i) + ", '" + id + "', " +
                  std::to_string(i) + ", '" + escapedForPage(avatar) + "', '" +
                  escapedForPage(colourPath) + "', " + homeColor + ", 1);");
    }
    // The index after the last entry: a start of 10 and 4 avatars send 10 to 13 and return 14.
    return nlohmann::json(start + count);
}

BridgeResult bridgeSelectAvatar(CocosV8Handler& handler, const BridgeArguments& arguments) {
    // Argument 0 is passed as text and argument 1 as an integer; no value comes back.
    handler.service().updateAvatar(arguments.text(0), arguments.integer(1));
    return std::nullopt;
}

BridgeResult bridgeGetAvatarColorize(CocosV8Handler&, const BridgeArguments&) {
    bool colorize = false;
    // False both when the preference is unset and when it is false.
    return nlohmann::json(prefGetBool("Vellix_AvatarColor", colorize) && colorize);
}
