// The ad client's pictures come from the ad server (up to 4096 x 4096):
// they are decoded on a worker, not on the main thread that runs the
// client, admitted against the memory budget as no page's, and a view that
// goes while its picture decodes is left alone.
#include "AdNetDelegateWrapper.h"
#include "AdNetImageView.h"
#include "AdNetOldSchoolSingleAdView.h"
#include "AdNetRig.h"
#include "AdNetWebViewController.h"
#include "UIImage.h"
#include "ZQXImage.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"
#include "ZQXPictureRead.h"

#include <gtest/gtest.h>

#include <fstream>

#include <time.h>

namespace ad_net_picture_read_test {

using namespace adnetrig;

int64_t ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// A large picture, made once: 64 MiB of pixels in a file of a few hundred KiB.
const std::string& LargePng() {
    static const std::string bytes = PngBytes(4096, 4096);
    return bytes;
}

// The large picture as the image cache's file of that name.
void CacheLarge(const std::string& name) {
    std::ofstream(AdNetImageCache::SharedCache().Folder() + "/" + name, std::ios::binary) << LargePng();
}

// What decoding the large picture costs a thread, measured here in this run.
int64_t DecodingMicros() {
    LargePng(); // made before the clock starts
    const int64_t start = ThreadCpuMicros();
    EXPECT_TRUE(AdNetImage::FromData(LargePng()));
    return ThreadCpuMicros() - start;
}

class AdNetPictureReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseServer(server);
        CacheIcons();
    }
    void TearDown() override {
        ZQXPictureRead::WaitIdle(20000);
        Settle();
    }

    // Asks for an image ad whose banner the server answers with picture;
    // returns it once it loaded or failed.
    std::shared_ptr<AdNetAd> Run(const std::string& picture) {
        server.Route("/banner.png", {200, picture, "", false});
        server.Route("/ad_source.php", {200,
                                        "{\"jsonp_url\":\"" + server.URL("/click/x") + "\",\"text\":\"Hi\",\"banner\":\"" +
                                            server.URL("/banner.png") + "\",\"6\":\"url\",\"18\":\"search\"}",
                                        "", false});
        return RequestUntilEnd(AdNetAd::kBanner, CGSizeMake(320, 48), wrapper, reports);
    }

    FakeAdServer server;
    Host host;
    AdNetDelegateWrapper wrapper{&host, nullptr};
    Reports reports;
};

// A rich ad's picture view downloads on the main thread, where its picture
// was decoded too; the banner's own downloads answer on their transfer
// threads, and decode on the worker now as well.
TEST_F(AdNetPictureReadTest, ALargeAdPictureIsDecodedOffTheMainThread) {
    const int64_t decoding = DecodingMicros();
    int64_t start = 0;

    server.Route("/big.png", {200, LargePng(), "", false});
    auto view = std::make_shared<AdNetImageView>(CGRectMake(0, 0, 320, 48));
    start = ThreadCpuMicros();
    view->SetImageURL(server.URL("/big.png"));
    ASSERT_TRUE(PumpUntil([&] { return view->Image() != nullptr; }));
    const int64_t mainThread = ThreadCpuMicros() - start;
    EXPECT_EQ(4096, view->Image()->Width());
    RecordProperty("decodingUs", static_cast<int>(decoding));
    RecordProperty("mainThreadUs", static_cast<int>(mainThread));
    // Under the sanitizer too: the view's image words are made on the worker.
    // A decode here would cost the main thread the decoding and the copy of
    // the words; the copy alone (64 MiB into fresh pages) is what a loaded
    // machine's page faults stretch, to half the decoding once.
    EXPECT_LT(mainThread, decoding)
        << "decoding " << decoding << " us, main thread " << mainThread << " us";

    // The banner of an image ad, decoded on the worker, in straight alpha
    // as the file holds it.
    std::shared_ptr<AdNetAd> ad = Run(LargePng());
    ASSERT_EQ(AdNetAd::kLoaded, ad->GetState());
    ASSERT_TRUE(ad->UserImage());
    EXPECT_EQ(4096, ad->UserImage()->width);
    EXPECT_EQ(4096, ad->UserImage()->height);
    EXPECT_EQ(200, ad->UserImage()->rgba[0]);
}

