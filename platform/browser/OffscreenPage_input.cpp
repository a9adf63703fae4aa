// Synthesised input of the off-screen page: SDL's mouse, wheel, key, text
// and focus events become GDK events handed to the web view's widget, as if
// its window had received them, in the order the player made them.
//
// The engine sends the page's process key events and mouse events by two
// queues, each event of a queue only once the page has taken the one
// before: a press right after typing could reach the page before the last
// keys (which then land in the field the press moved to), and keys typed
// right after a press could overtake it. So a script of ours, in a world of
// its own in every frame, tells us each key and button event a document of
// the page got; a press or release waits here until the keys sent before it
// were told, keys wait until the presses and releases sent before them were,
// and everything after a waiting event waits behind it; a key also waits
// for the keys before it, so that the keyboard, put back in our page just
// before each key goes (a frame not ours may have taken it by script), is
// still there when the key arrives. What the page does
// not tell (an event no document gets) holds the rest back only until
// kInputWaitUs passed with nothing told.

#include "platform/browser/OffscreenPage.h"

#include "platform/browser/RefusalLog.h"
#include "platform/browser/SelectionKeeper.h"

#include <SDL2/SDL.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

constexpr int64_t kInputWaitUs = 1'000'000;
constexpr size_t kMostKeyBytes = 16; // of a refused key's name
constexpr const char* kInputWorld = "tarnwick-input";
constexpr const char* kInputHandler = "tarnwickInput";

// Tells of every key and button event a document got from the player
// (events a page makes itself are not trusted, and not told), and whether
// a press landed in a frame of ours (our page's scheme) or not; the first
// listener of the window, out of the page's reach. It also keeps the
// keyboard out of frames not ours unless the player's last press was in
// them: such a frame that takes the focus by script gives it straight back
// to our page, which puts it back on the element of ours that lost it, and
// a key that still reaches such a frame is stopped before any of the
// site's handlers (and told, so that the program puts the keyboard back
// and a character typed goes to our page again).
constexpr const char* kInputArrivalScript = R"JS((function () {
  var handler = window.webkit.messageHandlers.tarnwickInput;
  var ours = location.protocol === 'tarnwick:';
  var foreignFrame = !ours && window !== window.top;
  var pressedHere = false;
  function tell(what) { handler.postMessage(what); }
  window.addEventListener('mousedown', function (event) {
    if (!event.isTrusted) return;
    pressedHere = true;
    tell(ours ? 1 : 2);
  }, true);
  window.addEventListener('mouseup', function (event) { if (event.isTrusted) tell(3); }, true);
  ['keydown', 'keyup'].forEach(function (type) {
    window.addEventListener(type, function (event) {
      if (!event.isTrusted) return;
      if (!foreignFrame || pressedHere) { tell(0); return; }
      event.preventDefault();
      event.stopImmediatePropagation();
      tell(type === 'keydown' ? 'refused ' + event.key : 0);
    }, true);
  });
  if (foreignFrame) {
    ['keypress', 'beforeinput', 'input'].forEach(function (type) {
      window.addEventListener(type, function (event) {
        if (!event.isTrusted || pressedHere) return;
        event.preventDefault();
        event.stopImmediatePropagation();
      }, true);
    });
    window.addEventListener('blur', function (event) {
      if (event.target === window) pressedHere = false;
    }, true);
    window.addEventListener('focus', function (event) {
      if (pressedHere) return;
      try { window.top.focus(); } catch (e) {}
    }, true);
    return;
  }
  if (!ours || window !== window.top) return;
  // Our top frame: the element of ours that had the focus last (none
  // after a press elsewhere in it) is given it back when a frame took it
  // without the player's press in that frame.
  var lastIn = null;
  function inFrame(element) {
    return !!element && /^(IFRAME|FRAME|OBJECT|EMBED)$/.test(element.tagName);
  }
  window.addEventListener('mousedown', function (event) {
    if (event.isTrusted) lastIn = null;
  }, true);
  document.addEventListener('focusin', function (event) {
    if (!inFrame(event.target)) lastIn = event.target;
  }, true);
  function giveBack() {
    var active = document.activeElement;
    if (lastIn && lastIn.isConnected && active !== lastIn) lastIn.focus();
    else if (inFrame(active)) active.blur();
  }
  window.addEventListener('focus', function (event) {
    if (event.target !== window) return;
    var active = document.activeElement;
    if (!active || active === document.body) giveBack();
  }, true);
  window.tarnwickKeepKeyboard = function () {
    if (inFrame(document.activeElement)) giveBack();
  };
})();)JS";

