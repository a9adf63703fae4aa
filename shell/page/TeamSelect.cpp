/*
 * Fills the team-selection and team-details pages by running script statements in the page, with
 * every text passed through the page-quoting helpers. populateTeamSelect clears the roster, adds
 * the random team and the civs, looks the opponent up on the WebService, and sets the title and
 * both header avatars. The bridge entry for populateTeamSelect stores the game id, opponent and
 * matchmaking flag on the CocosV8Handler, and bridgeTeamRosterSelection later reads them back to
 * build the create button's requestGame call. The details page is built from one ProtoCiv and the
 * tile protos of its allocation.
 */
#include "shell/page/TeamSelect.h"

#include "shell/games/GameCreation.h"
#include "shell/page/PageHost.h"

#include "content/AvatarPack.h"
#include "content/LocalizedStrings.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"
#include "platform/browser/PageText.h"
#include "rules/seams/GameRecord.h"
#include "scene/views/ImagePaths.h"
#include "service/WebService.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// The number of roster cells per row: position p lands at column p % 3, row p / 3.
constexpr int32_t cRosterColumns = 3;
constexpr const char* cRandomEmblem = "UI/Random-Emblem-hd.png";
// This prefix turns a relative image path into the address the page loads; the emblems and avatars
// get it, but the colour layers do not.
constexpr const char* cDataAddress = "tarnwick://data/";

void addToRoster(std::string_view team, std::string_view displayName, std::string_view emblem,
                 int32_t column, int32_t row) {
    // Arguments go in the page function's order: team name, shown name, emblem address, column,
    // row.
    runInPage("addToTeamSelectRoster(" + singleQuotedForPage(team) + ", " +
              singleQuotedForPage(displayName) + ", " +
              singleQuotedForPage(std::string(cDataAddress) + std::string(emblem)) + ", " +
              std::to_string(column) + ", " + std::to_string(row) + ");");
}

// One player of the page's header.
struct HeaderPlayer {
    std::string name;
    // The player's colour number, passed to the page as a plain number.
    int32_t color = 0;
    std::string avatar;
};

// The avatar's colour layer, empty when it has none.
std::string colorLayerOf(const std::string& avatar) {
    std::string layer;
    // The layer is used only when findColorImagePath reports success; otherwise the page gets an
    // empty string.
    return findColorImagePath(avatar, layer) ? layer : std::string();
}

void setAvatars(const HeaderPlayer& first, const HeaderPlayer& second) {
    // The arguments are both names, both colours, both avatar addresses, then both colour layers,
    // each pair in first/second order; the closing 1 is passed unchanged.
    runInPage("setTeamSelectAvatars(" + singleQuotedForPage(first.name) + ", " +
              singleQuotedForPage(second.name) + ", " + std::to_string(first.color) + ", " +
              std::to_string(second.color) + ", " +
              singleQuotedForPage(std::string(cDataAddress) + first.avatar) + ", " +
              singleQuotedForPage(std::string(cDataAddress) + second.avatar) + ", " +
              singleQuotedForPage(colorLayerOf(first.avatar)) + ", " +
              singleQuotedForPage(colorLayerOf(second.avatar)) + ", 1);");
}

std::string teamSelectTitle(const std::string& displayName, bool newGame, bool matchmake,
                            bool rematch) {
    // Matchmaking wins over the other flags and uses no name. Otherwise an invitation (not a new
    // game) is checked before rematch, so rematch only matters for a new game.
    if (matchmake)
        return localizedString("Find a random opponent");
    const char* key = !newGame  ? "%@ has invited you to play"
                      : rematch ? "Invite %@ to play again"
                                : "Start game with %@";
    std::string title;
    formatLocalized(title, key, displayName);
    return title;
}

} // namespace

