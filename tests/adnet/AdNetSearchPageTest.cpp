// The search screen: its layout, suggestions fetched as the text changes
// (URL-encoded after "&query=", with the host's targeting answers), an
// answer for older text dropped, answers without suggestions, clearing the
// text, the help page behind, and a submitted query as the ad's click.
#include "AdNetPageRig.h"

#include "AdNetSearchBar.h"
#include "AdNetSearchViewController.h"
#include "UIActivityIndicatorView.h"
#include "UIFont.h"
#include "UILabel.h"
#include "UITableViewCell.h"
#include "UIWebView.h"

#include <gtest/gtest.h>

namespace ad_net_search_page_test {

using namespace adnetpages;
using namespace adnetrig;

// Each test gets its own fake server and screen. The host answers "pc" with 94107, which the
// suggestion requests must carry. A test opens a page with Open(), changes its text with Type()
// and waits with PumpUntil() until the server or the page has caught up.
class AdNetSearchPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        server.Route("/help", {200, "<html><title>Help</title></html>", "", false});
        screen.host.answers["pc"] = "94107";
    }
    // Pages can be stacked, so the top one is dismissed and the screen run before the next is
    // looked up. The limit of five keeps a page that won't leave from hanging the run.
    void TearDown() override {
        // No page outlives its test (the next one would stack on it).
        for (int i = 0; i < 5 && AdNetModalHelper::OnScreenModalViewController(); ++i) {
            AdNetModalHelper::OnScreenModalViewController()->RelinquishScreen();
            screen.Run(1000);
        }
        screen.Run(2000);
        Settle();
    }
    // The suggestion and help addresses are set before the page is presented and only when asked
    // for, so a test can open the page without either service. The returned page has already had
    // 1000 of screen time to come up.
    std::shared_ptr<AdNetSearchViewController> Open(bool suggestions = true, bool help = false) {
        std::shared_ptr<AdNetSearchViewController> page = AdNetSearchViewController::Create();
        page->SetSearchBarHeight(48);
        page->SetPlaceholderText("Search the web");
        if (suggestions) page->SetSuggestionUrl(server.URL("/suggest?src=ad"));
        if (help) page->SetWebpageURL(server.URL("/help"));
        page->PresentFromView(nullptr, nullptr, &screen.wrapper);
        screen.Run(1000);
        return page;
    }
    // Sets the bar's text and then makes the text-change call by hand with the same string, so the
    // bar and the page agree on the current text.
    void Type(AdNetSearchViewController& page, const std::string& text) {
        page.SearchBar()->SetText(text);
        page.SearchBarTextDidChange(page.SearchBar()->SearchBar(), text);
    }
    FakeAdServer server;
    Screen screen;
};

TEST_F(AdNetSearchPageTest, TheScreenIsTheBarOverAHiddenList) {
    std::shared_ptr<AdNetSearchViewController> page = Open();
    ASSERT_NE(nullptr, page->SearchBar());
    EXPECT_EQ(CGRectMake(0, 0, 480, 48), page->SearchBar()->Frame());
    EXPECT_EQ("Search the web", page->SearchBar()->Placeholder());
    // The list takes what the bar leaves of the 320-point height: 320 - 48 = 272.
    EXPECT_EQ(CGRectMake(0, 48, 480, 272), page->SuggestionTable()->Frame());
    EXPECT_TRUE(page->SuggestionTable()->Hidden());
    EXPECT_EQ(nullptr, page->WebView());
    page->KeyboardDidShow(100);
    // A keyboard 100 points high shortens the list from the bottom, 272 - 100 = 172, while its top
    // stays under the bar at 48.
    EXPECT_EQ(CGRectMake(0, 48, 480, 172), page->SuggestionTable()->Frame());
    page->KeyboardWillHide();
    EXPECT_EQ(CGRectMake(0, 48, 480, 272), page->SuggestionTable()->Frame());
}

TEST_F(AdNetSearchPageTest, SuggestionsForTheCurrentTextOnly) {
    std::shared_ptr<AdNetSearchViewController> page = Open();
    // "a" answers only after "ab" has: its answer is stale by then.
    server.Route("/suggest", {200, "{\"data\":[\"apple\",\"apricot\"]}", "", false, 1});
    Type(*page, "a");
    // The request for "a" must reach the server before the route is replaced below, or it would
    // get the ungated answer meant for "ab".
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/suggest").size() == 1; }));
    server.Route("/suggest", {200, "{\"data\":[\"abacus\",\"abbey\",\"abc\"]}", "", false});
    Type(*page, "ab");
    ASSERT_TRUE(PumpUntil([&] { return page->SuggestionList().size() == 3; }));
    EXPECT_FALSE(page->SuggestionTable()->Hidden());
    EXPECT_EQ(3, page->SuggestionTable()->NumberOfRows());
    server.Server().OpenGate(1);
    // No active downloads means the held answer has come in too, so the next check sees the list
    // after the late arrival. Had that answer been used, the first entry would be "apple".
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveSuggestionDownloads() == 0; }));
    EXPECT_EQ("abacus", page->SuggestionList()[0]) << "the answer for \"a\" was dropped";
    const std::vector<std::string> asked = server.RequestsTo("/suggest");
    // The service address already has a query, so the text is joined on with "&". The host's
    // answer follows as d[pc], its brackets encoded as %5B and %5D.
    EXPECT_EQ("/suggest?src=ad&query=a&d%5Bpc%5D=94107", FakeAdServer::Target(asked[0]));
    EXPECT_EQ("/suggest?src=ad&query=ab&d%5Bpc%5D=94107", FakeAdServer::Target(asked[1]));
    EXPECT_EQ("abbey", page->SuggestionTable()->CellForRow(1)->TextLabel()->Text());
    EXPECT_EQ(15, page->SuggestionTable()->CellForRow(1)->TextLabel()->Font()->PointSize());
}

