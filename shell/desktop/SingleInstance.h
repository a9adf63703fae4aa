#pragma once

// One running program per user: an exclusive lock (flock) on "tarnwick.lock"
// in the secure store's folder of the user's data folder, beside the store
// it protects, held for the process's life. Where the lock lives depends on
// nothing but what decides where the store lives.

#include <filesystem>

// The lock's folder: the secure store's (BSecureStorage::dataHome() and
// BSecureStorage::cFolder); empty when the user's data folder is unknown.
std::filesystem::path instanceLockFolder();

// Takes the lock in the folder, made (owner only) when missing, keeping it
// until the process ends (or asks for another folder's); false when another
// holder has it. When the folder cannot take a lock file the program counts
// as the only instance (as a process list that cannot be read does).
bool isOnlyInstance(const std::filesystem::path& lockFolder);
