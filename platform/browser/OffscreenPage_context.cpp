// The page's web context (its data, cache, proxy, scheme and memory bound)
// and the settings no page of ours uses.

#include "platform/browser/OffscreenPage.h"
#include "platform/browser/OffscreenPage_internal.h"
#include "platform/browser/OffscreenPage_news.h"

#include "platform/browser/ClientHandler.h"
#include "platform/browser/PageStorage.h"
#include "platform/browser/RefusalLog.h"

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace {

// Plain-HTTP requests go through the page's proxy (its port, when it
// listens); the rest go direct.
void sendWebThroughProxy(WebKitWebsiteDataManager* manager, int proxyPort) {
    if (proxyPort == 0)
        return;
    const std::string address = "http://127.0.0.1:" + std::to_string(proxyPort);
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, nullptr);
    webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", address.c_str());
    webkit_website_data_manager_set_network_proxy_settings(manager,
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
}

} // namespace

// The page's engine: its data and cache in the page's own folder, with no
// room for a page to store anything there (no quota at all: the interface
// needs none), no disk cache, the scheme, no downloads, plain HTTP
// through the proxy, and a bound on its web process's memory.
WebKitWebContext* newPageContext(const PageStorage& storage, int proxyPort,
                                 unsigned memoryLimitMB) {
    const std::string data = storage.dataFolder();
    const std::string cache = storage.cacheFolder();
    boundNetworkProcess();
    WebKitWebsiteDataManager* manager =
        data.empty() ? webkit_website_data_manager_new_ephemeral()
                     : WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
                           WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                           "base-cache-directory", cache.c_str(), "origin-storage-ratio", 0.0,
                           "total-storage-ratio", 0.0, nullptr));
    sendWebThroughProxy(manager, proxyPort);
    // A page that grows without end (the news's scripts share the process
    // with our page) is ended once it passes the bound: measured every
    // second, not the engine's default half-minute; the caches are given
    // back from a third and a half of it, as the engine does by default.
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, memoryLimitMB);
    webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.33);
    webkit_memory_pressure_settings_set_strict_threshold(memory, 0.5);
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, OffscreenPage::kMemoryPollSeconds);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                    manager, "memory-pressure-settings", memory,
                                                    nullptr));
    webkit_memory_pressure_settings_free(memory);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context, kSchemeName, serveScheme, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Local: a page of any other scheme (the news, any site) cannot load
    // the scheme's URLs at all; its requests end in its own process and
    // cost the main loop nothing. Not CORS-enabled: no other origin reads a
    // reply of the scheme (the bridge's own checks stand behind both).
    webkit_security_manager_register_uri_scheme_as_local(security, kSchemeName);
    webkit_security_manager_register_uri_scheme_as_secure(security, kSchemeName);
    // Nothing a page links to is saved to the disk.
    g_signal_connect(context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                         webkit_download_cancel(download);
                         logRefusal("page: refused a download");
                     }),
                     nullptr);
    return context;
}

// What no page of ours uses: what a news page could fill the disk with,
// and the script road to the desktop's clipboard.
void turnOffUnusedFeatures(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const std::string_view name = webkit_feature_get_identifier(feature);
        if (name == "ServiceWorkers" || name == "CacheAPI" || name == "IndexedDBAPI" ||
            name == "AsyncClipboardAPI")
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}
