// The tutorial and challenge menus. The program sends a category's entries
// (addMenuEntryWithArt) when the page asks for them (requestPuzzleList);
// pressing a category's entry opens it, pressing a puzzle's entry starts the
// puzzle on the board. Texts are set as text, never as markup.
//
// Each request carries a ticket, and the program names the ticket before the
// entries that answer it (puzzleEntriesFollow): entries of a request the
// player has since left, for another category or screen, are dropped rather
// than filling the list now shown.

function puzzlesApp() { return (window.cef && window.cef.uiapp) ? window.cef.uiapp : null; }

var puzzleCatalogueLoaded = false;
// The screen whose list receives the entries: 'Tutorials' or 'Challenges'.
var puzzleMenuScreen = 'Tutorials';
// The ticket of the page's latest list request, and that of the request the
// entries now arriving answer (0: a request without a ticket, whose entries
// go to the list shown).
var puzzleListTicket = 0;
var puzzleReplyTicket = 0;

// Shows the tutorials' or the challenges' menu with the top category's
// entries.
function showPuzzleMenu(screen) {
  navigateTo(screen);
}

// Whenever a puzzle menu's screen is shown, by the page or by the program
// (a completion layer's way to the challenges), it lists the top category
// afresh.
function puzzleScreenShown(screen) {
  var uiapp = puzzlesApp();
  puzzleMenuScreen = screen;
  if (!uiapp) return;
  if (!puzzleCatalogueLoaded) {
    uiapp.initPuzzles();
    puzzleCatalogueLoaded = true;
  }
  var category = screen === 'Challenges' ? uiapp.getPuzzleChallengeCategory()
                                         : uiapp.getPuzzleTutorialCategory();
  requestPuzzleEntries(category, '');
}

// Opens a category in the shown menu: its list empties under the category's
// name and its entries are asked for under a new ticket.
function requestPuzzleEntries(category, name) {
  prepareForNewPuzzles(name);
  puzzleListTicket += 1;
  var uiapp = puzzlesApp();
  if (uiapp) uiapp.requestPuzzleList(category, puzzleListTicket);
}

// The entries that follow answer the request of this ticket.
function puzzleEntriesFollow(ticket) {
  puzzleReplyTicket = Number(ticket) || 0;
}

function puzzleReplyIsCurrent() {
  return puzzleReplyTicket === 0 || puzzleReplyTicket === puzzleListTicket;
}

function puzzleMenuList() { return $('#' + puzzleMenuScreen + 'Screen .PuzzleEntries'); }

// A category's entries follow: the list empties and shows the category's
// name (none for the top category). A category's name is its key in the
// catalogue and in the program's calls, shown in the strings table's text.
function prepareForNewPuzzles(name) {
  puzzleMenuList().empty();
  $('#' + puzzleMenuScreen + 'Screen .PuzzleCategoryName').text(name ? pageText(name) : '');
}

// The entry's look: its name, and the released image (the pressed one while
// pressed) when the layout has art. arts holds the pressed and released
// image names, or nothing.
function drawMenuEntry(entry, name, arts, onPress) {
  var shown = /^NavCategoryButton/.test(entry.attr('id')) ? pageText(name) : name;
  entry.empty().append($('<span class="PuzzleEntryName"></span>').text(shown));
  entry.off('click mousedown mouseup mouseleave').on('click', function () {
    onPress();
    // A puzzle on the board can be left as a game is.
    if (/^NavPuzzleButton/.test(entry.attr('id'))) {
      $('body').addClass('PuzzleRunning');
      $('#GameBackButton').show();
      $('#GameReloadButton').hide();
    }
  });
  if (arts.length < 2) {
    entry.css('background-image', '');
    return;
  }
  var image = function (file) { return 'url("tarnwick://UI/' + encodeURI(file) + '")'; };
  entry.addClass('WithArt').css('background-image', image(arts[1]));
  entry.on('mousedown', function () { entry.css('background-image', image(arts[0])); });
  entry.on('mouseup mouseleave', function () { entry.css('background-image', image(arts[1])); });
}

// The program left the puzzle's board for the menus (its completion layer's
// buttons, a script's way out): the board and its Back and Reload buttons
// go with it.
function leavePuzzleBoard() {
  $('body').removeClass('PuzzleRunning');
  if (typeof hideGameBoard === 'function') hideGameBoard();
  $('#GameBoard').hide();
}

// Back leaves the puzzle.
$(function () {
  $(document).on('click', '#GameBackButton', function () { $('body').removeClass('PuzzleRunning'); });
});

// addMenuEntryWithArt(id, name, [pressed, released,] onPress)
function addMenuEntryWithArt(id, name) {
  if (!puzzleReplyIsCurrent()) return;
  var rest = Array.prototype.slice.call(arguments, 2);
  var onPress = rest.pop();
  var entry = $('<li class="PuzzleEntry"></li>').attr('id', id);
  drawMenuEntry(entry, name, rest, onPress);
  puzzleMenuList().append(entry);
}

// The same arguments; only an entry the menu shows changes.
function updateMenuEntryWithArt(id, name) {
  var rest = Array.prototype.slice.call(arguments, 2);
  var onPress = rest.pop();
  var entry = $('.PuzzleEntry').filter(function () { return this.id === id; });
  if (entry.length)
    drawMenuEntry(entry.first(), name, rest, onPress);
}

// The screen shows when somebody is logged in, else the login screen.
function loginMagic(screen) {
  var uiapp = puzzlesApp();
  navigateTo(uiapp && uiapp.isLoggedIn() ? screen : 'LoginScreen');
}

// The board shows and the first tutorial starts.
function startFirstTutorial() {
  var uiapp = puzzlesApp();
  hideBoardElements();
  $('body').addClass('PuzzleRunning');
  $('#GameBoard').show();
  $('#GameBackButton').show();
  $('#GameReloadButton').hide();
  if (!uiapp) return;
  uiapp.showGameView();
  uiapp.launchFirstTutorial();
}
