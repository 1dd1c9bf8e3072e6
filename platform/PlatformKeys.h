#pragma once
#include <SDL_keycode.h>

#include "PlatformTextEdit.h"

#include <string>

// Engine key codes are the web's keyCode numbers, the ones game scripts
// already test for: 8 backspace, 9 tab, 13 enter, 27 escape, 32 space,
// 33-36 page up, page down, end, home, 37-40 left, up, right, down,
// 45 insert, 46 delete, 48-57 digits, 65-90 letters, 112-123 F1-F12.
namespace PlatformKeys {

enum : int {
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
};

// The engine's own navigation codes, which pages move their focus by:
// the four directions, select (press the focused item) and back.
enum : int {
    NavUp = -1,
    NavDown = -2,
    NavLeft = -3,
    NavRight = -4,
    NavSelect = -5,
    NavBack = -6,
};

// The engine code of an SDL key, 0 for keys the engine has no code for.
int FromSdl(SDL_Keycode key);

// The navigation code a key also produces, 0 for none: the arrows their
// directions, Enter select, Escape back, Tab down (with Shift, up).
int NavFromSdl(SDL_Keycode key, bool shift);

// A key by the name input scripts use ("down", "select", "backspace", ...):
// its engine code and navigation code. False for an unknown name.
bool FromName(const std::string& name, int* code, int* nav);
// The names FromName knows, for messages.
std::string Names();

// The editing key of an engine key code (backspace, delete, left, right,
// home, end); false for any other code.
bool EditKey(int code, PlatformTextEdit::Key* key);

} // namespace PlatformKeys
