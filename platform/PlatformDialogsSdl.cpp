#include "PlatformDialogsSdl.h"

#include "PlatformDialogAnswers.h"
#include "PlatformFont.h"
#include "PlatformWindow.h"

#include <SDL.h>

#include <algorithm>

namespace {

const int kWidth = 360;
const int kPad = 14;
const int kFontPx = 15;
const int kFieldH = 28;
const int kButtonH = 30;
const int kButtonMinW = 72;
const int kLabelPad = 12; // a label's room from its button's edges
const int kGap = 8;

const uint32_t kBackground = 0xF0F0F0, kInk = 0x202020, kFieldBg = 0xFFFFFF, kBorder = 0x808080,
               kFocus = 0x2F80ED, kButtonBg = 0xDCDCDC, kPressedBg = 0xB8C8E0;

// UTF-16 units of UTF-8 text (the font draws units); bad bytes become '?'.
std::vector<unsigned short> Units(const std::string& utf8) {
    std::vector<unsigned short> out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + size_t(n) > utf8.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<unsigned short>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<unsigned short>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<unsigned short>(cp));
        }
        i += size_t(n);
    }
    return out;
}

uint32_t Blend(uint32_t fg, uint32_t bg, int a) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int f = int((fg >> shift) & 0xFF), b = int((bg >> shift) & 0xFF);
        out |= uint32_t(b + (f - b) * a / 255) << shift;
    }
    return out;
}

void Fill(SDL_Surface* s, int x, int y, int w, int h, uint32_t rgb) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb)));
}

void Frame(SDL_Surface* s, int x, int y, int w, int h, uint32_t rgb, int thick) {
    Fill(s, x, y, w, thick, rgb);
    Fill(s, x, y + h - thick, w, thick, rgb);
    Fill(s, x, y, thick, h, rgb);
    Fill(s, x + w - thick, y, thick, h, rgb);
}

} // namespace

PlatformDialogsSdl::PlatformDialogsSdl(PlatformWindow* parent, PlatformDialogAnswers* answers, int64_t (*clock)())
    : parent_(parent), answers_(answers), clock_(clock) {}

PlatformDialogsSdl::~PlatformDialogsSdl() {
    Drop();
}

void PlatformDialogsSdl::Drop() {
    done_ = nullptr;
    if (!window_) return;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    // The keyboard goes back to the game: without a window manager nobody
    // else gives it back, and X would leave it with no window at all.
    if (parent_) SDL_SetWindowInputFocus(parent_->Handle());
}

uint32_t PlatformDialogsSdl::WindowId() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

std::string PlatformDialogsSdl::FieldShown() const {
    return request_.password ? PlatformTextEdit::Masked(field_.Text()) : field_.Text();
}

std::vector<int> PlatformDialogsSdl::ButtonBox(size_t button) const {
    if (button >= buttons_.size()) return {};
    const Box& b = buttons_[button];
    return {b.x, b.y, b.w, b.h};
}

std::string PlatformDialogsSdl::LabelShown(size_t button) const {
    return button < labels_.size() ? labels_[button] : std::string();
}

int PlatformDialogsSdl::TextWidth(const std::string& utf8) {
    if (!font_) return 0;
    int w = 0;
    for (unsigned short u : Units(utf8)) {
        int advance = 0, height = 0;
        font_->Measure(u, &advance, &height);
        w += advance;
    }
    return w;
}

// Letters are measured one by one as they are walked (a text's width is
// the sum of its letters' advances), so a long text costs steps in
// proportion to its length, not to its square.
std::string PlatformDialogsSdl::Fit(const std::string& utf8, int width) {
    if (TextWidth(utf8) <= width) return utf8;
    const int room = width - TextWidth("...");
    size_t cut = 0;
    int pen = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const size_t len = std::min(utf8.size() - i, size_t(lead < 0xC0   ? 1
                                                            : lead < 0xE0 ? 2
                                                            : lead < 0xF0 ? 3
                                                                          : 4));
        pen += TextWidth(utf8.substr(i, len));
        if (pen > room) break;
        i += len;
        cut = i;
    }
    // The mark follows the last word's letters, never a space.
    while (cut > 0 && utf8[cut - 1] == ' ')
        --cut;
    return utf8.substr(0, cut) + "...";
}

