// What a frame not ours (the news, what it frames) could leave on the
// desktop through the view: the clipboard, the selection, a drag.
//
// The clipboard: the script road to it is off (the page's settings), and a
// copy or a cut in a frame not ours is stopped by a script of ours, in our
// own world in every frame, before any of the site's handlers, with the
// frame's selection dropped so that the engine copies nothing either.
// The desktop's selection (PRIMARY), which the engine fills with whatever
// text a frame selects: the same script tells which frame selected last,
// and while the text of a frame not ours is the last selected, the
// selection is let go of whenever it is ours (its owner is watched).
// Drags: the script cancels a drag that starts in a frame not ours; any
// drag the view would still begin is cancelled, with no icon window, and
// nothing is dropped on the view.
//
// The script's part is in OffscreenPage_input.cpp's world.

#include "platform/browser/OffscreenPage.h"

#include "platform/browser/RefusalLog.h"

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

    GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    mPrimaryHandler = g_signal_connect(
        primary, "owner-change",
        G_CALLBACK(+[](GtkClipboard*, GdkEventOwnerChange* event, gpointer self) {
            // Only a window of this program is known to the toolkit.
            const bool ours = event->owner != nullptr &&
                              gdk_window_get_window_type(event->owner) != GDK_WINDOW_FOREIGN;
            static_cast<OffscreenPage*>(self)->notePrimaryOwner(ours);
        }),
        this);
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
    mForeignSelection = !ours;
    mSelectionToldUs = g_get_monotonic_time();
    if (!ours && mPrimaryOurs)
        notePrimaryOwner(true);
}

void OffscreenPage::notePrimaryOwner(bool ours) {
    mPrimaryOurs = ours;
    // The engine writes the selection before the frame can tell of it; a
    // frame not ours that told of a selection a moment ago still counts.
    constexpr int64_t kSelectionTellUs = 1'000'000;
    if (!ours || !mForeignSelection ||
        g_get_monotonic_time() - mSelectionToldUs > kSelectionTellUs)
        return;
    // The engine put a site's text there: let go of it, so that the
    // desktop's selection holds nothing.
    mPrimaryOurs = false;
    gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_PRIMARY));
    logRefusal("page: took a site's selected text off the desktop's selection");
}
