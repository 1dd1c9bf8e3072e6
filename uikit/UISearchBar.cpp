/*
 * Edits one line of text and paints it with its caret, placeholder and cancel button. Typed text
 * and editing keys change iEdit and meet in Edited, which restarts the caret's blink, asks for a
 * redraw and reports a change to the delegate; SetText goes around that path. A chain of single
 * timers on the run loop redraws the bar at each turn of the caret while it is first responder.
 * DrawRect and TouchesEnded take the button's place from the same CancelButtonRect, so the button
 * reacts where it is drawn.
 */
#include "UISearchBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PlatformKeys.h"
#include "UIFont.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIRunLoop.h"
#include "UIWindow.h"
#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXImage.h"

namespace {

constexpr int kUISearchBarEnter = 13, kUISearchBarEscape = 27;

// Keys that type a character (web key codes): space, digits, letters, the
// number pad and punctuation.
bool TypingKey(int key) {
    return key == 32 || (key >= 48 && key <= 90) || (key >= 96 && key <= 111) || (key >= 186 && key <= 222);
}
constexpr double kMargin = 6;
constexpr double kFontSize = 14;
constexpr double kCaretWidth = 2;

} // namespace

UISearchBar::UISearchBar(const CGRect& frame) : UIView(frame) {
    SetOpaque(true);
}

void UISearchBar::SetText(const std::string& text) {
    iEdit.SetAsGiven(text);
    SetNeedsDisplay();
}

void UISearchBar::SetPlaceholder(const std::string& placeholder) {
    iPlaceholder = placeholder;
    SetNeedsDisplay();
}

void UISearchBar::SetTintColor(UIColor tint) {
    iTint = tint;
    SetNeedsDisplay();
}

void UISearchBar::SetShowsCancelButton(bool shows, bool) {
    iShowsCancel = shows;
    SetNeedsDisplay();
}

bool UISearchBar::BecomeFirstResponder() {
    UIWindow* window = Window();
    // Outside a window there is no one to send keys, so the bar refuses and nothing changes.
    if (!window) return false;
    window->SetFirstResponder(this);
    RestartBlink();
    SetNeedsDisplay();
    return true;
}

bool UISearchBar::ResignFirstResponder() {
    UIWindow* window = Window();
    // Gives the keys up just when this bar holds them; clearing without the test would take them
    // from another view.
    if (window && window->FirstResponder() == this) window->SetFirstResponder(nullptr);
    SetNeedsDisplay();
    return true;
}

bool UISearchBar::IsFirstResponder() const {
    UIWindow* window = const_cast<UISearchBar*>(this)->Window();
    return window && window->FirstResponder() == this;
}

void UISearchBar::RestartBlink() {
    iBlink.Restart(ZQXDate::NowTime());
    NextBlink();
}

void UISearchBar::NextBlink() {
    UIRunLoop* loop = UIRunLoop::Main();
    // One timer at most is kept: each key restarts the blink, and without this cancel each would
    // leave another chain of redraws running.
    if (iBlinkTimer) loop->Cancel(iBlinkTimer);
    iBlinkTimer = loop->After(this, iBlink.NextChangeIn(ZQXDate::NowTime()), [this] {
        // This timer has run and left the loop, so its id is forgotten before the chain ends or
        // goes on. RestartBlink starts a new chain when the bar gets the keys again.
        iBlinkTimer = 0;
        if (!IsFirstResponder()) return; // the caret went with the keys
        SetNeedsDisplay();
        NextBlink();
    });
}

// The blink and the redraw come even when the text stayed the same, since the caret may have
// moved.
void UISearchBar::Edited(bool changed) {
    RestartBlink();
    SetNeedsDisplay();
    if (changed && lpDelegate) lpDelegate->SearchBarTextDidChange(this, iEdit.Text());
}

bool UISearchBar::InsertText(const std::string& utf8) {
    Edited(iEdit.Insert(utf8)); // a query is one line: no control characters
    return true;
}

bool UISearchBar::KeyDown(int key) {
    if (key == kUISearchBarEnter) {
        if (lpDelegate) lpDelegate->SearchBarSearchButtonClicked(this);
        return true;
    }
    // Without the cancel button Escape is not a cancel and goes on through the tests below.
    if (key == kUISearchBarEscape && iShowsCancel) {
        if (lpDelegate) lpDelegate->SearchBarCancelButtonClicked(this);
        return true;
    }
    PlatformTextEdit::Key edit;
    if (PlatformKeys::EditKey(key, &edit)) {
        Edited(iEdit.Apply(edit));
        return true;
    }
    // Characters come as typed text (InsertText); their keys stop here.
    if (TypingKey(key)) return true;
    return UIView::KeyDown(key);
}

