#pragma once

// The program's start-up, main loop and shutdown, shared by tarnwick and
// its test driver tarnwick-demo.

#include <cstdint>
#include <filesystem>

class PageHost;

struct ShellOptions {
    // The folder holding data/ and vellix/; the current folder when empty.
    std::filesystem::path root;
    // The page host; a recording host when null.
    PageHost* page = nullptr;
};

// The options' root made absolute (the current folder when empty).
std::filesystem::path shellRootFolder(const ShellOptions& options);

// Runs start-up in order, the main loop until the quit, then the shutdown;
// the process's exit code (0 after an orderly run, 1 when the main window,
// the view or the game data failed). Fatal problems end the
// process (fatalExit).
int runShell(const ShellOptions& options);

// Does units of the page's work until its client exists; more than 2000 ms
// on the millisecond clock (wrapping) is fatal ("UNKNOWN ERROR CREATING OSR
// HANDLER"). No work when it exists already.
void waitForPageClient(PageHost& page);

// The bound on the menu page's readiness after the main window was made:
// a page that has not said it loaded by then (its closeSplashScreen call)
// never will. Far above the 2000 ms its client gets to exist.
inline constexpr uint32_t cPageReadyMs = 60000;
// The millisecond clock less the time message boxes were up (the page
// could not say it was ready while one stood over the loop).
uint32_t pageReadinessClock();
// Fatal ("THE MENU PAGE DID NOT LOAD: " and what the page host knows of
// the failure) as soon as the page host knows the page failed, or when the
// page, saying nothing, is not ready cPageReadyMs after start on
// pageReadinessClock; nothing once it is ready and did not fail, and
// nothing while the program quits (one fatal error, one box).
void checkPageReady(const PageHost& page, uint32_t start);

// The desktop checks of start-up: not 4 bytes per pixel is fatal
// ("32BitDesktopRequired"); below 1280 by 680 the localised
// "ScreenResTooSmall" is logged and start-up goes on.
void checkDesktopColorDepth();
void checkScreenResolution();

// The text of the message box that tells that the data folder takes
// nothing (the store's writeFailed).
inline constexpr const char* cDataFolderUnwritableText =
    "Your settings cannot be saved: the game's data folder cannot be written.";
// Once per run, when the secure store found that its folder cannot be
// written: the message box says so, as soon as no other popup is up (one
// box never replaces another's text). The loop calls it every pass.
void tellUnwritableDataFolder();