unsigned gdkModifiers(int sdlModifiers) {
    unsigned state = 0;
    if (sdlModifiers & KMOD_SHIFT)
        state |= GDK_SHIFT_MASK;
    if (sdlModifiers & KMOD_CTRL)
        state |= GDK_CONTROL_MASK;
    if (sdlModifiers & KMOD_ALT)
        state |= GDK_MOD1_MASK;
    return state;
}

// The GDK key of an SDL key code; 0 for keys typed as text (printable
// characters without Ctrl or Alt arrive as text events).
unsigned keyvalFor(int key, int modifiers) {
    switch (key) {
    case SDLK_RETURN:
        return GDK_KEY_Return;
    case SDLK_KP_ENTER:
        return GDK_KEY_KP_Enter;
    case SDLK_BACKSPACE:
        return GDK_KEY_BackSpace;
    case SDLK_TAB:
        return GDK_KEY_Tab;
    case SDLK_ESCAPE:
        return GDK_KEY_Escape;
    case SDLK_DELETE:
        return GDK_KEY_Delete;
    case SDLK_INSERT:
        return GDK_KEY_Insert;
    case SDLK_LEFT:
        return GDK_KEY_Left;
    case SDLK_RIGHT:
        return GDK_KEY_Right;
    case SDLK_UP:
        return GDK_KEY_Up;
    case SDLK_DOWN:
        return GDK_KEY_Down;
    case SDLK_HOME:
        return GDK_KEY_Home;
    case SDLK_END:
        return GDK_KEY_End;
    case SDLK_PAGEUP:
        return GDK_KEY_Page_Up;
    case SDLK_PAGEDOWN:
        return GDK_KEY_Page_Down;
    case SDLK_LSHIFT:
        return GDK_KEY_Shift_L;
    case SDLK_RSHIFT:
        return GDK_KEY_Shift_R;
    case SDLK_LCTRL:
        return GDK_KEY_Control_L;
    case SDLK_RCTRL:
        return GDK_KEY_Control_R;
    case SDLK_LALT:
        return GDK_KEY_Alt_L;
    case SDLK_RALT:
        return GDK_KEY_Alt_R;
    default:
        break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return GDK_KEY_F1 + unsigned(key - SDLK_F1);
    if (key >= 0x20 && key < 0x40000000 && key != SDLK_DELETE) {
        if (!(modifiers & (KMOD_CTRL | KMOD_ALT)))
            return 0;
        return gdk_unicode_to_keyval(guint32(key));
    }
    return 0;
}

GdkDevice* seatDevice(GtkWidget* widget, bool keyboard) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    return keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat);
}

// A new event of the widget's window; the caller hands it on and frees it.
GdkEvent* newEvent(GtkWidget* widget, GdkEventType type, bool keyboard) {
    GdkEvent* event = gdk_event_new(type);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->any.send_event = TRUE;
    gdk_event_set_device(event, seatDevice(widget, keyboard));
    return event;
}

// Time and place of a pointer event (motion, button or scroll).
template <typename PointerEvent> void place(PointerEvent& event, int x, int y) {
    event.time = GDK_CURRENT_TIME;
    event.x = x;
    event.y = y;
    event.x_root = x;
    event.y_root = y;
}

void deliver(GtkWidget* widget, GdkEvent* event) {
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

void sendKeyval(GtkWidget* widget, unsigned keyval, unsigned state, bool press) {
    GdkEvent* event = newEvent(widget, press ? GDK_KEY_PRESS : GDK_KEY_RELEASE, true);
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = keyval;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(
            gdk_keymap_get_for_display(gtk_widget_get_display(widget)), keyval, &keys, &count) &&
        count > 0) {
        event->key.hardware_keycode = guint16(keys[0].keycode);
        event->key.group = guint8(keys[0].group);
    }
    g_free(keys);
    deliver(widget, event);
}

} // namespace

void OffscreenPage::watchInputArrival(_WebKitUserContentManager* content) {
    const std::string signal = std::string("script-message-received::") + kInputHandler;
    g_signal_connect(content, signal.c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer self) {
                         JSCValue* value = webkit_javascript_result_get_js_value(result);
                         auto* page = static_cast<OffscreenPage*>(self);
                         if (jsc_value_is_string(value)) {
                             char* text = jsc_value_to_string(value);
                             const std::string told = text != nullptr ? text : "";
                             g_free(text);
                             if (told.starts_with("refused "))
                                 page->noteKeyRefused(told.substr(8));
                             return;
                         }
                         page->noteInputArrived(jsc_value_is_number(value) ? jsc_value_to_int32(value)
                                                                           : -1);
                     }),
                     this);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kInputHandler,
                                                                         kInputWorld);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        kInputArrivalScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kInputWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void OffscreenPage::noteInputArrived(int what) {
    switch (what) {
    case 0: // a key
    case 1: // a press in a frame of ours
    case 2: // a press in a frame not ours
    case 3: // a release
        if (what == 1 || what == 2)
            mLastPressForeign = what == 2;
        // The player's press in our page: the text selected next is theirs.
        if (what == 1)
            mPrimaryKeeper->noteAllowed();
        // One told after the wait gave up on it counts for nothing.
        if (mInputSeen < mInputSent)
            ++mInputSeen;
        mInputWaitStartUs = g_get_monotonic_time();
        return;
    case 11:
        logRefusal("page: refused a site's copy to the clipboard");
        mClipboardKeeper->noteRefused();
        return;
    case 12:
    case 13:
        noteSelection(what == 13);
        return;
    case 14:
        logRefusal("page: refused a drag out of a site's frame");
        return;
    case 15:
        logRefusal("page: refused a site's date or time picker");
        return;
    case 16:
        mClipboardKeeper->noteAllowed();
        return;
    case 17:
        noteFramesNotOurs(true);
        return;
    default:
        return; // not ours to hear
    }
}

