/*
 * Tests ProtoPuzzle loading and SettingsManager's puzzle catalogue against the catalogue fixture,
 * with a fake PuzzleScriptSupport installed in place of the puzzle library's script reader. The
 * fake makes one counted node per script child, so each test can check that the script nodes a
 * puzzle or a failed load creates are all freed. SetUp installs the fake before running init, and
 * TearDown lets CatalogueTest free the puzzles before removing it, so that freeing still reaches
 * the fake. Catalogue tests call loadPuzzleCategories themselves, then read categories, puzzles
 * and completion flags through SettingsManager's index lookups.
 */
#include "CatalogueTestSupport.h"

#include "content/PuzzleScriptSupport.h"

#include <sstream>
#include <string>
#include <vector>

// The puzzle scripts' node, as far as these tests need one.
class PuzzleScriptNode {
public:
    // Each node adds one to the shared counter and takes it away when deleted, so the counter is
    // the number of nodes still alive.
    explicit PuzzleScriptNode(int* alive) : mAlive(alive) { ++*mAlive; }
    ~PuzzleScriptNode() { --*mAlive; }
    int* mAlive;
};

namespace {

// Makes one node per child element; a child named "bad" fails.
class FakeScriptSupport : public PuzzleScriptSupport {
public:
    // Returns false for a null script or for any child named "bad", but keeps making nodes for the
    // other children, so a failed load still hands back nodes that must be freed.
    bool loadPuzzleScriptNodes(const XmlNode* script, PuzzleScriptNodeList& nodes) override {
        if (!script)
            return false;
        bool result = true;
        for (const XmlNode* child = script->first_node(); child; child = child->next_sibling()) {
            if (xmlNameEquals(child, "bad"))
                result = false;
            else
                nodes.push_back(new PuzzleScriptNode(&alive));
        }
        return result;
    }
    // Deletes every node and empties the list, so freeing the same list again deletes nothing.
    void deletePuzzleScriptNodes(PuzzleScriptNodeList& nodes) override {
        for (PuzzleScriptNode* node : nodes)
            delete node;
        nodes.clear();
    }
    // Looks up "Tutorials" at the moment of the call, so the stored index shows whether the
    // catalogue's indices were already set when the cache was asked for.
    void cacheTutorialCategoryIndices() override {
        ++cacheCalls;
        tutorials = SettingsManager::instance().categoryIndexForName("Tutorials");
    }
    int alive = 0;
    int cacheCalls = 0;
    // Starts at -2 so that a call that finds no category, which stores -1, can be told apart from
    // no call at all.
    int32_t tutorials = -2;
};

class PuzzleCatalogueTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        setPuzzleScriptSupport(&mScripts);
        // The capture swallows init's messages; GetCapturedStdout must follow to end it before the
        // assertion can fail and return.
        testing::internal::CaptureStdout();
        const bool loaded = settings().init();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
    }
    void TearDown() override {
        // CatalogueTest::TearDown frees the puzzles, and their scripts go through the support
        // installed at that moment; removing the fake first would leave its nodes counted as
        // alive.
        CatalogueTest::TearDown(); // frees the puzzles while the support is installed
        setPuzzleScriptSupport(nullptr);
        EXPECT_EQ(mScripts.alive, 0) << "every script node is freed";
    }

    // A puzzle read from the text of a whole file.
    static std::unique_ptr<ProtoPuzzle> readPuzzle(std::string_view name, std::string_view text,
                                                   bool loads = true) {
        // The parsed XML is freed when this function returns, so the checks on the returned puzzle
        // see only what load copied out of it.
        ParsedXml xml(text);
        auto puzzle = std::make_unique<ProtoPuzzle>(name);
        // The result of load must match loads; on a mismatch the XML text is printed to show which
        // input failed.
        EXPECT_EQ(puzzle->load(xml.root), loads) << text;
        return puzzle;
    }

    FakeScriptSupport mScripts;
};

} // namespace

