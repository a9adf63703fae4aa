#pragma once

// The shell's own popups, drawn in the main window over the page and, when
// the game view shows, the board: the message box (a text, an OK button and
// a close button) and the progress overlay (a text while a job runs). Both
// sit centred over the board's rectangle at the size of their background
// art; while one is up it takes all of the window's input. Main thread
// only.

#include "shell/desktop/LayoutModes.h"

#include <SDL.h>

#include <functional>
#include <string>

namespace cocos2d {
class CCNode;
}

// The popups' art (data folder, "-hd" twins at the window's pixels).
inline constexpr const char* cPopupBackgroundArt = "interface/Popup_Background.png";
inline constexpr const char* cPopupOkArt = "interface/Popup_OK.png";
inline constexpr const char* cPopupOkPressedArt = "interface/Popup_OK_Pressed.png";
inline constexpr const char* cPopupCloseArt = "interface/Popup_Close.png";
inline constexpr const char* cPopupCloseHotArt = "interface/Popup_Close_Hot.png";
inline constexpr const char* cPopupButtonSound = "sound/Generic_Push_Button.mp3";

// Where a popup lies, in the main window's client pixels: the popup, and
// its OK and close buttons (the close button overhangs the top right corner
// and only its part inside the popup takes clicks). All empty for none.
struct PopupGeometry {
    LayoutRect window;
    LayoutRect ok;
    LayoutRect close;
};
// The geometry of a popup of that size over the layout mode's board:
// centred, halves rounded toward zero, but kept cPopupWindowMargin inside
// the layout's window when it is taller than the board; the buttons at
// their art's sizes.
PopupGeometry popupGeometry(int mode, int width, int height, int okWidth, int okHeight,
                            int closeWidth, int closeHeight);
// The geometry of the popup that is up (the art's sizes read from the data
// folder; missing art counts as 0 x 0).
const PopupGeometry& currentPopupGeometry();

// What the popups keep between calls, in one object of the shell's
// (popupState()); the functions below read and change it, resetPopups puts
// it back as the run starts.
struct PopupState {
    // The text both popups show; callers set it before showErrorPopup.
    std::string text;
    // Set while a popup is up.
    bool shown = false;
    // The message box's buttons: the close button lit, the OK button held.
    bool closeButtonHot = false;
    bool okButtonPressed = false;
    bool messageBoxUp = false;
    bool progressHudUp = false;
    PopupGeometry geometry;
    // Each popup's text as it was when the popup came up.
    std::string messageText;
    std::string hudText;
    // The labels of a popup, built once per message: its text's pair and,
    // for the message box, the OK button's pair. Each node is retained and
    // moved from one frame's layer to the next.
    struct Labels {
        std::string key; // the text, where and how large they were built
        cocos2d::CCNode* text = nullptr;
        cocos2d::CCNode* ok = nullptr;
        bool cut = false; // the text is taller than its band
    };
    Labels messageLabels;
    Labels hudLabels;
    int labelBuilds = 0;
    // The key states the keyboard hook tracks.
    bool tabDown = false;
    bool leftShiftDown = false;
    bool rightShiftDown = false;
    // Whether the main window has the keyboard focus, by its focus events.
    bool windowFocused = true;
};
PopupState& popupState();

// A popup's text: the header font at this many window pixels.
inline constexpr float cPopupTextPixels = 40.0f;
// The least room a popup grown to its text leaves above and below it in
// the main window.
inline constexpr int cPopupWindowMargin = 10;
// The height of a popup whose text is textHeight pixels high: the art's,
// grown until the text fits above the OK button, but never taller than the
// layout's window less its margins (what does not fit then is cut).
int popupHeightForText(int mode, int artHeight, int okHeight, int textHeight);
// Where a popup's text may draw: from 15 pixels below its top to 4 above
// its OK button, 13 pixels in from its left and 17 from its right.
LayoutRect popupTextBand(const PopupGeometry& g);

// Whether the message box or the progress overlay is up.
bool messageBoxShown();
bool progressHudShown();

// Shows the state's text in the message box, replacing one that is up (which
// closes with the button sound). The box is the background art's size, or
// taller (the art stretched) for a text that does not fit it.
void showErrorPopup();
// Sets the state's text and shows it.
void showErrorPopup(const std::string& text);
// Closes the message box: the popup flags cleared and the button sound
// played (also with no box up).
void closePopup();

// A window event while a popup is up: the popup's mouse and key handling.
// True when the popup took the event (every mouse, key and text event while
// one is up); window events and the quit are never taken.
bool handlePopupEvent(const SDL_Event& event);
// The key rules of a popup: Return and Escape close the message box on key
// down while the main window has focus and is not minimised, Alt+F4 closes
// it and quits; Tab and the Shift keys are tracked. False when the event is
// swallowed (Shift+Tab), true when it passes on.
bool popupKeyboardHook(const SDL_KeyboardEvent& key);

// Draws the popups that are up over the frame (after the board, before the
// swap), inside the scissor box when the scissor test is on; nothing
// without a view.
void paintPopups();

// Runs job and then completion with its result, both on this thread. With
// the option "useProgressHUD" set, the progress overlay shows text while the
// job runs: one frame is drawn before it (the only drawing until it ends)
// and the overlay goes after it.
void runWithProgressHUD(const std::string& text, const std::function<int()>& job,
                        const std::function<void(int)>& completion);

// Shows the progress overlay with text whatever the option says, draws one
// frame, runs job on this thread, then takes the overlay down.
void runUnderProgressHUD(const std::string& text, const std::function<void()>& job);

// A popup draws at most this many UTF-16 units of its text.
inline constexpr size_t cPopupTextUnits = 256;
// What a popup draws of a text: its first cPopupTextUnits UTF-16 units,
// never splitting a character.
std::string popupDrawnText(const std::string& text);
// How many times the popups' labels were built (once per message; tests).
int popupLabelBuilds();

// Drops both popups without sound (shutdown and tests).
void resetPopups();
