// The text and image banners: where a text ad's parts go (the 24-point
// rule through a measurer the test gives), and the banners drawn by the
// software canvas from a served ad; each kind is also written to
// out/adnet-<kind>-banner.png (in the tests' working folder) for looking at.
#include "AdNetBannerLayout.h"
#include "AdNetOldSchoolSingleAdView.h"
#include "AdNetController.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetRig.h"
#include "AdNetSearchAdView.h"
#include "AdNetView.h"
#include "PlatformImageWriter.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UITestKit.h"
#include "UIWindow.h"
#include "ZQXImage.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace ad_net_banner_view_test {

using namespace adnetrig;

// Writes a drawn banner to out/<name> (in the tests' working folder).
void WriteBanner(ZQXRawImage* image, const std::string& name) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            const uint32_t p = image->GetPixelColor(x, y);
            rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
        }
    std::filesystem::create_directories("out");
    EXPECT_EQ(0,
              PlatformImageWriter::WritePng("out/" + name, image->Width(), image->Height(), rgba, nullptr));
}

bool Near(const CGRect& a, const CGRect& b) {
    return std::fabs(a.MinX() - b.MinX()) < 1e-9 && std::fabs(a.MinY() - b.MinY()) < 1e-9 &&
           std::fabs(a.size.width - b.size.width) < 1e-9 && std::fabs(a.size.height - b.size.height) < 1e-9;
}

TEST(AdNetBannerLayoutTest, TheSmallLineOnlyUnderTextOfAtMost24Points) {
    struct Case {
        double textHeight;
        double top;
        bool small;
    };
    // 320 x 48, a 38-point tile (39 with its bevel), a 16-point icon: the
    // text starts at 4 + 39 + 8 = 51 and ends at 320 - 4 - 16 - 8 = 292.
    const Case cases[] = {{16, 8.5, true}, {24, 4.5, true}, {24.5, 11.75, false}, {40, 4, false}};
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        auto measure = [&](const std::string& text, bool bold, double size, const CGSize& within) {
            asked.push_back(text + (bold ? " bold " : " ") + std::to_string(size) + " in " +
                            std::to_string(int(within.width)) + "x" + std::to_string(int(within.height)));
            return bold ? CGSizeMake(100, c.textHeight) : CGSizeMake(50, 11);
        };
        const AdNetBannerLayout l =
            AdNetBannerLayout::Make(CGSizeMake(320, 48), CGSizeMake(38, 38), 16, "Hi", "Ads by AdNet", measure);
        EXPECT_TRUE(Near(l.tile, CGRectMake(4, 4.5, 39, 39))) << c.textHeight;
        EXPECT_EQ(292, l.right);
        EXPECT_TRUE(Near(l.text, CGRectMake(51, c.top, 100, c.textHeight))) << c.textHeight;
        ASSERT_EQ(c.small, l.small.has_value()) << c.textHeight;
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ("Hi bold 13.000000 in 241x48", asked[0]);
        if (c.small) {
            EXPECT_TRUE(Near(*l.small, CGRectMake(242, c.top + c.textHeight + 4, 50, 11))) << c.textHeight;
            EXPECT_EQ("Ads by AdNet 9.500000 in 241x48", asked.at(1));
        } else {
            EXPECT_EQ(1u, asked.size()) << "the small line is not even measured";
        }
    }
}

// With the platform's fonts one line of bold 13 fits the rule, two do not.
TEST(AdNetBannerLayoutTest, RealFontsWrapWithinTheBox) {
    const CGSize one = AdNetBannerLayout::MeasureWithFonts("Hi there", true, 13, CGSizeMake(241, 48));
    EXPECT_GT(one.height, 0);
    EXPECT_LE(one.height, 24);
    const CGSize two = AdNetBannerLayout::MeasureWithFonts(
        "A much longer advertisement text that cannot fit on one line", true, 13, CGSizeMake(241, 48));
    EXPECT_GT(two.height, 24);
    EXPECT_LE(two.width, 241);
    EXPECT_EQ(0, AdNetBannerLayout::MeasureWithFonts("", true, 13, CGSizeMake(241, 48)).height);
}

class AdNetBannerDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        CacheIcons();
        server.Route("/tiles/t.png", {200, TilePng(), "", false});
        server.Route("/static/iphone/img/call.png", {200, PngBytes(16, 16), "", false});
        server.Route("/banner.png", {200, BannerPng(), "", false});
        server.Route("/cpm", {200, "", "", false});
    }
    void TearDown() override { Settle(); }

    static std::string Png(int w, int h, uint32_t rgb) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < w * h; ++i)
            rgba.insert(rgba.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
        const std::string path = Home() / "fixture.png";
        PlatformImageWriter::WritePng(path, w, h, rgba, nullptr);
        return TempDir::Read(path);
    }
    static std::string TilePng() { return Png(38, 38, 0x20C040); }
    static std::string BannerPng() { return Png(320, 48, 0x3050E0); }

    // The banner the public view shows for body, drawn once.
    ZQXRawImage* Draw(const std::string& more, AdNetOldSchoolSingleAdView** shown) {
        server.Route("/ad_source.php",
                     {200, "{\"jsonp_url\":\"" + server.URL("/click/x") + "\"" + more + "}", "", false});
        adView = AdNetView::RequestAdWithDelegate(&host);
        if (!PumpUntil([&] { return host.received == 1; })) return nullptr;
        *shown = dynamic_cast<AdNetOldSchoolSingleAdView*>(adView->ViewWithTag(1));
        window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 48));
        window->AddSubview(adView);
        return window->Draw(0xFF000000u);
    }

    FakeAdServer server;
    Host host;
    std::shared_ptr<AdNetView> adView;
    std::shared_ptr<UIWindow> window;
};

