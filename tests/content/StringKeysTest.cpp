// Every text key the program looks up is in every language's strings table,
// so no language shows a raw key. The keys are read from the sources: the
// literal keys handed to the lookups (directly, or through the helpers that
// pass a key on), with those that reach a lookup through a variable listed
// here; the tables are read as the program reads them.

#include <gtest/gtest.h>

#include "content/LocalizedStrings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The lookups and the helpers that hand a key on to one, with the position
// of the key among their arguments.
const std::map<std::string, size_t, std::less<>> cLookups = {
    {"localizedString", 0}, {"localizedStringOrDefault", 0}, {"localizedCString", 0},
    {"formatLocalized", 1}, {"formatLocalizedArgs", 1},      {"runJob", 0},
    {"ask", 0},             {"showNotice", 0},               {"countText", 0},
    {"formatted", 0},
};

// Keys that reach a lookup through a variable or a list.
const char* const cPassedOnKeys[] = {
    // The settings menu's entries.
    "Replay (Resets Actions)", "Replay", "Resign", "Delete", "Rematch", "Sound: ON", "Sound: OFF",
    "Partial Undo: ON", "Partial Undo: OFF", "Close",
    // The puzzle result's second button.
    "Continue", "Back",
    // The team selection's titles.
    "%@ has invited you to play", "Invite %@ to play again", "Start game with %@"};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The end of the quoted literal or character that starts at begin.
size_t skipQuoted(std::string_view text, size_t begin) {
    const char quote = text[begin];
    size_t at = begin + 1;
    while (at < text.size() && text[at] != quote)
        at += text[at] == '\\' ? 2 : 1;
    return std::min(at + 1, text.size());
}

// The arguments of the call whose "(" is at open, as source text.
std::vector<std::string_view> callArguments(std::string_view text, size_t open) {
    std::vector<std::string_view> arguments;
    int depth = 0;
    size_t start = open + 1;
    for (size_t at = open; at < text.size();) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            at = skipQuoted(text, at);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                arguments.push_back(text.substr(start, at - start));
                return arguments;
            }
        } else if (c == ',' && depth == 1) {
            arguments.push_back(text.substr(start, at - start));
            start = at + 1;
        }
        ++at;
    }
    return {};
}

// The keys an argument names: each run of adjacent string literals joined,
// its escapes read; none when the key is built at run time (a "+" outside
// the literals).
std::vector<std::string> literalKeys(std::string_view argument) {
    std::vector<std::string> keys;
    std::string key;
    bool inRun = false;
    for (size_t at = 0; at < argument.size();) {
        const char c = argument[at];
        if (c == '"') {
            const size_t end = skipQuoted(argument, at);
            for (size_t i = at + 1; i + 1 < end; ++i) {
                if (argument[i] == '\\' && i + 2 < end) {
                    const char escaped = argument[++i];
                    key += escaped == 'n' ? '\n' : escaped;
                } else {
                    key += argument[i];
                }
            }
            inRun = true;
            at = end;
            continue;
        }
        if (c == '+')
            return {};
        if (!std::isspace(static_cast<unsigned char>(c)) && inRun) {
            keys.push_back(key);
            key.clear();
            inRun = false;
        }
        ++at;
    }
    if (inRun)
        keys.push_back(key);
    return keys;
}

