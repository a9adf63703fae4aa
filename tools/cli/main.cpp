// Command-line front of the game's content and rules, run from the folder that
// holds "data" and "vellix" (or with --root pointing at it).
//
// Every command first runs start-up's content steps: the option files, then
// the strings table of the chosen language. Each command is one entry of the
// table below and one file of this folder.

#include "tools/cli/CliCommand.h"

#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "platform/steam/SteamClient.h"

#include <SDL.h>

#include <cstdio>

namespace {

struct CliCommand {
    std::string_view name;
    std::string_view synopsis; // arguments, for the usage text
    bool takesArguments;
    int (*run)(const CliArguments&);
};

constexpr CliCommand cCommands[] = {
    {"content", "", false, runContent},
    {"options", "", false, runOptions},
    {"strings", "[KEY...]", true, runStrings},
    {"protos", "", false, runProtos},
    {"puppets", "", false, runPuppets},
    {"puppet", "NAME [--state S] [--time T] [--colour R,G,B] [--screenshot FILE]", true, runPuppet},
    {"settings", "", false, runSettings},
    {"newgame", "[SEED] [CIV1 CIV2]", true, runNewGame},
    {"selfplay", "[SEED [GAMES]] [CIV1 CIV2] [--max-turns N] [--check] [--replay] [--like-players] [--check-turns] [--quiet]", true,
     runSelfPlay},
    {"endgame", "SEED CIV1 CIV2 PLAYER1 PLAYER2", true, runEndGame},
    {"fuzzseeds", "DIR | --count DIR", true, runFuzzSeeds},
    {"serverplay", "URL LOGIN1 PASSWORD1 LOGIN2 PASSWORD2 [SEED [GAMES]] [--max-turns N]", true,
     runServerPlay},
    {"sound", "NAME", true, runSound},
};

// The usage of every command: on stderr with the exit code 2, or asked for
// (--help) on stdout with 0.
int printUsage(bool asked) {
    std::FILE* out = asked ? stdout : stderr;
    std::fprintf(out, "usage: tarnwick-cli [--root DIR] COMMAND, one of (content by default):\n");
    for (const CliCommand& command : cCommands)
        std::fprintf(out, "    %.*s %.*s\n", static_cast<int>(command.name.size()),
                     command.name.data(), static_cast<int>(command.synopsis.size()),
                     command.synopsis.data());
    return asked ? 0 : 2;
}

} // namespace

int usage() {
    return printUsage(false);
}

int main(int argc, char** argv) {
    // The commands are batch jobs: SIGINT and SIGTERM end them at once, as
    // they end any program. SDL would otherwise, when the sound starts,
    // turn both into a quit event that no command reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string_view name;
    CliArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") // before the command or among its arguments
            return printUsage(true);
        else if (arg == "--root" && i + 1 < argc)
            setBaseFolder(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && name.empty())
            name = arg;
        else if (!name.empty())
            arguments.push_back(arg);
        else
            return usage();
    }
    if (name.empty())
        name = "content";

    setupLanguageAndPaths(SteamClient::currentGameLanguage());
    loadLocalizableStrings();

    for (const CliCommand& command : cCommands)
        if (command.name == name && (command.takesArguments || arguments.empty()))
            return command.run(arguments);
    return usage();
}
