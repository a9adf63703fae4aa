// tarnwick-cli content (the default): loads the game data as start-up does
// (protos, settings, boards, civs, colours, avatar and taunt packs) and the puzzle
// catalogue, and prints a summary of it. Unusable game data ends with the
// localised "Game Data Corrupt" and exit code 1. Then every file the content
// names (the protos' puppets, images and deploy effect groups, their
// projectiles' art and impact puppets, the boards' art) and every effect the
// action playback plays by name is looked for: each one missing gets a line,
// and the exit code is 1.
#include "tools/cli/CliCommand.h"

#include "content/AvatarPack.h"
#include "content/DataPath.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"
#include "rules/action/PlaybackEffects.h"
#include "scene/widgets/TauntPack.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace {

// Prints a civ's tile allocation on one line. A random-choice entry shows as "[N of name xC ...]"
// with every record it chooses from; any other entry is printed from its first tile record alone.
void printAllocation(const TileAllocation& allocation) {
    std::printf("        tiles (%s):", allocation.mRandomize ? "shuffled" : "in order");
    for (const auto& entry : allocation.mEntries) {
        if (entry->mType == TileAllocationEntry::cRandomChoice) {
            std::printf(" [%d of", entry->mChoose);
            for (const auto& record : entry->mTiles)
                std::printf(" %s x%d", record->mName.c_str(), record->mCount);
            std::printf("]");
        } else {
            std::printf(" %s x%d", entry->mTiles[0]->mName.c_str(), entry->mTiles[0]->mCount);
        }
    }
    std::printf("\n");
}

// Prints a board's summary as the end of a line: callers print the prefix, and each branch of the
// deploy-zone test ends the line. For example, 5 preplaced pieces with 2 in victory health pools
// print "5 pieces placed (2 in victory pools)".
void printBoard(const ProtoGameBoard& board) {
    int32_t victoryPieces = 0;
    for (const auto& piece : board.mPreplaced)
        victoryPieces += piece->mVictoryHealthPool ? 1 : 0;
    std::printf("%s: %d premium squares, %zu pieces placed (%d in victory pools), ",
                board.mArt.c_str(), board.mPremiumTiles->countOfType(-1), board.mPreplaced.size(),
                victoryPieces);
    if (board.mDeployZone)
        std::printf("deploy zone of %zu squares\n", board.mDeployZone->mTiles.size());
    else
        std::printf("no deploy zone\n");
}

void printColors(const char* list, const std::vector<std::unique_ptr<PlayerColor>>& colors) {
    std::printf("    %s:", list);
    for (const auto& color : colors)
        std::printf(" %s (%d, %d, %d)", color->mName.c_str(), color->mRed, color->mGreen,
                    color->mBlue);
    std::printf("\n");
}

// Prints a category and then its subcategories recursively before its own puzzles. The indent is 4
// + 4 × depth spaces, padded through "%*s" with an empty string, and puzzles go 4 deeper. So at
// depth 1 the category sits at 8 spaces and its puzzles at 12.
void printCategory(const SettingsManager& settings, int32_t index, int depth) {
    std::string name;
    settings.categoryName(index, name);
    std::printf("%*s%d \"%s\"\n", 4 + 4 * depth, "", index, name.c_str());
    for (int32_t n = 0; n < settings.subcategoryCount(index); ++n)
        printCategory(settings, settings.getSubcategory(index, n), depth + 1);
    for (int32_t n = 0; n < settings.puzzleCount(index); ++n) {
        const ProtoPuzzle* puzzle = settings.getPuzzle(index, n);
        std::printf("%*s%s \"%s\": %zu teams, %s", 8 + 4 * depth, "", puzzle->mName.c_str(),
                    puzzle->mDisplayName.c_str(), puzzle->mIncludedTeams.size(),
                    puzzle->mScript ? "scripted, " : "");
        // The puzzle's line is finished either by printBoard or by "no board".
        if (puzzle->mBoard)
            printBoard(*puzzle->mBoard);
        else
            std::printf("no board\n");
    }
}

// Looks for the content's files; prints a line for each one missing and
// returns their count.
class FileCheck {
public:
    // The data file of name + extension (an extension of "" when the name
    // has its own), named by who.
    void expect(std::string_view name, std::string_view extension, const std::string& who) {
        // Empty names are skipped and are not counted as missing.
        if (name.empty())
            return;
        std::string path;
        // With no extension the name already carries its own, so it is taken as given under
        // "data/".
        if (extension.empty())
            path = "data/" + std::string(name);
        else
            dataFilePath(name, path, extension);
        // Each path is checked once, so a file that several protos name is reported once, with the
        // first who.
        if (!mChecked.insert(path).second)
            return;
        // The error_code overload keeps a failing check from throwing, and the file then counts as
        // missing.
        std::error_code error;
        if (std::filesystem::is_regular_file(resolvePath(path), error))
            return;
        std::printf("missing file %s (%s)\n", path.c_str(), who.c_str());
        ++mMissing;
    }
    int missing() const { return mMissing; }

private:
    std::set<std::string> mChecked;
    int mMissing = 0;
};

