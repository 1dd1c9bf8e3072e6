#pragma once
#include <memory>
#include <string>

#include "UIView.h"

class UILabel;

// A row of a list: its style, the identifier it is reused by, and the label
// that shows its text.
class UITableViewCell : public UIView {
public:
    enum Style { kDefault = 0, kValue1 = 1, kValue2 = 2, kSubtitle = 3 };

    UITableViewCell(int style, const std::string& reuseIdentifier);

    int CellStyle() const { return iStyle; }
    const std::string& ReuseIdentifier() const { return sReuseIdentifier; }
    UILabel* TextLabel() const { return lpTextLabel.get(); }
    void LayoutSubviews() override;

private:
    int iStyle;
    std::string sReuseIdentifier;
    std::shared_ptr<UILabel> lpTextLabel;
};
