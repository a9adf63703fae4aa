#include "content/XMLHelper.h"

#include "content/DataPath.h"
#include "content/XmlNesting.h"
#include "content/XmlSource.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t cExcerptBytes = 32;

thread_local const XmlSource* tCurrentSource = nullptr;

// The one report of an XML read that failed to parse (XmlSource.h): where
// (line and column, from 1), what, and for a data file a short excerpt.
void printParseError(const char* text, const char* what, const char* where) {
    const XmlSource* current = XmlSource::current();
    const std::string source = current ? current->name() : "XML text";
    const bool quoteExcerpt = current && current->quotesExcerpt();
    // The parser ends names in place with NULs: the count runs past them (a
    // line end that ended a name is the one it cannot see).
    size_t line = 1;
    const char* lineStart = text;
    for (const char* at = text; at < where; ++at)
        if (*at == '\n') {
            ++line;
            lineStart = at + 1;
        }
    const size_t column = size_t(where - lineStart) + 1;
    std::string excerpt;
    if (quoteExcerpt) {
        for (const char* at = where; *at != '\0' && *at != '\n' && *at != '\r' &&
                                     excerpt.size() < cExcerptBytes;
             ++at)
            excerpt += (static_cast<unsigned char>(*at) < 0x20 || *at == 0x7f) ? '?' : *at;
    }
    std::printf("%s:%zu:%zu: parse error: %s%s%s%s\n", source.c_str(), line, column, what,
                quoteExcerpt ? " near \"" : "", excerpt.c_str(), quoteExcerpt ? "\"" : "");
}

} // namespace

XMLHelper::XMLHelper() = default;

XMLHelper::~XMLHelper() {
    mDocument.clear();
}

void XMLHelper::clear() {
    mDocument.clear();
}

XmlSource::XmlSource(std::string name, bool quoteExcerpt)
    : mName(std::move(name)), mQuoteExcerpt(quoteExcerpt), mOuter(tCurrentSource) {
    tCurrentSource = this;
}

XmlSource::~XmlSource() {
    tCurrentSource = mOuter;
}

const XmlSource* XmlSource::current() {
    return tCurrentSource;
}

void XMLHelper::setText(std::string_view bytes) {
    bytes.copy(textBuffer(bytes.size()), bytes.size());
}

char* XMLHelper::textBuffer(size_t length) {
    std::vector<char>().swap(mTaken);
    if (!mRoom || mRoomCapacity < length + 1) {
        mText = nullptr;
        mRoom.reset();
        mRoomCapacity = 0;
        mRoom = std::make_unique_for_overwrite<char[]>(length + 1);
        mRoomCapacity = length + 1;
    }
    mRoom[length] = '\0';
    mText = mRoom.get();
    return mText;
}

void XMLHelper::takeText(std::vector<char>& bytes) {
    bytes.push_back('\0');
    mTaken.swap(bytes);
    std::vector<char>().swap(bytes);
    mText = mTaken.data();
}

bool XMLHelper::parse(XmlNode*& outRoot, bool nestingChecked) {
    mDocument.clear();
    char* text = mText ? mText : textBuffer(0);
    if (!nestingChecked) {
        if (const char* deep = tooDeepXmlElement(text, cMaxXmlNesting)) {
            printParseError(text, "element nesting too deep", deep);
            return false;
        }
    }
    try {
        mDocument.parse<rapidxml::parse_no_data_nodes>(text);
    } catch (const rapidxml::parse_error& error) {
        printParseError(text, error.what(), error.where<char>());
        mDocument.clear();
        return false;
    }
    outRoot = mDocument.first_node();
    return true;
}

namespace {

// Content that names a file it does not ship asks for it at every use (the
// registries keep no failures): the log says so once per file.
bool firstReportOfMissing(const std::filesystem::path& file) {
    static std::mutex mutex;
    static std::unordered_set<std::string> reported;
    const std::lock_guard<std::mutex> lock(mutex);
    return reported.insert(file.string()).second;
}

} // namespace

bool loadXmlFile(std::string_view name, XmlNode*& outRoot, XMLHelper& holder,
                 std::string_view extension, uint32_t expectedCrc, bool checkCrc) {
    holder.clear();
    std::string path;
    dataFilePath(name, path, extension);
    const std::filesystem::path file = resolvePath(path);

    // One open, one fstat and reads straight into the holder's text: start-up
    // opens many small files, where a stream's set-up and seeks cost more
    // than the reading. A folder opens on Linux but has no bytes to read;
    // a pipe opens without waiting for a writer and is refused as well.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            std::printf("%s: %s\n", path.c_str(), std::strerror(errno));
        else if (firstReportOfMissing(file))
            std::printf("%s: no such data file\n", path.c_str());
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::printf("%s: not a data file\n", path.c_str());
        ::close(fd);
        return false;
    }
    const off_t length = status.st_size;
    char* text = nullptr;
    bool complete = false;
    bool ended = false;  // the file ended before its length
    bool failed = false; // a read failed, errno tells why
    // zlib's CRC-32, computed by libdeflate with the processor's carry-less
    // multiply, over each piece as it is read, while the piece is still in
    // the cache: a large file is then brought in from memory once.
    constexpr off_t cPiece = 256 << 10;
    uint32_t crc = 0;
    try {
        text = holder.textBuffer(static_cast<size_t>(length));
        off_t done = 0;
        while (done < length) {
            const ssize_t got =
                ::read(fd, text + done, static_cast<size_t>(std::min(length - done, cPiece)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                (got == 0 ? ended : failed) = true;
                break;
            }
            if (checkCrc)
                crc = libdeflate_crc32(crc, text + done, static_cast<size_t>(got));
            done += got;
        }
        complete = done == length;
    } catch (const std::bad_alloc&) {
        complete = false;
    }
    const int readError = errno;
    ::close(fd);
    if (!complete) {
        std::printf("%s: failed to read: %s\n", path.c_str(),
                    ended    ? "the file ended early"
                    : failed ? std::strerror(readError)
                             : "out of memory");
        return false;
    }

    if (checkCrc && crc != expectedCrc)
        return false;
    // The table's CRC-32 is of a file the build walked (tools/data-crc-table),
    // and a damaged file fails the sum: a match needs no second walk.
    const XmlSource source(path, true);
    return holder.parse(outRoot, checkCrc);
}
