#pragma once

// What the off-screen page's files share: the page that is up, the
// scheme's serving queue (OffscreenPage_scheme.cpp), the page's web
// context and settings (OffscreenPage_context.cpp), its user scripts
// (OffscreenPage_scripts.cpp) and the window's signal
// (OffscreenPage_callbacks.cpp).

#include <atomic>
#include <cstdint>

class OffscreenPage;
class PageStorage;
struct _GtkWidget;
struct _WebKitSettings;
struct _WebKitURISchemeRequest;
struct _WebKitUserContentManager;
struct _WebKitWebContext;

// The page that is up, if any.
extern std::atomic<OffscreenPage*> gOSRBrowser;
// The native calls of the page heard so far (main thread).
extern uint64_t gBridgeCalls;

// Every request of the scheme (the context's handler of it).
void serveScheme(_WebKitURISchemeRequest* request, void* data);
// The requests still waiting when the page goes are answered with an error.
void dropWaitingRequests();

// The page's engine, its scheme served by serveScheme.
_WebKitWebContext* newPageContext(const PageStorage& storage, int proxyPort,
                                  unsigned memoryLimitMB);
// What no page of ours uses.
void turnOffUnusedFeatures(_WebKitSettings* settings);

// The scripts of every document of our page and the rule that keeps other
// frames off the scheme.
void addBridgeScript(_WebKitUserContentManager* content);
void addUrlBoundScript(_WebKitUserContentManager* content);
void addScriptErrorRecorder(_WebKitUserContentManager* content);
void addSchemeRule(_WebKitUserContentManager* content);

// The view's window tells its damage to the page.
void connectWindowDamage(_GtkWidget* window, OffscreenPage* page);
