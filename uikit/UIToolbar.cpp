/*
 * Turns a list of bar items into buttons and lays them out in one row. SetItems rebuilds the
 * buttons and marks the bar for layout; a later LayoutSubviews measures them and places them from
 * left to right. The two steps share iItems and iButtons, which run in parallel. The navigation
 * bar reuses this for its left item and lays a centred title over the row.
 */
#include "UIToolbar.h"

#include <algorithm>

#include "UIButton.h"
#include "UIFont.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UILabel.h"

UIBarButtonItem UIBarButtonItem::SystemItem(int system, std::function<void()> action) {
    UIBarButtonItem item;
    item.system = system;
    item.title = SystemTitle(system);
    item.action = std::move(action);
    return item;
}

std::string UIBarButtonItem::SystemTitle(int system) {
    switch (system) {
    case kDone: return "Done";
    case kAction: return "Share";
    case kRefresh: return "Reload";
    case kStop: return "Stop";
    default: return "";
    }
}

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) {
    SetBackgroundColor(iTint);
}

void UIToolbar::SetTintColor(UIColor tint) {
    iTint = tint;
    SetBackgroundColor(tint);
}

void UIToolbar::SetItems(const std::vector<UIBarButtonItem>& items) {
    for (auto& b : iButtons)
        if (b) b->RemoveFromSuperview();
    iButtons.clear();
    iItems = items;
    for (const UIBarButtonItem& item : iItems) {
        if (item.system == UIBarButtonItem::kFlexibleSpace) {
            // A null entry keeps iButtons index for index with iItems, and layout recognises a
            // space by it.
            iButtons.push_back(nullptr);
            continue;
        }
        auto button = std::make_shared<UIButton>();
        if (item.image) button->SetImage(item.image, false);
        else button->SetTitle(item.title);
        button->TitleLabel()->SetTextColor(item.enabled ? 0xFFFFFFFFu : 0xFF808080u);
        button->TitleLabel()->SetFont(UIFont::BoldSystemFont(12));
        button->SetEnabled(item.enabled);
        if (item.action) button->AddTouchUpInside(item.action);
        AddSubview(button);
        iButtons.push_back(button);
    }
    SetNeedsLayout();
}

void UIToolbar::LayoutSubviews() {
    const CGSize size = Bounds().size;
    double fixed = 0;
    int spaces = 0;
    std::vector<double> widths(iItems.size(), 0);
    for (size_t i = 0; i < iItems.size(); ++i) {
        if (!iButtons[i]) {
            ++spaces;
            continue;
        }
        widths[i] = iButtons[i]->SizeThatFits(CGSizeMake(size.width, size.height)).width + kItemPadding;
        fixed += widths[i];
    }
    // With width 320, one space and buttons taking 62 and 52 with padding, the space gets 320 -
    // 114 - 12 = 194. The second button then spans 262 to 314, so 6 points stay free at both ends.
    // When the buttons need more than the width, spaces shrink to 0.
    const double space = spaces ? std::max(0.0, size.width - fixed - kItemPadding) / spaces : 0;
    double x = kItemPadding / 2.0;
    for (size_t i = 0; i < iItems.size(); ++i) {
        if (!iButtons[i]) {
            x += space;
            continue;
        }
        iButtons[i]->SetFrame(CGRectMake(x, 0, widths[i], size.height));
        x += widths[i];
    }
}

void UIToolbar::DrawRect(UIGraphics& g) {
    const CGRect b = Bounds();
    g.FillRect(CGRectMake(b.MinX(), b.MinY(), b.size.width, 1), 0xFF404040u);
}

UINavigationBar::UINavigationBar(const CGRect& frame) : UIToolbar(frame), lpTitle(std::make_shared<UILabel>()) {
    lpTitle->SetTextAlignment(1);
    lpTitle->SetTextColor(0xFFFFFFFFu);
    lpTitle->SetFont(UIFont::BoldSystemFont(14));
    // The label covers the middle half of the bar, so it must let touches through to a button
    // beneath it.
    lpTitle->SetUserInteractionEnabled(false);
    AddSubview(lpTitle);
}

void UINavigationBar::SetTitle(const std::string& title) {
    lpTitle->SetText(title);
}

std::string UINavigationBar::Title() const {
    return lpTitle->Text();
}

void UINavigationBar::SetLeftItem(const UIBarButtonItem& item) {
    UIBarButtonItem space;
    space.system = UIBarButtonItem::kFlexibleSpace;
    SetItems({item, space});
    // SetItems has just added its button above the title; adding the title again puts it back on
    // top.
    lpTitle->RemoveFromSuperview();
    AddSubview(lpTitle);
}

void UINavigationBar::LayoutSubviews() {
    UIToolbar::LayoutSubviews();
    const CGSize size = Bounds().size;
    lpTitle->SetFrame(CGRectMake(size.width * 0.25, 0, size.width * 0.5, size.height));
}
