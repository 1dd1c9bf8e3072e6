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

// Data source and delegate in one. Each row's text is also its reuse identifier, so a cell is only
// taken up again for a row of the same text, and the count of cells made shows whether reuse
// worked.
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
        // Set on reused and new cells alike, so the text never depends on where the cell came
        // from.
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
    // Rows are 44 points high, so row 2 starts at 2 * 44 = 88.
    EXPECT_EQ(88, table->CellForRow(2)->Frame().MinY());
    rows.rows = {"beta", "epsilon"};
    table->ReloadData();
    // Four cells from the first load plus one for "epsilon".
    EXPECT_EQ(5, rows.made) << "beta's cell is used again";
    EXPECT_EQ("beta", table->CellForRow(0)->TextLabel()->Text());
    // The first argument is the phase: 0 presses, 1 moves, 2 releases. At y 50 the touch is in row
    // 1, which covers 44 to 88.
    window->SendTouch(0, CGPointMake(100, 50));
    window->SendTouch(2, CGPointMake(100, 50));
    EXPECT_EQ(std::vector<int>{1}, rows.selected);
    window->SendTouch(0, CGPointMake(100, 50));
    // The two rows end at 88, so a release at 95 is off the pressed row and selects nothing.
    window->SendTouch(2, CGPointMake(100, 95)); // ends on another row
    EXPECT_EQ(1u, rows.selected.size());

    rows.rows = {"a", "b", "c", "d", "e"}; // 220 points in 100
    table->ReloadData();
    // The finger moves up 80 points, within the 220 - 100 = 120 that can be scrolled, so the
    // offset takes the whole distance.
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
    // These two widths make sure the answer lies between the sizes; without them the checks below
    // could pass on a text that needs no shrinking or can't fit.
    ASSERT_GT(UIFont::SystemFont(14)->Width("Trailers!!"), 60);
    ASSERT_LT(UIFont::SystemFont(10)->Width("Trailers!!"), 60);
    const double fits = label.FittingFontSize();
    EXPECT_LT(fits, 14);
    EXPECT_GE(fits, 10);
    EXPECT_LE(UIFont::SystemFont(fits)->Width("Trailers!!"), 60);
    EXPECT_GT(UIFont::SystemFont(fits + 0.5)->Width("Trailers!!"), 60) << "the largest that fits";
    // A minimum of 0 turns shrinking off: the text is still too wide, yet the size stays 14.
    label.SetMinimumFontSize(0);
    EXPECT_EQ(14, label.FittingFontSize());
}

// A text wider than its label ends in "…" where it is cut, at whole
// characters (two- and three-byte ones too), as much as fits: long
// suggestions that differ only at their ends show that they go on.
TEST(UILabel, TextWiderThanTheLabelEndsInAnEllipsisThatFits) {
    const std::string ellipsis = "\xE2\x80\xA6";
    std::shared_ptr<UIFont> font = UIFont::SystemFont(15);
    struct Case {
        const char* text;
        double width;
    };
    const Case cases[] = {{"Red Shoes and Cafe by the Old Harbour North", 140},
                          {"Red Shoes and Cafe by the Old Harbour South", 300},
                          {"Caf\xC3\xA9\xC3\xA9\xC3\xA9 \xE2\x80\x93\xE2\x80\x93\xE2\x80\x93 shoes", 70},
                          {"WWWW", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UILabel label(CGRectMake(0, 0, c.width, 44));
        label.SetFont(font);
        label.SetText(c.text);
        const std::string drawn = label.DrawnText();
        ASSERT_GT(font->Width(c.text), c.width);
        // Guards the subtraction below, which would wrap round if the drawn text were shorter than
        // the three bytes of the ellipsis.
        ASSERT_GE(drawn.size(), ellipsis.size());
        const std::string kept = drawn.substr(0, drawn.size() - ellipsis.size());
        EXPECT_EQ(ellipsis, drawn.substr(kept.size()));
        EXPECT_EQ(std::string(c.text).compare(0, kept.size(), kept), 0) << "the text's start: " << drawn;
        if (kept.empty()) {
            // Dropping all the text is right only if the ellipsis alone is too wide, as the
            // 5-point case allows for.
            EXPECT_GT(font->Width(ellipsis), c.width) << "only where nothing fits with the \"…\"";
            continue;
        }
        EXPECT_LE(font->Width(drawn), c.width) << drawn;
        // One character more (its UTF-8 bytes whole) would not fit.
        const unsigned char lead = static_cast<unsigned char>(c.text[kept.size()]);
        // The first byte left out gives its character's length: 0xC3 starts two bytes, 0xE2 three.
        // Adding half a character would measure broken UTF-8. With the check above, this proves
        // the kept part is the longest that fits.
        const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        EXPECT_GT(font->Width(std::string(c.text, kept.size() + bytes) + ellipsis), c.width) << drawn;
    }
    UILabel fits(CGRectMake(0, 0, 300, 44));
    fits.SetFont(font);
    fits.SetText("Red Shoes");
    EXPECT_EQ("Red Shoes", fits.DrawnText()) << "a text that fits stands whole";
}

// A row as wide as the ad's landscape search screen with a longer text:
// drawn, the row's last ink is three dots on the baseline, inside the
// label, not a letter cut at the label's edge.
TEST(UITableViewCell, ALongRowEndsInThreeDotsNotACutLetter) {
    ZQXMainThread::Static()->BindCurrentThread();
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 480, 44));
    auto cell = std::make_shared<UITableViewCell>(0, "row");
    cell->SetFrame(CGRectMake(0, 0, 480, 44));
    cell->TextLabel()->SetFont(UIFont::SystemFont(15));
    cell->TextLabel()->SetText("Red Shoes and Cafe by the Old Harbour, North Quay, Opening Hours and Prices");
    window->AddSubview(cell);
    // Laid out by hand so that the label has its frame before the window draws.
    cell->LayoutSubviews();
    ZQXRawImage* out = window->Draw(0xFF000000u);
    ASSERT_NE(nullptr, out);
    // Columns with dark ink, and the rows each holds.
    struct Ink {
        int x, top, bottom;
    };
    std::vector<Ink> columns;
    for (int x = 0; x < 480; ++x) {
        // Starts as an empty range, top below bottom; a column without ink keeps bottom at -1 and
        // is left out.
        Ink ink{x, 44, -1};
        // Only the lowest byte, blue, is tested, which is enough for dark text on a light row.
        for (int y = 0; y < 44; ++y)
            if ((out->GetPixelColor(x, y) & 0xFFu) < 0x80) ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        if (ink.bottom >= 0) columns.push_back(ink);
    }
    out->Release();
    ASSERT_GT(columns.size(), 100u);
    EXPECT_LT(columns.back().x, 470 - 1) << "the last ink stands inside the label (x 10 to 470)";
    // From the right: three runs of columns, each a dot no taller than
    // wide, on the same rows.
    std::vector<Ink> dots;
    // Walks from the right and stops once a fourth run opens, since only then is the third known
    // to be complete.
    for (size_t i = columns.size(); i-- > 0 && dots.size() <= 3;) {
        // A run's x is its leftmost column so far. With x at 466, column 465 joins the run, while
        // 464 leaves a gap and opens the next.
        if (dots.empty() || columns[i].x + 1 < dots.back().x) {
            dots.push_back(columns[i]);
        } else {
            dots.back().x = columns[i].x;
            dots.back().top = std::min(dots.back().top, columns[i].top);
            dots.back().bottom = std::max(dots.back().bottom, columns[i].bottom);
        }
    }
    ASSERT_GE(dots.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Bottom and top are both inked rows, so a difference of 3 allows a dot four rows tall.
        EXPECT_LE(dots[i].bottom - dots[i].top, 3) << "dot " << i << " is " << dots[i].bottom - dots[i].top + 1
                                                   << " rows tall";
        EXPECT_EQ(dots[0].bottom, dots[i].bottom) << "on one line";
    }
}