// The text with its comments blanked out (an apostrophe in a comment is no
// character literal).
std::string withoutComments(std::string text) {
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '"' || text[at] == '\'') {
            at = skipQuoted(text, at);
        } else if (text.compare(at, 2, "//") == 0) {
            const size_t end = std::min(text.find('\n', at), text.size());
            std::fill(text.begin() + ptrdiff_t(at), text.begin() + ptrdiff_t(end), ' ');
            at = end;
        } else if (text.compare(at, 2, "/*") == 0) {
            const size_t end = std::min(text.find("*/", at + 2), text.size() - 2) + 2;
            std::fill(text.begin() + ptrdiff_t(at), text.begin() + ptrdiff_t(end), ' ');
            at = end;
        } else {
            ++at;
        }
    }
    return text;
}

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Every key the sources of the program's folders look up, with a file that
// asks for it.
std::map<std::string, std::string> keysInSources() {
    std::map<std::string, std::string> keys;
    const fs::path root = TARNWICK_SOURCE_DIR;
    for (const char* folder : {"content", "rules", "puppet", "scene", "service", "puzzle", "shell",
                               "platform"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h")
                continue;
            const std::string text = withoutComments(readFile(entry.path()));
            for (size_t at = 0; at < text.size();) {
                if (text[at] == '"' || text[at] == '\'') {
                    at = skipQuoted(text, at);
                    continue;
                }
                if (!isNameCharacter(text[at]) || (at > 0 && isNameCharacter(text[at - 1]))) {
                    ++at;
                    continue;
                }
                size_t end = at;
                while (end < text.size() && isNameCharacter(text[end]))
                    ++end;
                const auto lookup = cLookups.find(std::string_view(text).substr(at, end - at));
                size_t open = end;
                while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
                    ++open;
                if (lookup != cLookups.end() && open < text.size() && text[open] == '(') {
                    const std::vector<std::string_view> arguments = callArguments(text, open);
                    if (lookup->second < arguments.size())
                        for (std::string& key : literalKeys(arguments[lookup->second]))
                            keys.emplace(std::move(key),
                                         fs::relative(entry.path(), root).generic_string());
                }
                at = end;
            }
        }
    }
    for (const char* key : cPassedOnKeys)
        keys.emplace(key, "(passed on)");
    return keys;
}

LocalizedStringTable languageTable(const std::string& language) {
    LocalizedStringTable table;
    parseLocalizableStrings(
        utf16leToUtf8(readFile(fs::path(TARNWICK_SOURCE_DIR) / "vellix" /
                               (language + ".lproj") / "Localizable.strings")),
        table);
    return table;
}

std::vector<std::string> languages() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(TARNWICK_SOURCE_DIR) / "vellix"))
        if (entry.path().extension() == ".lproj")
            found.push_back(entry.path().stem().string());
    return found;
}

} // namespace

TEST(StringKeysTest, TheScanFindsTheKeysOfEveryKindOfCall) {
    const std::string source = withoutComments(R"(
        a = localizedString("Plain");
        b = localizedCString(flag ? "Yes" : "No");
        formatLocalized(out, "Count %d", n);
        showNotice("Two "
                   "lines\n");
        c = localizedStringOrDefault(prefix + "Built", "fallback");
        // localizedString("not a call: a comment");
        /* showNotice("nor this"); */ ask("Sure?", sound);
    )");
    std::set<std::string> keys;
    for (size_t at = source.find('('); at != std::string::npos; at = source.find('(', at + 1)) {
        size_t name = at;
        while (name > 0 && isNameCharacter(source[name - 1]))
            --name;
        const auto lookup = cLookups.find(std::string_view(source).substr(name, at - name));
        if (lookup == cLookups.end())
            continue;
        const std::vector<std::string_view> arguments = callArguments(source, at);
        ASSERT_LT(lookup->second, arguments.size());
        for (const std::string& key : literalKeys(arguments[lookup->second]))
            keys.insert(key);
    }
    EXPECT_EQ(keys, (std::set<std::string>{"Plain", "Yes", "No", "Count %d", "Two lines\n",
                                            "Sure?"}));
}

TEST(StringKeysTest, EveryLanguageHasEveryKeyTheProgramLooksUp) {
    const std::map<std::string, std::string> keys = keysInSources();
    // The HUD's and the player card's texts among them.
    for (const char* key : {"You", "Opponent", "Profile", "Bonus Action for going second!",
                            "Tap this to display the player's profile information."})
        EXPECT_EQ(keys.count(key), 1u) << key;
    const std::vector<std::string> found = languages();
    ASSERT_GE(found.size(), 2u);
    for (const std::string& language : found) {
        const LocalizedStringTable table = languageTable(language);
        ASSERT_FALSE(table.empty()) << language;
        for (const auto& [key, file] : keys)
            EXPECT_EQ(table.count(key), 1u) << language << " lacks \"" << key << "\" (" << file
                                            << ")";
    }
}

TEST(StringKeysTest, EveryLanguageHasEveryEnglishKey) {
    const LocalizedStringTable english = languageTable("en");
    ASSERT_FALSE(english.empty());
    for (const std::string& language : languages()) {
        const LocalizedStringTable table = languageTable(language);
        for (const auto& [key, text] : english)
            EXPECT_EQ(table.count(key), 1u) << language << " lacks \"" << key << "\"";
    }
}
