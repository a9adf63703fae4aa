// SettingsManager: the boards, civs and player colours of their own files,
// the puzzle catalogue, and the lookups over them.

#include "content/settings/SettingsManager.h"

#include "content/DataFileCrc.h"
#include "content/DataPath.h"
#include "rules/core/NoCase.h"
#include "content/Preferences.h"
#include "content/PuzzleScriptSupport.h"

#include <cstdio>
#include <filesystem>

namespace {

// civIDForName maps this name to -1 before searching, and civForName returns null for it.
constexpr std::string_view cRandomCiv = "Random";
constexpr std::string_view cCompletedPuzzlePrefix = "CompletedPuzzle_";

// Every child loop below uses this check to skip comments, text and other non-element nodes.
bool isElement(const XmlNode* node) {
    return node->type() == rapidxml::node_element;
}

// The element at a position of a list, or null outside it.
template <class T> T* atIndex(const std::vector<std::unique_ptr<T>>& list, int32_t index) {
    // Checking both bounds means a negative index, or one at or past the end, gives null.
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
        return nullptr;
    return list[index].get();
}

} // namespace

bool SettingsManager::loadGameBoards() {
    XMLHelper holder;
    XmlNode* root = nullptr;
    // A file that cannot be loaded returns false before any board is added; boards already in the
    // list stay.
    if (!loadCheckedXmlFile("gameboards", root, holder) || !root)
        return false;
    for (const XmlNode* element = root->first_node(); element; element = element->next_sibling()) {
        if (!isElement(element) || !xmlNameEquals(element, "board"))
            continue;
        auto board = std::make_unique<ProtoGameBoard>();
        // A board that refuses its element is dropped, so the stored board indices count only the
        // loaded boards.
        if (board->load(element))
            mGameBoards.push_back(std::move(board));
    }
    return true;
}

bool SettingsManager::loadCivs() {
    XMLHelper holder;
    XmlNode* root = nullptr;
    if (!loadCheckedXmlFile("civs", root, holder) || !root)
        return false;
    for (const XmlNode* element = root->first_node(); element; element = element->next_sibling()) {
        if (!isElement(element) || !xmlNameEquals(element, "civ"))
            continue;
        bool test = false;
        // Only an explicit true excludes a civ; a missing or unreadable "test" attribute keeps it.
        if (xmlAttrBool(element, "test", test) && test)
            continue;
        int32_t id = 0;
        if (!xmlAttrInt(element, "ID", id) || getCiv(id))
            continue; // no readable id, or the first civ of that id stays
        auto civ = std::make_unique<ProtoCiv>(id);
        // A failed civ is not added, which leaves its ID free for a later element with the same
        // ID.
        if (!civ->load(element)) {
            std::printf("ERROR: failed to load a ProtoCiv.\n");
            continue;
        }
        mCivs.push_back(std::move(civ));
    }
    return true;
}

bool SettingsManager::loadPlayerColors() {
    XMLHelper holder;
    XmlNode* root = nullptr;
    if (!loadCheckedXmlFile("PlayerColors", root, holder) || !root)
        return false;
    for (const XmlNode* element = root->first_node(); element; element = element->next_sibling()) {
        if (!isElement(element))
            continue;
        // Other element names are ignored. Two "home" elements append to one list.
        if (xmlNameEquals(element, "home"))
            loadColorList(element, mHomeColors);
        else if (xmlNameEquals(element, "away"))
            loadColorList(element, mAwayColors);
    }
    return true;
}

void SettingsManager::loadColorList(const XmlNode* list,
                                    std::vector<std::unique_ptr<PlayerColor>>& colors) {
    for (const XmlNode* element = list->first_node(); element; element = element->next_sibling()) {
        if (!isElement(element))
            continue;
        auto color = std::make_unique<PlayerColor>();
        // Skipping a colour shifts the index of each colour after it down by one.
        if (!color->load(element)) {
            std::printf("skipping invalid player color\n");
            continue;
        }
        colors.push_back(std::move(color));
    }
}

void SettingsManager::loadPuzzleCategories() {
    // Clearing first makes the tutorials file's categories take the lowest indices, followed by
    // the challenges file's categories.
    clearPuzzleCategories();
    loadPuzzleCategoryFile("tutorialsCategories");
    loadPuzzleCategoryFile("challengesCategories");
    // Each lookup gives the first category with exactly that name, or -1 when neither file defines
    // it.
    mChallengesCategoryIndex = categoryIndexForName("Challenges");
    mTutorialsCategoryIndex = categoryIndexForName("Tutorials");
    cacheTutorialCategoryIndices();
}