TEST(UIButton, TitleColoursAndBackgroundsFollowTheState) {
    UIButton button(CGRectMake(0, 0, 50, 30));
    // Set on the label itself, not through the button, yet it must serve as the normal colour and
    // come back after a highlight.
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
    // An inset of 20 in a button 30 high leaves the title 10 points.
    button.SetTitleTopInset(20);
    button.LayoutSubviews();
    EXPECT_EQ(20, button.TitleLabel()->Frame().MinY());
    EXPECT_EQ(10, button.TitleLabel()->Frame().size.height);
}

// A 5 x 5 picture with a red border and blue inside, caps 2: drawn 20 x 10
// its corners keep two red pixels, the middle row and column stretch.
TEST(UIImage, StretchablePicturesKeepTheirCaps) {
    std::vector<uint32_t> px(25, 0xFF0000FFu);
    // One pass paints all four edges: top row, bottom row from index 20, left column and right
    // column.
    for (int i = 0; i < 5; ++i)
        px[size_t(i)] = px[size_t(20 + i)] = px[size_t(i * 5)] = px[size_t(i * 5 + 4)] = 0xFFFF0000u;
    std::shared_ptr<UIImage> plain = UIImage::ImageWithPixels("frame", 5, 5, px.data());
    std::shared_ptr<UIImage> stretchable = plain->StretchableImage(2, 2);
    ASSERT_TRUE(stretchable);
    EXPECT_EQ(2, stretchable->LeftCapWidth());
    EXPECT_EQ(5, stretchable->Width());
    // A negative cap gives no picture at all.
    EXPECT_FALSE(plain->StretchableImage(-1, 0));
    // A button is used because it draws a background image over its whole bounds. The window is
    // gone when this returns, but the picture stays valid until the caller releases it.
    auto draw = [](const std::shared_ptr<UIImage>& image) {
        auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 20, 10));
        auto view = std::make_shared<UIButton>(CGRectMake(0, 0, 20, 10));
        view->SetBackgroundImage(image, false);
        window->AddSubview(view);
        return window->Draw(0xFF000000u);
    };
    ZQXRawImage* out = draw(stretchable);
    // Columns 0 and 1 come straight from the source, 18 and 19 from its last two, and 2 to 17
    // stretch the middle one. The mask leaves alpha out of the comparison.
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(0, 5) & 0xFFFFFFu) << "left border";
    EXPECT_EQ(0xFFu, out->GetPixelColor(1, 5) & 0xFFFFFFu) << "the cap's inside stays one pixel";
    EXPECT_EQ(0xFFu, out->GetPixelColor(10, 5) & 0xFFFFFFu);
    EXPECT_EQ(0xFFu, out->GetPixelColor(18, 5) & 0xFFFFFFu);
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(19, 5) & 0xFFFFFFu) << "right border, one pixel";
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(10, 9) & 0xFFFFFFu);
    out->Release();
    out = draw(plain);
    // Without caps each source pixel becomes 4 wide, so x 3 still shows source column 0.
    EXPECT_EQ(0xFF0000u, out->GetPixelColor(3, 5) & 0xFFFFFFu) << "stretched whole, the border is 4 wide";
    out->Release();
}
