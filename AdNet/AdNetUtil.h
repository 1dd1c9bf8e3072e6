#pragma once
#include <memory>
#include <string>

#include "UIView.h"

class UIButton;
class UIFont;
class UITableViewCell;

// The ad client's calls into the UI kit that changed between platform
// versions, each in one place. The platform asks an object whether it
// answers the newer message and otherwise falls back to the older one; the
// views here are of one version, which answers the newer messages: buttons
// keep their font on their title label, cells their text on their text
// label, cells are made with a style, and the status bar takes an animation
// style. The status bar always changes without animation.
namespace AdNetUtil {

void SetStatusBarHidden(bool hidden, bool animated);
void SetFontForUIButton(UIButton* button, const std::shared_ptr<UIFont>& font);
void SetFontForUITableViewCell(UITableViewCell* cell, const std::shared_ptr<UIFont>& font);
void SetTextColorForUITableViewCell(UITableViewCell* cell, UIColor colour);
void SetTextForUITableViewCell(UITableViewCell* cell, const std::string& text);
std::string TextForUITableViewCell(const UITableViewCell* cell);
// New cells, owned by the caller.
std::shared_ptr<UITableViewCell> NewTableViewCellWithStyle(int style, const std::string& identifier);
std::shared_ptr<UITableViewCell> NewTableViewCellWithStyle(int style, const std::string& identifier,
                                                           const std::string& text);

} // namespace AdNetUtil