void OffscreenPage::noteKeyRefused(const std::string& key) {
    noteInputArrived(0);
    logRefusal("page: refused a key to a frame the player did not click in");
    // The key the player typed goes again, first, to our page: a
    // character (what a field takes); a key that types nothing is dropped.
    const std::string text = key.substr(0, kMostKeyBytes);
    if (!g_utf8_validate(text.c_str(), gssize(text.size()), nullptr) ||
        g_utf8_strlen(text.c_str(), gssize(text.size())) != 1) {
        keepKeyboardInOurPage();
        return;
    }
    const unsigned keyval = gdk_unicode_to_keyval(g_utf8_get_char(text.c_str()));
    mHeldInput.push_front(HeldInput{InputKind::kKey, 2, [this, keyval] {
                                        keepKeyboardInOurPage();
                                        GtkWidget* widget = GTK_WIDGET(mView);
                                        sendKeyval(widget, keyval, 0, true);
                                        sendKeyval(widget, keyval, 0, false);
                                    }});
}

void OffscreenPage::keepKeyboardInOurPage() {
    if (mLastPressForeign)
        return; // the player's last press was in that frame: the keys are its
    webkit_web_view_evaluate_javascript(mView, "window.tarnwickKeepKeyboard && tarnwickKeepKeyboard()",
                                        -1, kInputWorld, nullptr, nullptr, nullptr, nullptr);
}

void OffscreenPage::forgetInputInFlight() {
    mInputSeen = mInputSent;
}

bool OffscreenPage::mustWait(InputKind kind) const {
    // A key also waits for the keys before it: the keyboard is put back in
    // our page just before each key goes, and a key queued in the engine
    // behind others would go long after that.
    return kind != InputKind::kOther && mLastInputKind != InputKind::kOther &&
           (kind != mLastInputKind || kind == InputKind::kKey) && mInputSeen < mInputSent;
}

void OffscreenPage::submitInput(InputKind kind, int events, std::function<void()> deliver) {
    if (mHeldInput.empty() && !mustWait(kind)) {
        deliverInput(kind, events, deliver);
        return;
    }
    if (mHeldInput.empty())
        mInputWaitStartUs = g_get_monotonic_time();
    mHeldInput.push_back(HeldInput{kind, events, std::move(deliver)});
}

void OffscreenPage::deliverInput(InputKind kind, int events, const std::function<void()>& deliver) {
    if (kind != InputKind::kOther && events > 0) {
        mInputSent += uint64_t(events);
        mLastInputKind = kind;
    }
    deliver();
}

void OffscreenPage::releaseHeldInput() {
    while (!mHeldInput.empty()) {
        HeldInput& next = mHeldInput.front();
        if (mustWait(next.kind)) {
            if (g_get_monotonic_time() - mInputWaitStartUs < kInputWaitUs)
                return;
            forgetInputInFlight(); // the page did not tell them
        }
        const HeldInput input = std::move(next);
        mHeldInput.pop_front();
        deliverInput(input.kind, input.events, input.deliver);
        mInputWaitStartUs = g_get_monotonic_time(); // what waits next, from now
    }
}

void OffscreenPage::sendMouseMove(int x, int y) {
    submitInput(InputKind::kOther, 0, [this, x, y, buttons = mButtonsDown] {
        GtkWidget* widget = GTK_WIDGET(mView);
        GdkEvent* event = newEvent(widget, GDK_MOTION_NOTIFY, false);
        place(event->motion, x, y);
        event->motion.state = buttons;
        deliver(widget, event);
    });
}