void populateTeamSelect(WebService& service, const std::string& opponent, int64_t gameId,
                        bool matchmake, bool rematch) {
    // An id of 0 or below means a new game; a positive id is an invitation to an existing one.
    const bool newGame = gameId <= 0;
    runInPage("clearTeamSelectRoster();");
    addRandomTeamToRoster();
    // Civs start at position 1 because the random team holds (0, 0): the first civ goes to (1, 0)
    // and the third to (0, 1). Null entries are skipped without taking a position.
    int32_t position = 1;
    for (const auto& civ : SettingsManager::instance().mCivs) {
        if (civ == nullptr)
            continue;
        addCivToRoster(*civ, position % cRosterColumns, position / cRosterColumns);
        ++position;
    }

    HeaderPlayer other;
    int32_t otherHome = 0;
    int32_t otherAway = 0;
    if (matchmake) {
        other.name = cUnknownOpponentName;
        other.avatar = cUnknownAvatar;
    } else if (const int code = service.getUserRecordByNickname(opponent, other.name, otherHome,
                                                                otherAway, other.avatar);
               code != 0) {
        // Only the service's "InvalidPlayer" says that nobody has the name.
        runInPage(std::string("navigateToCreateGame(); locAlert('") +
                  (code == 2 ? "Invalid player name." : cPlayerLookupFailedText) + "');");
    }
    const std::string displayName = other.name.empty() ? opponent : other.name;
    runInPage("setTeamSelectTitle(" +
              singleQuotedForPage(teamSelectTitle(displayName, newGame, matchmake, rematch)) +
              "); ");

    // The local player always shows the avatar pack's default avatar, not one from the service.
    HeaderPlayer local{service.nickname(), 0, AvatarPack::getDefaultAvatar()};
    // For a new game the local player comes first with the local home colour, and the opponent
    // takes their away colour. For an invitation the opponent comes first with their home colour,
    // and the local player uses the local away colour.
    if (newGame) {
        local.color = service.mLocalHomeColor;
        other.color = otherAway;
        setAvatars(local, other);
    } else {
        other.color = otherHome;
        local.color = service.mLocalAwayColor;
        setAvatars(other, local);
    }
}

void addRandomTeamToRoster() {
    addToRoster(cRandomTeamName, localizedString("Random"), cRandomEmblem, 0, 0);
}

void addCivToRoster(const ProtoCiv& civ, int32_t column, int32_t row) {
    addToRoster(civ.mName, civ.mDisplayName, civ.mLargeEmblemImage, column, row);
}

std::string teamDetailsColor(const ProtoCiv& civ) {
    // Components outside 0 to 255 are held to it, so each stays two digits.
    const auto half = [](int32_t component) { return std::clamp(component, 0, 255) / 2; };
    // Eight bytes hold '#', six hex digits and the terminator.
    char text[8];
    // Example: a background of (200, 300, -5) clamps to (200, 255, 0), halves to (100, 127, 0) and
    // prints "#647f00".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", half(civ.mBackgroundR),
                  half(civ.mBackgroundG), half(civ.mBackgroundB));
    return text;
}

void populateTeamDetails(const ProtoCiv& civ) {
    std::string longDescription = civ.mLongDescription;
    // Line breaks in the long description are shown as spaces.
    std::replace(longDescription.begin(), longDescription.end(), '\n', ' ');
    runInPage("addTeamLongDesc(" + doubleQuotedForPage(longDescription) + ");");
    runInPage(
        "addTeamDetails(" + doubleQuotedForPage(civ.mName) + ", " +
        doubleQuotedForPage(civ.mDisplayName) + ", " + doubleQuotedForPage(teamDetailsColor(civ)) +
        ", " + doubleQuotedForPage(civ.mShortDescription) + ", " +
        doubleQuotedForPage(civ.mTeamDetailImage) + ", " + doubleQuotedForPage(civ.mEmblemImage) +
        ", " + doubleQuotedForPage(civ.mTeamBonusIcon) + ", " +
        doubleQuotedForPage(civ.mTeamBonusTitle) + ", " +
        doubleQuotedForPage(civ.mTeamBonusDescription) + ");");
    // A civ with no tile allocation gets its texts but no tile entries.
    if (civ.mTileAllocation == nullptr)
        return;
    int32_t column = 0;
    for (const int32_t protoId : civ.mTileAllocation->mProtoIds) {
        const ProtoEntity* proto = Database::getProto(protoId);
        if (proto == nullptr)
            continue;
        const int32_t count = civ.mTileAllocation->countTile(proto->mName);
        std::string label = proto->mDisplayName;
        // Any count other than one, zero included, gets the "(xN)" form; for example, 3 gives
        // "name (x3)".
        if (count != 1)
            formatLocalized(label, "%@ (x%d)", proto->mDisplayName, count);
        // The detailed help is preferred, and the short help is used when the detailed one is
        // empty.
        const std::string& help =
            proto->mDetailedHelp.empty() ? proto->mShortHelp : proto->mDetailedHelp;
        runInPage("addDetailEntry(" + std::to_string(column) + ", " + doubleQuotedForPage(label) +
                  ", " + doubleQuotedForPage(proto->mClassDisplayName) + ", " +
                  doubleQuotedForPage(proto->mLargePortrait) + ", " + doubleQuotedForPage(help) +
                  ");");
        // Entries alternate between columns 0 and 1; a skipped proto does not advance the column.
        column = 1 - column;
    }
}