void SettingsManager::loadPuzzleCategoryFile(std::string_view name) {
    XMLHelper holder;
    XmlNode* root = nullptr;
    // The returned index is ignored because the category is appended to mPuzzleCategories anyway.
    // A root that is not a "category" element adds nothing.
    if (loadXmlFile("Puzzles/" + std::string(name), root, holder) && root)
        parsePuzzleCategory(root);
}

// Parses in post-order: sub-categories are appended before their parent. On an empty catalogue, a
// root with two sub-categories gives the children indices 0 and 1 and the root index 2.
int32_t SettingsManager::parsePuzzleCategory(const XmlNode* element) {
    if (!element || !xmlNameEquals(element, "category"))
        return -1;
    auto category = std::make_unique<PuzzleCategory>();
    xmlAttrString(element, "name", category->mName);
    for (const XmlNode* child = element->first_node(); child; child = child->next_sibling()) {
        if (!isElement(child))
            continue;
        if (xmlNameEquals(child, "category")) {
            const int32_t index = parsePuzzleCategory(child);
            if (index >= 0)
                category->mSubcategories.push_back(index);
        } else if (xmlNameEquals(child, "puzzle")) {
            std::string filename;
            xmlAttrString(child, "filename", filename);
            // A rejected puzzle is not listed, so positions in mPuzzles count only the kept
            // puzzles.
            if (std::unique_ptr<ProtoPuzzle> puzzle = loadPuzzle(filename))
                category->mPuzzles.push_back(std::move(puzzle));
        }
    }
    mPuzzleCategories.push_back(std::move(category));
    return static_cast<int32_t>(mPuzzleCategories.size()) - 1;
}

std::unique_ptr<ProtoPuzzle> SettingsManager::loadPuzzle(std::string_view filename) {
    // A puzzle that cannot be played is left out of the catalogue (and so
    // of the menus), with one line that names its file and the fault.
    const std::string name = "Puzzles/" + std::string(filename);
    const auto leaveOut = [&name](const std::string& problem) {
        std::printf("Puzzle file %s.xml left out: %s\n", name.c_str(), problem.c_str());
        return nullptr;
    };
    XMLHelper holder;
    XmlNode* root = nullptr;
    // The cause of the failure is told apart afterwards: no regular file at the resolved path
    // means the file is missing; otherwise the file exists but did not parse.
    if (!loadXmlFile(name, root, holder) || !root) {
        std::string path;
        dataFilePath(name, path, "xml");
        // A name from the catalogue may make no path at all (too long, say):
        // that is a missing file too, never a throw.
        std::error_code error;
        if (!std::filesystem::is_regular_file(resolvePath(path), error))
            return leaveOut("the file is missing");
        return leaveOut("it is not well-formed XML");
    }
    // The puzzle is named by the filename without the "Puzzles/" prefix, and that name also keys
    // its completion preference.
    auto puzzle = std::make_unique<ProtoPuzzle>(filename);
    if (!puzzle->load(root))
        return leaveOut(puzzle->mLoadProblem);
    if (const std::string problem = puzzle->setUpProblem(); !problem.empty())
        return leaveOut(problem);
    return puzzle;
}

void SettingsManager::clearPuzzleCategories() {
    mPuzzleCategories.clear();
}

ProtoGameBoard* SettingsManager::getGameBoard(int32_t index) const {
    if (mGameBoards.empty())
        return nullptr;
    // The index wraps as an unsigned number. With 3 boards, index 5 gives board 2, and index -1
    // becomes 4294967295, which gives board 0.
    const uint32_t count = static_cast<uint32_t>(mGameBoards.size());
    if (index < 0 || static_cast<uint32_t>(index) >= count) {
        std::printf("WARNING: old game board proto index, adjusting\n");
        return mGameBoards[static_cast<uint32_t>(index) % count].get();
    }
    return mGameBoards[index].get();
}

// This is a linear scan. loadCivs calls it before each add, so that function never stores two civs
// with one id.
ProtoCiv* SettingsManager::getCiv(int32_t civId) const {
    for (const auto& civ : mCivs)
        if (civ->mId == civId)
            return civ.get();
    return nullptr;
}

