#pragma once

// The main window's place in the desktop's window lists while it is hidden
// in the tray. On X11 a window the window manager had iconified is unmapped
// already, so hiding it maps nothing off and it would stay listed (and on
// the taskbar) as an iconified window: it is withdrawn as well, and marked
// to skip the taskbar until it is shown again. Other video drivers: nothing.

struct SDL_Window;

// After the window was hidden: withdrawn, and skipping the taskbar.
void withdrawFromTaskbar(SDL_Window* window);
// Before the window is shown again: back on the taskbar.
void returnToTaskbar(SDL_Window* window);
