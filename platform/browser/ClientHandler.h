#pragma once

// The browser layer's request rules, shared by every page: the custom scheme
// "tarnwick://" that serves the interface's files and the native call road,
// and where a popup window of a page opens.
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
// resolved) lies outside their folder and files that do not exist get 404. The reserved path "app/bridge/<fn>?<arguments>" reads no file: it is
// the native call road (BridgeDispatcher.h).

#include <string>

inline constexpr const char* kSchemeName = "tarnwick";
inline constexpr const char* kSchemePrefix = "tarnwick://";
inline constexpr const char* kBridgePath = "app/bridge/";
inline constexpr const char* kPagePath = "app/";

// The address the interface page is loaded from: "tarnwick://app/" + page.
std::string interfacePageAddress(const std::string& page);

// What a scheme URL resolves to.
struct SchemeRequest {
    bool served = false;   // the URL is the scheme's (else the engine loads it)
    bool bridge = false;   // a native call: function and arguments are set
    std::string function;  // bridge: the function's name, decoded
    std::string arguments; // bridge: the arguments' JSON text, decoded
    std::string file;      // file: path relative to the current folder
    std::string folder;    // file: the folder it must lie in, links resolved
                           // ("html" or "data"); empty for a file given by name
    std::string mimeType;  // "application/javascript", "text/css" or "text/html"
    int status = 200;      // 200, or 404 for a refused path
};

// Where a popup of a page opens and how large it is (screen pixels).
struct PopupPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class ClientHandler {
public:
    // Resolves a request URL by the scheme's rules. Does not look at the
    // disk: a file that turns out missing is the reader's 404.
    static SchemeRequest OnBeforeResourceLoad(const std::string& url);

    // Reads the file of a resolved request; false (and the status set to
    // 404) when it is missing, a folder, unreadable, or, its links
    // resolved, outside its folder.
    static bool readSchemeFile(SchemeRequest& request, std::string& body);

    // Whether a request with that Origin header may read the scheme's files:
    // none, or one of the scheme's own origins. The engine lets a page of
    // another origin read a reply of the scheme, so the scheme refuses it.
    static bool acceptsOrigin(const std::string& origin);

    // A 1024 by 768 popup centred over the rectangle of the window that
    // opens it (each offset truncated toward zero, so it may be negative).
    static PopupPlacement OnBeforePopup(int left, int top, int right, int bottom);
};
