/*
 * Builds ads from JSON markup and checks the resulting view trees, the moment an ad counts as
 * loaded and the ways it fails. Build hands the markup to AdNetFlexAd together with the fixture's
 * reports, where loads and failures are counted. Time stands still until At moves it and runs what
 * came due, while pictures come from a local server and are awaited with PumpUntil. The last test
 * calls the value converters directly, with input of the wrong type, length or range.
 */
#include "AdNetDelegateWrapper.h"
#include "AdNetFlexAdContainerView.h"
#include "AdNetFlexRig.h"
#include "AdNetImageView.h"
#include "AdNetRig.h"
#include "CAAnimation.h"
#include "UIRunLoop.h"

#include <gtest/gtest.h>

namespace ad_net_flex_ad_test {

using namespace adnetrig;
using flexrig::Markup;

// The fixture's zero on the clock, in milliseconds; At counts from here.
const int64_t kStart = 5000000;

// A host with colours of its own.
class ColourHost : public Host {
public:
    // The three colours differ so that a printed tree tells which one was asked for. This one
    // becomes the base of a gradient that has no "bc".
    std::optional<uint32_t> AdBackgroundColorForAd(ZQXAdView*) override { return 0xFF102030u; }
    // Used for a label with "fc" 5, and for one whose "fco" has three entries instead of four and
    // no "fc" to fall back on.
    std::optional<uint32_t> PrimaryTextColorForAd(ZQXAdView*) override { return 0xFF0000AAu; }
    // Used for a label with "fc" 1, unless a valid "fco" overrides it.
    std::optional<uint32_t> SecondaryTextColorForAd(ZQXAdView*) override { return 0xFF00BB00u; }
};

class AdNetFlexAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        ZQXMainThread::Static()->BindCurrentThread();
    }
    void TearDown() override { Settle(); }

    // The ad is given pointers to reports and wrapper, so it must not outlive the fixture; the
    // tests hold it in locals. The default frame is the size of a banner, 320 by 48.
    std::shared_ptr<AdNetFlexAd> Build(const std::string& json, CGRect frame = CGRectMake(0, 0, 320, 48)) {
        return AdNetFlexAd::Create(Markup(json), &reports, &wrapper, frame);
    }
    // Moves the still clock on and runs what came due.
    void At(int64_t ms) {
        // The argument is an offset from kStart, not a step from the previous call: At(99)
        // followed by At(100) moves the clock by one millisecond.
        ZQXDate::SetFixedTime(kStart + ms);
        UIRunLoop::Main()->RunOnce(0);
    }
    // Gives one entry of the "$" table without outer braces, so that callers can join several with
    // commas.
    std::string Asset(const std::string& id, const std::string& path) {
        return "\"" + id + "\":{\"u\":\"" + server.URL(path) + "\"}";
    }

    // Declared first, so the clock is already still when the other members are made and is let go
    // after them.
    ZQXScopedClock clock{kStart};
    FakeAdServer server;
    ColourHost host;
    AdNetDelegateWrapper wrapper{&host, nullptr};
    flexrig::Reports reports;
};

