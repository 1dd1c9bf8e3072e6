// The search screen's bar: the platform search bar alone or beside the
// ad's tile over the bar's continued background, its settings, the calls
// passed to it, typing through the window's keys, and where it draws.
#include "AdNetSearchBar.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UIRunLoop.h"
#include "UITestKit.h"
#include "UIWindow.h"
#include "ZQXDate.h"
#include "ZQXImage.h"

#include <gtest/gtest.h>

namespace ad_net_search_bar_test {

constexpr long long F = 65536; // 16.16

std::shared_ptr<UIImage> Tile(int size = 38, int height = 0) {
    height = height ? height : size;
    std::vector<uint32_t> px(size_t(size) * height, 0xFF20C040u);
    return UIImage::ImageWithPixels("tile", size, height, px.data());
}

bool Same(const CGRect& a, const CGRect& b) {
    return a == b;
}

// Records what the delegate hears.
class Listener : public UISearchBarDelegate {
public:
    std::vector<std::string> heard;
    void SearchBarTextDidChange(UISearchBar*, const std::string& text) override { heard.push_back("text " + text); }
    void SearchBarSearchButtonClicked(UISearchBar* bar) override { heard.push_back("search " + bar->Text()); }
    void SearchBarCancelButtonClicked(UISearchBar*) override { heard.push_back("cancel"); }
};

void ExpectSettings(const UISearchBar& bar) {
    EXPECT_EQ(UIView::kFlexibleWidth, bar.AutoresizingMask());
    EXPECT_EQ(0xFF000000u, bar.TintColor());
    EXPECT_EQ(UISearchBar::kAutocorrectionNo, bar.AutocorrectionType());
    EXPECT_EQ(UISearchBar::kAutocapitalizationNone, bar.AutocapitalizationType());
    EXPECT_TRUE(bar.ShowsCancelButton());
}

TEST(AdNetSearchBarTest, WithoutATileTheBarFillsTheFrame) {
    AdNetSearchBar view(CGRectMake(0, 0, 320, 48), nullptr);
    ASSERT_EQ(1u, view.Subviews().size());
    EXPECT_EQ(view.SearchBar(), view.Subviews()[0].get());
    EXPECT_TRUE(Same(CGRectMake(0, 0, 320, 48), view.SearchBar()->Frame()));
    EXPECT_EQ(nullptr, view.TileImageView());
    ExpectSettings(*view.SearchBar());
    EXPECT_TRUE(view.CanBecomeFirstResponder());
}

// The tile goes at x 6, centred, with its bevel (39 x 39 for a 38-point
// picture); the bar starts at its right edge; behind both lies a picture of
// the bar's left edge repeated, with the tile drawn on it.
TEST(AdNetSearchBarTest, WithATileTheBarStartsAtTheTilesRightEdge) {
    AdNetSearchBar view(CGRectMake(0, 0, 320, 48), Tile());
    ASSERT_EQ(2u, view.Subviews().size());
    ASSERT_NE(nullptr, view.TileImageView());
    EXPECT_EQ(view.TileImageView(), view.Subviews()[0].get()) << "the background lies behind the bar";
    EXPECT_EQ(view.SearchBar(), view.Subviews()[1].get());
    EXPECT_TRUE(Same(CGRectMake(45, 0, 275, 48), view.SearchBar()->Frame()));
    EXPECT_TRUE(Same(CGRectMake(0, 0, 320, 48), view.TileImageView()->Frame()));
    ExpectSettings(*view.SearchBar());

    ZQXRawImage* background = view.TileImageView()->Image()->Pixels();
    std::shared_ptr<UIImage> barPicture = view.SearchBar()->RenderedImage();
    ZQXRawImage* bar = barPicture->Pixels();
    for (int y : {0, 10, 47}) {
        const uint32_t edge = uint32_t(bar->GetPixelColor(0, y));
        EXPECT_EQ(edge, uint32_t(background->GetPixelColor(1, y))) << y;
        EXPECT_EQ(edge, uint32_t(background->GetPixelColor(319, y))) << y;
    }
    EXPECT_EQ(0xFF000000u, uint32_t(bar->GetPixelColor(0, 47))) << "the black tint below the glare";
    EXPECT_EQ(0xFF20C040u, uint32_t(background->GetPixelColor(6 + 19, 24))) << "the tile";
    EXPECT_EQ(uint32_t(bar->GetPixelColor(0, 5)), uint32_t(background->GetPixelColor(6, 5)))
        << "the tile's rounded corner shows the background";
}

// A tile as wide as the banner leaves the bar its least width, 220 points,
// at the right, in portrait and in landscape; the tile goes under it.
TEST(AdNetSearchBarTest, AWideTileLeavesTheBarRoomForItsField) {
    const std::vector<std::pair<double, CGRect>> cases = {{320, CGRectMake(100, 0, 220, 48)},
                                                          {480, CGRectMake(260, 0, 220, 48)},
                                                          {200, CGRectMake(0, 0, 200, 48)}};
    for (const auto& c : cases) {
        AdNetSearchBar view(CGRectMake(0, 0, c.first, 48), Tile(320, 40));
        EXPECT_TRUE(Same(c.second, view.SearchBar()->Frame())) << "a banner " << c.first << " wide";
        EXPECT_GT(view.SearchBar()->FieldRect().size.width, 120) << "a banner " << c.first << " wide";
    }
}

TEST(AdNetSearchBarTest, CallsPassToTheBar) {
    AdNetSearchBar view(CGRectMake(0, 0, 320, 48), nullptr);
    Listener listener;
    view.SetDelegate(&listener);
    view.SetPlaceholder("Find shoes");
    view.SetText("red");
    EXPECT_EQ(&listener, view.SearchBar()->Delegate());
    EXPECT_EQ(&listener, view.Delegate());
    EXPECT_EQ("Find shoes", view.SearchBar()->Placeholder());
    EXPECT_EQ("Find shoes", view.Placeholder());
    EXPECT_EQ("red", view.Text());
    EXPECT_TRUE(listener.heard.empty()) << "text set by the program is not reported";
    view.SetShowsCancelButton(false);
    EXPECT_FALSE(view.SearchBar()->ShowsCancelButton());
    EXPECT_FALSE(view.BecomeFirstResponder()) << "outside a window nothing takes keys";
}

// In a window: a press on the field takes the keys and typed text; the
// text arrives as typed (capitals, punctuation, accents; a line break is
// not typed), a letter's key types nothing of its own, Backspace takes the
// last character back whole, Enter searches, Escape and the cancel button
// cancel; once it resigns, keys and text pass it by.
TEST(AdNetSearchBarTest, TypingThroughTheWindowsKeys) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto view = std::make_shared<AdNetSearchBar>(CGRectMake(0, 0, 320, 48), Tile());
    window->AddSubview(view);
    Listener listener;
    view->SetDelegate(&listener);
    EXPECT_FALSE(view->IsFirstResponder());
    window->SendTouch(0, CGPointMake(100, 24));
    window->SendTouch(2, CGPointMake(100, 24));
    EXPECT_TRUE(view->IsFirstResponder());
    for (const char* text : {"S", "h", "0", " ", "&", "\xC3\xA9"})
        EXPECT_TRUE(window->SendText(text));
    for (int key : {int('E'), int(' '), int('0')})
        EXPECT_TRUE(window->SendKey(key));
    EXPECT_TRUE(window->SendKey(8));
    EXPECT_TRUE(window->SendText("x\n"));
    window->SendKey(13);
    window->SendKey(27);
    const std::vector<std::string> typed = {"text S",    "text Sh",     "text Sh0",           "text Sh0 ",
                                            "text Sh0 &", "text Sh0 &\xC3\xA9", "text Sh0 &", "text Sh0 &x",
                                            "search Sh0 &x", "cancel"};
    EXPECT_EQ(typed, listener.heard);

