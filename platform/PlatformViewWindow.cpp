#include "PlatformViewWindow.h"

#include <SDL.h>

#include "PlatformKeys.h"
#include "PlatformWindow.h"

PlatformViewWindow::~PlatformViewWindow() {
    Close();
}

void PlatformViewWindow::Close() {
    held_ = false;
    if (!window_) return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    // The keyboard goes back to the game: without a window manager nobody
    // else gives it back, and X would leave it with no window at all.
    if (parent_) SDL_SetWindowInputFocus(parent_->Handle());
}

uint32_t PlatformViewWindow::WindowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

bool PlatformViewWindow::Show(const std::string& title, int w, int h, const std::vector<uint32_t>& pixels) {
    if (w < 1 || h < 1 || pixels.size() != size_t(w) * size_t(h)) return false;
    if (window_ && (w != w_ || h != h_)) Close();
    if (!window_) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
        // A plain surface, as the dialog windows have (no second GL context).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Over the game's window, wherever it was moved or however large.
        int x = int(SDL_WINDOWPOS_CENTERED), y = int(SDL_WINDOWPOS_CENTERED);
        if (parent_) parent_->CentreOver(w, h, &x, &y);
        window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_SHOWN);
        if (!window_) return false;
        placed_ = false;
        if (parent_) SDL_SetWindowModalFor(window_, parent_->Handle());
        SDL_RaiseWindow(window_);
    }
    w_ = w, h_ = h;
    pixels_ = pixels;
    Paint();
    return true;
}

void PlatformViewWindow::Paint() {
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s) return;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), w_, h_, 32, w_ * 4, SDL_PIXELFORMAT_RGB888);
    if (picture) {
        SDL_BlitSurface(picture, nullptr, s, nullptr);
        SDL_FreeSurface(picture);
    }
    SDL_UpdateWindowSurface(window_);
}

bool PlatformViewWindow::TakeEvent(const SDL_Event& e) {
    if (!window_) return false;
    const uint32_t mine = WindowId();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.windowID != mine) return false;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (listener_.key) listener_.key(PlatformKeys::Escape);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
            // Placed by its contents once the manager's frame is known: at
            // the first event of the window that finds it.
            if (!placed_ && parent_) placed_ = parent_->PlaceOver(window_);
            Paint();
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED && !placed_ && parent_) {
            placed_ = parent_->PlaceOver(window_);
        }
        return true;
    case SDL_KEYDOWN:
        if (listener_.key && !e.key.repeat) {
            const int key = PlatformKeys::FromSdl(e.key.keysym.sym);
            if (key) listener_.key(key);
        }
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == mine && e.button.button == SDL_BUTTON_LEFT) {
            held_ = true;
            if (listener_.pointer) listener_.pointer(0, e.button.x, e.button.y);
        }
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.windowID == mine && held_ && listener_.pointer) listener_.pointer(1, e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == mine && e.button.button == SDL_BUTTON_LEFT && held_) {
            held_ = false;
            if (listener_.pointer) listener_.pointer(2, e.button.x, e.button.y);
        }
        return true;
    case SDL_TEXTINPUT:
        if (listener_.text) listener_.text(e.text.text);
        return true;
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_MOUSEWHEEL:
        return true; // modal: nothing reaches the program's window
    default:
        return false;
    }
}