// Each fixture's tree, as the test hook prints it: unknown kinds and items
// without a kind are left out, colours come from "fco" before "fc", the
// gradient's "ia" is its end point too, a single page shows no page
// control, and malformed values take their defaults.
TEST_F(AdNetFlexAdTest, MarkupFixturesBuildTheirViewTrees) {
    struct Case {
        const char* name;
        const char* markup;
        // One line per view, indented two spaces per level, with a view's animations beneath it.
        // The comparison is exact, so a changed default or number format shows up here as well.
        const char* tree;
    };
    // Some numbers behind the trees: the label Three has its anchor moved from the centre to the
    // corner while its position stays at 50,10, so its 100 by 20 frame starts there. An alpha of
    // 0.5 is 127.5 of 255 and prints as 80. Three pages of 320 make a content width of 960, and
    // pages without items still count. The page control, 33.6 wide, is centred at (320 - 33.6) / 2
    // = 143.2. The paging item without a frame is left out.
    const Case cases[] = {
        {"labels and skipped items",
         R"({"v":[{"t":"zz","f":[0,0,10,10]},{"f":[1,1,1,1]},7,
                  {"t":"l","x":"Hi","f":[10,5,200,20],"ut":"title","fc":1,"fs":"12"},
                  {"t":"l","x":"Big","fc":5,"fn":"Helvetica-Bold","nol":2,"afstfw":0,"mfs":10,"br":3},
                  {"t":"l","x":"Red","fco":[1,0,0,1],"fc":1,"bgc":[0,0,1,1]},
                  {"t":"l","x":"Three","fco":[1,0,0],"ap":[0,0],"f":[0,0,100,20]}]})",
         "AdNetFlexAdContainerView ta=0,0,320,48 itid=0 ucat=1 frame=0,0,320,48 tag=container\n"
         "  AdNetLabelView text=\"Hi\" font=12 colour=FF00BB00 fit=1 min=8 lines=1 frame=10,5,200,20 tag=title\n"
         "  AdNetLabelView text=\"Big\" font=bold 14 colour=FF0000AA fit=0 min=10 lines=2 radius=3 frame=0,0,0,0\n"
         "  AdNetLabelView text=\"Red\" font=14 colour=FFFF0000 fit=1 min=8 lines=1 frame=0,0,0,0 bg=#FF0000FF\n"
         "  AdNetLabelView text=\"Three\" font=14 colour=FF0000AA fit=1 min=8 lines=1 frame=50,10,100,20 anchor=0,0\n"},
        {"gradient, plain and pages",
         R"({"ta":[0,0,43,200],"itid":1.5,"ucat":false,"v":[
                  {"t":"bg","f":[0,0,320,48],"ia":0.25},
                  {"t":"bg","f":[0,0,320,48],"bc":[0,1,0,1]},
                  {"t":"P","f":[5,5,10,10],"bgc":[1,1,1,0.5],"cav":1},
                  {"t":"p","f":[0,0,320,48],"ip":1,"p":[{"v":[{"t":"P","f":[0,0,5,5],"ut":"dot"}]},{},{"v":[]}]},
                  {"t":"p","f":[0,0,320,48],"p":[{}]},
                  {"t":"p","pr":"v","p":[{}]}]})",
         "AdNetFlexAdContainerView ta=0,0,320,48 itid=1.5 ucat=0 frame=0,0,320,48 tag=container\n"
         "  AdNetGradientView base=FF102030 alpha=0.25 end=0.25 radius=0 frame=0,0,320,48\n"
         "  AdNetGradientView base=FF00FF00 alpha=0.5 end=0.4375 radius=0 frame=0,0,320,48\n"
         "  AdNetPlainView frame=5,5,10,10 bg=#80FFFFFF\n"
         "  AdNetPagingScrollView pages=3 initial=1 control=shown frame=0,0,320,48 tag=scroll\n"
         "    UIScrollView content=960x48 offset=0 frame=0,0,320,48\n"
         "      AdNetTouchForwardingView frame=0,0,960,48\n"
         "        AdNetPlainView frame=0,0,5,5 tag=dot\n"
         "    UIPageControl pages=3 current=1 frame=143.2,37.8,33.6,8.4\n"
         "  AdNetPagingScrollView pages=1 initial=0 control=hidden frame=0,0,320,48 tag=scroll\n"
         "    UIScrollView content=320x48 offset=0 frame=0,0,320,48\n"
         "      AdNetTouchForwardingView frame=0,0,320,48\n"
         "    UIPageControl pages=1 current=0 hidden frame=154.4,37.8,11.2,8.4\n"},
        {"animations",
         R"({"ta":[0,0,44,44],"v":[{"t":"P","f":[0,0,10,10],
              "a":[{"t":"B","kp":"opacity","vt":"F","tv":0.5,"d":1,"tf":"io"},
                   {"t":"B","kp":"frame","vt":"R"},
                   {"t":"K","kp":"position","vt":"P","vs":[[0,0],[5,5],[9,9]],"kt":[0,0.5,1],"tfs":["i","zz"],
                    "bt":2.0,"d":0.25,"rc":2,"fm":"fb"}],
              "ag":{"rc":3}},
             {"t":"P","a":[]},{"t":"P","a":[{"t":"B","kp":"opacity"}],"ag":5}]})",
         "AdNetFlexAdContainerView ta=0,0,44,44 itid=0 ucat=1 frame=0,0,320,48 tag=container\n"
         "  AdNetPlainView frame=0,0,10,10\n"
         "    animation group begin=0 offset=0 repeat=3 duration=2.5 speed=1 autoreverses=0 removed=1 fill=removed\n"
         "      animation basic opacity begin=0 offset=0 repeat=1 duration=1 speed=1 autoreverses=0 removed=1 "
         "fill=removed from=0 to=0.5 timing=easeInEaseOut\n"
         "      animation keyframe position begin=2 offset=0 repeat=2 duration=0.25 speed=1 autoreverses=0 removed=1 "
         "fill=both values=(0,0);(5,5);(9,9) times=0,0.5,1 timings=easeIn,linear\n"
         "  AdNetPlainView frame=0,0,0,0\n"
         "  AdNetPlainView frame=0,0,0,0\n"},
    };
    // In the animation fixture the group lasts 2.5: the keyframe animation begins at 2 and runs
    // 0.25 twice, which outlasts the basic one of 1. The frame animation has no value and is
    // dropped, the unknown timing name zz becomes linear, and a view left without a usable
    // animation gets no group.
    for (const Case& c : cases) {
        std::shared_ptr<AdNetFlexAd> ad = Build(c.markup);
        EXPECT_EQ(c.tree, ad->DumpTree()) << c.name;
        EXPECT_EQ(0, reports.failed) << c.name;
        // No markup here names an asset, so nothing may be downloading.
        EXPECT_EQ(0, ad->DownloadCount()) << c.name;
    }
    // "cav" makes its element the view that pulses on a click.
    std::shared_ptr<AdNetFlexAd> ad = Build(R"({"v":[{"t":"P"},{"t":"P","cav":0}]})");
    // The value is 0 and the element is still chosen, so the presence of the key counts, not its
    // value.
    EXPECT_EQ(ad->ContainerView()->Subviews()[1].get(), ad->ContainerView()->ClickAnimationView());
}