void UISearchBar::TouchesEnded(const CGPoint& p) {
    // Tested before the bounds, which contain the button too; otherwise pressing Cancel would take
    // the keys. Elsewhere the whole strip counts, not the white field alone.
    if (iShowsCancel && CancelButtonRect().Contains(p)) {
        if (lpDelegate) lpDelegate->SearchBarCancelButtonClicked(this);
        return;
    }
    if (Bounds().Contains(p)) BecomeFirstResponder();
}

CGRect UISearchBar::FieldRect() const {
    const CGSize size = Bounds().size;
    // A bar of 320 by 44 with the button gives a height of 30, a top of 7 and a width of 320 - 12
    // - 66 = 242. The field then ends at 248 and the button spans 254 to 314, leaving the margin
    // of 6. A bar too small for the margins gives 0, not a negative size.
    const double h = std::max(0.0, std::min(kFieldHeight, size.height - 2 * kMargin));
    const double right = iShowsCancel ? kCancelWidth + kMargin : 0;
    return CGRectMake(kMargin, (size.height - h) * 0.5, std::max(0.0, size.width - 2 * kMargin - right), h);
}

CGRect UISearchBar::CancelButtonRect() const {
    if (!iShowsCancel) return CGRectMake(0, 0, 0, 0);
    const CGRect field = FieldRect();
    return CGRectMake(field.MaxX() + kMargin, field.MinY(), kCancelWidth, field.size.height);
}

void UISearchBar::DrawRect(UIGraphics& g) {
    const CGRect b = Bounds();
    // The tint with a white glare over its upper half.
    g.FillRect(b, iTint | 0xFF000000u);
    g.FillVerticalGradient(b, 0x59FFFFFFu, 0x00FFFFFFu, b.MinY(), b.MinY() + b.size.height / 2);
    const CGRect field = FieldRect();
    const double radius = field.size.height / 2;
    UIGraphics::State saved = g.Save();
    g.ClipToRoundedRect(field, radius);
    g.FillRect(field, 0xFFFFFFFFu);
    g.Restore(saved);
    // Drawn after the clip is restored and inset by half the line's width, so the whole stroke
    // lies within the field.
    g.StrokeRoundedRect(CGRectInset(field, 0.5, 0.5), radius, 1, 0xFF5A5A5Au, ZQXCanvas::OUTLINE_WHOLE);
    std::shared_ptr<UIFont> font = UIFont::SystemFont(kFontSize);
    // The text keeps clear of the round ends: a field of 242 by 30 has a radius of 15 and leaves
    // 212 for text.
    const CGRect text = CGRectMake(field.MinX() + radius, field.MinY(),
                                   std::max(0.0, field.size.width - 2 * radius), field.size.height);
    const std::string& typed = iEdit.Text();
    // The text slides left inside the field as far as the caret needs.
    const double textW = font->Width(typed), caretX = std::round(font->Width(typed.substr(0, iEdit.Cursor())));
    // The caret's width is held back from the room, so that a caret after the last letter still
    // fits.
    const double scroll =
        iScroll.Follow(int(caretX), int(std::ceil(textW)), int(text.size.width - kCaretWidth));
    if (typed.empty()) {
        g.DrawText(iPlaceholder, text, *font, 0xFFB2B2B2u, 0);
    } else {
        saved = g.Save();
        g.ClipTo(text);
        // The rectangle starts scroll units to the left and is wider by as much, so it still
        // reaches the right edge; the clip hides what slid out.
        g.DrawText(typed,
                   CGRectMake(text.MinX() - scroll, text.MinY(), scroll + std::max(text.size.width, textW + 1),
                              text.size.height),
                   *font, 0xFF000000u, 0);
        g.Restore(saved);
    }
    if (IsFirstResponder() && iBlink.Shown(ZQXDate::NowTime())) {
        // Capped so that the caret's full width stays inside the text area.
        const double caret = std::min(text.MinX() + caretX - scroll, text.MaxX() - kCaretWidth);
        g.FillRect(CGRectMake(caret, text.MinY() + 6, kCaretWidth, std::max(0.0, text.size.height - 12)),
                   0xFF3478F6u);
    }
    if (iShowsCancel) {
        const CGRect button = CancelButtonRect();
        saved = g.Save();
        g.ClipToRoundedRect(button, 5);
        g.FillRect(button, 0x33FFFFFFu);
        g.Restore(saved);
        g.StrokeRoundedRect(CGRectInset(button, 0.5, 0.5), 5, 1, 0x99FFFFFFu, ZQXCanvas::OUTLINE_WHOLE);
        g.DrawText("Cancel", button, *UIFont::BoldSystemFont(12), 0xFFFFFFFFu, 1);
    }
}

std::shared_ptr<UIImage> UISearchBar::RenderedImage() {
    return UIImage::ImageOfView(*this);
}
