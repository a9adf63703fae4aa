/*
 * Screens a sound name that comes from the page before it reaches playback. A name that resolves
 * to a sound set passes. Any other name must be a small regular file inside the data folder;
 * otherwise one line goes to stderr and nothing plays.
 */
#include "scene/sound/PageSound.h"

#include "scene/sound/SoundPlayback.h"
#include "scene/sound/SoundSet.h"

#include "content/DataPath.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/engine/ContainedPath.h"

#include <cstdio>
#include <filesystem>

namespace {

bool isPageSoundFile(const std::string& name) {
    if (!isPlainRelativePath(name))
        return false;
    namespace fs = std::filesystem;
    const std::string& resources = cocos2d::CCFileUtils::getResourcePath();
    // An empty resource path falls back to the data subfolder of the base folder.
    const fs::path folder = resources.empty() ? baseFolder() / "data" : fs::path(resources);
    const fs::path file = folder / name;
    if (!liesInsideFolder(file, folder))
        return false;
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        return false;
    const uintmax_t size = fs::file_size(file, error);
    // A failed size query counts as a refusal, just as an oversized file does.
    return !error && size <= cMaxPageSoundBytes;
}

} // namespace

void playPageSound(const std::string& name) {
    if (SoundSet::find(name) < 0 && !isPageSoundFile(name)) {
        std::fprintf(stderr, "sound: refused a page's sound that is no set and no data file\n");
        return;
    }
    playSoundEffectSimple(name);
}