void checkProto(FileCheck& files, const ProtoEntity& proto) {
    // The suffix is built once and appended to every description, for example "the puppet of
    // Archer".
    const std::string of = " of " + proto.mName;
    files.expect(proto.mPuppetName.str(), "Puppet", "the puppet" + of);
    for (const ProtoText& upgrade : proto.mUpgradePuppetNames)
        files.expect(upgrade.str(), "Puppet", "an upgrade puppet" + of);
    files.expect(proto.mDeployEffect.str(), "EffectGroup", "the deploy effect" + of);
    // Images pass an empty extension because their names already carry one.
    for (const ProtoText* image : {&proto.mArt, &proto.mArt2, &proto.mPortrait,
                                   &proto.mLargePortrait, &proto.mLinkArt, &proto.mLinkArt2})
        files.expect(image->str(), "", "an image" + of);
    if (const ProjectileInfo* projectile = proto.mProjectileInfo.get()) {
        files.expect(projectile->mPuppet, "Puppet", "the projectile puppet" + of);
        files.expect(projectile->mImpactEffect, "Puppet", "the impact" + of);
        files.expect(projectile->mImpactEffectBig, "Puppet", "the big impact" + of);
        for (const std::string* image : {&projectile->mArt, &projectile->mArt2,
                                         &projectile->mLaunchArt, &projectile->mLaunchArt2})
            files.expect(*image, "", "a projectile image" + of);
    }
}

// The number of files named and missing, each with its line.
int reportMissingFiles(const SettingsManager& settings) {
    // Walks every proto id, skipping ids with no proto. It then walks every board, every puzzle
    // board in every category (not only the two printed roots), and the effects the playback
    // names. One FileCheck is shared across all of these, so duplicates across sources count once.
    FileCheck files;
    for (int32_t id = 0; id < Database::protoCount(); ++id)
        if (const ProtoEntity* proto = Database::getProto(id))
            checkProto(files, *proto);
    for (const auto& board : settings.mGameBoards)
        files.expect(board->mArt, "", "a board's art");
    for (const auto& category : settings.mPuzzleCategories)
        for (const auto& puzzle : category->mPuzzles)
            if (puzzle->mBoard)
                files.expect(puzzle->mBoard->mArt, "", "the board of puzzle " + puzzle->mName);
    for (const char* effect : playback_effects::cPuppets)
        files.expect(effect, "Puppet", "an effect the playback plays");
    for (const char* group : playback_effects::cImpactGroups)
        files.expect(group, "EffectGroup", "an impact the playback plays");
    return files.missing();
}

} // namespace

// Takes no arguments. The game data loads without the sound device, and a failed load ends with
// exit code 1 before anything is printed.
int runContent(const CliArguments&) {
    if (!loadGameData())
        return 1;
    SettingsManager& settings = SettingsManager::instance();
    // The puzzle categories load only here, after the game data. The category count, the printed
    // puzzle tree and the puzzle boards checked below all read them.
    settings.loadPuzzleCategories();
    std::printf("%d protos, %zu kinds of premium square, %zu boards, %zu civs, "
                "%zu home and %zu away colours, %zu puzzle categories\n",
                Database::protoCount(), settings.mPremiumTiles.size(), settings.mGameBoards.size(),
                settings.mCivs.size(), settings.mHomeColors.size(), settings.mAwayColors.size(),
                settings.mPuzzleCategories.size());
    std::printf("civs:\n");
    for (const auto& civ : settings.mCivs) {
        std::printf("    %d %s \"%s\": %d action points\n", civ->mId, civ->mName.c_str(),
                    civ->mDisplayName.c_str(), civ->mActionsPerTurn);
        if (civ->mTileAllocation)
            printAllocation(*civ->mTileAllocation);
        else
            std::printf("        no tiles\n");
    }
    std::printf("boards:\n");
    for (size_t i = 0; i < settings.mGameBoards.size(); ++i) {
        std::printf("    %zu ", i);
        printBoard(*settings.mGameBoards[i]);
    }
    std::printf("colours:\n");
    printColors("home", settings.mHomeColors);
    printColors("away", settings.mAwayColors);
    std::printf("avatar packs:\n");
    for (const auto& pack : AvatarPack::packs())
        std::printf("    %s \"%s\": %zu avatars\n", pack->mId.c_str(), pack->mDisplayName.c_str(),
                    pack->mAvatars.size());
    std::printf("taunt packs:\n");
    for (const auto& pack : gTauntPacks)
        std::printf("    %s \"%s\": %d taunts\n", pack->SKU.c_str(), pack->displayName.c_str(),
                    pack->count);
    std::printf("puzzles:\n");
    // Only the tutorials and challenges trees are printed, each from its root down. A negative
    // index means that root is absent, and it is skipped.
    for (int32_t root : {settings.mTutorialsCategoryIndex, settings.mChallengesCategoryIndex})
        if (root >= 0)
            printCategory(settings, root, 0);
    // The missing files are reported after the whole summary. A count of 1 prints "1 file the
    // content names is missing", and 3 prints "3 files ... are missing". Either way the exit code
    // is 1.
    if (const int missing = reportMissingFiles(settings); missing > 0) {
        std::printf("%d file%s the content names %s missing\n", missing, missing == 1 ? "" : "s",
                    missing == 1 ? "is" : "are");
        return 1;
    }
    return 0;
}
