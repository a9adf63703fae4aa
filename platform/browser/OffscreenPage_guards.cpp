// What a frame not ours (the news, what it frames) could leave on the
// desktop through the view: the clipboard, the selection, a drag.
//
// The clipboard: the script road to it is off (the page's settings), and a
// copy or a cut in a frame not ours is stopped by a script of ours, in our
// own world in every frame, before any of the site's handlers, with the
// frame's selection dropped so that the engine copies nothing either.
// The desktop's selection (PRIMARY), which the engine fills with whatever
// text a frame selects: the same script tells which frame selected last.
// What the engine writes of a frame not ours all the same (a copy's empty
// clipboard, a selection) is put back as the player had it
// (SelectionKeeper). The same script keeps the engine's date and time
// pickers shut.
// Drags: the script cancels a drag that starts in a frame not ours; any
// drag the view would still begin is cancelled, with no icon window, and
// nothing is dropped on the view.
//
// The script's part is in OffscreenPage_input.cpp's world.

#include "platform/browser/OffscreenPage.h"

#include "platform/browser/RefusalLog.h"
#include "platform/browser/SelectionKeeper.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kGuardWorld = "tarnwick-input";

// Copies, cuts, selections and drags of the frame, told to the program;
// in every frame, before the page's own scripts.
constexpr const char* kGuardScript = R"JS((function () {
  var handler = window.webkit.messageHandlers.tarnwickInput;
  var ours = location.protocol === 'tarnwick:';
  function stop(event) { event.preventDefault(); event.stopImmediatePropagation(); }
  if (!ours) {
    // A document not ours starts: the news's watch counts from now.
    handler.postMessage(17);
    ['copy', 'cut'].forEach(function (type) {
      window.addEventListener(type, function (event) {
        event.stopImmediatePropagation();
        var selection = window.getSelection();
        if (selection) selection.removeAllRanges();
        handler.postMessage(11);
      }, true);
    });
    window.addEventListener('dragstart', function (event) {
      stop(event);
      handler.postMessage(14);
    }, true);
    // The engine's date and time pickers: no signal of its own asks for
    // them, and in an off-screen view they leave the toolkit pointing at a
    // freed widget. The click or key that would open one goes no further.
    var pickers = /^(date|time|month|week|datetime-local)$/;
    function refusePicker(event) {
      var field = event.target;
      if (!event.isTrusted || !field || field.tagName !== 'INPUT' ||
          !pickers.test(String(field.type).toLowerCase()))
        return;
      stop(event);
      if (event.type !== 'keyup') handler.postMessage(15);
    }
    window.addEventListener('click', refusePicker, true);
    ['keydown', 'keyup'].forEach(function (type) {
      window.addEventListener(type, function (event) {
        if (event.key === 'Enter' || event.key === ' ' || event.key === 'F4' ||
            (event.altKey && /^(ArrowDown|ArrowUp)$/.test(event.key)))
          refusePicker(event);
      }, true);
    });
  } else {
    ['copy', 'cut'].forEach(function (type) {
      window.addEventListener(type, function () { handler.postMessage(16); }, true);
    });
  }
  function selectedText() {
    var selection = window.getSelection();
    if (selection && selection.type === 'Range') return true;
    try {
      var field = document.activeElement;
      return !!field && typeof field.selectionStart === 'number' &&
             field.selectionStart !== field.selectionEnd;
    } catch (e) { return false; }
  }
  document.addEventListener('selectionchange', function () {
    if (selectedText()) handler.postMessage(ours ? 13 : 12);
  });
  // A field's text selected (by script too, with no focus and no change of
  // the document's selection).
  window.addEventListener('select', function () { handler.postMessage(ours ? 13 : 12); }, true);
})();)JS";

// The view's drag signals: nothing is dragged out of the view, nor dropped
// on it. A drag the view began is cancelled once its start is over (the
// toolkit is still setting it up while drag-begin runs).
void cancelDrag(GtkWidget*, GdkDragContext* context, gpointer) {
    logRefusal("page: refused a drag out of the page");
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer drag) {
            gtk_drag_cancel(GDK_DRAG_CONTEXT(drag));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(context), g_object_unref);
}

gboolean refuseDrop(GtkWidget* view, GdkDragContext* context, gint, gint, guint time, gpointer) {
    g_signal_stop_emission_by_name(view, "drag-drop");
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
}

gboolean refuseDropZone(GtkWidget* view, GdkDragContext* context, gint, gint, guint time,
                        gpointer) {
    g_signal_stop_emission_by_name(view, "drag-motion");
    gdk_drag_status(context, GdkDragAction(0), time);
    return TRUE;
}

// No data leaves the view by a drag, none comes in, none is deleted.
void giveNoData(GtkWidget* view, GdkDragContext*, GtkSelectionData*, guint, guint, gpointer) {
    g_signal_stop_emission_by_name(view, "drag-data-get");
}

void takeNoData(GtkWidget* view, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                gpointer) {
    g_signal_stop_emission_by_name(view, "drag-data-received");
}

void deleteNoData(GtkWidget* view, GdkDragContext*, gpointer) {
    g_signal_stop_emission_by_name(view, "drag-data-delete");
}

} // namespace

void OffscreenPage::guardSelectionAndDrags() {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(mView);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        kGuardScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kGuardWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    mClipboardKeeper = std::make_unique<SelectionKeeper>(
        "CLIPBOARD", "page: put the player's clipboard back after a site's copy", false);
    mPrimaryKeeper = std::make_unique<SelectionKeeper>(
        "PRIMARY", "page: put the player's selection back after a site's selected text", true);
}

void OffscreenPage::guardDrags(_WebKitWebView* webView) {
    GtkWidget* view = GTK_WIDGET(webView);
    g_signal_connect(view, "drag-begin", G_CALLBACK(cancelDrag), nullptr);
    g_signal_connect(view, "drag-failed",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
                         return TRUE; // no animation of its icon flying back
                     }),
                     nullptr);
    g_signal_connect(view, "drag-motion", G_CALLBACK(refuseDropZone), nullptr);
    g_signal_connect(view, "drag-drop", G_CALLBACK(refuseDrop), nullptr);
    g_signal_connect(view, "drag-data-get", G_CALLBACK(giveNoData), nullptr);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(takeNoData), nullptr);
    g_signal_connect(view, "drag-data-delete", G_CALLBACK(deleteNoData), nullptr);
    // drag-leave and drag-end keep the engine's own handling: they end
    // what a drag left, and show nothing.
}

void OffscreenPage::noteSelection(bool ours) {
    if (ours)
        mPrimaryKeeper->noteAllowed();
    else
        mPrimaryKeeper->noteRefused();
}