TEST_F(AdNetFlexAdTest, EmptyMarkupLoadsATenthOfASecondLater) {
    std::shared_ptr<AdNetFlexAd> ad = Build("{}");
    EXPECT_TRUE(ad->ContainerView()->Subviews().empty());
    // Without "ta" the touchable area is the whole frame.
    EXPECT_TRUE(ad->ContainerView()->TouchableArea() == CGRectMake(0, 0, 320, 48));
    EXPECT_TRUE(ad->DecodedMarkup());
    // One millisecond short of the delay, and then exactly on it: the load is reported at 100, not
    // before.
    At(99);
    EXPECT_EQ(0, reports.loaded);
    At(100);
    EXPECT_EQ(1, reports.loaded);
    EXPECT_FALSE(ad->DecodedMarkup()); // released once loaded
    // Much later the count is still 1, so the load is reported once.
    At(1000);
    EXPECT_EQ(1, reports.loaded);
    EXPECT_EQ(0, reports.failed);
}

TEST_F(AdNetFlexAdTest, TouchableAreaNeeds44PointsEachWay) {
    struct Case {
        const char* ta;
        CGRect area;
    };
    // Both sides have to reach 44: 43 by 200 falls back to the whole frame, 44 by 44 is taken as
    // it is. Three numbers, a text or sizes of 1e300 also fall back instead of failing the ad.
    const Case cases[] = {
        {"[0,0,43,200]", CGRectMake(0, 0, 320, 48)}, {"[0,0,44,44]", CGRectMake(0, 0, 44, 44)},
        {"[10,2,300,44.5]", CGRectMake(10, 2, 300, 44.5)}, {"[0,0,44]", CGRectMake(0, 0, 320, 48)},
        {"\"wide\"", CGRectMake(0, 0, 320, 48)},  {"[0,0,1e300,1e300]", CGRectMake(0, 0, 320, 48)},
    };
    for (const Case& c : cases) {
        std::shared_ptr<AdNetFlexAd> ad = Build(std::string("{\"ta\":") + c.ta + "}");
        EXPECT_TRUE(ad->ContainerView()->TouchableArea() == c.area) << c.ta;
    }
}