    // The cancel button, in window points: the bar starts at 45.
    listener.heard.clear();
    const CGRect cancel = view->SearchBar()->CancelButtonRect();
    const CGPoint p = CGPointMake(45 + cancel.MinX() + 5, cancel.MinY() + 5);
    window->SendTouch(0, p);
    window->SendTouch(2, p);
    EXPECT_EQ((std::vector<std::string>{"cancel"}), listener.heard);

    view->BecomeFirstResponder();
    view->ResignFirstResponder();
    EXPECT_FALSE(view->IsFirstResponder());
    listener.heard.clear();
    window->SendKey('X');
    EXPECT_FALSE(window->SendText("X"));
    EXPECT_TRUE(listener.heard.empty());
}

// The editing keys move the caret through the text and edit where it
// stands: typed text goes in there, Backspace and Delete take the
// character before and after it.
TEST(AdNetSearchBarTest, TheEditingKeysEditWhereTheCaretStands) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto view = std::make_shared<AdNetSearchBar>(CGRectMake(0, 0, 320, 48), nullptr);
    window->AddSubview(view);
    Listener listener;
    view->SetDelegate(&listener);
    ASSERT_TRUE(view->BecomeFirstResponder());
    const int kLeft = 37, kRight = 39, kHome = 36, kEnd = 35, kDelete = 46, kBackspace = 8;
    window->SendText("shoe");
    window->SendKey(kHome);
    window->SendText("red ");
    window->SendKey(kEnd);
    window->SendText("s");
    for (int key : {kLeft, kLeft, kBackspace, kRight, kDelete})
        window->SendKey(key);
    const std::vector<std::string> heard = {"text shoe", "text red shoe", "text red shoes", "text red shes",
                                            "text red she"};
    EXPECT_EQ(heard, listener.heard);
    EXPECT_EQ(view->SearchBar()->Cursor(), 7u);
}

