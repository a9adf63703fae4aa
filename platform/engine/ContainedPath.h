#pragma once

// Paths that must stay inside a folder: the scheme's files under html/ and
// data/, the page's sounds under the data folder. A name from outside is
// first checked as text (relative, no ".." segment, no backslash), then the
// file it names is checked with every link resolved.

#include <filesystem>
#include <string_view>

// A relative path of plain segments: not empty, no leading '/', no
// backslash, no ".." segment.
bool isPlainRelativePath(std::string_view path);

// Whether the file exists and its real path (every link of it and of the
// folder resolved) lies strictly inside the folder's. A regular file with
// more than one name (a hard link) is refused: its other names, perhaps
// outside the folder, are out of any path check's sight.
bool liesInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);
