/*
 * Exercises two on-disk caches, one for pictures and one for downloaded string tables, and the
 * property-list parser. The picture tests use real files in a temporary folder and set the file
 * time and the clock to step across the age limit. The parser runs over a table of texts, each
 * flattened to one line for comparison. The localizer tests fetch from a local server: a localizer
 * keeps the table it loaded, and the next one made over the same folder sees the downloaded file.
 */
#include "AdNetImageCache.h"
#include "AdNetLocalizer.h"
#include "AdNetProfile.h"
#include "AdNetPropertyList.h"
#include "AdNetTestKit.h"
#include "FakeAdServer.h"
#include "TempDir.h"
#include "ZQXDate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Sets access and modification time to the same whole second. ASSERT_EQ returns from this helper
// alone, so a caller carries on after a failure here.
void SetModified(const std::string& path, int64_t seconds) {
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(0, utimes(path.c_str(), times));
}

AdNetImage Picture() {
    AdNetImage image;
    image.width = 2;
    image.height = 1;
    // Two opaque pixels, four bytes each in the order red, green, blue, alpha. As ARGB words they
    // are 0xFFFF0000 and 0xFF0AC81E (10 is 0A, 200 is C8, 30 is 1E), so a swapped channel shows.
    image.rgba = {255, 0, 0, 255, 10, 200, 30, 255};
    return image;
}

// The cache's read, run here (no main loop): what it delivers, or nothing
// for a name that names no file.
std::optional<AdNetImage> Fetch(const AdNetImageCache& cache, const std::string& name) {
    std::optional<AdNetImage> got;
    // The callback writes to a local by reference, so it has to run before FetchImageNamed
    // returns; a later delivery would touch a variable that is gone.
    cache.FetchImageNamed(
        name, [&got](std::optional<AdNetImage> image) { got = std::move(image); }, nullptr);
    return got;
}

TEST(AdNetImageCache, StoresFetchesAndAges) {
    TempDir dir;
    AdNetImageCache cache(dir / "adnet/image_cache");
    ASSERT_EQ(0, cache.StoreImage(Picture(), "back"));
    const std::string file = dir / "adnet/image_cache/back";
    ASSERT_TRUE(Exists(file));
    auto back = Fetch(cache, "back");
    ASSERT_TRUE(back);
    EXPECT_EQ(2, back->width);
    EXPECT_EQ(Picture().rgba, back->rgba);
    // With the words a UI image holds, made with the decoding.
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000u, 0xFF0AC81Eu}), back->argb);

    // The file time is pinned and the clock moved instead. At an age of exactly kFreshSeconds the
    // picture still counts, one second more and it does not. The clock takes milliseconds, hence
    // the factor 1000.
    const int64_t written = 1300000000;
    SetModified(file, written);
    {
        ZQXScopedClock clock((written + AdNetImageCache::kFreshSeconds) * 1000);
        EXPECT_TRUE(cache.ImageIsInCache("back"));
    }
    {
        ZQXScopedClock clock((written + AdNetImageCache::kFreshSeconds + 1) * 1000);
        EXPECT_FALSE(cache.ImageIsInCache("back"));
    }
    EXPECT_FALSE(cache.ImageIsInCache("close"));
    EXPECT_FALSE(Fetch(cache, "close"));
    // Not a picture: no image.
    dir.Write("adnet/image_cache/junk", "not a png");
    EXPECT_FALSE(Fetch(cache, "junk"));
}

TEST(AdNetImageCache, ServerNamesCannotLeaveTheFolder) {
    TempDir dir;
    AdNetImageCache cache(dir / "cache");
    // The last name is built with its length, 5, because a plain literal would stop at the zero
    // byte and become the ordinary name nul.
    for (const std::string& name : {std::string("../escaped"), std::string("a/b"), std::string(".."),
                                    std::string("."), std::string(""), std::string("a\\b"),
                                    std::string("nul\0x", 5)}) {
        EXPECT_EQ(-1, cache.StoreImage(Picture(), name)) << name;
        EXPECT_FALSE(cache.ImageIsInCache(name));
        // A refused name has to return false without running the callback, which is why the
        // callback itself reports a failure.
        EXPECT_FALSE(cache.FetchImageNamed(
            name, [](std::optional<AdNetImage>) { ADD_FAILURE(); }, nullptr));
    }
    // Seen from the folder cache, ../escaped would land here, beside it.
    EXPECT_FALSE(Exists(dir / "escaped"));
    EXPECT_EQ(0, cache.StoreImage(Picture(), "icon..png")); // dots inside a name are fine
}

struct PlistCase {
    const char* name;
    std::string text;
    std::string shown; // key=value| pairs of the dictionary, or "fail" / "not a dictionary"
};

void PrintTo(const PlistCase& c, std::ostream* os) {
    *os << c.text;
}

class StringsTable : public ::testing::TestWithParam<PlistCase> {};

TEST_P(StringsTable, Parses) {
    SNValue v;
    std::string shown;
    if (!AdNetPropertyList::Parse(GetParam().text, v)) {
        shown = "fail";
    } else if (v.GetKind() != SNValue::kDict) {
        shown = "not a dictionary";
    } else {
        // Keys and Items run in parallel, so one index serves both. An array is shown by its
        // length: (1, 2, ) gives (2), because the trailing comma adds no item.
        for (size_t i = 0; i < v.Keys().size(); ++i) {
            const SNValue& item = v.Items()[i];
            shown += v.Keys()[i] + "=" +
                     (item.GetKind() == SNValue::kArray ? "(" + std::to_string(item.Items().size()) + ")"
                                                        : item.GetText()) +
                     "|";
        }
    }
    EXPECT_EQ(GetParam().shown, shown);
}

