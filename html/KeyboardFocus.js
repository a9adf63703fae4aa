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

// The element the last press landed on: the chat's input takes the focus
// from a field only when pressed itself (the program's own focusing of the
// chat, sent before the press, may reach the page after it).
var keyboardPressTarget = null;

function chatTakesFocusFromField(target) {
    if (target.id !== kChatInputId || keyboardFocusId === kChatInputId ||
        keyboardPressTarget === target)
        return false;
    var field = document.getElementById(keyboardFocusId);
    return !!field && $(field).is(':visible');
}

$(function() {
    document.addEventListener('mousedown', function(event) {
        keyboardPressTarget = event.target;
    }, true);
    $(document).on('focusin', function(event) {
        var field = event.target;
        if (!isKeyboardField(field))
            return;
        if (chatTakesFocusFromField(field)) {
            var kept = document.getElementById(keyboardFocusId);
            setTimeout(function() { kept.focus(); }, 0);
            return;
        }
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
