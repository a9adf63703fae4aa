#pragma once

// "EnableConsole" on Linux: the program's standard output and error are its
// console. Started from a terminal they already show there; started without
// one (a desktop's menu or launcher), where nobody could read them, they go
// to "console.log" in the user's data folder instead, written as it comes.

#include <filesystem>

// The console's file in the data folder.
std::filesystem::path debugConsoleFile(const std::filesystem::path& dataFolder);

// With no terminal on standard output, sends standard output and error to
// the console's file (made anew each run, owner only; its folder made when
// missing), unbuffered; false when the file cannot be made (the streams stay
// as they were). With a terminal, nothing changes.
bool openDebugConsole(const std::filesystem::path& dataFolder);
