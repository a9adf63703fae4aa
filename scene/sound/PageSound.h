#pragma once

// The page's way to play a sound (its bridge's playSound). The page is
// outside input: its name plays a sound set of that name, else a file of
// the data folder named relative to it (no absolute path, no ".." segment)
// whose real path lies inside the folder and that is a regular file of at
// most cMaxPageSoundBytes. Anything else plays nothing, reads nothing and
// logs one line. Main thread only.

#include <cstdint>
#include <string>

inline constexpr uintmax_t cMaxPageSoundBytes = 8 * 1024 * 1024;

void playPageSound(const std::string& name);
