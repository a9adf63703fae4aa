#include "platform/browser/ClientHandler.h"

#include "platform/browser/BridgeDispatcher.h"
#include "platform/engine/ContainedPath.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

static_assert(kSchemeMaxUrlBytes > std::char_traits<char>::length(kSchemePrefix) +
                                        std::char_traits<char>::length(kBridgePath) +
                                        kBridgeMaxFunctionName + 1 + kBridgeMaxArgumentsQuery,
              "a bridge call within its bounds is looked at");

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

// Percent-decoding of a URL part; text that does not decode stays as it is.
std::string unescape(std::string_view part) {
    const std::string text(part);
    char* decoded = g_uri_unescape_string(text.c_str(), nullptr);
    if (!decoded)
        return text;
    std::string result(decoded);
    g_free(decoded);
    return result;
}

// Files the page is given from outside html/, by their names under "app/".
// The fonts must lie in the program's folder like any file of ours; the
// system's jQuery is where the system put it.
struct GivenFile {
    const char* path;
    const char* file;
    const char* folder;
};
constexpr GivenFile cGivenFiles[] = {
    {"app/jquery.min.js", "/usr/share/javascript/jquery/jquery.min.js", ""},
    {"app/BlambotFXProHeavyLowerCapsBB.ttf", "BlambotFXProHeavyLowerCapsBB.ttf", "."},
    {"app/BlambotFXProLightBB.ttf", "BlambotFXProLightBB.ttf", "."},
    {"app/NanumGothic.ttf", "NanumGothic.ttf", "."},
    {"app/NanumGothicBold.ttf", "NanumGothicBold.ttf", "."},
};

// The type of a file by its extension (case-sensitive, as the files are
// named). Only our pages are documents: a page's type anywhere else, and
// any type not listed, is plain text, which no frame runs as script.
const char* mimeTypeOf(std::string_view url, bool pageFolder) {
    struct Type {
        const char* extension;
        const char* mimeType;
    };
    static constexpr Type cTypes[] = {
        {".js", "application/javascript"},
        {".css", "text/css"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".ttf", "font/ttf"},
        {".mp3", "audio/mpeg"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
    };
    if (pageFolder && (endsWith(url, ".html") || endsWith(url, ".htm")))
        return "text/html";
    for (const Type& type : cTypes)
        if (endsWith(url, type.extension))
            return type.mimeType;
    return "text/plain";
}

} // namespace

std::string interfacePageAddress(const std::string& page) {
    return std::string(kSchemePrefix) + kPagePath + page;
}

SchemeRequest ClientHandler::OnBeforeResourceLoad(std::string_view url) {
    SchemeRequest request;
    if (!startsWith(url, kSchemePrefix))
        return request;
    request.served = true;
    const std::string_view path = url.substr(std::char_traits<char>::length(kSchemePrefix));

    if (startsWith(path, kBridgePath)) {
        const std::string_view call = path.substr(std::char_traits<char>::length(kBridgePath));
        const size_t query = call.find('?');
        request.bridge = true;
        request.function = unescape(call.substr(0, std::min(query, kBridgeMaxFunctionName + 1)));
        // Not even decoded when beyond the bound (or when the page's own
        // road found them so): the call is refused.
        request.oversized =
            query != std::string_view::npos &&
            (call.size() - query - 1 > kBridgeMaxArgumentsQuery ||
             call.substr(query + 1) == kBridgeOversizedQuery);
        if (query == std::string_view::npos)
            request.arguments = "[]";
        else if (!request.oversized)
            request.arguments = unescape(call.substr(query + 1));
        request.mimeType = "application/json";
        return request;
    }

    request.mimeType = mimeTypeOf(url, !startsWith(path, "data/"));
    if (url.size() > kSchemeMaxUrlBytes) {
        request.status = 404;
        return request;
    }
    for (const GivenFile& given : cGivenFiles)
        if (path == given.path) {
            request.file = given.file;
            request.folder = given.folder;
            return request;
        }
    request.folder = startsWith(path, "data/") ? "data" : "html";
    if (startsWith(path, "data/"))
        request.file = path;
    else if (startsWith(path, kPagePath))
        request.file = "html/" + std::string(path.substr(std::char_traits<char>::length(kPagePath)));
    else
        request.file = "html/" + std::string(path);
    if (!isPlainRelativePath(path))
        request.status = 404;
    return request;
}

int ClientHandler::openSchemeFile(SchemeRequest& request, uint64_t& size) {
    size = 0;
    const auto refuse = [&request](int descriptor) {
        if (descriptor >= 0)
            close(descriptor);
        request.status = 404;
        return -1;
    };
    if (request.status != 200 || request.file.empty())
        return refuse(-1);
    // A file must lie in its folder (the system's jQuery has none).
    if (!request.folder.empty() && !liesInsideFolder(request.file, request.folder))
        return refuse(-1);
    const int descriptor = open(request.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return refuse(-1);
    // What was opened is what is served: a regular file of one name,
    // within the bound (a fifo or a device would block or never end).
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
        uint64_t(status.st_size) > kSchemeMaxFileBytes)
        return refuse(descriptor);
    size = uint64_t(status.st_size);
    return descriptor;
}

bool ClientHandler::readSchemeFile(SchemeRequest& request, std::string& body) {
    body.clear();
    uint64_t size = 0;
    const int descriptor = openSchemeFile(request, size);
    if (descriptor < 0)
        return false;
    body.resize(size);
    size_t done = 0;
    while (done < body.size()) {
        const ssize_t got = read(descriptor, body.data() + done, body.size() - done);
        if (got <= 0)
            break;
        done += size_t(got);
    }
    close(descriptor);
    if (done != body.size()) {
        body.clear();
        request.status = 404;
        return false;
    }
    return true;
}

bool ClientHandler::acceptsOrigin(const std::string& origin) {
    return origin.empty() || origin == kBridgeOrigin;
}
