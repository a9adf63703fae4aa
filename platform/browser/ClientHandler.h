#pragma once

// The browser layer's request rules, shared by every page: the custom scheme
// "tarnwick://" that serves the interface's files and the native call road.
//
// The interface page itself is served by the scheme, at
// "tarnwick://app/<page>" (interfacePageAddress), so that its files and its
// native call road share its origin and nothing else does.
//
// A scheme URL's path (everything after the prefix, query included, nothing
// decoded) names a file under the current folder: "data/..." as it stands,
// "app/..." (the page's own address and the files it names relative to it)
// and anything else under "html/". The page is also given a few files from
// outside html/ by their names under "app/": the system's jQuery and our
// fonts of the program's folder. Paths that could leave those folders (a
// ".." segment, a leading "/", a backslash), files whose real path (links
// resolved) lies outside their folder, hard links (whose other names no
// path check can see), files beyond kSchemeMaxFileBytes and files that do
// not exist get 404, and so does a URL beyond kSchemeMaxUrlBytes, refused
// on its length before any of it is copied. The reserved path
// "app/bridge/<fn>?<arguments>" reads no file: it is the native call road
// (BridgeDispatcher.h).
//
// Each file goes out with the type of its extension; only our pages under
// html/ are served as documents (text/html), and a file of a type not
// listed is plain text, which no page runs.
//
// The scheme is registered as local: pages of other schemes (the news, any
// web page) cannot load its URLs at all, so their requests never reach the
// main loop.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kSchemeName = "tarnwick";
inline constexpr const char* kSchemePrefix = "tarnwick://";
inline constexpr const char* kBridgePath = "app/bridge/";
inline constexpr const char* kPagePath = "app/";

// The largest file the scheme serves: far above the largest we ship (the
// boards' art, under 200 KB) and far below what would weigh on the client.
inline constexpr uint64_t kSchemeMaxFileBytes = 8 * 1024 * 1024;
// The longest URL the scheme looks at: a bridge call at its bounds.
inline constexpr size_t kSchemeMaxUrlBytes = 256 * 1024;

// The address the interface page is loaded from: "tarnwick://app/" + page.
std::string interfacePageAddress(const std::string& page);

// What a scheme URL resolves to.
struct SchemeRequest {
    bool served = false;   // the URL is the scheme's (else the engine loads it)
    bool bridge = false;   // a native call: function and arguments are set
    std::string function;  // bridge: the function's name, decoded
    std::string arguments; // bridge: the arguments' JSON text, decoded
    bool oversized = false; // bridge: arguments beyond the road's bound, left undecoded
    std::string file;      // file: path relative to the current folder
    std::string folder;    // file: the folder it must lie in, links resolved
                           // ("html", "data", or "." for our fonts); empty
                           // for the system's jQuery
    std::string mimeType;  // the type of the file's extension
    int status = 200;      // 200, or 404 for a refused path
};

class ClientHandler {
public:
    // Resolves a request URL by the scheme's rules. Does not look at the
    // disk: a file that turns out missing is the reader's 404. Copies
    // nothing of a URL beyond kSchemeMaxUrlBytes.
    static SchemeRequest OnBeforeResourceLoad(std::string_view url);

    // Opens the file of a resolved request for reading: its descriptor and
    // size, or -1 (and the status set to 404) when it is missing, not a
    // regular file, a hard link, beyond kSchemeMaxFileBytes, unreadable,
    // or, its links resolved, outside its folder.
    static int openSchemeFile(SchemeRequest& request, uint64_t& size);
    // openSchemeFile and the whole file read; false when refused.
    static bool readSchemeFile(SchemeRequest& request, std::string& body);

    // Whether a request with that Origin header may read the scheme's files:
    // none, or the interface page's own origin.
    static bool acceptsOrigin(const std::string& origin);
};
