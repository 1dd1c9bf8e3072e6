/*
 * Checks that the helpers pass fonts, texts and colours on to the labels inside buttons and cells,
 * and that the status bar call takes effect at once and moves the application's frame.
 */
#include "AdNetUtil.h"

#include <gtest/gtest.h>

#include "UIApplication.h"
#include "UIButton.h"
#include "UIFont.h"
#include "UILabel.h"
#include "UITableViewCell.h"

TEST(AdNetUtil, FontsTextsAndColoursGoToTheLabels) {
    UIButton button;
    std::shared_ptr<UIFont> bold = UIFont::BoldSystemFont(12);
    AdNetUtil::SetFontForUIButton(&button, bold);
    EXPECT_EQ(button.TitleLabel()->Font(), bold);

    std::shared_ptr<UITableViewCell> cell = AdNetUtil::NewTableViewCellWithStyle(UITableViewCell::kSubtitle, "ad", "Hello");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->CellStyle(), UITableViewCell::kSubtitle);
    EXPECT_EQ(cell->ReuseIdentifier(), "ad");
    EXPECT_EQ(AdNetUtil::TextForUITableViewCell(cell.get()), "Hello");
    AdNetUtil::SetFontForUITableViewCell(cell.get(), bold);
    AdNetUtil::SetTextColorForUITableViewCell(cell.get(), 0xFF336699u);
    AdNetUtil::SetTextForUITableViewCell(cell.get(), "Bye");
    EXPECT_EQ(cell->TextLabel()->Font(), bold);
    EXPECT_EQ(cell->TextLabel()->TextColor(), 0xFF336699u);
    EXPECT_EQ(AdNetUtil::TextForUITableViewCell(cell.get()), "Bye");
    // The text may be left out; the cell still gets its identifier.
    EXPECT_EQ(AdNetUtil::NewTableViewCellWithStyle(0, "plain")->ReuseIdentifier(), "plain");
    // Null views are passed over.
    AdNetUtil::SetTextForUITableViewCell(nullptr, "x");
    EXPECT_EQ(AdNetUtil::TextForUITableViewCell(nullptr), "");
}

TEST(AdNetUtil, StatusBarChangesWithoutAnimation) {
    UIApplication* app = UIApplication::SharedApplication();
    // The application object is shared, so its state is kept here and put back at the end for
    // other tests.
    const bool before = app->StatusBarHidden();
    AdNetUtil::SetStatusBarHidden(true, true);
    EXPECT_TRUE(app->StatusBarHidden());
    // With the bar hidden the frame takes the full screen height; once it is shown again the frame
    // starts below the bar.
    EXPECT_EQ(app->ApplicationFrame().size.height, app->ScreenBounds().size.height);
    AdNetUtil::SetStatusBarHidden(false, false);
    EXPECT_FALSE(app->StatusBarHidden());
    EXPECT_EQ(app->ApplicationFrame().MinY(), UIApplication::kStatusBarHeight);
    app->SetStatusBarHidden(before, 0);
}
