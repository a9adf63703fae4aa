/*
 * Tests SettingsManager::init and its lookups, first against the catalogue fixture and then
 * against the shipped content. init reads game boards, civs and player colours, each checked
 * against the fixture's CRC table. It stops at the first file that fails and keeps what was read
 * before it. Board lookups wrap an out-of-range index with a warning, civ lookups differ in
 * whether names compare exactly, and colour lookups return null outside their lists. The last test
 * loads the real database and catalogue with every script accepted, and checks that the content
 * has everything a game needs.
 */
#include "CatalogueTestSupport.h"

#include "content/PuzzleScriptSupport.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/TileAllocation.h"

#include <map>
#include <set>

namespace {

// Takes every script as read, keeping no nodes: the shipped scripts
// themselves are checked with the puzzle library's support.
class AcceptingScriptSupport : public PuzzleScriptSupport {
public:
    // Succeeds for any non-null script and stores no nodes, so the matching delete has nothing to
    // free.
    bool loadPuzzleScriptNodes(const XmlNode* script, PuzzleScriptNodeList&) override {
        return script != nullptr;
    }
    void deletePuzzleScriptNodes(PuzzleScriptNodeList&) override {}
    void cacheTutorialCategoryIndices() override {}
};

// Installs an accepting support for its lifetime.
struct AcceptedScripts {
    // The destructor removes the support again, so later tests start without one.
    AcceptedScripts() { setPuzzleScriptSupport(&mSupport); }
    ~AcceptedScripts() { setPuzzleScriptSupport(nullptr); }
    AcceptingScriptSupport mSupport;
};

// Runs init on the fixture; its standard output goes to output.
bool initSettings(std::string& output) {
    // Capturing and reading back in one place means the capture always ends, even when init fails.
    testing::internal::CaptureStdout();
    const bool loaded = SettingsManager::instance().init();
    output = testing::internal::GetCapturedStdout();
    return loaded;
}

std::vector<std::string> civNames(const SettingsManager& settings) {
    std::vector<std::string> names;
    for (const auto& civ : settings.mCivs)
        names.push_back(civ->mName);
    return names;
}

} // namespace

TEST_F(CatalogueTest, InitLoadsBoardsCivsAndColours) {
    std::string output;
    ASSERT_TRUE(initSettings(output));
    // The single "skipping" line comes from the fixture's nameless colour; any other message would
    // break this exact match.
    EXPECT_EQ(output, "Initializing settings manager.\n"
                      "skipping invalid player color\n"
                      "Settings manager complete.\n");
    EXPECT_TRUE(settings().mInitialized);
    EXPECT_EQ(settings().mGameBoards.size(), 4u);
    EXPECT_EQ(settings().mGameBoards[0]->mPremiumTiles->countOfType(-1), 1);

    // Duplicate ids keep the first civ; test civs, civs without a readable
    // id and other elements are left out; test="false" is listed.
    EXPECT_EQ(civNames(settings()),
              (std::vector<std::string>{"humans", "ghosts", "orcs", "dwarves"}));
    // mCivs keeps file order, so index 0 is humans, whose id is 1.
    const ProtoCiv* humans = settings().mCivs[0].get();
    EXPECT_EQ(humans->mId, 1);
    EXPECT_EQ(humans->mDisplayName, "The Council");
    ASSERT_NE(humans->mTileAllocation, nullptr);
    EXPECT_EQ(humans->mTileAllocation->mProtoIds.size(), 3u);
    EXPECT_FALSE(settings().mCivs[2]->mTileAllocation->mRandomize);
    // An allocation that names a proto the database lacks is dropped whole, leaving the civ
    // without one instead of failing init.
    EXPECT_EQ(settings().mCivs[3]->mTileAllocation, nullptr) << "names an unknown proto";

    // The nameless colour is skipped; the others keep their file order.
    ASSERT_EQ(settings().mHomeColors.size(), 2u);
    EXPECT_EQ(settings().mHomeColors[0]->mName, "Blue");
    const PlayerColor* gold = settings().getHomeColor(1);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->mName, "Gold");
    EXPECT_EQ(gold->mRed, 255);
    EXPECT_EQ(gold->mGreen, 0);
    EXPECT_EQ(gold->mBlue, 20);
    // getHomeColor returns null for an index past the end or below zero.
    EXPECT_EQ(settings().getHomeColor(2), nullptr);
    EXPECT_EQ(settings().getHomeColor(-1), nullptr);
    ASSERT_NE(settings().getAwayColor(0), nullptr);
    EXPECT_EQ(settings().getAwayColor(0)->mName, "Red");
    // The away list holds a single colour, so index 1 is already out of range.
    EXPECT_EQ(settings().getAwayColor(1), nullptr);
}