void showTeamDetailsFromBoard(int32_t civId) {
    if (const ProtoCiv* civ = SettingsManager::instance().getCiv(civId))
        runInPage("showTeamDetails(" + singleQuotedForPage(civ->mName) +
                  "); addTeamHelpBackButton('GameBoard', true);");
}

bool showTeamSelectAgainstOpponentOf(WebService& service, int64_t gameId, int64_t pageGameId) {
    // The game-data lock is held until return, while the game record and its opponent are read.
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    const GameRecord* record = service.findGame(gameId);
    // A record with fewer than two players, or one with no opponent, returns false and sends
    // nothing to the page.
    if (record == nullptr || record->mPlayers.size() < 2)
        return false;
    const PlayerRecord* opponent = record->getOpponent();
    if (opponent == nullptr)
        return false;
    // The page game id goes in single quotes, so 0 becomes '0'.
    runInPage("showTeamSelect('" + std::to_string(pageGameId) + "', " +
              singleQuotedForPage(opponent->mName) + ", false);");
    return true;
}

void showTeamSelectForOpponent(WebService& service, int64_t gameId) {
    // A new game (id 0) against the same player.
    showTeamSelectAgainstOpponentOf(service, gameId, 0);
}

BridgeResult bridgePopulateTeamSelect(CocosV8Handler& handler, const BridgeArguments& arguments) {
    // The stored game id, opponent and matchmaking flag are what bridgeTeamRosterSelection later
    // reads to build requestGame; the rematch flag is only passed on, not stored.
    const std::string opponent = arguments.text(0);
    const int64_t gameId = arguments.gameId(1);
    // The board and its chat, which stay on screen beside the selection,
    // keep their own game.
    handler.mTeamSelectGameID = gameId;
    handler.mTeamSelectOpponent = opponent;
    handler.mTeamSelectMatchmake = arguments.boolean(2);
    populateTeamSelect(handler.service(), opponent, gameId, handler.mTeamSelectMatchmake,
                       arguments.boolean(3));
    return std::nullopt;
}

BridgeResult bridgeTeamRosterSelection(CocosV8Handler& handler, const BridgeArguments& arguments) {
    // Example: after game 0, opponent "pat" and no matchmaking were stored, choosing "Elves" gives
    // requestGame('0', 'pat', 'Elves', 0);, with the names quoted by singleQuotedForPage.
    const std::string request = "requestGame('" + std::to_string(handler.mTeamSelectGameID) +
                                "', " + singleQuotedForPage(handler.mTeamSelectOpponent) + ", " +
                                singleQuotedForPage(arguments.text(0)) + ", " +
                                (handler.mTeamSelectMatchmake ? "1" : "0") + ");";
    // The create button is cleared, rebuilt with the request as its press handler, and then given
    // the released image as its background.
    runInPage("clearButton(\"TeamSelectCreateGame\");");
    runInPage("fixupButtonWithHeight(\"TeamSelectCreateGame\", 45, 25, "
              "\"AccountGreenButton-Dn.png\", \"AccountGreenButton-Up.png\", function() { " +
              request + "}, 210, 210, 39); ");
    runInPage("$('#TeamSelectCreateGame').css(\"background\", "
              "\"url('tarnwick://UI/AccountGreenButton-Up.png') transparent no-repeat\");");
    return std::nullopt;
}

BridgeResult bridgePopulateTeamDetails(CocosV8Handler&, const BridgeArguments& arguments) {
    // An unknown team name leaves the page as it is.
    if (const ProtoCiv* civ = SettingsManager::instance().civForName(arguments.text(0)))
        populateTeamDetails(*civ);
    return std::nullopt;
}