// A malformed asset table fails the ad at once (code -1), before any view
// is made.
TEST_F(AdNetFlexAdTest, AMalformedAssetTableFailsTheAd) {
    // In turn: a number and an array in place of the table, an entry that is no dictionary, one
    // without "u", one whose "u" is a number, and a table where a good entry stands beside a bad
    // one. The last shows that one bad entry is enough.
    const char* tables[] = {"1", "[]", R"({"a":1})", R"({"a":{}})", R"({"a":{"u":5}})",
                            R"({"ok":{"u":"x"},"a":{"url":"x"}})"};
    for (const char* table : tables) {
        // Reset by assignment, so that the pointer given to the ad stays good and the counts start
        // from zero.
        reports = flexrig::Reports();
        std::shared_ptr<AdNetFlexAd> ad = Build(std::string(R"({"v":[{"t":"P"}],"$":)") + table + "}");
        // Checked straight after Build, without moving the clock or pumping: the failure is
        // reported while the ad is being created.
        EXPECT_EQ(1, reports.failed) << table;
        ASSERT_TRUE(reports.error) << table;
        EXPECT_EQ(AdNetFlexAd::kErrorDomain, reports.error->domain);
        EXPECT_EQ(-1, reports.error->code);
        EXPECT_TRUE(ad->ContainerView()->Subviews().empty()) << table;
        // Well past the usual delay, to show that a failed ad does not report a load afterwards.
        At(1000);
        EXPECT_EQ(0, reports.loaded) << table;
    }
    reports = flexrig::Reports();
    // An empty table is well formed. The loop has left the clock at 1000, so this ad's delay
    // starts there and the next call has to go beyond 1100; 2000 does.
    std::shared_ptr<AdNetFlexAd> fine = Build(R"({"$":{},"v":[{"t":"P"}]})");
    At(2000);
    EXPECT_EQ(1, reports.loaded);
}

