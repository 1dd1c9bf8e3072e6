#include "UISearchBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "UIFont.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIWindow.h"
#include "ZQXCanvas.h"
#include "ZQXImage.h"

namespace {

constexpr int kBackspace = 8, kUISearchBarEnter = 13, kUISearchBarEscape = 27;

// Keys that type a character (web key codes): space, digits, letters, the
// number pad and punctuation.
bool TypingKey(int key) {
    return key == 32 || (key >= 48 && key <= 90) || (key >= 96 && key <= 111) || (key >= 186 && key <= 222);
}
constexpr double kMargin = 6;
constexpr double kFontSize = 14;

// The text without its last UTF-8 character.
std::string WithoutLast(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && (static_cast<unsigned char>(s[n - 1]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n > 0 ? n - 1 : 0);
}

} // namespace

UISearchBar::UISearchBar(const CGRect& frame) : UIView(frame) {
    SetOpaque(true);
}

void UISearchBar::SetText(const std::string& text) {
    iText = text;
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
    if (!window) return false;
    window->SetFirstResponder(this);
    SetNeedsDisplay();
    return true;
}

bool UISearchBar::ResignFirstResponder() {
    UIWindow* window = Window();
    if (window && window->FirstResponder() == this) window->SetFirstResponder(nullptr);
    SetNeedsDisplay();
    return true;
}

bool UISearchBar::IsFirstResponder() const {
    UIWindow* window = const_cast<UISearchBar*>(this)->Window();
    return window && window->FirstResponder() == this;
}

void UISearchBar::Edited(std::string text) {
    iText = std::move(text);
    SetNeedsDisplay();
    if (lpDelegate) lpDelegate->SearchBarTextDidChange(this, iText);
}

bool UISearchBar::InsertText(const std::string& utf8) {
    std::string typed;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed += c; // a query is one line
    if (!typed.empty()) Edited(iText + typed);
    return true;
}

bool UISearchBar::KeyDown(int key) {
    if (key == kUISearchBarEnter) {
        if (lpDelegate) lpDelegate->SearchBarSearchButtonClicked(this);
        return true;
    }
    if (key == kUISearchBarEscape && iShowsCancel) {
        if (lpDelegate) lpDelegate->SearchBarCancelButtonClicked(this);
        return true;
    }
    if (key == kBackspace) {
        if (!iText.empty()) Edited(WithoutLast(iText));
        return true;
    }
    // Characters come as typed text (InsertText); their keys stop here.
    if (TypingKey(key)) return true;
    return UIView::KeyDown(key);
}

void UISearchBar::TouchesEnded(const CGPoint& p) {
    if (iShowsCancel && CancelButtonRect().Contains(p)) {
        if (lpDelegate) lpDelegate->SearchBarCancelButtonClicked(this);
        return;
    }
    if (Bounds().Contains(p)) BecomeFirstResponder();
}

CGRect UISearchBar::FieldRect() const {
    const CGSize size = Bounds().size;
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
    g.StrokeRoundedRect(CGRectInset(field, 0.5, 0.5), radius, 1, 0xFF5A5A5Au, ZQXCanvas::OUTLINE_WHOLE);
    std::shared_ptr<UIFont> font = UIFont::SystemFont(kFontSize);
    const CGRect text = CGRectMake(field.MinX() + radius, field.MinY(),
                                   std::max(0.0, field.size.width - 2 * radius), field.size.height);
    if (iText.empty())
        g.DrawText(iPlaceholder, text, *font, 0xFFB2B2B2u, 0);
    else
        g.DrawText(iText, text, *font, 0xFF000000u, 0);
    if (IsFirstResponder()) {
        const double caret =
            std::min(text.MaxX(), text.MinX() + (iText.empty() ? 0 : font->Width(iText)) + 1);
        g.FillRect(CGRectMake(caret, text.MinY() + 6, 2, std::max(0.0, text.size.height - 12)), 0xFF3478F6u);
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