// In Escapes the octal 101 gives A; the expected A is a literal of its own, or it would be read as
// part of the hex escape before it. The UTF-16 text needs its length because of its zero bytes: a
// two-byte mark and eight two-byte units make 18. An empty text parses as an empty dictionary.
INSTANTIATE_TEST_SUITE_P(
    AdNet, StringsTable,
    ::testing::Values(
        PlistCase{"StringsFile", "/* texts */\n\"OK\" = \"D'accord\";\n// more\n\"Cancel\" = \"Annuler\";\n",
                  "OK=D'accord|Cancel=Annuler|"},
        PlistCase{"Escapes", "\"a\" = \"x\\n\\\"y\\\" \\U00e9\\101\";", "a=x\n\"y\" \xC3\xA9" "A|"},
        PlistCase{"BareWordsAndKeyOnly", "key = value; \"same\";", "key=value|same=same|"},
        PlistCase{"Braced", "{ a = (1, 2, ); b = <0102>; }", "a=(2)|b=\x01\x02|"},
        PlistCase{"Utf16WithMark", std::string("\xFF\xFE\"\0a\0\"\0=\0\"\0\xE9\0\"\0;\0", 18), "a=\xC3\xA9|"},
        PlistCase{"Empty", "", ""}, PlistCase{"OneString", "\"just text\"", "not a dictionary"},
        PlistCase{"MissingSemicolon", "\"a\" = \"b\"", "fail"},
        PlistCase{"OpenQuote", "\"a\" = \"b", "fail"}, PlistCase{"OpenComment", "/* a", "fail"}),
    [](const auto& info) { return std::string(info.param.name); });

class AdNetLocalizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdNetProfile::Shared().deviceIdentifier = "device-under-test";
        ZQXMainThread::Static()->BindCurrentThread();
    }
    // Another call gives a fresh localizer over the same folder and server, as a later run of the
    // program would have.
    std::unique_ptr<AdNetLocalizer> Make(const std::string& language) {
        return std::make_unique<AdNetLocalizer>(dir / "adnet/localization_cache/20100908", language, "fr_FR",
                                                server.Host());
    }
    static void Finish(AdNetLocalizer& l) {
        ASSERT_TRUE(RunMainUntil([&] { return !l.Downloading(); }));
    }
    TempDir dir;
    FakeAdServer server{false};
};

TEST_F(AdNetLocalizerTest, DownloadsOnceAndAnswersFromTheFile) {
    server.Route("/static/iphone/i18n/20100908/fr.strings", {200, "\"OK\" = \"D'accord\";\n\"Blank\" = \"\";", "", false});
    auto first = Make("fr");
    EXPECT_EQ("OK", first->LocalizedStringForKey("OK")); // nothing there yet
    first->DownloadResourcesIfNecessary();
    Finish(*first);
    const std::string file = dir / "adnet/localization_cache/20100908/fr.strings";
    EXPECT_EQ("\"OK\" = \"D'accord\";\n\"Blank\" = \"\";", TempDir::Read(file));
    EXPECT_EQ("OK", first->LocalizedStringForKey("OK")); // the table stays as loaded

    auto next = Make("fr");
    EXPECT_EQ("D'accord", next->LocalizedStringForKey("OK"));
    // An empty translation and a missing key both give back the key itself.
    EXPECT_EQ("Blank", next->LocalizedStringForKey("Blank"));
    EXPECT_EQ("Problem Loading Page", next->LocalizedStringForKey("Problem Loading Page"));
    next->DownloadResourcesIfNecessary();
    EXPECT_FALSE(next->Downloading());
    ASSERT_EQ(1, server.Requests());
    EXPECT_EQ(AdNetURLDownload::UserAgent(), FakeAdServer::Header(server.Request(0), "USER-AGENT"));
    EXPECT_EQ(std::optional<std::string>("fr_FR"), next->CurrentLocale());
}

TEST_F(AdNetLocalizerTest, UnknownLanguageLeavesAnEmptyFile) {
    auto l = Make("xx");
    l->DownloadResourcesIfNecessary();
    Finish(*l);
    const std::string file = dir / "adnet/localization_cache/20100908/xx.strings";
    // No route is set for xx.strings. The empty file matters: it keeps the second call below from
    // asking the server again.
    ASSERT_TRUE(Exists(file));
    EXPECT_EQ("", TempDir::Read(file));
    EXPECT_EQ("OK", l->LocalizedStringForKey("OK"));
    l->DownloadResourcesIfNecessary();
    EXPECT_FALSE(l->Downloading());
    EXPECT_EQ(1, server.Requests());
}

TEST_F(AdNetLocalizerTest, OtherFailuresTryAgain) {
    // Opens a port, notes its number and closes it again before the localizer uses it, so that the
    // connection is refused.
    std::unique_ptr<PlatformListener> probe(PlatformListener::Open(0));
    const std::string refused = "http://127.0.0.1:" + std::to_string(probe->Port());
    probe.reset();
    AdNetLocalizer l(dir / "loc", "de", std::nullopt, refused);
    l.DownloadResourcesIfNecessary();
    Finish(l);
    // With no file left behind, the next call starts a new download.
    EXPECT_FALSE(Exists(dir / "loc/de.strings"));
    l.DownloadResourcesIfNecessary();
    EXPECT_TRUE(l.Downloading()); // asked again
    Finish(l);
}

TEST_F(AdNetLocalizerTest, EncodesTheLanguageInThePath) {
    auto l = Make("zh Hans");
    l->DownloadResourcesIfNecessary();
    Finish(*l);
    ASSERT_EQ(1, server.Requests());
    // The space in zh Hans travels as %20.
    EXPECT_EQ("/static/iphone/i18n/20100908/zh%20Hans.strings", FakeAdServer::Target(server.Request(0)));
}

} // namespace