std::vector<std::string> PlatformDialogsSdl::Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Words are added while the line fits; a word wider than a whole
        // line is cut to it, with the mark.
        std::string line;
        size_t at = 0;
        while (at < para.size()) {
            size_t space = para.find(' ', at);
            std::string word = para.substr(at, space == std::string::npos ? std::string::npos : space - at);
            std::string tried = line.empty() ? word : line + " " + word;
            if (!line.empty() && TextWidth(tried) > width) {
                lines.push_back(Fit(line, width));
                line = word;
            } else {
                line = tried;
            }
            if (space == std::string::npos) break;
            at = space + 1;
        }
        lines.push_back(Fit(line, width));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void PlatformDialogsSdl::Layout() {
    if (!font_) font_ = PlatformFont::Open(0, kFontPx, nullptr);
    const int lineH = font_ ? font_->LineHeight() : kFontPx;
    width_ = kWidth;
    lines_.clear();
    const bool field = request_.kind == PlatformDialogRequest::TextInput;
    for (const std::string& part : {field ? request_.title : std::string(), request_.message})
        if (!part.empty())
            for (const std::string& l : Wrap(part, width_ - 2 * kPad))
                lines_.push_back(l);
    int y = kPad + int(lines_.size()) * lineH;
    if (field) {
        y += kGap;
        fieldBox_ = Box{kPad, y, width_ - 2 * kPad, kFieldH};
        y += kFieldH;
    } else {
        fieldBox_ = Box();
    }
    y += kPad;
    // Right to left from the confirming button; a button that no longer
    // fits its row starts the next one, and none is wider than the dialog.
    buttons_.assign(request_.buttons.size(), Box());
    int right = width_ - kPad;
    for (size_t i = request_.buttons.size(); i-- > 0;) {
        const int w = std::min(std::max(kButtonMinW, TextWidth(request_.buttons[i]) + 2 * kLabelPad),
                               width_ - 2 * kPad);
        if (right - w < kPad && right < width_ - kPad) {
            y += kButtonH + kGap;
            right = width_ - kPad;
        }
        buttons_[i] = Box{right - w, y, w, kButtonH};
        right -= w + kGap;
    }
    height_ = y + kButtonH + kPad;
    // The labels are fitted here, once a layout, not at each drawing.
    labels_.clear();
    for (size_t i = 0; i < buttons_.size(); ++i)
        labels_.push_back(Fit(request_.buttons[i], buttons_[i].w - 2 * kLabelPad));
}