TEST_F(PuzzleCatalogueTest, PuzzleParts) {
    const auto puzzle = readPuzzle("First", R"(<puzzle>
        <tileAllocation randomize="false"><tile name="knight">2</tile></tileAllocation>
        <board><Art>Boards/Meadow.png</Art></board>
        <includeTeam>Random</includeTeam><includeTeam>nobody</includeTeam>
        <includeTeam>orcs</includeTeam><includeTeam>humans</includeTeam>
        <includeTeam>dwarves</includeTeam>
        <script><onStart/><section/></script></puzzle>)");
    EXPECT_EQ(puzzle->mName, "First");
    // The display name comes from the loaded strings, not from the file;
    // PuzzleWithoutPartsShowsItsName shows the fallback to the name.
    EXPECT_EQ(puzzle->mDisplayName, "First Steps");
    ASSERT_NE(puzzle->mTileAllocation, nullptr);
    EXPECT_FALSE(puzzle->mTileAllocation->mRandomize);
    ASSERT_NE(puzzle->mBoard, nullptr);
    EXPECT_EQ(puzzle->mBoard->mArt, "Boards/Meadow.png");
    // Unknown names and "Random" add nothing; two civs at most.
    EXPECT_EQ(puzzle->mIncludedTeams, (std::vector<int32_t>{3, 1}));
    ASSERT_NE(puzzle->mScript, nullptr);
    EXPECT_EQ(puzzle->mScript->size(), 2u);
    // There is one node per script child, and none is freed while the puzzle holds its script.
    EXPECT_EQ(mScripts.alive, 2);
}

TEST_F(PuzzleCatalogueTest, PuzzleWithoutPartsShowsItsName) {
    const auto puzzle = readPuzzle("Plain", "<puzzle/>");
    EXPECT_EQ(puzzle->mDisplayName, "Plain") << "no strings: the file name";
    EXPECT_EQ(puzzle->mTileAllocation, nullptr);
    EXPECT_EQ(puzzle->mBoard, nullptr);
    EXPECT_EQ(puzzle->mScript, nullptr);
    EXPECT_TRUE(puzzle->mIncludedTeams.empty());
    // A null root counts as a failed load, not as an empty puzzle.
    EXPECT_FALSE(ProtoPuzzle("Plain").load(nullptr));
}

TEST_F(PuzzleCatalogueTest, FailedPartsAreDroppedAndReported) {
    // A failing part is dropped, the others are still read.
    auto puzzle = readPuzzle("P", R"(<puzzle>
        <tileAllocation><tile name="dragon">1</tile></tileAllocation>
        <includeTeam>orcs</includeTeam></puzzle>)",
                             false);
    // "dragon" is no piece of the game, so the whole tile allocation is dropped while includeTeam
    // is still read.
    EXPECT_EQ(puzzle->mTileAllocation, nullptr);
    EXPECT_EQ(puzzle->mIncludedTeams, (std::vector<int32_t>{3}));

    puzzle = readPuzzle("P", R"(<puzzle><script><onStart/><bad/><onSubmit/></script>
        <board/></puzzle>)",
                        false);
    // The "bad" child fails the script, and the onStart and onSubmit nodes it did make are freed
    // rather than kept.
    EXPECT_EQ(puzzle->mScript, nullptr);
    EXPECT_EQ(mScripts.alive, 0) << "the nodes that parsed are freed with the list";
    EXPECT_NE(puzzle->mBoard, nullptr);

    // A second script replaces the first, whose nodes are freed.
    puzzle = readPuzzle("P", "<puzzle><script><a/></script><script><b/><c/></script></puzzle>");
    // Only the two nodes of the second script remain; the first script's single node was freed
    // when it was replaced.
    EXPECT_EQ(mScripts.alive, 2);
    puzzle.reset();
    EXPECT_EQ(mScripts.alive, 0);

    // Without the puzzle scripts no script can be read.
    setPuzzleScriptSupport(nullptr);
    puzzle = readPuzzle("Q", "<puzzle><script/></puzzle>", false);
    EXPECT_EQ(puzzle->mScript, nullptr);
    setPuzzleScriptSupport(&mScripts);
}

