// The bubbles' texts of every shipped puzzle file, in every language: each
// key is in the strings table, each text fits its bubble at a readable size
// (docs/content.md gives the rule), a bubble that waits for a tap says so,
// and the texts name things one way (the submit button as it reads, "GO";
// "armor", never "armour").

#include "SamplePuzzleTestSupport.h"

#include "puzzle/PuzzleDialog.h"
#include "puzzle/PuzzleScriptNode.h"

#include "platform/render/CCLabelTTF.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace {

// The smallest size a bubble's text may be drawn at: the label starts at 26
// and shrinks to fit its box.
constexpr float cSmallestReadableSize = 18.0f;

struct Language {
    const char* folder;
    const char* tapWords; // what a bubble that waits for a tap says
    std::regex forbidden; // other names for the same things
};

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Every "showDialog" of a script, at any depth.
void collectDialogs(const PuzzleScriptNode& node, std::vector<const PuzzleResultNode*>& out) {
    for (const auto& result : node.mResults)
        if (result->mType == cResultShowDialog)
            out.push_back(result.get());
    for (const auto& child : node.mChildren)
        collectDialogs(*child, out);
}

class SamplePuzzleTextsTest : public SamplePuzzleTest {};

} // namespace

TEST_F(SamplePuzzleTextsTest, EveryShippedBubbleTextIsThereFitsAndNamesThingsOneWay) {
    // Every puzzle file of the folder is in the catalogue.
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TARNWICK_SOURCE_DIR) + "/data/Puzzles")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".xml" && !stem.ends_with("Categories"))
            files.push_back(stem);
    }
    std::ranges::sort(files);
    ASSERT_GE(files.size(), 7u);
    std::vector<std::pair<std::string, std::vector<const PuzzleResultNode*>>> puzzles;
    for (const std::string& file : files) {
        const auto [category, index] = find(file);
        ASSERT_GE(category, 0) << file;
        const ProtoPuzzle* puzzle = SettingsManager::instance().getPuzzle(category, index);
        ASSERT_NE(puzzle->mScript, nullptr) << file;
        std::vector<const PuzzleResultNode*> dialogs;
        for (const PuzzleScriptNode* node : *puzzle->mScript)
            collectDialogs(*node, dialogs);
        EXPECT_FALSE(dialogs.empty()) << file;
        puzzles.emplace_back(file, std::move(dialogs));
    }

    const Language languages[] = {
        {"vellix\\en.lproj", "tap to", std::regex("armour|\\bsubmit")},
        {"vellix\\de.lproj", "tippe", std::regex("senden|abschicken")},
    };
    cocos2d::CCNode* parent = cocos2d::CCNode::node();
    parent->retain();
    for (const Language& language : languages) {
        BConfig::instance().setStringById(cOptLanguageDirectory, language.folder);
        loadLocalizableStrings();
        for (const auto& [file, dialogs] : puzzles) {
            for (const PuzzleResultNode* node : dialogs) {
                PuzzleDialog dialog;
                ASSERT_TRUE(dialog.load(node, parent)) << file;
                const std::string& key = dialog.contents();
                SCOPED_TRACE(std::string(language.folder) + " " + file + " " + key);
                const std::string text = localizedString(key);
                EXPECT_NE(text, key) << "not in the strings table";
                ASSERT_NE(dialog.label(), nullptr);
                EXPECT_GE(dialog.label()->getDrawnFontSize(), cSmallestReadableSize)
                    << "too long for its bubble: " << text;
                const std::string words = lower(text);
                if (dialog.tapToClose()) {
                    EXPECT_NE(words.find(language.tapWords), std::string::npos)
                        << "waits for a tap without saying so: " << text;
                }
                EXPECT_FALSE(std::regex_search(words, language.forbidden)) << text;
            }
        }
    }
    parent->release();
    // The whole strings table spells armor one way.
    BConfig::instance().setStringById(cOptLanguageDirectory, "vellix\\en.lproj");
    loadLocalizableStrings();
    std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/vellix/en.lproj/Localizable.strings",
                     std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string ascii;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        ascii.push_back(bytes[i + 1] == 0 ? bytes[i] : '?');
    EXPECT_EQ(lower(ascii).find("armour"), std::string::npos);
}

TEST_F(SamplePuzzleTextsTest, EachLanguageNamesItsOwnOutcomeBannersAndTheyExist) {
    std::set<std::string> seen;
    for (const char* folder : {"en.lproj", "de.lproj"}) {
        SCOPED_TRACE(folder);
        BConfig& config = BConfig::instance();
        config.reset();
        ASSERT_GE(config.loadFile(std::string(TARNWICK_SOURCE_DIR) + "/vellix/" + folder +
                                      "/Localized.cfg",
                                  cLevelLanguageFiles),
                  0);
        for (const int32_t option :
             {cOptShortVictoryTexture, cOptLongVictoryTexture, cOptDefeatTexture}) {
            const std::string file = config.stringById(option, "");
            ASSERT_FALSE(file.empty());
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(TARNWICK_SOURCE_DIR) +
                                                         "/data/" + file))
                << file;
            EXPECT_TRUE(seen.insert(file).second) << file << " is named by two languages";
        }
    }
}
