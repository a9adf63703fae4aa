// The switches of a program whose arguments are all plain (files, folders,
// prefixes) and that takes no switch but --help. No such argument begins
// with a dash (a file that does is named ./-FILE).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

// --help anywhere prints the usage on stdout: exit code 0. Any other argument
// that begins with a dash, or fewer than `least` arguments, prints it on
// stderr: exit code 2. Nothing when the arguments stand.
inline std::optional<int> answerSwitches(int argc, char** argv, int least, const char* usage) {
    char** const end = argv + argc;
    if (std::any_of(argv + 1, end,
                    [](const char* arg) { return std::strcmp(arg, "--help") == 0; })) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc - 1 < least ||
        std::any_of(argv + 1, end, [](const char* arg) { return *arg == '-'; })) {
        std::fputs(usage, stderr);
        return 2;
    }
    return std::nullopt;
}
