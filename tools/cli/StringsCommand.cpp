// tarnwick-cli strings [KEY...]: localised texts (by default the start-up
// texts and two formatted examples), after the count of texts and the
// language folder they came from, written with '/' as the folder is on disk.
#include "tools/cli/CliCommand.h"

#include "content/BConfig.h"
#include "content/LocalizedStrings.h"
#include "content/RegisteredOptions.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

int runStrings(const CliArguments& keys) {
    static constexpr std::string_view cStartupKeys[] = {
        "Tarnwick",          "OnlyOneInstanceError", "32BitDesktopRequired",
        "ScreenResTooSmall", "Game Data Corrupt",    "Loading...",
    };
    // No key begins with a dash: such an argument is a switch, and none is known.
    if (std::any_of(keys.begin(), keys.end(),
                    [](std::string_view key) { return key.starts_with('-'); }))
        return usage();
    // The option keeps the program's own form, "vellix\en.lproj".
    std::string folder = BConfig::instance().stringById(cOptLanguageDirectory, "");
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::printf("%zu texts in %s\n", localizedStrings().size(), folder.c_str());
    const auto print = [](std::string_view key, const std::string& text) {
        std::printf("%-22.*s %s\n", static_cast<int>(key.size()), key.data(), text.c_str());
    };
    for (std::string_view key : keys.empty() ? std::span(cStartupKeys) : std::span(keys))
        print(key, localizedString(key));
    if (keys.empty()) {
        std::string text;
        formatLocalized(text, "TrayMouseover", 3);
        print("TrayMouseover", text);
        formatLocalized(text, "NewTurnBalloon", "Mira");
        print("NewTurnBalloon", text);
    }
    return 0;
}
