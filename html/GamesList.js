// The games list screen. The program rebuilds the list whole: the create
// entry first, then each section's title and its games' entries, then the
// style call, which ends the rebuild: an entry not sent again since the
// create entry goes then. An entry sent again replaces the one of its game,
// so a create entry on its own (after a matchmaking result) keeps the list
// as it is. Every text is put in as text, never as markup.

// The sections in the order the program sends them, by the local player's
// state in the game (MyTurn 1, OpponentsTurn 2, NotActive 3, NotInGame 0).
// MyTurn's title is the program's (#YourTurnText); the others are keys of
// the strings table.
var gamesListSections = [
    {state : 1, title : ''}, {state : 2, title : "Opponent's turn"},
    {state : 3, title : 'Finished games'}, {state : 0, title : 'Other games'}
];

// The game shown on the board, whose entry is marked; '' for none.
var gamesListCurrentId = '';

function gamesListApp() { return (window.cef && window.cef.uiapp) ? window.cef.uiapp : null; }

function gamesListSection(state) { return $('#GamesSection' + state); }

function gamesListEntry(gameId) {
    return $('#GamesList .GameEntry')
        .filter(function() { return $(this).attr('data-game') === String(gameId); });
}

// Starts the list again: the entry that creates a game and the four
// sections, each hidden until it holds a game, made when missing; the
// entries listed so far are kept until the rebuild ends.
function addCreateEntry() {
    var list = $('#GamesList');
    $('#GamesList .GameEntry').addClass('Stale');
    if (list.children('.CreateEntry').length && list.children('.GamesSection').length === 4)
        return;
    list.empty();
    $('<li class="CreateEntry"></li>')
        .text(pageText('Create a new game'))
        .on('click',
            function() {
                if (typeof showCreateGame === 'function')
                    showCreateGame();
            })
        .appendTo(list);
    gamesListSections.forEach(function(section) {
        var item = $('<li class="GamesSection"></li>')
                       .attr('id', 'GamesSection' + section.state)
                       .attr('data-state', section.state)
                       .hide();
        var title = $('<div class="SectionTitle"></div>')
                        .text(section.title ? pageText(section.title) : '');
        if (section.state === 1)
            title.attr('id', 'YourTurnText');
        item.append(title).append('<ul class="SectionEntries"></ul>').appendTo(list);
    });
}

// The end of a rebuild: the games not sent again go, and a section left
// empty hides.
function dropStaleGameEntries() {
    $('#GamesList .GameEntry.Stale').remove();
    $('#GamesList .GamesSection').each(function() {
        $(this).toggle($(this).find('.GameEntry').length > 0);
    });
}

// The layout mode's look: the body carries "LayoutMode<n>". The program
// sends it last in a rebuild of the games list.
function overrideStyleByLayoutType() {
    dropStaleGameEntries();
    var uiapp = gamesListApp();
    var mode = uiapp ? uiapp.getLayoutMode() : undefined;
    $('body').removeClass('LayoutMode0 LayoutMode1 LayoutMode2');
    if (mode !== undefined && mode !== null)
        $('body').addClass('LayoutMode' + mode);
}

// The next entry of this game is the current one.
function selectGameIfNotActive(gameId) {
    if (gamesListCurrentId !== String(gameId))
        showCurrentGameEntryByGameID(gameId);
}

// The game marked is the one the board shows: the board and its Back and
// Reload buttons show, and a team screen left open for the game gives way to the
// games list.
function showCurrentGameEntryByGameID(gameId) {
    gamesListCurrentId = String(gameId);
    $('body').removeClass('PuzzleRunning');
    $('#GamesList .GameEntry').removeClass('Current');
    gamesListEntry(gameId).addClass('Current');
    if ($('#TeamSelectScreen, #TeamDetailsScreen').is(':visible'))
        navigateTo('GamesList');
    var shown = $('#GameBoard').is(':visible') && $('#GameBackButton').is(':visible');
    $('#GameBoard').show();
    $('#GameBackButton, #GameReloadButton').show();
    var uiapp = gamesListApp();
    if (uiapp && !shown)
        uiapp.showGameView();
}

// An image of the data folder; one that is missing (a colour layer the
// avatar lacks) leaves no mark.
function gamesListImage(className, path) {
    return $('<img alt="">').addClass(className).on('error', function() {
                                                    $(this).hide();
                                                }).attr('src', 'tarnwick://data/' + path);
}

// One game's entry in the section of its state; clicking it opens the game.
function addGameEntry(gameId, opponentName, avatar, avatarColorImage, state, lastMoveText,
                      createdText, localEmblem, opponentEmblem, unused, localIsSecond,
                      opponentColor, newChatCount) {
    var id = String(gameId);
    var entry = $('<li class="GameEntry"></li>')
                    .attr('data-game', id)
                    .attr('data-second', localIsSecond ? '1' : '0')
                    .attr('data-color', opponentColor);
    // The opponent is the game's first player when the local one is second.
    var portrait = showPlayerColor($('<span class="EntryPortrait"></span>'), localIsSecond == 1,
                                   opponentColor);
    portrait.append(gamesListImage('EntryAvatar', avatar))
        .append(avatarColorLayer('EntryAvatarColor', avatarColorImage,
                                 portrait.attr('data-color-value')));
    var emblems = $('<span class="EntryEmblems"></span>')
                      .append(gamesListImage('EntryEmblem LocalEmblem', localEmblem))
                      .append(gamesListImage('EntryEmblem OpponentEmblem', opponentEmblem));
    var texts = $('<span class="EntryTexts"></span>')
                    .append($('<span class="EntryName"></span>').text(opponentName))
                    .append($('<span class="EntryLastMove"></span>').text(lastMoveText))
                    .append($('<span class="EntryCreated"></span>').text(createdText));
    var unread = $('<span class="EntryUnread"></span>').text(newChatCount);
    if (!(newChatCount > 0))
        unread.hide();
    entry.append(portrait, texts, emblems, unread);
    if (id === gamesListCurrentId)
        entry.addClass('Current');
    entry.on('click', function() {
        var uiapp = gamesListApp();
        if (uiapp)
            uiapp.selectGame(id, true);
    });

    var old = gamesListEntry(id);
    var section = gamesListSection(state);
    if (old.length && old.closest('.GamesSection').is(section)) {
        old.first().replaceWith(entry);
    } else {
        old.remove();
        section.find('.SectionEntries').append(entry);
    }
    section.show();
}

// The program's time texts of a listed game as they read now; nothing for a
// game without an entry.
function setGameEntryTimes(gameId, lastMoveText, createdText) {
    var entry = gamesListEntry(gameId);
    entry.find('.EntryLastMove').text(lastMoveText);
    entry.find('.EntryCreated').text(createdText);
}

// The page forgets the game: its entry goes, and it is no longer current.
// The game on the board (deleted, declined) closes with its chat: the list
// shows.
function purgeGameFromAll(gameId) {
    var entry = gamesListEntry(gameId);
    var section = entry.closest('.GamesSection');
    entry.remove();
    if (section.length && section.find('.GameEntry').length === 0)
        section.hide();
    if (gamesListCurrentId === String(gameId))
        gamesListCurrentId = '';
    var uiapp = gamesListApp();
    var shown = uiapp ? String(uiapp.getCurrentGame()) : '0';
    if (shown === String(gameId)) {
        clearChat();
        closeGameBoard();
    }
}

// The puzzle menus' button of the puzzle on the board is marked.
function showCurrentPuzzleEntry(buttonId) {
    $('.PuzzleEntry').removeClass('Current');
    $('#' + buttonId).addClass('Current');
}