void OffscreenPage::sendMouseButton(int x, int y, MouseButton button, bool up) {
    const unsigned number = button == kRightButton ? 3 : 1;
    const unsigned mask = button == kRightButton ? GDK_BUTTON3_MASK : GDK_BUTTON1_MASK;
    const unsigned buttons = mButtonsDown;
    mButtonsDown = up ? (mButtonsDown & ~mask) : (mButtonsDown | mask);
    submitInput(InputKind::kButton, 1, [this, x, y, number, buttons, up] {
        GtkWidget* widget = GTK_WIDGET(mView);
        GdkEvent* event = newEvent(widget, up ? GDK_BUTTON_RELEASE : GDK_BUTTON_PRESS, false);
        place(event->button, x, y);
        event->button.button = number;
        event->button.state = buttons;
        if (!up)
            armOutsideLink();
        deliver(widget, event);
    });
}

void OffscreenPage::sendMouseWheel(int x, int y, int delta) {
    submitInput(InputKind::kOther, 0, [this, x, y, delta] {
        GtkWidget* widget = GTK_WIDGET(mView);
        GdkEvent* event = newEvent(widget, GDK_SCROLL, false);
        place(event->scroll, x, y);
        event->scroll.direction = GDK_SCROLL_SMOOTH;
        event->scroll.delta_x = 0;
        event->scroll.delta_y = -delta / 120.0; // away from the user scrolls up
        deliver(widget, event);
    });
}

void OffscreenPage::sendKey(KeyType type, int key, int modifiers, bool repeat) {
    // Space types a character: its text arms the outside link (sendText).
    if (key == SDLK_SPACE && type == kKeyDown)
        mSpaceDown = !repeat;
    const unsigned keyval = keyvalFor(key, modifiers);
    if (type == kKeyChar || keyval == 0)
        return;
    const unsigned state = gdkModifiers(modifiers);
    // Enter on a focused link: only the keys that follow a link arm it (a
    // key that types nothing is no request to leave the game), and a held
    // key opens no more than its first down did. Its repeats leave that
    // first down's arming as it is: the engine asks for the window only
    // once it has asked us whether the link may open one, which a busy
    // machine may answer after the first repeats came.
    const bool followsLink = keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter;
    const bool arms = type == kKeyDown && !repeat && followsLink;
    const bool holds = type == kKeyDown && repeat && followsLink;
    submitInput(InputKind::kKey, 1, [this, type, keyval, state, arms, holds] {
        if (type == kKeyDown) {
            keepKeyboardInOurPage();
            // A key is the player's latest gesture: only an arming one
            // leaves the link armed, whatever a press before it armed.
            if (arms)
                armOutsideLink();
            else if (!holds)
                mOutsideLinkArmed = false;
        }
        sendKeyval(GTK_WIDGET(mView), keyval, state, type == kKeyDown);
    });
}

void OffscreenPage::sendText(const std::string& text) {
    if (!g_utf8_validate(text.c_str(), gssize(text.size()), nullptr) || text.empty())
        return;
    const unsigned state = gdkModifiers(SDL_GetModState()) & GDK_SHIFT_MASK;
    const int events = 2 * int(g_utf8_strlen(text.c_str(), gssize(text.size())));
    // Space on a focused link or button.
    const bool arms = mSpaceDown && text.find(' ') != std::string::npos;
    mSpaceDown = false;
    submitInput(InputKind::kKey, events, [this, text, state, arms] {
        keepKeyboardInOurPage();
        if (arms)
            armOutsideLink();
        else
            mOutsideLinkArmed = false;
        GtkWidget* widget = GTK_WIDGET(mView);
        for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
            const unsigned keyval = gdk_unicode_to_keyval(g_utf8_get_char(p));
            sendKeyval(widget, keyval, state, true);
            sendKeyval(widget, keyval, state, false);
        }
    });
}

void OffscreenPage::sendFocus(bool focused) {
    submitInput(InputKind::kOther, 0, [this, focused] {
        // Only the view's focus: a focus change of the offscreen toplevel
        // sends the X server requests about a window it does not have.
        GtkWidget* widget = GTK_WIDGET(mView);
        GdkEvent* event = newEvent(widget, GDK_FOCUS_CHANGE, true);
        event->focus_change.in = focused ? TRUE : FALSE;
        gtk_widget_send_focus_change(widget, event);
        gdk_event_free(event);
        if (focused)
            gtk_widget_grab_focus(widget);
    });
}

void OffscreenPage::sendCaptureLost() {
    mButtonsDown = 0;
    submitInput(InputKind::kOther, 0, [this] {
        GtkWidget* widget = GTK_WIDGET(mView);
        GdkEvent* event = newEvent(widget, GDK_LEAVE_NOTIFY, false);
        event->crossing.time = GDK_CURRENT_TIME;
        event->crossing.mode = GDK_CROSSING_UNGRAB;
        deliver(widget, event);
    });
}
