// The list view (rows from a data source, reuse by identifier, a tap that
// selects, a drag that scrolls), labels that shrink their text to fit,
// buttons' per-state titles and backgrounds, and stretchable pictures
// drawn by their caps.
#include "UIButton.h"
#include "UIFont.h"
#include "UIImage.h"
#include "UILabel.h"
#include "UITableView.h"
#include "UITableViewCell.h"
#include "UIWindow.h"
#include "ZQXImage.h"
#include "ZQXMainThread.h"

#include <gtest/gtest.h>

namespace {

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::string> rows;
    std::vector<int> selected;
    int made = 0;
    int NumberOfRowsInSection(UITableView&, int) override { return int(rows.size()); }
    std::shared_ptr<UITableViewCell> CellForRowAtIndexPath(UITableView& table, int row) override {
        std::shared_ptr<UITableViewCell> cell = table.DequeueReusableCellWithIdentifier(rows[size_t(row)]);
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(0, rows[size_t(row)]);
            ++made;
        }
        cell->TextLabel()->SetText(rows[size_t(row)]);
        return cell;
    }
    void DidSelectRowAtIndexPath(UITableView&, int row) override { selected.push_back(row); }
};

} // namespace

TEST(UITableView, RowsReuseTapsAndDrags) {
    ZQXMainThread::Static()->BindCurrentThread();
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 100));
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 100));
    window->AddSubview(table);
    Rows rows;
    table->SetDataSource(&rows);
    table->SetDelegate(&rows);
    rows.rows = {"alpha", "beta", "gamma", "delta"};
    table->ReloadData();
    ASSERT_EQ(4, table->NumberOfRows());
    EXPECT_EQ(4, rows.made);
    EXPECT_EQ(88, table->CellForRow(2)->Frame().MinY());
    rows.rows = {"beta", "epsilon"};
    table->ReloadData();
    EXPECT_EQ(5, rows.made) << "beta's cell is used again";
    EXPECT_EQ("beta", table->CellForRow(0)->TextLabel()->Text());
    window->SendTouch(0, CGPointMake(100, 50));
    window->SendTouch(2, CGPointMake(100, 50));
    EXPECT_EQ(std::vector<int>{1}, rows.selected);
    window->SendTouch(0, CGPointMake(100, 50));
    window->SendTouch(2, CGPointMake(100, 95)); // ends on another row
    EXPECT_EQ(1u, rows.selected.size());

    rows.rows = {"a", "b", "c", "d", "e"}; // 220 points in 100
    table->ReloadData();
    window->SendTouch(0, CGPointMake(100, 90));
    window->SendTouch(1, CGPointMake(100, 10));
    window->SendTouch(2, CGPointMake(100, 10));
    EXPECT_EQ(80, table->ContentOffset());
    EXPECT_EQ(1u, rows.selected.size()) << "a drag selects nothing";
    EXPECT_EQ(2, table->RowAtPoint(CGPointMake(10, 10))) << "(10 + 80) / 44";
    rows.rows.clear();
    table->ReloadData();
    EXPECT_EQ(0, table->NumberOfRows());
    EXPECT_TRUE(table->Subviews().empty());
}

TEST(UILabel, ShrinksLongTextDownToItsMinimum) {
    UILabel label(CGRectMake(0, 0, 60, 20));
    label.SetFont(UIFont::SystemFont(14));
    label.SetText("Hi");
    label.SetMinimumFontSize(10);
    EXPECT_EQ(14, label.FittingFontSize());
    label.SetText("A rather long title");
    EXPECT_EQ(10, label.FittingFontSize()) << "never below the minimum";
    label.SetText("Trailers!!");
    ASSERT_GT(UIFont::SystemFont(14)->Width("Trailers!!"), 60);
    ASSERT_LT(UIFont::SystemFont(10)->Width("Trailers!!"), 60);
    const double fits = label.FittingFontSize();
    EXPECT_LT(fits, 14);
    EXPECT_GE(fits, 10);
    EXPECT_LE(UIFont::SystemFont(fits)->Width("Trailers!!"), 60);
    EXPECT_GT(UIFont::SystemFont(fits + 0.5)->Width("Trailers!!"), 60) << "the largest that fits";
    label.SetMinimumFontSize(0);
    EXPECT_EQ(14, label.FittingFontSize());
}

TEST(UIButton, TitleColoursAndBackgroundsFollowTheState) {
    UIButton button(CGRectMake(0, 0, 50, 30));
    button.TitleLabel()->SetTextColor(0xFF112233u);
    button.SetHighlighted(true);
    EXPECT_EQ(0xFF112233u, button.TitleLabel()->TextColor()) << "no state colours: the label's own";
    button.SetHighlighted(false);
    button.SetTitleColor(0xFFFF0000u, true);
    EXPECT_EQ(0xFF112233u, button.TitleColor(false));
    button.SetHighlighted(true);
    EXPECT_EQ(0xFFFF0000u, button.TitleLabel()->TextColor());
    button.SetHighlighted(false);
    EXPECT_EQ(0xFF112233u, button.TitleLabel()->TextColor());
    uint32_t px = 0xFF00FF00u;
    std::shared_ptr<UIImage> green = UIImage::ImageWithPixels("g", 1, 1, &px);
    button.SetBackgroundImage(green, false);
    button.SetHighlighted(true);
    EXPECT_EQ(green, button.CurrentBackgroundImage()) << "the normal one stands in";
    button.SetTitleTopInset(20);
    button.LayoutSubviews();
    EXPECT_EQ(20, button.TitleLabel()->Frame().MinY());
    EXPECT_EQ(10, button.TitleLabel()->Frame().size.height);
}

// A 5 x 5 picture with a red border and blue inside, caps 2: drawn 20 x 10
// its corners keep two red pixels, the middle row and column stretch.
TEST(UIImage, StretchablePicturesKeepTheirCaps) {
    std::vector<uint32_t> px(25, 0xFF0000FFu);
    for (int i = 0; i < 5; ++i)
        px[size_t(i)] = px[size_t(20 + i)] = px[size_t(i * 5)] = px[size_t(i * 5 + 4)] = 0xFFFF0000u;
    std::shared_ptr<UIImage> plain = UIImage::ImageWithPixels("frame", 5, 5, px.data());
    std::shared_ptr<UIImage> stretchable = plain->StretchableImage(2, 2);
    ASSERT_TRUE(stretchable);
    EXPECT_EQ(2, stretchable->LeftCapWidth());
    EXPECT_EQ(5, stretchable->Width());
    EXPECT_FALSE(plain->StretchableImage(-1, 0));
    auto draw = [](const std::shared_ptr<UIImage>& image) {
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 20, 10));
        auto view = std::make_shared<UIButton>(CGRectMake(0, 0, 20, 10));
        view->SetBackgroundImage(image, false);
        window->AddSubview(view);
        return window->Draw(0xFF000000u);
    };
    ZQXRawImage* out = draw(stretchable);
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(0, 5) & 0xFFFFFFu) << "left border";
    EXPECT_EQ(0xFFu, out->GetPixelColor(1, 5) & 0xFFFFFFu) << "the cap's inside stays one pixel";
    EXPECT_EQ(0xFFu, out->GetPixelColor(10, 5) & 0xFFFFFFu);
    EXPECT_EQ(0xFFu, out->GetPixelColor(18, 5) & 0xFFFFFFu);
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(19, 5) & 0xFFFFFFu) << "right border, one pixel";
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(10, 9) & 0xFFFFFFu);
    out->Release();
    out = draw(plain);
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(3, 5) & 0xFFFFFFu) << "stretched whole, the border is 4 wide";
    out->Release();
}
