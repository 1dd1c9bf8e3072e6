#pragma once
#include "PlatformCaretBlink.h"
#include "PlatformDialogs.h"
#include "PlatformTextEdit.h"
#include "PlatformTextScroll.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PlatformFont;
class PlatformWindow;
union SDL_Event;
struct SDL_Window;

// Dialogs on a desktop: each dialog is a small window of its own, drawn by
// the processor with the system font: the message or prompt, a one-line
// field for text (masked for passwords), and the buttons left to right.
// The mouse presses buttons; typing goes into the field; Enter presses the
// last button (the confirming one), Escape the first; closing the dialog's
// window closes it without a button. While it is open the dialog is modal:
// it takes every key, text and mouse event of the program. Text longer
// than the field slides inside it so that the caret and the text beside it
// show; the caret blinks on the clock it is given (the engine's), standing
// still while keys come.
//
// Lines of an answer file, when one is given, answer dialogs first; the
// window shows once no line is left.
class PlatformDialogAnswers;

class PlatformDialogsSdl : public PlatformDialogs {
public:
    // parent (may be null) is the window the dialogs belong to; answers may
    // be null; clock gives the time in milliseconds.
    PlatformDialogsSdl(PlatformWindow* parent, PlatformDialogAnswers* answers, int64_t (*clock)());
    ~PlatformDialogsSdl() override;

    // Opens the dialog and runs its own event loop until it closes. A quit
    // (the program's last window closed) cancels it and is put back for the
    // caller's loop.
    PlatformDialogAnswer Show(const PlatformDialogRequest& request) override;
    // Opens the dialog window and returns; done runs from TakeEvent when it
    // closes. A dialog still open is cancelled first.
    void Open(const PlatformDialogRequest& request, Done done) override;

    // Main loop: offers an event; true when the open dialog took it.
    bool TakeEvent(const SDL_Event& e);
    // Main loop, now and then: draws the field's caret blinking.
    void Tick();
    bool IsOpen() const { return window_ != nullptr; }
    // Whether the open dialog has a field that takes typed text.
    bool WantsText() const { return IsOpen() && request_.kind == PlatformDialogRequest::TextInput; }
    // Closes the open dialog without telling anyone (the program ends).
    void Drop();

    // What the open dialog shows, for tests: its window's id, the field as
    // drawn (masks for a password), the cursor in characters, and each
    // button's rectangle in window units (x, y, w, h).
    uint32_t WindowId() const;
    std::string FieldShown() const;
    size_t CursorChars() const { return field_.CursorChars(); }
    // Whether the caret was drawn in the last picture of the field.
    bool CaretDrawn() const { return caretDrawn_; }
    std::vector<int> ButtonBox(size_t button) const;
    // The field's rectangle (x, y, w, h), the message's lines as drawn, and
    // a button's label as drawn.
    std::vector<int> FieldBox() const { return {fieldBox_.x, fieldBox_.y, fieldBox_.w, fieldBox_.h}; }
    const std::vector<std::string>& LinesShown() const { return lines_; }
    std::string LabelShown(size_t button) const;

private:
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        bool Has(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    };

    void Layout();
    void Paint();
    void Finish(int button, const std::string& note);
    // The field's text or caret changed: the caret shows at once.
    void Edited();
    bool Key(const SDL_Event& e);
    // Draws text from (x, y); only columns clipLeft to clipRight show, and
    // with whole, no glyph that starts left of clipLeft.
    void Text(int x, int y, const std::string& utf8, uint32_t fg, uint32_t bg, int clipLeft, int clipRight,
              bool whole = false);
    int TextWidth(const std::string& utf8);
    std::vector<std::string> Wrap(const std::string& text, int width);
    // The text, or as much of it as fits width followed by "...".
    std::string Fit(const std::string& utf8, int width);

    PlatformWindow* parent_;
    PlatformDialogAnswers* answers_;
    std::unique_ptr<PlatformFont> font_;
    SDL_Window* window_ = nullptr;
    PlatformDialogRequest request_;
    Done done_;
    PlatformTextEdit field_;
    PlatformTextScroll scroll_; // how far the field's text is slid left
    int64_t (*clock_)();
    PlatformCaretBlink blink_;
    bool caretDrawn_ = false;
    int width_ = 0, height_ = 0;
    std::vector<std::string> lines_;
    Box fieldBox_;
    std::vector<Box> buttons_;
    std::vector<std::string> labels_; // each button's label as fitted to it
    int pressed_ = -1; // the button under a held mouse button
    bool placed_ = false; // centred by its contents at its first showing
};
