// Where typed keys go. While a game shows, the program gives the keyboard
// to one element of the page before each click and key: the chat's input,
// unless the page named another (cef.uiapp.setKeyboardFocus). A text field
// that takes the focus (a click, a tab) becomes that element, so that what
// is typed into it stays there; the chat's input takes the keyboard back
// when the focus leaves the field for no other field, or when the field's
// screen closes.

var kChatInputId = 'ChatInput';
var keyboardFocusId = kChatInputId;
var keyboardFieldCount = 0;

function keyboardFocusApp() { return (window.cef && window.cef.uiapp) ? window.cef.uiapp : null; }

function isKeyboardField(element) {
    if (!element || !element.tagName)
        return false;
    var tag = element.tagName.toUpperCase();
    if (tag === 'TEXTAREA' || element.isContentEditable)
        return true;
    if (tag !== 'INPUT')
        return false;
    var type = String(element.type || 'text').toLowerCase();
    return ['button', 'checkbox', 'radio', 'submit', 'reset', 'image', 'file', 'range', 'color']
               .indexOf(type) < 0;
}

// Names the element the keyboard goes to (the program is told only of a
// change).
function setPageKeyboardFocus(id) {
    if (keyboardFocusId === id)
        return;
    keyboardFocusId = id;
    var uiapp = keyboardFocusApp();
    if (uiapp)
        uiapp.setKeyboardFocus(id);
}

// After a screen change, which gives the program's keyboard back to the
// chat's input (enableGamesList): the field that had it keeps it while it
// shows and has the focus; otherwise the chat's input has it.
function keyboardFocusFollowsScreen() {
    var previous = keyboardFocusId;
    keyboardFocusId = kChatInputId;
    if (previous === kChatInputId)
        return;
    var field = document.getElementById(previous);
    if (field && $(field).is(':visible') && document.activeElement === field) {
        setPageKeyboardFocus(previous);
        return;
    }
    if (field && document.activeElement === field)
        field.blur();
    var uiapp = keyboardFocusApp();
    if (uiapp)
        uiapp.setKeyboardFocus(kChatInputId);
}

// The field the last press landed on, and when: the program focuses the
// keyboard's element before each press, but that statement may reach the
// page after the press itself; a focus that soon after a press into a
// field, on another element, is that late statement and gives way to the
// pressed field. The chat's input takes the focus from a field only when
// pressed itself.
var keyboardPressTarget = null;
var keyboardPressTime = 0;
var kLateFocusMs = 500;

function pressedFieldKeepsFocus(target) {
    var pressed = keyboardPressTarget;
    if (!pressed || pressed === target || !isKeyboardField(pressed) || !$(pressed).is(':visible'))
        return null;
    return Date.now() - keyboardPressTime < kLateFocusMs ? pressed : null;
}

function chatTakesFocusFromField(target) {
    if (target.id !== kChatInputId || keyboardFocusId === kChatInputId ||
        keyboardPressTarget === target)
        return null;
    var field = document.getElementById(keyboardFocusId);
    return field && $(field).is(':visible') ? field : null;
}

$(function() {
    document.addEventListener('mousedown', function(event) {
        keyboardPressTarget = event.target;
        keyboardPressTime = Date.now();
    }, true);
    $(document).on('focusin', function(event) {
        var field = event.target;
        var kept = pressedFieldKeepsFocus(field) ||
                   (isKeyboardField(field) ? chatTakesFocusFromField(field) : null);
        if (kept) {
            setTimeout(function() { kept.focus(); }, 0);
            return;
        }
        if (!isKeyboardField(field))
            return;
        if (!field.id)
            field.id = 'KeyboardField' + (++keyboardFieldCount);
        setPageKeyboardFocus(field.id);
    });
    $(document).on('focusout', function(event) {
        if (!isKeyboardField(event.target))
            return;
        // The element that takes the focus is known once the event is over.
        setTimeout(function() {
            if (!isKeyboardField(document.activeElement))
                setPageKeyboardFocus(kChatInputId);
        }, 0);
    });
    // A screen change may hide the field that has the keyboard.
    var navigateToKeepingFocus = navigateTo;
    navigateTo = function() {
        navigateToKeepingFocus.apply(this, arguments);
        keyboardFocusFollowsScreen();
    };
});