TEST_F(AdNetBannerDrawTest, ATextBanner) {
    AdNetOldSchoolSingleAdView* shown = nullptr;
    ZQXRawImage* image = Draw(",\"text\":\"Hi there\",\"204\":\"/tiles/t.png\",\"6\":\"call\"", &shown);
    ASSERT_NE(nullptr, image);
    ASSERT_NE(nullptr, shown);
    WriteBanner(image, "adnet-text-banner.png");
    auto at = [&](int x, int y) { return image->GetPixelColor(x, y) & 0xFFFFFFu; };
    const AdNetBannerLayout l = shown->TextLayout();
    ASSERT_TRUE(l.small.has_value()) << "one line of text keeps the small line";
    EXPECT_EQ(0x20C040u, at(4 + 19, 24)) << "the tile";
    // The half-point bevel covers half of the edge pixels: dark at the left,
    // light at the right; the pixels next to them are the tile's own.
    EXPECT_EQ(0x20C040u, at(5, 24));
    EXPECT_EQ(0x20C040u, at(4 + 36, 24));
    EXPECT_LT(at(4, 24) >> 16, 0x70u) << "the tile's dark left edge";
    EXPECT_GT(at(4 + 37, 24) >> 16, 0x80u) << "the tile's light right edge";
    // The rounded corners cut the tile's corner pixels off.
    EXPECT_NE(0x20C040u, at(5, 6));
    EXPECT_NE(0x20C040u, at(4 + 36, 6));
    // The shine: lighter at the top, the base colour from 0.4375 of the height.
    const uint32_t top = at(300, 0), low = at(250, 40), lower = at(250, 46);
    EXPECT_EQ(low, lower);
    EXPECT_GT(top & 0xFF, low & 0xFF);
    // Text pixels differ from the background inside the text box and the small line.
    auto inked = [&](const CGRect& r) {
        int n = 0;
        for (int y = int(r.MinY()); y < int(r.MaxY()); ++y)
            for (int x = int(r.MinX()); x < int(r.MaxX()); ++x)
                n += at(x, y) != at(int(r.MinX()) - 2, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(inked(l.text), 10);
    EXPECT_GT(inked(*l.small), 5);
    image->Releasei();
}

constexpr long long F = 65536; // 16.16

// What drawing view records on a canvas (the view at its frame).
std::vector<CanvasCall> Record(UIView& view) {
    auto* canvas = new RecordingCanvas();
    {
        UIGraphics g(canvas, 320, 48);
        view.Render(g);
    }
    std::vector<CanvasCall> calls = canvas->calls;
    canvas->Release();
    return calls;
}

// The index of the first call from `from` on whose text is text, or -1.
int Find(const std::vector<CanvasCall>& calls, const std::string& text, int from = 0) {
    for (size_t i = size_t(from); i < calls.size(); ++i)
        if (calls[i].Text() == text) return int(i);
    return -1;
}

std::vector<CanvasCall> Named(const std::vector<CanvasCall>& calls, const std::string& op) {
    std::vector<CanvasCall> out;
    for (const CanvasCall& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

std::string Colour(uint32_t argb) {
    return std::to_string((unsigned long long)argb);
}

// What a text banner draws where: white, the shine's gradient to 0.4375 of
// the height, the tile clipped to its rounded rectangle half a point inside
// and its two half-point bevel parts a quarter point inside, the text after
// the tile, the small line right-aligned to the text's limit, the icon.
TEST_F(AdNetBannerDrawTest, TextBannerGeometry) {
    AdNetOldSchoolSingleAdView* shown = nullptr;
    ZQXRawImage* image = Draw(",\"text\":\"Hi there\",\"204\":\"/tiles/t.png\",\"6\":\"call\"", &shown);
    ASSERT_NE(nullptr, image);
    image->Releasei();
    const std::vector<CanvasCall> calls = Record(*shown);
    const uint32_t base = shown->Ad()->Delegate()->AdBackgroundColor();
    const uint32_t halfBase = (base & 0xFFFFFFu) | ((base >> 24) / 2) << 24;
    const int white = Find(calls, "FillRect 0 0 320 48");
    ASSERT_GE(white, 1);
    EXPECT_EQ("SetDrawColor " + Colour(0xFFFFFFFFu), calls[size_t(white) - 1].Text());
    const int shine = Find(calls, "FillGradientV 0 0 320 48 " + Colour(halfBase) + " " + Colour(base) +
                                      " 0 " + std::to_string(21 * F));
    EXPECT_GT(shine, white);
    // The tile: 38 x 38 at (4, 4.5), drawn on whole pixels.
    const int clip = Find(calls, "SetClipRoundRect " + std::to_string(9 * F / 2) + " " +
                                     std::to_string(5 * F) + " " + std::to_string(37 * F) + " " +
                                     std::to_string(37 * F) + " " + std::to_string(13 * F / 2));
    ASSERT_GT(clip, shine);
    const int tile = Find(calls, "DrawImageScaled 4 5 38 38 0 0 38 38 0", clip);
    ASSERT_GT(tile, clip);
    const int unclip = Find(calls, "SetClipRoundRect 0 0 0 0 0", tile);
    ASSERT_GT(unclip, tile);
    const std::string bevel = std::to_string(17 * F / 4) + " " + std::to_string(19 * F / 4) + " " +
                              std::to_string(75 * F / 2) + " " + std::to_string(75 * F / 2) + " " +
                              std::to_string(13 * F / 2) + " " + std::to_string(F / 2);
    const int dark = Find(calls, "StrokeRoundRectF " + bevel + " 1", unclip);
    const int light = Find(calls, "StrokeRoundRectF " + bevel + " 2", unclip);
    ASSERT_GT(dark, unclip);
    ASSERT_GT(light, dark);
    EXPECT_EQ("SetDrawColor " + Colour(0xFF666666u), calls[size_t(dark) - 1].Text());
    EXPECT_EQ("SetDrawColor " + Colour(0xFFEFEFEFu), calls[size_t(light) - 1].Text());
    // After the bevel: the ad text at x 51, the small line ending at 292,
    // then the icon 4 points from the right edge.
    std::vector<CanvasCall> after(calls.begin() + light, calls.end());
    const std::vector<CanvasCall> images = Named(after, "DrawImageScaled");
    ASSERT_EQ(3u, images.size());
    EXPECT_EQ(51, images[0].args[0]) << "the ad text";
    const AdNetBannerLayout l = shown->TextLayout();
    EXPECT_EQ(292, images[1].args[0] + images[1].args[2]) << "the small line";
    EXPECT_GE(images[1].args[1], int(l.text.MaxY())) << "under the text";
    EXPECT_EQ("DrawImageScaled 300 16 16 16 0 0 16 16 0", images[2].Text()) << "the icon";
    EXPECT_EQ(shown->ActionIconView()->Image()->Pixels(), images[2].image);
}

// An image banner draws its picture over the whole view and nothing else;
// a view whose ad is not ready draws nothing at all.
TEST_F(AdNetBannerDrawTest, ImageBannerGeometryAndNothingBeforeTheAdIsReady) {
    AdNetOldSchoolSingleAdView* shown = nullptr;
    ZQXRawImage* image =
        Draw(",\"banner\":\"" + server.URL("/banner.png") + "\",\"6\":\"url\",\"18\":\"search\"", &shown);
    ASSERT_NE(nullptr, image);
    image->Releasei();
    const std::vector<CanvasCall> calls = Record(*shown);
    const std::vector<CanvasCall> images = Named(calls, "DrawImageScaled");
    ASSERT_EQ(1u, images.size());
    EXPECT_EQ("DrawImageScaled 0 0 320 48 0 0 320 48 0", images[0].Text());
    EXPECT_TRUE(Named(calls, "FillGradientV").empty());
    EXPECT_TRUE(Named(calls, "StrokeRoundRectF").empty());

    AdNetOldSchoolSingleAdView idle(CGRectMake(0, 0, 320, 48));
    EXPECT_TRUE(Record(idle).empty());
    EXPECT_FALSE(idle.DateOfFirstRender().has_value());
}

TEST_F(AdNetBannerDrawTest, AnImageBannerFiresItsAccountingPixelOnce) {
    AdNetOldSchoolSingleAdView* shown = nullptr;
    ZQXRawImage* image = Draw(",\"banner\":\"" + server.URL("/banner.png") + "\",\"6\":\"url\",\"18\":\"search\","
                                  "\"cpm_url\":\"" + server.URL("/cpm") + "\"",
                              &shown);
    ASSERT_NE(nullptr, image);
    WriteBanner(image, "adnet-image-banner.png");
    EXPECT_EQ(0x3050E0u, image->GetPixelColor(10, 10) & 0xFFFFFFu);
    EXPECT_EQ(0x3050E0u, image->GetPixelColor(319, 47) & 0xFFFFFFu);
    image->Releasei();
    window->Draw(0xFF000000u)->Releasei();
    ASSERT_TRUE(PumpUntil([&] { return server.RequestsTo("/cpm").size() == 1; }));
    EXPECT_EQ(1u, server.RequestsTo("/cpm").size());
}

// A host whose banner colour the test changes.
class ColourHost : public Host {
public:
    std::optional<uint32_t> background;
    std::optional<uint32_t> AdBackgroundColorForAd(ZQXAdView*) override { return background; }
};

// The search screen's maker belongs to the landing pages; this one records
// what a search ad hands it.
std::vector<std::string> gSearches;

class RecordedSearch : public AdNetSearchScreen {
public:
    void SetSearchBarHeight(double) override {}
    void SetTileImage(const std::optional<AdNetImage>&) override {}
    void SetSuggestionUrl(const std::optional<std::string>&) override {}
    void SetPlaceholderText(const std::string& text) override { placeholder = text; }
    void SetWebpageURL(const std::string& url) override { webpage = url; }
    void PresentFromView(AdNetView*, AdNetAd*, AdNetDelegateWrapper*) override {
        gSearches.push_back(placeholder + " | " + webpage);
    }
    void RelinquishScreen() override {}

private:
    std::string placeholder, webpage;
};

TEST_F(AdNetBannerDrawTest, SearchAdsDrawTheirStoredPictureAndOpenTheSearch) {
    AdNetSearchScreen::SetMaker([]() -> std::shared_ptr<AdNetSearchScreen> { return std::make_shared<RecordedSearch>(); });
    struct Case {
        const char* name;
        std::string more;
        const char* search;
    };
    // A search ad's picture is its tile.
    const std::string search = ",\"banner\":\"" + server.URL("/tiles/t.png") + "\",\"6\":\"url\",\"18\":\"search\",\"20\":1";
    const Case cases[] = {
        {"own placeholder", search + ",\"21\":\"Find shoes\",\"22\":\"https://help.test/\"", "Find shoes | https://help.test/"},
        {"the text stands in", search, "Hi there | "},
    };
    for (const Case& c : cases) {
        gSearches.clear();
        ColourHost coloured;
        coloured.background = 0xFF203080u;
        server.Route("/ad_source.php",
                     {200, "{\"jsonp_url\":\"" + server.URL("/click/x") + "\",\"text\":\"Hi there\"" + c.more + "}", "",
                      false});
        std::shared_ptr<AdNetView> view = AdNetView::RequestAdWithDelegate(&coloured);
        ASSERT_TRUE(PumpUntil([&] { return coloured.received == 1; })) << c.name;
        auto* shown = dynamic_cast<AdNetSearchAdView*>(view->ViewWithTag(1));
        ASSERT_NE(nullptr, shown) << c.name;
        EXPECT_EQ(nullptr, shown->ActionIconView()) << c.name;
        const AdNetSearchAdView::Layout l = shown->SearchLayout();
        EXPECT_EQ(320 - 4, l.label.MaxX()) << c.name;
        EXPECT_EQ(l.tile.MaxX(), l.bar.MinX()) << c.name;
        EXPECT_EQ(l.label.MinX(), l.bar.MaxX()) << c.name;
        EXPECT_EQ(39, l.tile.size.width) << c.name;
        EXPECT_EQ(0x20C040u, shown->SearchAdImage()->Pixels()->GetPixelColor(6 + 19, 24) & 0xFFFFFFu) << c.name;
        EXPECT_EQ(6, l.tile.MinX()) << c.name;
        // The picture's parts: the background, the search bar in its
        // rectangle, the label's lines right-aligned 4 points from the edge.
        auto* canvas = new RecordingCanvas();
        {
            UIGraphics g(canvas, 320, 48);
            shown->DrawPicture(g);
        }
        const std::vector<CanvasCall> parts = Named(canvas->calls, "DrawImageScaled");
        canvas->Release();
        ASSERT_GE(parts.size(), 3u) << c.name;
        EXPECT_EQ("DrawImageScaled 0 0 320 48 0 0 320 48 0", parts[0].Text()) << c.name;
        EXPECT_EQ(45, parts[1].args[0]) << c.name;
        EXPECT_EQ(0, parts[1].args[1]) << c.name;
        EXPECT_EQ(std::lround(l.bar.MaxX()), parts[1].args[0] + parts[1].args[2]) << c.name;
        EXPECT_EQ(48, parts[1].args[3]) << c.name;
        for (size_t i = 2; i < parts.size(); ++i)
            EXPECT_EQ(316, parts[i].args[0] + parts[i].args[2]) << c.name;
        auto win = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 48));
        win->AddSubview(view);
        ZQXRawImage* before = win->Draw(0xFF000000u);
        if (&c == &cases[0]) WriteBanner(before, "adnet-search-banner.png");
        coloured.background = 0xFFFF0000u; // later colours do not reach the stored picture
        ZQXRawImage* after = win->Draw(0xFF000000u);
        int differ = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 320; ++x)
                differ += before->GetPixelColor(x, y) != after->GetPixelColor(x, y) ? 1 : 0;
        EXPECT_EQ(0, differ) << c.name;
        const uint32_t corner = before->GetPixelColor(319, 47) & 0xFFFFFFu;
        EXPECT_EQ(0x203080u, corner) << c.name << ": the shine's base colour";
        before->Releasei();
        after->Releasei();
        shown->TouchesBegan(CGPointMake(100, 20));
        shown->TouchesEnded(CGPointMake(100, 20));
        EXPECT_EQ((std::vector<std::string>{c.search}), gSearches) << c.name;
        EXPECT_TRUE(server.RequestsTo("/click/x").empty()) << c.name << ": no click is sent";
        view->RemoveFromSuperview();
    }
    AdNetSearchScreen::SetMaker(nullptr);
}

} // namespace ad_net_banner_view_test