// The columns of a picture of the bar that hold the blue caret, and whether
// column x of the field's text line has ink (the black text).
std::vector<int> CaretColumns(ZQXRawImage* p) {
    std::vector<int> xs;
    for (int x = 0; x < int(p->iWidth); ++x)
        if (uint32_t(p->GetPixelColor(x, 24)) == 0xFF3478F6u) xs.push_back(x);
    return xs;
}
bool Ink(ZQXRawImage* p, int x) {
    for (int y = 12; y < 36; ++y) {
        const uint32_t c = uint32_t(p->GetPixelColor(x, y));
        if ((c >> 16 & 0xFF) < 0x80 && (c >> 8 & 0xFF) < 0x80 && (c & 0xFF) < 0x80) return true;
    }
    return false;
}

// A query longer than the field slides inside it: after typing, the caret
// stands after the text's end, with the last letters and the spaces typed
// after them in view; Home brings the start and the caret to the field's
// left; the caret never stands over text cut off.
TEST(AdNetSearchBarTest, ALongQueryKeepsTheCaretAndTheTextBesideItInView) {
    ZQXScopedClock clock(1000000); // the caret stays shown between the keys and the pictures
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto view = std::make_shared<AdNetSearchBar>(CGRectMake(0, 0, 320, 48), Tile(320, 40));
    window->AddSubview(view);
    UISearchBar* bar = view->SearchBar();
    ASSERT_TRUE(view->BecomeFirstResponder());
    const CGRect field = bar->FieldRect();
    const int left = int(field.MinX() + field.size.height / 2), right = int(field.MaxX() - field.size.height / 2);
    window->SendText("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM      ");
    std::shared_ptr<UIImage> picture = bar->RenderedImage();
    std::vector<int> caret = CaretColumns(picture->Pixels());
    ASSERT_FALSE(caret.empty());
    EXPECT_LE(caret.back(), right);
    for (int x = caret.front() - 16; x < caret.front(); ++x)
        EXPECT_FALSE(Ink(picture->Pixels(), x)) << "the spaces typed last show before the caret, at " << x;
    int inked = 0;
    for (int x = left; x < caret.front() - 24; ++x)
        inked += Ink(picture->Pixels(), x);
    EXPECT_GT(inked, 20) << "the letters before them show";

    window->SendKey(36); // Home
    picture = bar->RenderedImage();
    caret = CaretColumns(picture->Pixels());
    ASSERT_FALSE(caret.empty());
    EXPECT_LE(caret.front(), left + 1);
    EXPECT_TRUE(Ink(picture->Pixels(), caret.back() + 4)) << "the first letter follows the caret";
}

