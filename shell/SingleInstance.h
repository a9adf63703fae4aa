#pragma once

// One running program per user: an exclusive lock (flock) on "tarnwick.lock"
// in $XDG_RUNTIME_DIR, else in the user's data folder, held for the
// process's life.

#include <filesystem>
#include <vector>

// The folders the lock may live in, in order: $XDG_RUNTIME_DIR when set and
// absolute, then the user's data folder.
std::vector<std::filesystem::path> instanceLockFolders(const std::filesystem::path& dataFolder);

// Takes the lock in the first of the folders that exists or can be made
// (owner only), keeping it until the process ends (or asks for another
// folder's); false when another holder has it. When no folder can take a
// lock file the program counts as the only instance (as a process list that
// cannot be read does).
bool isOnlyInstance(const std::vector<std::filesystem::path>& folders);
bool isOnlyInstance(const std::filesystem::path& lockFolder);
