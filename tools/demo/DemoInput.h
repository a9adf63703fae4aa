#pragma once

// A person's input for the menu page of a tarnwick-demo run, pushed into
// SDL's queue, where the shell takes it as it takes the real mouse and
// keys: the window's focus, a left click at a page pixel, a key pressed and
// released (with its modifiers) and typed text.

#include <SDL.h>

#include <string>

void pushFocus();
void pushClick(int x, int y);
void pushKey(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers = KMOD_NONE);
// In pieces that fit an SDL text event, never splitting a character.
void pushText(const std::string& text);
