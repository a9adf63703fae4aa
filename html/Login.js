// The login screen: the page functions the program calls around a login,
// and the form's buttons, which call the program through cef.uiapp.

function app() {
  return (window.cef && window.cef.uiapp) ? window.cef.uiapp : null;
}

function prepLocText() {}

function setUsername(name) { $('#account').val(name); }

function setPassword(password) { $('#password').val(password); }

// The page is ready: the login screen shows (firstTime: 1 for a new player).
function loadingFinished(firstTime) {
  $('#LoginMessage').text(firstTime ? pageText('Welcome! Log in or create an account.') : '');
  navigateTo('LoginScreen');
}

function setPageLoggedIn(loggedIn) {
  $('#NavButtons').toggleClass('LoggedIn', loggedIn);
  $('body').toggleClass('LoggedIn', loggedIn).toggleClass('LoggedOut', !loggedIn);
}

// The logged-in look: the user's name, no password left in a form.
function showLoggedIn(uiapp) {
  $('#password, #NewAccountPassword').val('');
  clearCreateAccountForm();
  $('#LoggedInName').text(uiapp ? uiapp.getCurrentUserNickname() : '');
  $('#LoginMessage').text('');
  setPageLoggedIn(true);
}

// Logged in: the games list shows and is asked for at once (the program's
// own poll would come only later). The page holds nobody's data here: the
// logout forgot it (a list already drawn for this login stays).
function loginSuccess() {
  var uiapp = app();
  showLoggedIn(uiapp);
  navigateTo('GamesListScreen');
  if (uiapp) uiapp.manualRequestGamesList();
}

// The screens a page started anew can show again, each with what draws its
// contents (the puzzle menus list theirs as they show). A team choice holds
// the moment's game and roster, and gives way to the games list.
var kScreensShownAgain = {
  GamesListScreen: null,
  CreateGameScreen: null,
  TutorialsScreen: null,
  ChallengesScreen: null,
  SettingsScreen: 'drawSettings',
  AppearanceScreen: 'drawAppearance',
  NewsScreen: 'drawNews',
  LeaderboardScreen: 'showLeaderboardScreen',
  FriendsScreen: 'showFriendsScreen'
};

// The program still holds its login while the page was started anew (its
// web process ended): the page shows the user's menus again on the screen
// it showed (screen: its id, as the page told the program) and asks for the
// list, without a new login.
function loginKept(screen) {
  var uiapp = app();
  showLoggedIn(uiapp);
  if (!kScreensShownAgain.hasOwnProperty(screen)) screen = 'GamesListScreen';
  navigateTo(screen);
  var draw = kScreensShownAgain[screen];
  if (draw && typeof window[draw] === 'function') window[draw]();
  if (uiapp) uiapp.manualRequestGamesList();
}

function loginFailed(code) {
  setPageLoggedIn(false);
  $('#LoginMessage').text(code === 1 ? pageText('Wrong user name or password.')
                                     : pageFormat('Login failed (%@).', code));
  navigateTo('LoginScreen');
}

// Forgets everything the page showed of the user who was logged in: the
// games list, the board, the chat, the team and game forms, the social and
// appearance screens. The next user sees none of it.
function forgetUserData() {
  $('#GamesList').empty();
  if (typeof gamesListCurrentId !== 'undefined') gamesListCurrentId = '';
  $('#GameBoard').hide();
  $('#GameBackButton, #GameReloadButton').hide();
  $('.BoardOverlay').hide();
  $('#ChatText').empty();
  $('#ChatPlayers').hide().children().empty();
  $('#ChatInput').val('');
  $('#ChatInput').prop('disabled', true);
  $('body').removeClass('PuzzleRunning');
  $('#CreateGameOpponentName').val('');
  $('#TeamSelectRoster, #TeamSelectTitle, #TeamSelectPlayer1, #TeamSelectPlayer2').empty();
  $('#TeamSelectCreateGame').hide();
  $('#LoggedInName').text('');
  $('#password, #NewAccountPassword').val('');
  clearCreateAccountForm();
  $('#HomeColors, #AwayColors, #AvatarPacks').empty();
  $('#LocalAvatar').removeAttr('src');
  $('#LocalAvatarColor').removeClass('Drawn');
  $('#LeaderboardSlots, #FriendsList').empty();
  $('#PageNotice').hide();
}

function logoutSuccess() {
  var uiapp = app();
  if (uiapp) uiapp.enableGamesList(false);
  setPageLoggedIn(false);
  forgetUserData();
  navigateTo('LoginScreen');
}

// The service ended the login (the account logged in again on this
// computer, or logged out there): as a logout, and the login form says why;
// turnKept: a turn the service refused for it waits for the next login.
function loginEnded(turnKept) {
  logoutSuccess();
  $('#LoginMessage').text(pageText(turnKept === true
      ? 'Your login has ended. Log in again to send this turn.'
      : 'Your login has ended. Please log in again.'));
}

function logoutFailed() { locAlert('Logout failed.'); }

// The form's buttons.
function doLogin() {
  var uiapp = app();
  if (uiapp) uiapp.loginButton($('#account').val(), $('#password').val());
}

// The create-account form goes with the login form: nothing of one person's
// account is left in it for the next.
function clearCreateAccountForm() {
  $('#NewEmail, #NewNickname, #NewPassword').val('');
  $('#CreateMessage').text('');
}

// Why the service did not create the account, by the code createAccount
// answers: the strings table's text (the program's language).
var kCreateAccountRefusals = {
  2: 'CreateAccountInvalidEmail',
  3: 'CreateAccountInvalidPassword',
  4: 'CreateAccountInvalidNickname',
  5: 'CreateAccountNicknameTaken',
  6: 'CreateAccountEmailTaken',
  99: 'CreateAccountNoService'
};

function createAccountRefusal(uiapp, code) {
  var key = kCreateAccountRefusals.hasOwnProperty(code) ? kCreateAccountRefusals[code]
                                                         : 'CreateAccountFailed';
  return uiapp.locString(key);
}

function doCreateAccount() {
  var uiapp = app();
  if (!uiapp) return;
  $('#CreateMessage').text('');
  var code = uiapp.createAccount($('#NewEmail').val(), $('#NewNickname').val(),
                                 $('#NewPassword').val());
  if (code !== undefined && code !== null && code !== 0)
    $('#CreateMessage').text(createAccountRefusal(uiapp, code));
}

function doResetPassword() {
  var uiapp = app();
  if (uiapp) uiapp.resetPassword($('#account').val());
  $('#LoginMessage').text(pageText('If the account exists, a reset mail is on its way.'));
}

function doLogout() {
  var uiapp = app();
  if (uiapp) uiapp.logoutButton('', '');
}

// Enter in either field of the login form logs in, as its button does.
function loginOnEnter(event) {
  if (event.key !== 'Enter' && event.which !== 13) return;
  event.preventDefault();
  doLogin();
}

// On load the page asks for the game data, tries the stored key, and lets
// the splash go, once every file of the page has set its part up: the ready
// handlers run one after another, each in a task of its own, and a page
// started anew is filled with the board's buttons and the chat's lines,
// which the game view's file makes and the chat's file empties.
$(function () {
  $('#account, #password').on('keydown', loginOnEnter);
  var uiapp = app();
  if (!uiapp) return;
  setTimeout(function () {
    uiapp.prepLaunch();
    uiapp.autoLogin();
    uiapp.closeSplashScreen();
  }, 0);
});
