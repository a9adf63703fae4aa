#pragma once

// The page's own folder for the run, in the system's temporary folder
// ("tarnwick-page-<pid>-XXXXXX"): the engine's data ("data") and cache
// ("cache") and the temporary files of its processes ("tmp", their TMPDIR:
// the blobs a page keeps spill there) lie in it and nowhere else, and it is
// removed with everything in it when the page goes. Folders of earlier runs
// that ended without removing theirs (a crash) are removed when the next
// one starts. Main thread only; one at a time.

#include <string>

// A new folder "<prefix><pid>-XXXXXX" of the run in the system's temporary
// folder, made after those of the same prefix whose process is gone were
// removed; empty (and a line on stderr) when it could not be made.
std::string makeRunFolder(const std::string& prefix);

class PageStorage {
public:
    // Makes the folder and points TMPDIR at its "tmp" (for the processes the
    // engine starts from now on); empty paths when it could not be made.
    PageStorage();
    // Puts TMPDIR back and removes the folder.
    ~PageStorage();
    PageStorage(const PageStorage&) = delete;
    PageStorage& operator=(const PageStorage&) = delete;

    // The folder's parts; empty when there is no folder.
    std::string dataFolder() const;
    std::string cacheFolder() const;

private:
    std::string mFolder;
    std::string mOldTmp;
    bool mHadTmp = false;
};
