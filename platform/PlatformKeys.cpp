/*
 * Translates keys between three vocabularies: SDL key codes from the window, engine codes with
 * their navigation codes, and the names used in input scripts. FromSdl and NavFromSdl look at the
 * same SDL key separately, so one press can carry both codes. FromName gets both from one table,
 * and EditKey maps engine codes on to text editing keys. A result of 0 means the key has no such
 * code.
 */
#include "PlatformKeys.h"

namespace PlatformKeys {

int FromSdl(SDL_Keycode key) {
    // SDL numbers letters, digits and F1 to F12 in unbroken runs, so an offset is enough: SDLK_c
    // gives 'A' + 2, which is 'C', and SDLK_F5 gives 112 + 4 = 116.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE:
        return Backspace;
    case SDLK_TAB:
        return Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Enter;
    case SDLK_ESCAPE:
        return Escape;
    case SDLK_SPACE:
        return Space;
    case SDLK_PAGEUP:
        return PageUp;
    case SDLK_PAGEDOWN:
        return PageDown;
    case SDLK_END:
        return End;
    case SDLK_HOME:
        return Home;
    case SDLK_LEFT:
        return Left;
    case SDLK_UP:
        return Up;
    case SDLK_RIGHT:
        return Right;
    case SDLK_DOWN:
        return Down;
    case SDLK_INSERT:
        return Insert;
    case SDLK_DELETE:
        return Delete;
    default:
        // PlatformInput::Translate drops a key with code 0, so a key not listed here does not
        // reach the engine as a key event.
        return 0;
    }
}

} // namespace PlatformKeys

namespace PlatformKeys {

int NavFromSdl(SDL_Keycode key, bool shift) {
    switch (key) {
    case SDLK_UP:
        return NavUp;
    case SDLK_DOWN:
        return NavDown;
    case SDLK_LEFT:
        return NavLeft;
    case SDLK_RIGHT:
        return NavRight;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return NavSelect;
    case SDLK_ESCAPE:
        return NavBack;
    case SDLK_TAB:
        // Tab steps through a page like the down arrow, and with Shift held like the up arrow.
        return shift ? NavUp : NavDown;
    default:
        // No navigation code does not stop the key: Translate still sends it under its engine
        // code.
        return 0;
    }
}

namespace {

struct Named {
    const char* name;
    int code;
    int nav;
};

// "select" and "back" are Enter and Escape by what they do for pages.
const Named kNames[] = {
    {"up", Up, NavUp},           {"down", Down, NavDown},        {"left", Left, NavLeft},
    {"right", Right, NavRight},  {"select", Enter, NavSelect},   {"enter", Enter, NavSelect},
    {"back", Escape, NavBack},   {"escape", Escape, NavBack},    {"tab", Tab, NavDown},
    {"backspace", Backspace, 0}, {"delete", Delete, 0},          {"home", Home, 0},
    {"end", End, 0},             {"space", Space, 0},
};

} // namespace

// The match is exact, so "Up" is not found. code and nav are written only on a match; otherwise
// they keep what the caller put there.
bool FromName(const std::string& name, int* code, int* nav) {
    for (const Named& n : kNames)
        if (name == n.name) {
            *code = n.code;
            *nav = n.nav;
            return true;
        }
    return false;
}

// Built from the table FromName searches, so a name added there also shows up in the script's "bad
// key code" message.
std::string Names() {
    std::string out;
    for (const Named& n : kNames)
        out += (out.empty() ? "" : ", ") + std::string(n.name);
    return out;
}

// Takes engine codes, not SDL ones. Up, Down and Enter are among those that give false, and then
// *key is left untouched.
bool EditKey(int code, PlatformTextEdit::Key* key) {
    switch (code) {
    case Backspace:
        *key = PlatformTextEdit::kBackspace;
        return true;
    case Delete:
        *key = PlatformTextEdit::kDelete;
        return true;
    case Left:
        *key = PlatformTextEdit::kLeft;
        return true;
    case Right:
        *key = PlatformTextEdit::kRight;
        return true;
    case Home:
        *key = PlatformTextEdit::kHome;
        return true;
    case End:
        *key = PlatformTextEdit::kEnd;
        return true;
    default:
        return false;
    }
}

} // namespace PlatformKeys
