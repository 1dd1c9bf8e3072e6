/*
 * Builds a white 320 by 44 row holding one text label, and at each layout stretches the label over
 * the full height with ten points free on either side.
 */
#include "UITableViewCell.h"

#include "UILabel.h"

UITableViewCell::UITableViewCell(int style, const std::string& reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), iStyle(style), sReuseIdentifier(reuseIdentifier),
      lpTextLabel(std::make_shared<UILabel>()) {
    SetBackgroundColor(0xFFFFFFFFu);
    AddSubview(lpTextLabel);
}

void UITableViewCell::LayoutSubviews() {
    const CGRect b = Bounds();
    lpTextLabel->SetFrame(CGRectMake(10, 0, b.size.width - 20, b.size.height));
}
