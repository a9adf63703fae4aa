// The settings screen and the news panel. Each row reads its value from the
// program through cef.uiapp when the screen is drawn; a click changes the
// value through the program and draws the screen again. Texts are set as
// text, never as markup.

var cFirstTurnAPKey = 'Vellix_FirstTurnAP';

function settingsApp() { return (window.cef && window.cef.uiapp) ? window.cef.uiapp : null; }

function onOff(value) { return pageText(value === true ? 'on' : 'off'); }

// Draws the settings screen from the program's values.
function drawSettings() {
    var app = settingsApp();
    if (!app)
        return;
    $('#SoundSetting').text(pageFormat('Sound: %@', onOff(app.areSoundsEnabled())));
    $('#PartialUndoSetting')
        .text(pageFormat('Partial undo: %@', onOff(app.checkPref('Vellix_PartialUndo'))));
    $('#FirstTurnAPSetting')
        .text(app.formatByPrefValue('First turn action points: %d', cFirstTurnAPKey, 5));
    // The layout is chosen at start-up: a switch that differs from the
    // layout in use says when it takes effect.
    var allowed = app.allowLayoutSetting() === true;
    var medium = app.checkPref('Vellix_MediumLayout') === true;
    $('#MediumLayoutSetting').toggle(allowed).text(pageFormat('Medium layout: %@', onOff(medium)));
    $('#MediumLayoutNote')
        .toggle(allowed && medium !== (app.getLayoutMode() === 1))
        .text(app.locString('MediumLayoutNextStart'));
}

function toggleSoundSetting() {
    var app = settingsApp();
    if (app)
        app.toggleSound();
    drawSettings();
}

function togglePrefSetting(key) {
    var app = settingsApp();
    if (app)
        app.togglePref(key);
    drawSettings();
}

// The first turn's action points run from 1 to 5 and round again.
function cycleFirstTurnAP() {
    var app = settingsApp();
    if (app)
        app.cyclePrefValue(cFirstTurnAPKey, 1, 5, 5);
    drawSettings();
}

// Draws the news panel: the news page, the unread count, the game guide.
function drawNews() {
    var app = settingsApp();
    if (!app)
        return;
    showNewsPage(app.getNewsURL());
    showUnreadNews(app.getNumUnreadNewsItems());
}

// The news frame's page; one it shows already is not loaded again.
function showNewsPage(address) {
    var frame = $('#NewsFrame');
    if (frame.attr('src') !== address)
        frame.attr('src', address);
}

// The news runs only while its screen shows: leaving the screen sends its
// frame to a blank document (its scripts, timers, workers, animation frames
// and blobs end with it), showing it loads the news again. The unread count
// stays as it was.
function newsScreenShown(shown) {
    var frame = $('#NewsFrame');
    if (!shown) {
        if (frame.attr('src') && frame.attr('src') !== 'about:blank')
            frame.attr('src', 'about:blank');
        return;
    }
    var app = settingsApp();
    if (app)
        showNewsPage(app.getNewsURL());
}

// The count of unread news items; the program gives it again when the news
// request that getNumUnreadNewsItems started has its answer.
function showUnreadNews(unread) {
    $('#NewsUnread').text(unread > 0 ? pageFormat('%@ unread', unread) : '');
}

function markNewsAsRead() {
    var app = settingsApp();
    if (app)
        app.markNewsRead();
    $('#NewsUnread').text('');
}

function openGameGuide() {
    var app = settingsApp();
    if (app)
        app.openExternalLink(app.getGameGuideURL());
}

// The account's password, changed by the service; the program tells the
// outcome in a notice.
function changePassword() {
    var app = settingsApp();
    var field = $('#NewAccountPassword');
    var password = String(field.val() || '');
    field.val('');
    if (!password) {
        locAlert('Type the new password first.');
        return;
    }
    if (app)
        app.setPassword(password);
}
