// Page functions the program calls (statements run in this page), and the
// page's own behaviour. The program reaches the page only through these.

// Places a panel: pixels from the page's top-left corner.
function positionElement(id, left, top, width, height) {
  $('#' + id).css({ position: 'absolute', left: left + 'px', top: top + 'px',
                    width: width + 'px', height: height + 'px' });
}

// The board's size inside its container.
function setBoardSize(width, height) {
  $('#GameBoard').css({ width: width + 'px', height: height + 'px' });
}

function layoutApp() { return (window.cef && window.cef.uiapp) ? window.cef.uiapp : null; }

// The page's own fixed texts come from the program's strings table, in its
// language: the text of a key written as the English text (the key itself
// where the table has none, or without the program). Names, chat lines,
// dates and news are shown as they come.
function pageText(key) {
  var uiapp = layoutApp();
  var text = uiapp ? uiapp.locString(String(key)) : undefined;
  return text === undefined || text === null ? String(key) : String(text);
}

// The text of a key with "%@" standing for a value.
function pageFormat(key, value) {
  return pageText(key).replace('%@', String(value));
}

// The fixed texts written into the page's markup: an element marked
// "data-loc" shows the text of the key it was written with (kept in the
// mark), one marked "data-loc-placeholder" its placeholder's.
function localizePageTexts(root) {
  $(root).find('[data-loc]').each(function () {
    var element = $(this);
    var key = element.attr('data-loc') || element.text();
    element.attr('data-loc', key).text(pageText(key));
  });
  $(root).find('[data-loc-placeholder]').each(function () {
    var element = $(this);
    var key = element.attr('data-loc-placeholder') || element.attr('placeholder');
    element.attr('data-loc-placeholder', key).attr('placeholder', pageText(key));
  });
}

// Whether somebody is logged in, as the page last heard.
function pageLoggedIn() { return $('body').hasClass('LoggedIn'); }

// Shows one screen of the menu and hides the others. The program names a
// screen without its "Screen" ending ('GamesList'); both forms are taken,
// and naming a part of a screen shows the screen that holds it. "Home" is
// the games list once logged in, else the login form. The program keeps the
// games list fresh while it shows; a puzzle menu fills its list as it shows.
function navigateTo(screen) {
  if (screen === 'Home') screen = pageLoggedIn() ? 'GamesListScreen' : 'LoginScreen';
  var target = $('#' + screen + 'Screen');
  if (!target.length) target = $('#' + screen);
  if (!target.length) target = $(pageLoggedIn() ? '#GamesListScreen' : '#LoginScreen');
  $('.Screen').hide();
  target.show().closest('.Screen').show();
  var shown = target.closest('.Screen').attr('id');
  // The news runs only while its screen shows.
  if (typeof newsScreenShown === 'function') newsScreenShown(shown === 'NewsScreen');
  if ((shown === 'TutorialsScreen' || shown === 'ChallengesScreen') &&
      typeof puzzleScreenShown === 'function')
    puzzleScreenShown(shown.replace(/Screen$/, ''));
  // The program keeps the screen shown, for a page started anew.
  var uiapp = layoutApp();
  if (uiapp && pageLoggedIn())
    uiapp.enableGamesList($('#GamesListScreen').is(':visible'), shown || '');
}

// A player's colour as a style value: a game's first player takes the
// colour of its index in the home list, the other the away list's.
function playerColorStyle(first, index) {
  var uiapp = layoutApp();
  var color = uiapp ? uiapp.getColorString(!!first, Number(index) || 0) : undefined;
  return color === undefined || color === null ? '' : String(color).replace(/;$/, '');
}

// Marks an element with a player's colour (its class, and the colour as
// the border and a tint behind it).
function showPlayerColor(element, first, index) {
  var color = playerColorStyle(first, index);
  element.removeClass(function (i, names) {
    return (names.match(/\bPlayerColor\d+/g) || []).join(' ');
  }).addClass('PlayerColor' + index).css('border-color', color).attr('data-color-value', color);
  return element;
}

// Whether avatars show their colour layer: the appearance screen's switch,
// kept by the program for everyone who logs in here. The page marks its
// body (on load and when the switch is drawn); the layers follow.
function showAvatarColorLayers() {
  var uiapp = layoutApp();
  $('body').toggleClass('AvatarLayersOn', !!uiapp && uiapp.getAvatarColorize() === true);
}

// An avatar's colour layer in a player's colour (a style value): the white
// of the layer's image takes the colour as the board tints it (multiplied),
// on a canvas laid over the avatar. It shows once drawn and while the switch
// is on; an avatar without a layer (its image does not load) or a player
// without a colour leaves no mark.
function avatarColorLayer(className, path, color) {
  var canvas = $('<canvas></canvas>').addClass('AvatarColorLayer ' + className)
                   .attr('data-layer', path || '').attr('data-color-value', color || '');
  if (!path || !color) return canvas;
  var image = new Image();
  image.onload = function () {
    var surface = canvas[0];
    surface.width = image.naturalWidth;
    surface.height = image.naturalHeight;
    var drawing = surface.getContext('2d');
    drawing.drawImage(image, 0, 0);
    drawing.globalCompositeOperation = 'multiply';
    drawing.fillStyle = color;
    drawing.fillRect(0, 0, surface.width, surface.height);
    drawing.globalCompositeOperation = 'destination-in';
    drawing.drawImage(image, 0, 0);
    canvas.addClass('Drawn');
  };
  image.src = 'tarnwick://data/' + encodeURI(path);
  return canvas;
}

// An in-page notice; pages never open the browser's own dialogs.
// The page's texts for the keys native code passes to locAlert; any other
// text shows as it is. Either is looked up in the strings table.
var kNoticeTexts = {
  ProgressHUDTimeout: 'The server did not answer in time. Please try again.',
  ProtocolVersionOld: 'This version of Tarnwick is too old for the server. Please update it.',
  SteamFriendNotPlayingTW: 'That friend does not play Tarnwick yet.',
  LinkNotOpened: 'No web browser could open the page. Please install one, or open the address yourself.'
};

function locAlert(text) {
  $('#PageNoticeText').text(pageText(kNoticeTexts.hasOwnProperty(text) ? kNoticeTexts[text] : text));
  $('#PageNotice').show();
}

// Hides what the page draws over and around the board.
function hideBoardElements() {
  $('#boardContainer').children().not('#GameBoard').hide();
}

function hideBoardOverlays() {
  $('.BoardOverlay').hide();
}

// Nobody is logged in when the page loads.
$(function () {
  localizePageTexts(document);
  $('body').addClass('LoggedOut');
  if (typeof overrideStyleByLayoutType === 'function') overrideStyleByLayoutType();
  navigateTo('LoginScreen');
  showAvatarColorLayers();
});
