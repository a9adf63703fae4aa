#pragma once

// The main loop's pass, the orderly quit and the focus procedures.
//
// A pass draws a frame only when the engine says one is due and the frame
// has something new to show: the board's tick while the game view shows
// (its scene kept, not drawn, so that it can be compared with the last) or,
// while the game view is hidden, the end of a frame as the tick's would be
// (a board popped is taken off, what the engine let go of is freed),
// then the page's image, the board over it and the popups, the swap, all
// under the game lock and nothing else under it. A frame is drawn whole
// when the page brought a new picture, a popup came, went or changed, the
// game view came or went, or input or the window system asked for it;
// otherwise only where the board's scene drew something else than in the
// last frame (when the back buffer outlives the swap), and not at all when
// nothing changed, so an idle menu or a still board draws nothing. A window
// nobody sees (minimised, hidden in the tray) draws nothing; its board goes
// on ticking. Then, every pass, the platform callbacks, the audio update,
// the bridge's update and one unit of the page's work with the window's
// events. Between passes the loop rests until
// the next frame is due or, while the program has the focus, until the page
// or the windows have work; without the focus it wakes only for its frames,
// so "BackgroundFPSCap" paces all of its work. A window nobody sees has a
// frame when the board's next timer fires, and at least once every
// cMinimisedFrameSeconds; between them the loop rests until the bridge's
// next work is due or the page, the windows, the tray or a service worker
// wakes it.

#include <SDL.h>

#include <functional>

// The longest time between two frames of a window nobody sees.
inline constexpr double cMinimisedFrameSeconds = 1.0;

// One pass of the main loop (also called by jobs that want a frame drawn);
// frameDue draws the frame whether or not the engine says one is due.
void runFrameTick(bool frameDue = false);
// The rest between two passes of the main loop (see above); none when a
// frame is due already or events are queued.
void waitForNextPass();
// Called on every due frame, between its drawing and its swap, whether it
// was drawn or not (the test driver's steps and screenshots); empty for none.
void setBeforeSwapHandler(std::function<void()> handler);
// The next due frame is drawn, changed or not.
void requestRedraw();
// Draws the picture as it stands (the page, the board untouched, the
// popups) and swaps it onto the screen at once, outside the passes (a
// window that has just been shown, never black); nothing before the engine
// started.
void presentFrameNow();
// Whether the due frame being finished was drawn (inside the before-swap
// handler).
bool frameBeingDrawn();
// Frames drawn and swapped so far.
int drawnFrameCount();
// The pixels the due frames drew so far (a frame that changed in parts
// draws only those).
long long drawnPixelCount();
// Inside the before-swap handler of a frame that was not drawn: draws the
// picture on screen again (page, board as it stands, popups) into the back
// buffer, for a screenshot to read; nothing when the frame was drawn.
void redrawForReadback();

// The orderly quit: audio ended, the secure store saved, the page told its
// parent window closes and its loop quit, the tray icon removed, a quit
// event posted and the loop told to end after this pass.
void quitApplication();

// Focus lost: audio muted and the frame rate down to "BackgroundFPSCap"
// (10 when unset).
void onAppDeactivated();
// Focus back, unless minimised: audio resumed and 60 frames a second.
void onAppActivated();
// Ends the loop's rest between passes now; from any thread (a service
// worker whose result waits).
void wakeMainLoop();

// A window event: minimising is the shell's, the close request quits, focus
// changes are the shell's and the page host's, the rest go to the page host
// (which passes them on to the engine's view while the game view shows).
void handleWindowEvent(const SDL_Event& event);