// Suggestions longer than a row end in "…" where the row cuts them, each
// as much of its text as fits; a short one stands whole.
TEST_F(AdNetSearchPageTest, LongSuggestionsEndInAnEllipsis) {
    std::shared_ptr<AdNetSearchViewController> page = Open();
    // Both long suggestions share this stem and differ only in the last word, so a cut row must
    // show a beginning of the stem alone.
    const std::string stem = "red shoes and cafe by the old harbour with opening hours, prices and the way there ";
    server.Route("/suggest", {200, "{\"data\":[\"" + stem + "north\",\"" + stem + "south\",\"red shoes\"]}", "", false});
    Type(*page, "red");
    ASSERT_TRUE(PumpUntil([&] { return page->SuggestionList().size() == 3; }));
    screen.window->LayoutIfNeeded(); // as a frame's drawing does
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        UILabel* label = page->SuggestionTable()->CellForRow(row)->TextLabel();
        const std::string drawn = label->DrawnText();
        if (row == 2) {
            EXPECT_EQ("red shoes", drawn);
            continue;
        }
        ASSERT_GT(label->Bounds().size.width, 300) << "the row's width";
        // Also keeps the substr() calls below in range, since they count back three bytes from the
        // end.
        ASSERT_GT(drawn.size(), 40u);
        // The ellipsis is one character but three bytes in UTF-8, so size() - 3 is where the
        // suggestion's own text stops.
        EXPECT_EQ(drawn.substr(drawn.size() - 3), "\xE2\x80\xA6") << drawn;
        EXPECT_EQ(0, stem.compare(0, drawn.size() - 3, drawn.substr(0, drawn.size() - 3))) << drawn;
        EXPECT_LE(label->Font()->Width(drawn), label->Bounds().size.width);
    }
}

TEST_F(AdNetSearchPageTest, AnswersWithoutSuggestionsLeaveAnEmptyListAndEmptyTextHidesIt) {
    std::shared_ptr<AdNetSearchViewController> page = Open();
    server.Route("/suggest", {200, "{\"data\":[\"one\"]}", "", false});
    Type(*page, "o");
    ASSERT_TRUE(PumpUntil([&] { return page->SuggestionList().size() == 1; }));
    // Valid JSON without "data", an empty list and text that isn't JSON must all end the same way.
    // The list starts with one row, so the first pass also shows that old suggestions are cleared.
    for (const char* body : {"{\"nothing\":1}", "{\"data\":[]}", "not json"}) {
        server.Route("/suggest", {200, body, "", false});
        Type(*page, std::string("o") + body);
        ASSERT_TRUE(PumpUntil([&] { return page->ActiveSuggestionDownloads() == 0; })) << body;
        EXPECT_TRUE(page->SuggestionList().empty()) << body;
        EXPECT_EQ(0, page->SuggestionTable()->NumberOfRows()) << body;
        EXPECT_FALSE(page->SuggestionTable()->Hidden()) << body << ": nothing hides it by itself";
    }
    // A failed request must still end its download and leave the bar usable.
    server.Route("/suggest", {500, "", "", false});
    Type(*page, "fails");
    ASSERT_TRUE(PumpUntil([&] { return page->ActiveSuggestionDownloads() == 0; }));
    EXPECT_TRUE(page->SearchBar()->UserInteractionEnabled());
    // Counted before the text is cleared, so that a request made for the empty text would show as
    // a difference.
    const size_t asked = server.RequestsTo("/suggest").size();
    Type(*page, "");
    EXPECT_TRUE(page->SuggestionTable()->Hidden());
    EXPECT_EQ(asked, server.RequestsTo("/suggest").size()) << "empty text asks nothing";
}

TEST_F(AdNetSearchPageTest, TheHelpPageShowsWhileTheTextIsEmpty) {
    std::shared_ptr<AdNetSearchViewController> page = Open(false, true);
    ASSERT_NE(nullptr, page->WebView());
    UIView* content = page->ModalContentView();
    // The last subview is drawn on top, so back() means the help page covers the list and front()
    // means it lies behind everything else.
    EXPECT_EQ(page->WebView(), content->Subviews().back().get());
    Type(*page, "x");
    EXPECT_EQ(page->WebView(), content->Subviews().front().get()) << "behind";
    EXPECT_TRUE(server.RequestsTo("/suggest").empty()) << "no suggestion service";
    Type(*page, "");
    EXPECT_EQ(page->WebView(), content->Subviews().back().get());
}

TEST_F(AdNetSearchPageTest, CancelGivesTheScreenBack) {
    std::shared_ptr<AdNetSearchViewController> page = Open();
    page->SearchBarCancelButtonClicked(page->SearchBar()->SearchBar());
    // Gives the dismissal time to finish before checking that no modal page is left.
    screen.Run(2000);
    EXPECT_EQ(nullptr, AdNetModalHelper::OnScreenModalViewController());
}

} // namespace ad_net_search_page_test
