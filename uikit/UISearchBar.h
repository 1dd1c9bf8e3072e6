#pragma once
#include <memory>
#include <string>

#include "PlatformCaretBlink.h"
#include "PlatformTextEdit.h"
#include "PlatformTextScroll.h"
#include "UIView.h"

class UIImage;
class UISearchBar;

// What a search bar tells its delegate: the text the user changed, the
// search key (Enter) and the cancel button (or Escape).
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual void SearchBarTextDidChange(UISearchBar*, const std::string& /*text*/) {}
    virtual void SearchBarSearchButtonClicked(UISearchBar*) {}
    virtual void SearchBarCancelButtonClicked(UISearchBar*) {}
};

// The platform's search bar: a tinted strip holding a white rounded field
// with the text (or the placeholder in grey) and, when asked, a "Cancel"
// button at the right. A press on the field makes it the first responder;
// then typed text goes in at the caret, the editing keys (Backspace,
// Delete, Left, Right, Home, End) edit and move it, Enter is the search key
// and Escape the cancel button. Text longer than the field slides inside it
// so that the caret and the text beside it show. The caret blinks on the
// engine's clock (ZQXDate) and shows at once after every key; the run loop
// redraws the bar when it turns. Text set by the program is not reported
// to the delegate.
class UISearchBar : public UIView {
public:
    enum { kAutocorrectionDefault = 0, kAutocorrectionNo = 1 };
    enum { kAutocapitalizationNone = 0, kAutocapitalizationSentences = 2 };
    static constexpr double kFieldHeight = 30;
    static constexpr double kCancelWidth = 60;

    explicit UISearchBar(const CGRect& frame = CGRect());

    const std::string& Text() const { return iEdit.Text(); }
    // Where typing goes: a byte offset into Text().
    size_t Cursor() const { return iEdit.Cursor(); }
    void SetText(const std::string& text);
    const std::string& Placeholder() const { return iPlaceholder; }
    void SetPlaceholder(const std::string& placeholder);
    UIColor TintColor() const { return iTint; }
    void SetTintColor(UIColor tint);
    UISearchBarDelegate* Delegate() const { return lpDelegate; }
    void SetDelegate(UISearchBarDelegate* delegate) { lpDelegate = delegate; }
    bool ShowsCancelButton() const { return iShowsCancel; }
    // The platform draws the change animated when asked; here it is at once.
    void SetShowsCancelButton(bool shows, bool animated = false);
    int AutocorrectionType() const { return iAutocorrection; }
    void SetAutocorrectionType(int type) { iAutocorrection = type; }
    int AutocapitalizationType() const { return iAutocapitalization; }
    void SetAutocapitalizationType(int type) { iAutocapitalization = type; }

    // Keys come here while the bar is its window's first responder.
    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;
    // Typed text as the keyboard made it (capitals, punctuation, accents),
    // put in at the caret without control characters and reported.
    bool InsertText(const std::string& utf8) override;

    // Where the field and the cancel button lie in the bounds.
    CGRect FieldRect() const;
    CGRect CancelButtonRect() const;

    bool KeyDown(int key) override;
    void TouchesEnded(const CGPoint& p) override;
    void DrawRect(UIGraphics& g) override;

    // The bar drawn alone into a picture of its size (its layer rendered).
    std::shared_ptr<UIImage> RenderedImage();

private:
    // Redraws with the caret shown; tells the delegate when the text changed.
    void Edited(bool changed);
    // The caret shows from now; the run loop redraws the bar each time it
    // turns (NextBlink) while the bar has the keys.
    void RestartBlink();
    void NextBlink();

    PlatformTextEdit iEdit;
    PlatformTextScroll iScroll; // how far the text is slid left, kept between paints
    PlatformCaretBlink iBlink;
    int iBlinkTimer = 0; // the run loop's timer of the caret's next turn
    std::string iPlaceholder;
    UIColor iTint = 0xFF6D8399u; // the platform's default blue-grey
    UISearchBarDelegate* lpDelegate = nullptr;
    bool iShowsCancel = false;
    int iAutocorrection = kAutocorrectionDefault;
    int iAutocapitalization = kAutocapitalizationSentences;
};
