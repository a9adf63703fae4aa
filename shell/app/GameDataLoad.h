#pragma once

// The one-time load of the game data, asked for by the menu page when its
// login page is ready (prepLaunch), and the filling of that page.

#include <string>

// The game server's base address: $TARNWICK_SERVER_URL when set and not
// empty, else the loopback server "http://127.0.0.1:8787/". The news and
// the other two bases are the same server.
std::string serverBaseUrl();

// The text the player gets once the menu page was started again.
inline constexpr const char* cPageRestartedText = "The menus stopped and were started again.";
// The text the player gets once, when the menus were started again without
// the news, which stopped them again soon after the last start.
inline constexpr const char* cNewsOffText =
    "The menus stopped again soon after they were started, and were started again without the "
    "news.";
// The texts the player gets once the menus were started again without the
// news, which had kept them from answering, or had taken too much memory.
inline constexpr const char* cNewsHungText =
    "The news stopped the menus from answering. They were started again without the news.";
inline constexpr const char* cNewsMemoryText =
    "The news took too much memory and stopped the menus. They were started again without the "
    "news.";
// The text the player gets when the menus, started without the news, stopped
// again soon after: they are not started again.
inline constexpr const char* cPageStoppedText =
    "The menus stopped again and were not started again. Quit and start the game again.";

// The first call of the run loads the game data (initGame) and fills the
// login page; later calls do nothing, except the first after the page was
// started again (pageRestarted), which fills the new page (the game data
// stay loaded), gives it back the login the client holds with the screen it
// showed and the game view of the game on the board, and tells the player.
void prepLaunch();
// The menu page's process ended and the page is loading anew: its next
// prepLaunch fills it again (while the client holds its login, the page's
// autoLogin makes no new one).
void pageRestarted();
// As pageRestarted, for a page that stopped again soon after it was started
// again, or that the news stopped: the news is off (gNewsOff) and the
// refill tells the player the text given instead.
void pageRestartedWithoutNews(const char* text = cNewsOffText);
// The login page's statements after the load: the panels and background of
// the layout mode, the localised texts, the stored user name and password
// (escaped), the first-time flag and, with "ShowBuildVersion", the build
// version.
void fillLoginPage(int layoutMode);
// The page's panels placed for a layout mode.
void positionPageElements(int layoutMode);
// initGameSystems and postInitGame; after a failed load the "Fatal Error"
// box with the localised "Game Data Corrupt" text, then the quit.
void initGame();
// Every loader in order; a failing one prints its line and sets
// gGameInitFailed, and the later ones still run.
void initGameSystems();
// The frame-rate display, the service's base addresses, the device id and
// the reset of the achievements ("ResetAchievements").
void postInitGame();
// True for a first-time player ("ForceFirstTimeUser", or no stored
// "EverPlayedGame" and no finished game in the list; such a game stores it).
bool checkEverPlayedGame();
// The statement that sets the page's background image for a layout mode;
// empty for mode 0.
std::string backgroundStatement(int layoutMode);