void PlatformDialogsSdl::Text(int x, int y, const std::string& utf8, uint32_t fg, uint32_t bg, int clipLeft,
                              int clipRight, bool whole) {
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s || !font_) return;
    const int lineH = font_->LineHeight(), side = 2 * lineH;
    std::vector<unsigned char> cover(size_t(side) * size_t(side));
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    for (unsigned short u : Units(utf8)) {
        std::fill(cover.begin(), cover.end(), 0);
        int advance = 0, height = 0;
        font_->Render(u, cover.data(), side, &advance, &height);
        if (whole && x < clipLeft) {
            x += advance; // cut by the left edge: not drawn at all
            continue;
        }
        for (int row = 0; row < lineH; ++row)
            for (int col = 0; col < std::min(advance + 2, side); ++col) {
                int a = cover[size_t(side - 1 - row) * size_t(side) + size_t(col)];
                int px = x + col, py = y + row;
                if (!a || px < std::max(0, clipLeft) || py < 0 || px >= clipRight || px >= s->w || py >= s->h)
                    continue;
                uint32_t c = Blend(fg, bg, a);
                Uint32 v = SDL_MapRGB(s->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c));
                Uint8* p = static_cast<Uint8*>(s->pixels) + py * s->pitch + px * bpp;
                if (bpp == 4)
                    *reinterpret_cast<Uint32*>(p) = v;
                else if (bpp == 2)
                    *reinterpret_cast<Uint16*>(p) = Uint16(v);
                else
                    for (int k = 0; k < bpp; ++k)
                        p[k] = Uint8(v >> (8 * k));
            }
        x += advance;
        if (x >= clipRight) break;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void PlatformDialogsSdl::Paint() {
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s) return;
    const int lineH = font_ ? font_->LineHeight() : kFontPx;
    Fill(s, 0, 0, s->w, s->h, kBackground);
    for (size_t i = 0; i < lines_.size(); ++i)
        Text(kPad, kPad + int(i) * lineH, lines_[i], kInk, kBackground, kPad, width_ - kPad);
    if (fieldBox_.w > 0) {
        const Box& f = fieldBox_;
        Fill(s, f.x, f.y, f.w, f.h, kFieldBg);
        Frame(s, f.x, f.y, f.w, f.h, kFocus, 2);
        const std::string shown = FieldShown();
        const size_t cursorByte = request_.password ? field_.CursorChars() : field_.Cursor();
        const int inner = f.w - 12; // the caret (one pixel) stands in all but the last column
        const int caret = TextWidth(shown.substr(0, cursorByte));
        const int scroll = scroll_.Follow(caret, TextWidth(shown), inner - 1);
        const int ty = f.y + (f.h - lineH) / 2;
        // A scrolled field's text is cut at both of its inner edges; a mask
        // cut at the left one is left out whole (a sliver of a star reads
        // as a letter).
        Text(f.x + 6 - scroll, ty, shown, kInk, kFieldBg, f.x + 6, f.x + f.w - 6, request_.password);
        caretDrawn_ = blink_.Shown(clock_());
        if (caretDrawn_) Fill(s, f.x + 6 + caret - scroll, ty, 1, lineH, kInk);
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Box& b = buttons_[i];
        const uint32_t bg = int(i) == pressed_ ? kPressedBg : kButtonBg;
        Fill(s, b.x, b.y, b.w, b.h, bg);
        // The confirming button (Enter's) has the stronger frame.
        Frame(s, b.x, b.y, b.w, b.h, i + 1 == buttons_.size() ? kFocus : kBorder, i + 1 == buttons_.size() ? 2 : 1);
        const std::string title = LabelShown(i);
        Text(b.x + (b.w - TextWidth(title)) / 2, b.y + (b.h - lineH) / 2, title, kInk, bg, b.x, b.x + b.w);
    }
    SDL_UpdateWindowSurface(window_);
}

void PlatformDialogsSdl::Open(const PlatformDialogRequest& request, Done done) {
    if (answers_ && answers_->HasAnswer()) {
        done(answers_->Show(request));
        return;
    }
    if (window_) Finish(-1, "replaced by another dialog; cancelled");
    request_ = request;
    field_.Set(request.defaultText);
    scroll_.Reset();
    blink_.Restart(clock_());
    pressed_ = -1;
    Layout();
    // Dialogs belong to the program's video; SDL would otherwise start it
    // here on its own.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // A dialog draws into a plain window surface. Left to itself, SDL
        // backs that surface on X11 with a GL renderer, which destroys the
        // just-shown window and makes a new one (a flicker, and a second GL
        // context beside the game's).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        int x = int(SDL_WINDOWPOS_CENTERED), y = int(SDL_WINDOWPOS_CENTERED);
        if (parent_) parent_->CentreOver(width_, height_, &x, &y);
        window_ = SDL_CreateWindow(request.title.c_str(), x, y, width_, height_, SDL_WINDOW_SHOWN);
    } else {
        SDL_SetError("no video: the program has no window");
    }
    if (!window_) {
        PlatformDialogAnswer answer;
        answer.text = request.defaultText;
        answer.note = "cannot show the dialog \"" + request.Name() + "\": " + SDL_GetError() + "; cancelled";
        done(answer);
        return;
    }
    done_ = std::move(done);
    placed_ = false;
    if (parent_) SDL_SetWindowModalFor(window_, parent_->Handle()); // X11 only; elsewhere it just floats
    SDL_RaiseWindow(window_);
    Paint();
}