TEST_F(CatalogueTest, InitFailsOnADamagedOrMissingFile) {
    for (const char* name : {"gameboards", "civs", "PlayerColors"}) {
        settings().clear();
        // Flipping the lowest bit of the file's expected CRC makes the table disagree with the
        // file, which init must treat as damage.
        for (DataFileCrc& entry : mTable)
            if (entry.name == name)
                entry.crc ^= 1;
        std::string output;
        EXPECT_FALSE(initSettings(output)) << name;
        EXPECT_FALSE(settings().mInitialized) << name;
        // The closing message is printed only after every file loads, so its absence shows that
        // init stopped early.
        EXPECT_EQ(output.find("Settings manager complete."), std::string::npos) << name;
        // Points the manager at the fixture folder again before the next file is tried.
        useFolder(cCatalogueFixture);
    }
    // The files before the damaged one stay loaded.
    EXPECT_EQ(settings().mGameBoards.size(), 4u);
    EXPECT_EQ(settings().mCivs.size(), 4u);

    settings().clear();
    // The catalogue files are not in the Puzzles folder, so init also fails when a file is
    // missing.
    setBaseFolder(cCatalogueFixture + "/data/Puzzles");
    std::string output;
    EXPECT_FALSE(initSettings(output));
}

TEST_F(CatalogueTest, GameBoardIndexWraps) {
    std::string output;
    ASSERT_TRUE(initSettings(output));
    const auto& boards = settings().mGameBoards;
    const struct {
        int32_t index;
        size_t board;
        // warns says whether getGameBoard should print the old-index warning.
        bool warns;
    } cases[] = {{0, 0, false}, {3, 3, false}, {4, 0, true},
                 {6, 2, true},  {-1, 3, true}, {-4, 0, true}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        const ProtoGameBoard* board = settings().getGameBoard(c.index);
        const std::string warning = testing::internal::GetCapturedStdout();
        EXPECT_EQ(board, boards[c.board].get()) << c.index;
        EXPECT_EQ(warning, c.warns ? "WARNING: old game board proto index, adjusting\n" : "")
            << c.index;
    }
    settings().mGameBoards.clear();
    testing::internal::CaptureStdout();
    // With no boards any index yields null; the capture swallows whatever is printed.
    EXPECT_EQ(settings().getGameBoard(0), nullptr);
    EXPECT_EQ(settings().getGameBoard(-1), nullptr);
    testing::internal::GetCapturedStdout();
}

TEST_F(CatalogueTest, CivLookups) {
    std::string output;
    ASSERT_TRUE(initSettings(output));
    const SettingsManager& s = settings();
    EXPECT_EQ(s.getCiv(3)->mName, "orcs");
    // getCiv looks up by id, not position: no civ has id 2, though position 2 exists.
    EXPECT_EQ(s.getCiv(2), nullptr);

    std::string name = "unchanged";
    EXPECT_TRUE(s.civNameForID(1, name));
    EXPECT_EQ(name, "humans");
    // On failure civNameForID leaves name as it was.
    EXPECT_FALSE(s.civNameForID(7, name));
    EXPECT_EQ(name, "humans");

    int32_t id = 99;
    // "Random" is accepted and maps to -1, though it is no listed civ.
    EXPECT_TRUE(s.civIDForName("Random", id));
    EXPECT_EQ(id, -1);
    id = 99;
    // civIDForName compares case included and leaves id untouched when no name matches.
    EXPECT_FALSE(s.civIDForName("random", id)) << "names compare exactly";
    EXPECT_FALSE(s.civIDForName("HUMANS", id));
    EXPECT_EQ(id, 99);
    EXPECT_TRUE(s.civIDForName("orcs", id));
    EXPECT_EQ(id, 3);

    // civIndexForName ignores case and returns a position in mCivs, not an id: "Orcs" is at 2
    // though its id is 3. "Random" and the empty name have no position.
    EXPECT_EQ(s.civIndexForName("HUMANS"), 0);
    EXPECT_EQ(s.civIndexForName("Orcs"), 2);
    EXPECT_EQ(s.civIndexForName("Random"), -1);
    EXPECT_EQ(s.civIndexForName(""), -1);

    // civForName compares exactly and returns the same object that getCiv gives for that civ's id.
    EXPECT_EQ(s.civForName("orcs"), s.getCiv(3));
    EXPECT_EQ(s.civForName("Orcs"), nullptr);
    EXPECT_EQ(s.civForName("nobody"), nullptr);
    // "Random" is no civ, even with a civ of id -1 listed.
    ASSERT_NE(s.getCiv(-1), nullptr);
    EXPECT_EQ(s.civForName("Random"), nullptr);
}