// Two pictures both gate the load: the ad loads once the second arrives.
TEST_F(AdNetFlexAdTest, EveryPictureGatesTheLoad) {
    server.Route("/a.png", {200, PngBytes(8, 8), "", false});
    // The last field holds this answer back behind gate 1 until the test opens it, which fixes the
    // order in which the pictures arrive.
    server.Route("/b.png", {200, PngBytes(6, 6), "", false, 1});
    std::shared_ptr<AdNetFlexAd> ad = Build("{\"$\":{" + Asset("a", "/a.png") + "," + Asset("b", "/b.png") +
                                            R"(},"v":[{"t":"i","$":"a","f":[0,0,8,8]},{"t":"i","$":"b","b":1,"bw":2}]})");
    EXPECT_EQ(2, ad->DownloadCount());
    auto* first = dynamic_cast<AdNetImageView*>(ad->ContainerView()->Subviews()[0].get());
    auto* second = dynamic_cast<AdNetImageView*>(ad->ContainerView()->Subviews()[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(PumpUntil([&] { return ad->DownloadCount() == 1; }));
    EXPECT_TRUE(first->Image());
    // Ten times the delay of an ad without pictures: time alone must not complete the load while
    // one picture is outstanding.
    At(1000);
    flexrig::Drain();
    EXPECT_EQ(0, reports.loaded);
    // Lets the second picture through, the last thing the load was waiting for.
    server.Server().OpenGate(1);
    EXPECT_TRUE(PumpUntil([&] { return reports.loaded == 1; }));
    EXPECT_TRUE(second->Image());
    EXPECT_EQ(2.0, second->BevelWidth());
    EXPECT_EQ(0, reports.failed);
}

// A picture that cannot load fails the ad, once, without a reason.
TEST_F(AdNetFlexAdTest, APictureThatFailsFailsTheAd) {
    server.Route("/a.png", {200, PngBytes(8, 8), "", false});
    server.Route("/text.png", {200, "not a picture", "", false});
    server.Route("/empty.png", {200, "", "", false});
    const std::string table = "\"$\":{" + Asset("a", "/a.png") + "," + Asset("text", "/text.png") + "," +
                              Asset("empty", "/empty.png") + "," + Asset("gone", "/gone.png") + "}";
    // Four ways to break: bytes that are no picture, an empty body, a path without a route, and a
    // name that is not in the table. The markup uses the good picture once and the broken one
    // twice.
    for (const char* broken : {"text", "empty", "gone", "unlisted"}) {
        reports = flexrig::Reports();
        std::shared_ptr<AdNetFlexAd> ad = Build("{" + table + R"(,"v":[{"t":"i","$":"a"},{"t":"i","$":")" + broken +
                                                "\"},{\"t\":\"i\",\"$\":\"" + broken + "\"}]}");
        // Both broken pictures are awaited: a loaded machine finished one
        // download before the other.
        EXPECT_TRUE(PumpUntil([&] { return reports.failed >= 2; })) << broken;
        // Runs what is still pending, so that a surplus report would be seen by the exact count
        // below.
        flexrig::Drain();
        EXPECT_EQ(2, reports.failed) << broken; // each broken picture says so; the ad fails once
        // Unlike a malformed table, which comes with a domain and code -1.
        EXPECT_FALSE(reports.error) << broken;
        EXPECT_EQ(0, reports.loaded) << broken;
    }
    // An image element without an asset name is left out.
    std::shared_ptr<AdNetFlexAd> ad = Build(R"({"v":[{"t":"i"},{"t":"i","$":3}]})");
    // The number 3 is not a text, so it counts as no name, just like the missing key.
    EXPECT_TRUE(ad->ContainerView()->Subviews().empty());
}

TEST(AdNetFlexValuesTest, MalformedValuesTakeTheirDefaults) {
    // A value that none of the valid inputs produces, so a fallback cannot be mistaken for a
    // parsed colour.
    const UIColor fallback = 0x12345678u;
    struct ColourCase {
        const char* json;
        UIColor colour;
    };
    // Components are clamped to 0..1 and numeric text is accepted, so [2,-1,0,"1"] is opaque red.
    // Fewer than four entries or a null give the fallback, and a fifth entry is ignored. An alpha
    // of 0.5 becomes 80 in hex, as 127.5 is rounded up.
    const ColourCase colours[] = {{"[1,0,0,1]", 0xFFFF0000u}, {"[1,0,0]", fallback},     {"[2,-1,0,\"1\"]", 0xFFFF0000u},
                                  {"[1,0,0,null]", fallback}, {"\"red\"", fallback},    {"[0,0,1,0.5,9]", 0x800000FFu}};
    for (const ColourCase& c : colours) {
        SNValue v = Markup(std::string("{\"c\":") + c.json + "}");
        EXPECT_EQ(c.colour, AdNetFlexAd::ColorWithValue(v.Get("c"), fallback)) << c.json;
    }
    struct BoolCase {
        SNValue value;
        bool yes;
    };
    // For text, blanks, one sign and zeros are skipped and the next character decides: 007 reaches
    // 7 and is true, 0.5 reaches the point and is false, +-1 stops at the second sign and is
    // false.
    const BoolCase bools[] = {{SNValue::Text("YES"), true},
                              {SNValue::Text(" true"), true},
                              {SNValue::Text("0"), false},
                              {SNValue::Text("007"), true},
                              {SNValue::Text("no"), false},
                              {SNValue::Integer(2), true},
                              {SNValue::Double(0), false},
                              {SNValue::Text("-1"), true},
                              {SNValue::Text(""), false},
                              // One sign and leading zeros go before the letter too.
                              {SNValue::Text("+Y"), true},
                              {SNValue::Text("-0t"), true},
                              {SNValue::Text(" \t\n0y"), true},
                              {SNValue::Text("+"), false},
                              {SNValue::Text("+-1"), false},
                              {SNValue::Text("0.5"), false},
                              {SNValue::Text("x1"), false},
                              {SNValue::Text("  00"), false}};
    // The default passed is the opposite of the expected answer, so a case that merely fell back
    // to it would fail.
    for (const BoolCase& c : bools)
        EXPECT_EQ(c.yes, AdNetFlexAd::BoolWithValue(&c.value, !c.yes)) << c.value.GetText();
    EXPECT_TRUE(AdNetFlexAd::BoolWithValue(nullptr, true));
    const SNValue array = SNValue::Array();
    // An array has no truth value, so the default comes back, as it does for a missing value
    // above.
    EXPECT_TRUE(AdNetFlexAd::BoolWithValue(&array, true));

    // 3.7 is cut to 3, not rounded to 4. 1e12 does not fit and is held at the largest 32-bit
    // integer, 2147483647. Text that reads as nan gives the default, for integers and floats
    // alike.
    const SNValue text = SNValue::Text("3.7"), huge = SNValue::Double(1e12), nan = SNValue::Text("nan");
    EXPECT_EQ(3, AdNetFlexAd::IntegerWithValue(&text, 0));
    EXPECT_EQ(2147483647, AdNetFlexAd::IntegerWithValue(&huge, 0));
    EXPECT_EQ(5, AdNetFlexAd::IntegerWithValue(&nan, 5));
    EXPECT_FLOAT_EQ(3.7f, float(AdNetFlexAd::FloatWithValue(&text, 0)));
    EXPECT_EQ(1.5, AdNetFlexAd::FloatWithValue(&nan, 1.5));

    // Most of these miss by a little: "r" has three numbers where a rectangle needs four, "s" has
    // a negative height, and "t" has eight where the transform needs nine. "p" is fine, since its
    // text "2" is read as a number.
    SNValue shapes = Markup(R"({"r":[1,2,3],"p":[1,"2"],"s":[3,-4],"t":[1,2,3,4,5,6,7,8],"m":[1,2,3,4,5,6,7,8,9]})");
    EXPECT_TRUE(AdNetFlexAd::RectWithValue(shapes.Get("r"), CGRectMake(9, 9, 9, 9)) == CGRectMake(9, 9, 9, 9));
    EXPECT_EQ(2, AdNetFlexAd::PointWithValue(shapes.Get("p"), CGPoint()).y);
    // The width 3 would be valid by itself, but the negative height rejects the whole size.
    EXPECT_EQ(7, AdNetFlexAd::SizeWithValue(shapes.Get("s"), CGSizeMake(7, 7)).width);
    EXPECT_TRUE(AdNetFlexAd::AffineTransformWithValue(shapes.Get("t"), CGAffineTransform()).IsIdentity());
    // The nine numbers are a 3 by 3 matrix in rows, of which the first two columns are used.
    // Counting from 0, entry 3 is c, entry 4 is d and entry 7 is ty, hence 4, 5 and 8.
    const CGAffineTransform m = AdNetFlexAd::AffineTransformWithValue(shapes.Get("m"), CGAffineTransform());
    EXPECT_EQ(4, m.c);
    EXPECT_EQ(5, m.d);
    EXPECT_EQ(8, m.ty);
    // The nine numbers that make a flat transform are not accepted as a 3D one, so the identity
    // passed as default comes back.
    EXPECT_EQ(CAValue::Identity3D(), AdNetFlexAd::Transform3DWithValue(shapes.Get("m"), CAValue::Identity3D()));
    // The way back from a packed ARGB colour to four fractions, with red first and alpha last: 33
    // in hex is 51, and 51 / 255 is 0.2; the alpha FF gives 1.
    const SNValue back = AdNetFlexAd::ArrayWithColor(0xFF336699u);
    ASSERT_EQ(4u, back.Items().size());
    EXPECT_DOUBLE_EQ(0.2, back.Items()[0].GetDouble());
    EXPECT_DOUBLE_EQ(1.0, back.Items()[3].GetDouble());
}

} // namespace ad_net_flex_ad_test
