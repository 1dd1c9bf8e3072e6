/*
 * Forwards font, colour and text to the label inside a button or cell, and makes cells with shared
 * ownership. The setters ignore a null view and the text getter answers an empty string for one,
 * so callers need no check of their own.
 */
#include "AdNetUtil.h"

#include "UIApplication.h"
#include "UIButton.h"
#include "UILabel.h"
#include "UITableViewCell.h"

namespace AdNetUtil {

// The second parameter has no name because it is not used: style 0 is passed on whatever the
// caller asks for.
void SetStatusBarHidden(bool hidden, bool) {
    UIApplication::SharedApplication()->SetStatusBarHidden(hidden, 0);
}

void SetFontForUIButton(UIButton* button, const std::shared_ptr<UIFont>& font) {
    if (button) button->TitleLabel()->SetFont(font);
}

void SetFontForUITableViewCell(UITableViewCell* cell, const std::shared_ptr<UIFont>& font) {
    if (cell) cell->TextLabel()->SetFont(font);
}

void SetTextColorForUITableViewCell(UITableViewCell* cell, UIColor colour) {
    if (cell) cell->TextLabel()->SetTextColor(colour);
}

void SetTextForUITableViewCell(UITableViewCell* cell, const std::string& text) {
    if (cell) cell->TextLabel()->SetText(text);
}

std::string TextForUITableViewCell(const UITableViewCell* cell) {
    return cell ? cell->TextLabel()->Text() : std::string();
}

std::shared_ptr<UITableViewCell> NewTableViewCellWithStyle(int style, const std::string& identifier) {
    return std::make_shared<UITableViewCell>(style, identifier);
}

std::shared_ptr<UITableViewCell> NewTableViewCellWithStyle(int style, const std::string& identifier,
                                                           const std::string& text) {
    std::shared_ptr<UITableViewCell> cell = NewTableViewCellWithStyle(style, identifier);
    SetTextForUITableViewCell(cell.get(), text);
    return cell;
}

} // namespace AdNetUtil