bool SettingsManager::civNameForID(int32_t civId, std::string& outName) const {
    const ProtoCiv* civ = getCiv(civId);
    if (!civ)
        return false;
    outName = civ->mName;
    return true;
}

bool SettingsManager::civIDForName(std::string_view name, int32_t& outCivId) const {
    // This check comes before the list, so "Random" yields -1 even when a civ has that name.
    if (name == cRandomCiv) {
        outCivId = -1;
        return true;
    }
    for (const auto& civ : mCivs) {
        // Names compare exactly here, while civIndexForName ignores letter case.
        if (civ->mName == name) {
            outCivId = civ->mId;
            return true;
        }
    }
    return false;
}

// The result is a position in mCivs, not a civ id; for example, "egypt" finds a civ named "Egypt".
int32_t SettingsManager::civIndexForName(std::string_view name) const {
    for (size_t i = 0; i < mCivs.size(); ++i)
        if (equalsNoCase(mCivs[i]->mName, name))
            return static_cast<int32_t>(i);
    return -1;
}

ProtoCiv* SettingsManager::civForName(std::string_view name) const {
    int32_t civId = -1;
    // "Random" is rejected here too, because its -1 could otherwise match a civ whose id is -1.
    if (name == cRandomCiv || !civIDForName(name, civId))
        return nullptr;
    return getCiv(civId);
}

PlayerColor* SettingsManager::getHomeColor(int32_t index) const {
    return atIndex(mHomeColors, index);
}

PlayerColor* SettingsManager::getAwayColor(int32_t index) const {
    return atIndex(mAwayColors, index);
}

const PuzzleCategory* SettingsManager::category(int32_t index) const {
    return atIndex(mPuzzleCategories, index);
}

// The match is exact. With duplicate names the lower index wins, which means the tutorials file's
// category when both files define the name.
int32_t SettingsManager::categoryIndexForName(std::string_view name) const {
    for (size_t i = 0; i < mPuzzleCategories.size(); ++i)
        if (mPuzzleCategories[i]->mName == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t SettingsManager::subcategoryCount(int32_t index) const {
    const PuzzleCategory* found = category(index);
    return found ? static_cast<int32_t>(found->mSubcategories.size()) : 0;
}

int32_t SettingsManager::puzzleCount(int32_t index) const {
    const PuzzleCategory* found = category(index);
    return found ? static_cast<int32_t>(found->mPuzzles.size()) : 0;
}

int32_t SettingsManager::getSubcategory(int32_t index, int32_t n) const {
    const PuzzleCategory* found = category(index);
    if (!found || n < 0 || n >= static_cast<int32_t>(found->mSubcategories.size()))
        return -1;
    return found->mSubcategories[n];
}

bool SettingsManager::categoryName(int32_t index, std::string& outName) const {
    const PuzzleCategory* found = category(index);
    if (!found)
        return false;
    outName = found->mName;
    return true;
}

ProtoPuzzle* SettingsManager::getPuzzle(int32_t index, int32_t n) const {
    const PuzzleCategory* found = category(index);
    return found ? atIndex(found->mPuzzles, n) : nullptr;
}

void SettingsManager::setPuzzleCompleted(int32_t index, int32_t n) const {
    // A bad category or position does nothing. Puzzles with the same name in different categories
    // share one flag.
    if (const ProtoPuzzle* puzzle = getPuzzle(index, n))
        prefSetBool(std::string(cCompletedPuzzlePrefix) + puzzle->mName, true);
}

bool SettingsManager::isPuzzleCompleted(int32_t index, int32_t n) const {
    const ProtoPuzzle* puzzle = getPuzzle(index, n);
    bool completed = false;
    // For an unknown category or position, completed stays false.
    if (puzzle)
        prefGetBool(std::string(cCompletedPuzzlePrefix) + puzzle->mName, completed);
    return completed;
}

// puzzleCount is 0 for a bad index, so such a category counts as completed. Only the category's
// own puzzles are checked, not those of its sub-categories.
bool SettingsManager::isCategoryCompleted(int32_t index) const {
    const int32_t count = puzzleCount(index);
    for (int32_t n = 0; n < count; ++n)
        if (!isPuzzleCompleted(index, n))
            return false;
    return true;
}