TEST_F(AdNetPictureReadTest, ADamagedBannerOrOnePastTheBudgetFailsTheAdWithItsLine) {
    const std::string small = PngBytes(320, 48);
    struct Case {
        const char* name;
        std::string picture;
        int64_t room; // bytes the budget leaves (0: the limit as it is)
        const char* line;
    };
    const Case cases[] = {
        {"damaged", small.substr(0, small.size() / 2), 0, "/banner.png) is no picture"},
        {"past the budget", LargePng(), int64_t(32) << 20, "/banner.png) is not loaded for want of memory ("},
    };
    const int64_t limit = ZQXMemBudget::Limit();
    for (const Case& c : cases) {
        LogCapture log;
        if (c.room) ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + c.room);
        const unsigned refusals = ZQXMemBudget::Refusals();
        std::shared_ptr<AdNetAd> ad = Run(c.picture);
        ZQXMemBudget::SetLimit(limit);
        EXPECT_EQ(AdNetAd::kFailed, ad->GetState()) << c.name;
        EXPECT_FALSE(ad->UserImage()) << c.name;
        EXPECT_NE(std::string::npos, log.Joined().find(c.line)) << c.name << "\n" << log.Joined();
        // The ad's picture is no page's: no page is stopped for it.
        EXPECT_EQ(refusals, ZQXMemBudget::Refusals()) << c.name;
    }
}

TEST_F(AdNetPictureReadTest, AViewClosedWhileItsPictureDecodesIsLeftAlone) {
    server.Route("/big.png", {200, LargePng(), "", false});
    auto view = std::make_shared<AdNetImageView>(CGRectMake(0, 0, 320, 48));
    view->SetImageURL(server.URL("/big.png"));
    // The download answered (on the main thread): the picture is decoding.
    ASSERT_TRUE(PumpUntil([&] { return AdNetURLDownload::RunningTransfers() == 0 && !server.RequestsTo("/big.png").empty(); }));
    ZQXMainThread::Static()->RunPending(0);
    view.reset();
    ASSERT_TRUE(ZQXPictureRead::WaitIdle(20000));
    ZQXMainThread::Static()->RunPending(0); // the delivery finds no one

    // A view that stays gets its picture.
    auto kept = std::make_shared<AdNetImageView>(CGRectMake(0, 0, 320, 48));
    kept->SetImageURL(server.URL("/big.png"));
    ASSERT_TRUE(PumpUntil([&] { return kept->Image() != nullptr; }));
    EXPECT_EQ(4096, kept->Image()->Width());
}

// The action icon an ad takes from the image cache is read and decoded on
// the worker, and turned into the ARGB words of the view's image there too:
// the main thread only copies them.
TEST_F(AdNetPictureReadTest, ACachedPictureIsDecodedAndShapedOffTheMainThread) {
    const int64_t decoding = DecodingMicros();
    CacheLarge("search");
    int64_t start = ThreadCpuMicros();
    std::shared_ptr<AdNetAd> ad = Run(PngBytes(320, 48));
    const int64_t mainThread = ThreadCpuMicros() - start;
    ASSERT_EQ(AdNetAd::kLoaded, ad->GetState());
    ASSERT_TRUE(ad->ActionImage());
    EXPECT_EQ(4096, ad->ActionImage()->width);
    // The worker made the view's words: the main thread has only a copy
    // left to make (its time is a copy of 64 MiB into fresh pages, which a
    // loaded machine's page faults stretch, so it is recorded, not held
    // to a figure).
    EXPECT_EQ(size_t(4096) * 4096, ad->ActionImage()->argb.size());

    start = ThreadCpuMicros();
    std::shared_ptr<UIImage> icon = AdNetOldSchoolSingleAdView::ImageFrom(*ad->ActionImage(), "search");
    const int64_t wrapping = ThreadCpuMicros() - start;
    ASSERT_TRUE(icon);
    EXPECT_EQ(4096, icon->Width());
    EXPECT_EQ(0xC8C8C8C8u, icon->Pixels()->GetPixelColor(4095, 4095))
        << "straight alpha, as the file holds it";
    RecordProperty("decodingUs", static_cast<int>(decoding));
    RecordProperty("mainThreadUs", static_cast<int>(mainThread));
    RecordProperty("wrappingUs", static_cast<int>(wrapping));
    EXPECT_LT(mainThread, decoding)
        << "decoding " << decoding << " us, main thread " << mainThread << " us";
}

// A page that closes while its cached picture (the close button's) decodes
// is left alone; one that stays shows it once it is in.
TEST_F(AdNetPictureReadTest, APageClosedWhileItsCachedPictureDecodesIsLeftAlone) {
    CacheLarge("close");
    std::shared_ptr<AdNetWebViewController> page = AdNetWebViewController::Create(false);
    EXPECT_FALSE(page->CachedImage("close")) << "not in before the worker decoded it";
    page.reset();
    ASSERT_TRUE(ZQXPictureRead::WaitIdle(20000));
    ZQXMainThread::Static()->RunPending(0); // the delivery finds no one

    std::shared_ptr<AdNetWebViewController> kept = AdNetWebViewController::Create(false);
    kept->CachedImage("close");
    ASSERT_TRUE(PumpUntil([&] { return kept->CachedImage("close") != nullptr; }));
    EXPECT_EQ(4096, kept->CachedImage("close")->Width());
}

} // namespace ad_net_picture_read_test
