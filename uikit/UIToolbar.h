#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIView.h"

class UIButton;
class UIImage;
class UILabel;

// An item of a bar: a picture, a title or one of the system's items, or a
// flexible space that shares the width left over; enabled or not; its
// action runs when it is pressed.
struct UIBarButtonItem {
    enum System { kCustom = -1, kDone = 0, kFlexibleSpace = 5, kAction = 9, kRefresh = 13, kStop = 14 };
    int system = kCustom;
    std::shared_ptr<UIImage> image;
    std::string title;
    bool enabled = true;
    std::function<void()> action;

    static UIBarButtonItem SystemItem(int system, std::function<void()> action = nullptr);
    // The title a system item is drawn with.
    static std::string SystemTitle(int system);
};

// A row of bar items (the bottom toolbar of a browser): each item a button
// as wide as its picture or title plus padding, flexible spaces sharing
// what is left.
class UIToolbar : public UIView {
public:
    static const int kItemPadding = 12;

    explicit UIToolbar(const CGRect& frame = CGRect());
    void SetItems(const std::vector<UIBarButtonItem>& items);
    const std::vector<UIBarButtonItem>& Items() const { return iItems; }
    // The button of item i (null for spaces).
    UIButton* ButtonAt(size_t i) const { return i < iButtons.size() ? iButtons[i].get() : nullptr; }
    UIColor TintColor() const { return iTint; }
    void SetTintColor(UIColor tint);

    void LayoutSubviews() override;
    void DrawRect(UIGraphics& g) override;

private:
    std::vector<UIBarButtonItem> iItems;
    std::vector<std::shared_ptr<UIButton>> iButtons;
    UIColor iTint = 0xFF000000u;
};

// The top bar of a page: a title in the middle and an item on the left.
class UINavigationBar : public UIToolbar {
public:
    explicit UINavigationBar(const CGRect& frame = CGRect());
    void SetTitle(const std::string& title);
    std::string Title() const;
    void SetLeftItem(const UIBarButtonItem& item);
    void LayoutSubviews() override;

private:
    std::shared_ptr<UILabel> lpTitle;
};