TEST_F(PuzzleCatalogueTest, CatalogueOrderAndLookups) {
    settings().loadPuzzleCategories();
    const SettingsManager& s = settings();
    // Sub-categories come before their parent; the challenges file follows.
    ASSERT_EQ(s.mPuzzleCategories.size(), 4u);
    const char* names[] = {"A", "B", "Tutorials", "Challenges"};
    for (int32_t i = 0; i < 4; ++i) {
        std::string name;
        EXPECT_TRUE(s.categoryName(i, name));
        EXPECT_EQ(name, names[i]);
        EXPECT_EQ(s.categoryIndexForName(names[i]), i);
    }
    EXPECT_EQ(s.mTutorialsCategoryIndex, 2);
    EXPECT_EQ(s.mChallengesCategoryIndex, 3);
    EXPECT_EQ(mScripts.cacheCalls, 1);
    // The fake read the index as 2, so cacheTutorialCategoryIndices runs after
    // mTutorialsCategoryIndex is set.
    EXPECT_EQ(mScripts.tutorials, 2) << "cached after the indices are known";
    // Category names compare exactly, case included.
    EXPECT_EQ(s.categoryIndexForName("tutorials"), -1);

    EXPECT_EQ(s.subcategoryCount(2), 2);
    EXPECT_EQ(s.getSubcategory(2, 0), 0);
    EXPECT_EQ(s.getSubcategory(2, 1), 1);
    // getSubcategory returns -1 for a position past the sub-category count, and for a category
    // index out of range on either side.
    EXPECT_EQ(s.getSubcategory(2, 2), -1);
    EXPECT_EQ(s.getSubcategory(4, 0), -1);
    EXPECT_EQ(s.getSubcategory(-1, 0), -1);

    // The entry without a file is left out; a file without a script loads.
    ASSERT_EQ(s.puzzleCount(0), 2);
    EXPECT_EQ(s.getPuzzle(0, 0)->mName, "First");
    EXPECT_EQ(s.getPuzzle(0, 0)->mIncludedTeams, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(s.getPuzzle(0, 1)->mName, "Second");
    EXPECT_EQ(s.getPuzzle(0, 1)->mDisplayName, "Second");
    EXPECT_EQ(s.getPuzzle(0, 2), nullptr);
    EXPECT_EQ(s.getPuzzle(0, -1), nullptr);
    EXPECT_EQ(s.getPuzzle(3, 0)->mIncludedTeams, (std::vector<int32_t>{3}));

    // An index equal to the number of categories.
    std::string name = "unchanged";
    // Index 4 equals mPuzzleCategories.size(): both counts are 0, and categoryName fails without
    // touching its output.
    EXPECT_EQ(s.subcategoryCount(4), 0);
    EXPECT_EQ(s.puzzleCount(4), 0);
    EXPECT_FALSE(s.categoryName(4, name));
    EXPECT_EQ(name, "unchanged");

    // Loading again rebuilds the same catalogue.
    settings().loadPuzzleCategories();
    // The size stays 4, not 8, so reloading replaces the catalogue rather than appending to it;
    // the tutorial index is cached a second time.
    EXPECT_EQ(s.mPuzzleCategories.size(), 4u);
    EXPECT_EQ(mScripts.cacheCalls, 2);
}

TEST_F(PuzzleCatalogueTest, APuzzleThatCannotBePlayedIsLeftOutWithOneLine) {
    testing::internal::CaptureStdout();
    settings().loadPuzzleCategories();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Category B lists only such puzzles; the rest of the catalogue loads.
    EXPECT_EQ(settings().puzzleCount(1), 0);
    EXPECT_EQ(settings().puzzleCount(0), 2);
    EXPECT_EQ(settings().puzzleCount(3), 1);
    // One line each, whole (the XML parser's message comes before its own).
    const std::vector<std::string> expected = {
        "Missing.xml left out: the file is missing",
        "NoBoard.xml left out: there is no board",
        "UnknownPiece.xml left out: its board places \"dragon\", which is no piece of the game",
        "BadXml.xml left out: it is not well-formed XML",
        "BadScript.xml left out: its script has an unknown trigger or result, or one in the "
        "wrong place",
        "BadTile.xml left out: a tile of its allocation is no piece of the game",
    };
    std::vector<std::string> lines;
    std::istringstream text(printed);
    // Only lines containing "left out" are kept, because the XML parser prints its own message
    // ahead of the one for BadXml.xml.
    for (std::string line; std::getline(text, line);)
        if (line.find("left out") != std::string::npos)
            lines.push_back(line);
    ASSERT_EQ(lines.size(), expected.size()) << printed;
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "Puzzle file Puzzles/" + expected[i]);
    // Nodes made for puzzles that were left out must be freed as well.
    EXPECT_EQ(mScripts.alive, 0) << "the nodes of a puzzle left out are freed";
}

