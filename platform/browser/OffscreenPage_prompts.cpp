// What a page may ask of the engine beyond its own pixels: a password
// dialog drawn over the view, a file or colour chooser, a context or
// drop-down menu, a script dialog, printing, a permission, a notification,
// the full screen. Left to the engine, each would open a desktop window or
// take the view's input from our menus; no page of ours asks for any of
// them, and a site in the news must get none. Each is refused (the request
// cancelled, denied or closed, so that the page goes on) and logged.
//
// A <select> thus opens no list: it still changes by the keyboard.

#include "platform/browser/OffscreenPage.h"

#include "platform/browser/RefusalLog.h"

#include <webkit2/webkit2.h>

namespace {

// A request of the signal's one argument, refused by cancelling it; line
// is the log's.
template <typename Request, void (*cancel)(Request*)>
gboolean cancelRequest(WebKitWebView*, Request* request, gpointer line) {
    cancel(request);
    logRefusal(static_cast<const char*>(line));
    return TRUE;
}

// What is not shown unless the signal's default runs.
template <typename... Arguments> gboolean refuse(WebKitWebView*, Arguments..., gpointer line) {
    logRefusal(static_cast<const char*>(line));
    return TRUE;
}

gboolean refuseOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle*,
                          gpointer line) {
    webkit_option_menu_close(menu);
    logRefusal(static_cast<const char*>(line));
    return TRUE;
}

// An alert is dismissed, a confirm or a prompt cancelled; a page asking
// whether to leave it is left, so that no page keeps us on it.
gboolean refuseScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer line) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        break;
    default:
        break;
    }
    logRefusal(static_cast<const char*>(line));
    return TRUE;
}

struct Refusal {
    const char* signal;
    GCallback handler;
    const char* line;
};

const Refusal kRefusals[] = {
    {"authenticate",
     G_CALLBACK((cancelRequest<WebKitAuthenticationRequest, webkit_authentication_request_cancel>)),
     "page: refused a site's request for a password"},
    {"run-file-chooser",
     G_CALLBACK((cancelRequest<WebKitFileChooserRequest, webkit_file_chooser_request_cancel>)),
     "page: refused a file chooser"},
    {"run-color-chooser",
     G_CALLBACK((cancelRequest<WebKitColorChooserRequest, webkit_color_chooser_request_cancel>)),
     "page: refused a colour chooser"},
    {"permission-request",
     G_CALLBACK((cancelRequest<WebKitPermissionRequest, webkit_permission_request_deny>)),
     "page: refused a permission request"},
    {"show-notification",
     G_CALLBACK((cancelRequest<WebKitNotification, webkit_notification_close>)),
     "page: refused a notification"},
    {"context-menu",
     G_CALLBACK((refuse<WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*>)),
     "page: refused a context menu"},
    {"print", G_CALLBACK((refuse<WebKitPrintOperation*>)), "page: refused to print"},
    {"enter-fullscreen", G_CALLBACK((refuse<>)), "page: refused the full screen"},
    {"show-option-menu", G_CALLBACK(refuseOptionMenu), "page: refused a drop-down list's menu"},
    {"script-dialog", G_CALLBACK(refuseScriptDialog), "page: refused a script dialog"},
};

} // namespace

void OffscreenPage::refusePrompts(_WebKitWebView* view) {
    for (const Refusal& refusal : kRefusals)
        g_signal_connect(view, refusal.signal, refusal.handler,
                         const_cast<char*>(refusal.line));
}