TEST_F(FixtureFolderTest, ShippedCatalogueLoads) {
    const AcceptedScripts scripts;
    SettingsManager& s = SettingsManager::instance();
    s.clear();
    // Points the data folder at the source tree, so the shipped content itself is read.
    setBaseFolder(TARNWICK_SOURCE_DIR);
    // The strings come from this language directory and are loaded before init, because the checks
    // below require localised names and help texts.
    BConfig::instance().setStringById(cOptLanguageDirectory, "vellix\\en.lproj");
    loadLocalizableStrings();
    testing::internal::CaptureStdout();
    // If Database::init fails, the && skips settings init; the checks below look protos up by name
    // in the database.
    const bool loaded = Database::init() && s.init();
    s.loadPuzzleCategories();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << output;
    EXPECT_EQ(output, "Initializing database.\nInitializing settings manager.\n"
                      "Settings manager complete.\n");

    ASSERT_NE(s.getCiv(0), nullptr) << "games are set up with civ 0 first";
    // The civs the content has, each with its texts and its tiles (units,
    // gear and powers among them, each with its name and help).
    std::vector<std::string> names;
    for (const auto& civ : s.mCivs) {
        names.push_back(civ->mName);
        EXPECT_FALSE(civ->mDisplayName.empty()) << civ->mName;
        EXPECT_FALSE(civ->mShortDescription.empty()) << civ->mName;
        EXPECT_FALSE(civ->mLongDescription.empty()) << civ->mName;
        EXPECT_FALSE(civ->mTeamBonusTitle.empty()) << civ->mName;
        EXPECT_FALSE(civ->mLargeEmblemImage.empty()) << civ->mName;
        ASSERT_NE(civ->mTileAllocation, nullptr) << civ->mName;
        // Subtracting the address of the first element from the loop reference's address gives the
        // civ's position, which civIndexForName must return.
        EXPECT_EQ(s.civIndexForName(civ->mName), &civ - &s.mCivs[0]);
        std::set<int32_t> types;
        for (const auto& entry : civ->mTileAllocation->mEntries)
            for (const auto& tile : entry->mTiles) {
                const ProtoEntity* proto =
                    Database::getProto(Database::getProtoIdByName(tile->mName));
                ASSERT_NE(proto, nullptr) << civ->mName << ": " << tile->mName;
                types.insert(proto->mType);
                EXPECT_FALSE(proto->mDisplayName.empty()) << tile->mName;
                EXPECT_FALSE(proto->mShortHelp.empty()) << tile->mName;
            }
        // Every civ needs at least one tile that is a unit, one that is gear and one that is a
        // power.
        for (const int32_t type : {cEntityUnit, cEntityGear, cEntityPower})
            EXPECT_EQ(types.count(type), 1u) << civ->mName << " has no tile of type " << type;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"humans", "orcs", "darkelves", "dwarves"}));
    // A tile drawn from a shared chest becomes its player's civ's tile of the
    // same class (the civ's fixed entries name them): every civ has a tile of
    // each class, so that no player is dealt another civ's tile.
    std::map<std::string, std::set<std::string>> classes;
    std::set<std::string> allClasses;
    for (const auto& civ : s.mCivs)
        for (const auto& entry : civ->mTileAllocation->mEntries) {
            // Only the entries before the first random-choice entry are the civ's fixed tiles, so
            // the loop stops there.
            if (entry->mType == TileAllocationEntry::cRandomChoice)
                break;
            for (const auto& tile : entry->mTiles) {
                const std::string name =
                    Database::getProto(Database::getProtoIdByName(tile->mName))->mClassName.str();
                classes[civ->mName].insert(name);
                allClasses.insert(name);
            }
        }
    for (const auto& [civ, own] : classes)
        EXPECT_EQ(own, allClasses) << civ;
    int32_t id = -1;
    EXPECT_TRUE(s.civIDForName("darkelves", id));
    // Ids are not positions: darkelves is third in mCivs but has id 1, and dwarves is last with id
    // 2.
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(s.civIDForName("dwarves", id));
    EXPECT_EQ(id, 2);
    // Every board piece, allocation tile and premium square names something.
    const auto checkBoard = [&](const ProtoGameBoard& board) {
        EXPECT_NE(board.mDeployZone, nullptr) << board.mArt;
        for (const auto& piece : board.mPreplaced)
            EXPECT_GE(Database::getProtoIdByName(piece->mName), 0) << piece->mName;
        for (const auto& entry : board.mPremiumTiles->mEntries) {
            // premiumTileKind returns null for a type the settings do not define, and each square
            // must also lie within mBoardWidth by mBoardHeight.
            EXPECT_NE(s.premiumTileKind(entry->mType), nullptr) << board.mArt;
            EXPECT_LT(entry->mX, s.mBoardWidth);
            EXPECT_LT(entry->mY, s.mBoardHeight);
        }
    };
    ASSERT_EQ(s.mGameBoards.size(), 3u);
    for (const auto& board : s.mGameBoards)
        checkBoard(*board);
    EXPECT_EQ(s.mHomeColors.size(), 4u);
    EXPECT_EQ(s.mAwayColors.size(), 4u);

    ASSERT_GE(s.mTutorialsCategoryIndex, 0);
    ASSERT_GE(s.mChallengesCategoryIndex, 0);
    // The tutorials hold the four civ tutorials' categories.
    EXPECT_EQ(s.puzzleCount(s.mTutorialsCategoryIndex), 2);
    EXPECT_EQ(s.subcategoryCount(s.mTutorialsCategoryIndex), 4);
    EXPECT_EQ(s.puzzleCount(s.mChallengesCategoryIndex), 1);
    ASSERT_EQ(s.mPuzzleCategories.size(), 6u);
    // There are six categories in all, each with at least one puzzle, and every puzzle must have
    // teams, tiles, a board and a script.
    for (int32_t category = 0; category < 6; ++category) {
        ASSERT_GE(s.puzzleCount(category), 1) << category;
        for (int32_t index = 0; index < s.puzzleCount(category); ++index) {
            const ProtoPuzzle* puzzle = s.getPuzzle(category, index);
            // A display name equal to the file name would mean no localised string was found.
            EXPECT_NE(puzzle->mDisplayName, puzzle->mName) << "a localised name";
            // Each civ's tutorial meets its civ; the others play the Council
            // against the Tribe.
            const std::map<std::string, std::vector<int32_t>> teams = {
                {"MeetTheDarkElves", {1, 3}}, {"MeetTheDwarves", {2, 3}}, {"MeetTheTribe", {3, 0}}};
            const auto own = teams.find(puzzle->mName);
            const std::vector<int32_t> expected =
                own != teams.end() ? own->second : std::vector<int32_t>{0, 3};
            EXPECT_EQ(puzzle->mIncludedTeams, expected) << puzzle->mName;
            ASSERT_NE(puzzle->mTileAllocation, nullptr) << puzzle->mName;
            ASSERT_NE(puzzle->mBoard, nullptr) << puzzle->mName;
            // EXPECT, not ASSERT, so a missing script is reported and the board is still checked.
            EXPECT_NE(puzzle->mScript, nullptr) << puzzle->mName;
            checkBoard(*puzzle->mBoard);
        }
    }
    // The manager is a single shared instance, so it is cleared for the tests that follow.
    s.clear();
}