TEST_F(PuzzleCatalogueTest, TileCountsAboveAThousandAreDropped) {
    // A puzzle file is not checked: a count such as 2147483647 would make the
    // chest create that many entities.
    settings().loadPuzzleCategories();
    // Category 3 holds the puzzle named Third, whose allocation carries the count under test.
    const ProtoPuzzle* third = settings().getPuzzle(3, 0);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third->mTileAllocation, nullptr);
    const TileAllocation& allocation = *third->mTileAllocation;
    ASSERT_EQ(allocation.mEntries.size(), 1u);
    // The allocation keeps its single entry, and countTile reports 1000 knights for it.
    EXPECT_EQ(allocation.countTile("knight"), 1000);
}

TEST_F(PuzzleCatalogueTest, MissingCatalogueFiles) {
    // The folder holds no catalogue files: loading leaves everything empty rather than failing.
    setBaseFolder(cCatalogueFixture + "/nowhere");
    settings().loadPuzzleCategories();
    EXPECT_TRUE(settings().mPuzzleCategories.empty());
    EXPECT_EQ(settings().mTutorialsCategoryIndex, -1);
    EXPECT_EQ(settings().mChallengesCategoryIndex, -1);
    // cacheTutorialCategoryIndices still runs once even when no category was found.
    EXPECT_EQ(mScripts.cacheCalls, 1);

    // A category element nested in another element is no category.
    ParsedXml xml(R"(<categories><category name="X"/></categories>)");
    // Given the categories element itself, parsePuzzleCategory does not treat the category inside
    // it as a category and returns -1, as it does for null.
    EXPECT_EQ(settings().parsePuzzleCategory(xml.root), -1);
    EXPECT_EQ(settings().parsePuzzleCategory(nullptr), -1);
    // loadPuzzle returns nullptr for a puzzle file that cannot be found.
    EXPECT_EQ(settings().loadPuzzle("Nothing"), nullptr);
}

TEST_F(PuzzleCatalogueTest, CompletionFlags) {
    settings().loadPuzzleCategories();
    const SettingsManager& s = settings();
    EXPECT_FALSE(s.isPuzzleCompleted(0, 0));
    EXPECT_FALSE(s.isCategoryCompleted(0));
    // A category with no puzzles counts as completed, since none of its puzzles is left undone.
    EXPECT_TRUE(s.isCategoryCompleted(1)) << "a category without puzzles";

    s.setPuzzleCompleted(0, 0);
    // The flag is stored under "CompletedPuzzle_" followed by the puzzle's name, with the text
    // "true".
    EXPECT_EQ(builtInPreferenceStore().values().at("CompletedPuzzle_First"), "true");
    EXPECT_TRUE(s.isPuzzleCompleted(0, 0));
    EXPECT_FALSE(s.isCategoryCompleted(0));
    s.setPuzzleCompleted(0, 1);
    // The category is completed once both of its puzzles are.
    EXPECT_TRUE(s.isCategoryCompleted(0));

    // Bad indices store and find nothing.
    s.setPuzzleCompleted(0, 2);
    s.setPuzzleCompleted(9, 0);
    // Only the two valid calls stored a key; an out-of-range puzzle or category is ignored.
    EXPECT_EQ(builtInPreferenceStore().values().size(), 2u);
    EXPECT_FALSE(s.isPuzzleCompleted(0, 2));

    // The flags outlive the catalogue and go through the store in use.
    settings().loadPuzzleCategories();
    // Flags are keyed by puzzle name, not position, so they survive a reload of the catalogue.
    EXPECT_TRUE(s.isPuzzleCompleted(0, 1));
    // prefSetBool writes to the same store that isPuzzleCompleted reads, so the flag can be
    // cleared and set from outside.
    prefSetBool("CompletedPuzzle_Third", false);
    EXPECT_FALSE(s.isPuzzleCompleted(3, 0));
    prefSetBool("CompletedPuzzle_Third", true);
    // Third is the only puzzle of category 3, so setting its flag completes the category.
    EXPECT_TRUE(s.isCategoryCompleted(3));
}