// The caret blinks on the engine's clock: shown for half a second from the
// last key, hidden for the next half, shown again; a key shows it at once.
// The run loop redraws the window when it turns, and only then.
TEST(AdNetSearchBarTest, TheCaretBlinksOnTheEnginesClockAndAKeyShowsIt) {
    const int64_t t0 = 1000000;
    ZQXScopedClock clock(t0);
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto view = std::make_shared<AdNetSearchBar>(CGRectMake(0, 0, 320, 48), nullptr);
    window->AddSubview(view);
    ASSERT_TRUE(view->BecomeFirstResponder());
    window->SendText("shoes");
    window->Draw(0xFF000000u)->Release();
    const int kLeft = 37;
    const struct {
        int64_t at;
        int key; // sent at `at`, before the look (0: none)
        bool shown, redrawn;
    } steps[] = {
        {499, 0, true, false},  {500, 0, false, true},    {999, 0, false, false}, {1000, 0, true, true},
        {1700, 0, false, true}, {1700, kLeft, true, true}, {2199, 0, true, false}, {2200, 0, false, true},
    };
    for (const auto& step : steps) {
        ZQXDate::SetFixedTime(t0 + step.at);
        if (step.key) window->SendKey(step.key);
        UIRunLoop::Main()->RunOnce(0);
        EXPECT_EQ(step.redrawn, window->Dirty()) << "at " << step.at << " ms";
        window->Draw(0xFF000000u)->Release();
        std::shared_ptr<UIImage> picture = view->SearchBar()->RenderedImage();
        EXPECT_EQ(step.shown, !CaretColumns(picture->Pixels()).empty()) << "at " << step.at << " ms";
    }
    view->ResignFirstResponder();
    ZQXDate::SetFixedTime(t0 + 5000);
    UIRunLoop::Main()->RunOnce(0);
    EXPECT_EQ(0, UIRunLoop::Main()->PendingTimers(view->SearchBar())) << "no blinking without the keys";
}

// Where the bar draws, through the recording canvas: the field is a
// rounded rectangle 30 points high, centred, 6 points in, leaving room for
// the 60-point cancel button; the placeholder shows while the text is empty.
TEST(AdNetSearchBarTest, TheBarsGeometry) {
    UISearchBar bar(CGRectMake(0, 0, 275, 48));
    bar.SetShowsCancelButton(true);
    bar.SetPlaceholder("Find shoes");
    EXPECT_TRUE(Same(CGRectMake(6, 9, 197, 30), bar.FieldRect()));
    EXPECT_TRUE(Same(CGRectMake(209, 9, 60, 30), bar.CancelButtonRect()));
    auto* canvas = new RecordingCanvas();
    {
        UIGraphics g(canvas, 275, 48);
        bar.Render(g);
    }
    const std::vector<std::string> clips = canvas->Of("SetClipRoundRect");
    ASSERT_GE(clips.size(), 2u);
    EXPECT_EQ("SetClipRoundRect " + std::to_string(6 * F) + " " + std::to_string(9 * F) + " " +
                  std::to_string(197 * F) + " " + std::to_string(30 * F) + " " + std::to_string(15 * F),
              clips[0]);
    const std::vector<std::string> outlines = canvas->Of("StrokeRoundRectF");
    ASSERT_EQ(2u, outlines.size());
    EXPECT_EQ("StrokeRoundRectF " + std::to_string(13 * F / 2) + " " + std::to_string(19 * F / 2) + " " +
                  std::to_string(196 * F) + " " + std::to_string(29 * F) + " " + std::to_string(15 * F) + " " +
                  std::to_string(F) + " 0",
              outlines[0]);
    const std::vector<std::string> gradients = canvas->Of("FillGradientV");
    ASSERT_EQ(1u, gradients.size());
    EXPECT_EQ(0u, gradients[0].rfind("FillGradientV 0 0 275 48 ", 0)) << gradients[0];
    canvas->Release();
}

} // namespace ad_net_search_bar_test