void PlatformDialogsSdl::Finish(int button, const std::string& note) {
    PlatformDialogAnswer answer;
    answer.button = button;
    answer.note = note;
    if (request_.kind == PlatformDialogRequest::TextInput) answer.text = field_.Text();
    Done done = std::move(done_);
    Drop();
    // The key that closed the dialog may never be seen released: with no
    // window manager the release goes to no window of the program, and SDL
    // would take the key's next press for a repeat. The keyboard starts
    // afresh; the game forgets its keys held, as it does on losing focus.
    SDL_ResetKeyboard();
    if (done) done(answer);
}

PlatformDialogAnswer PlatformDialogsSdl::Show(const PlatformDialogRequest& request) {
    PlatformDialogAnswer got;
    bool answered = false;
    Open(request, [&](const PlatformDialogAnswer& a) {
        got = a;
        answered = true;
    });
    // Only an event can answer or close it; a field's caret blinks between
    // them.
    while (!answered && window_) {
        SDL_Event e;
        const bool field = WantsText();
        const int came = field ? SDL_WaitEventTimeout(&e, int(blink_.NextChangeIn(clock_()))) : SDL_WaitEvent(&e);
        if (!came && field) {
            Tick(); // the caret's next blink (or a failure, tried again then)
            continue;
        }
        if (!came) {
            Finish(-1, std::string("the dialog's events failed: ") + SDL_GetError());
            break;
        }
        if (TakeEvent(e)) continue;
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            Finish(-1, "the program is quitting; cancelled");
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit); // the caller's loop ends the program
        }
    }
    return got;
}

bool PlatformDialogsSdl::Key(const SDL_Event& e) {
    const bool field = request_.kind == PlatformDialogRequest::TextInput;
    bool changed = false;
    switch (e.key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (!request_.buttons.empty()) Finish(int(request_.buttons.size()) - 1, "");
        return true;
    case SDLK_ESCAPE:
        Finish(request_.buttons.empty() ? -1 : 0, "");
        return true;
    case SDLK_BACKSPACE:
        changed = field && field_.Apply(PlatformTextEdit::kBackspace);
        break;
    case SDLK_DELETE:
        changed = field && field_.Apply(PlatformTextEdit::kDelete);
        break;
    case SDLK_LEFT:
        field_.Apply(PlatformTextEdit::kLeft);
        changed = field;
        break;
    case SDLK_RIGHT:
        field_.Apply(PlatformTextEdit::kRight);
        changed = field;
        break;
    case SDLK_HOME:
        field_.Apply(PlatformTextEdit::kHome);
        changed = field;
        break;
    case SDLK_END:
        field_.Apply(PlatformTextEdit::kEnd);
        changed = field;
        break;
    default:
        break;
    }
    if (changed) Edited();
    return true;
}

void PlatformDialogsSdl::Edited() {
    blink_.Restart(clock_());
    Paint();
}

void PlatformDialogsSdl::Tick() {
    if (WantsText() && blink_.Shown(clock_()) != caretDrawn_) Paint();
}

bool PlatformDialogsSdl::TakeEvent(const SDL_Event& e) {
    if (!window_) return false;
    const uint32_t mine = WindowId();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.windowID != mine) return false;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            Finish(-1, "");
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
        return Key(e);
    case SDL_TEXTINPUT:
        if (request_.kind == PlatformDialogRequest::TextInput && field_.Insert(e.text.text)) Edited();
        return true;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.windowID == mine && e.button.button == SDL_BUTTON_LEFT)
            for (size_t i = 0; i < buttons_.size(); ++i)
                if (buttons_[i].Has(e.button.x, e.button.y)) {
                    pressed_ = int(i);
                    Paint();
                }
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == mine && e.button.button == SDL_BUTTON_LEFT && pressed_ >= 0) {
            const int button = pressed_;
            pressed_ = -1;
            if (buttons_[size_t(button)].Has(e.button.x, e.button.y))
                Finish(button, "");
            else
                Paint();
        }
        return true;
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
        return true; // modal: nothing reaches the program's window
    default:
        return false;
    }
}
