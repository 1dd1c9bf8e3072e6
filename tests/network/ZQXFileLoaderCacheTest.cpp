/*
 * Checks the loader's disk cache: how a URL becomes a file name, when a copy is served,
 * revalidated, replaced or deleted, and how files are saved, cleared and shrunk. Most tests queue
 * a load, run one update, and answer or fail the request it made; no request means that the cache
 * served the load. Results are read from the listener's events and from the bytes of the cache
 * file. The clock is fixed and moves only when a test advances it, so ages are exact to the
 * millisecond.
 */
#include "FileLoaderRig.h"
#include "PlatformFS.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"

#include <fstream>

namespace zqx_file_loader_cache_test {

const int64_t kNow = 1700000000000;      // the fixed clock
const int64_t kModified = 1600000000000; // the server's Last-Modified
const char* const kModifiedText = "Sun, 13 Sep 2020 12:26:40 GMT";
const char* const kEpochText = "Thu, 01 Jan 1970 00:00:00 GMT";

// Works out a name's sub-folder apart from the loader, so that the tests can check its choice.
// Each byte is mixed into a 32-bit hash and the low five bits pick one of 00 to 31. For "ab": 97,
// then 97 * 16 ^ 98 = 1650, and 1650 & 31 = 18, so the folder is "18".
std::string SubFolder(const std::string& name) {
    int32_t h = 0;
    // Bytes are taken unsigned, so those from 0x80 up are not sign-extended. The left shift is
    // done unsigned because shifting a negative or overflowing signed value was undefined before
    // C++20.
    for (unsigned char c : name)
        h = (h >> 28) ^ static_cast<int32_t>(static_cast<uint32_t>(h) << 4) ^ c;
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", h & 31);
    return buf;
}

class CacheTest : public ::testing::Test {
protected:
    // Declared before the rig, so it is built first and destroyed last: the loader sees the fixed
    // time for its whole life.
    ZQXScopedClock clock{kNow};
    LoaderRig rig;

    // One frame: the loader's update; returns the request it made, if any.
    ScriptedStub* Fetch(const std::string& url, unsigned long flags = 0, int version = 0) {
        // The number of requests is compared because after a cache hit Last() would give the
        // request of an earlier load.
        size_t before = rig.iHub.iStubs.size();
        rig.Load(url, flags, version);
        rig.Update();
        if (rig.iHub.iStubs.size() == before) return nullptr;
        ScriptedStub* s = rig.iHub.Last();
        // Opened here so that callers can read the method, headers and body at once.
        rig.iHub.Open(s);
        return s;
    }
    // Runs a whole download that leaves a copy with kModified as its Last-Modified. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void Store(const std::string& url, const std::string& body, const std::string& control = "max-age=60") {
        ScriptedStub* s = Fetch(url);
        ASSERT_NE(s, nullptr);
        s->iLastModified = kModified;
        rig.iHub.Answer(s, 200, body, {{"content-type", "text/plain"}, {"cache-control", control}});
    }
};

// Slashes, backslashes, colons, dots and "?" become "_", and a fragment is dropped. A ";" part is
// removed together with the "?" that ends it, so "a;s=1?x=2" gives "ax=2". A .zml page then loses
// its query: "p.zml;s=1?v=3?w" becomes "p.zmlv=3?w", is cut at the remaining "?" and ends as
// "p_zmlv=3".
TEST_F(CacheTest, FileNamesFromURLs) {
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/a/b.png", "http___h_a_b_png"},  {"http://h:80/a.png#top", "http___h_80_a_png"},
        {"http://h/a\\b.png", "http___h_a_b_png"}, {"http://h/a.png?x=1", "http___h_a_png_x=1"},
        {"http://h/a;s=1?x=2", "http___h_ax=2"},   {"http://h/a;jsessionid=1", "http___h_a"},
        {"http://h/p.zml?v=3", "http___h_p_zml"},  {"http://h/p.zml;s=1?v=3?w", "http___h_p_zmlv=3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(ZQXGenFileLoader::URL2Name(S(c.url))), c.name) << c.url;
        EXPECT_EQ(rig.CachePath(c.url), rig.sCache + "/" + SubFolder(c.name) + "/" + c.name) << c.url;
    }
    // Collisions the naming accepts, and the query rule for pages only.
    EXPECT_EQ(rig.CachePath("http://h/a/b"), rig.CachePath("http://h/a:b"));
    EXPECT_EQ(rig.CachePath("http://h/a.b"), rig.CachePath("http://h/a?b"));
    EXPECT_EQ(rig.CachePath("http://h/p.zml?a=1"), rig.CachePath("http://h/p.zml?a=2"));
    EXPECT_NE(rig.CachePath("http://h/p.png?a=1"), rig.CachePath("http://h/p.png?a=2"));

    // An application cache prefixes the name in the same sub-folder.
    ASSERT_EQ(rig->SetAppCache(S("game")), 0);
    EXPECT_EQ(rig.CachePath("http://h/a/b.png"),
              rig.sCache + "/" + SubFolder("http___h_a_b_png") + "/game_http___h_a_b_png");
    EXPECT_EQ(rig->SetAppCache(S("../x")), -1); // would name another folder
    EXPECT_EQ(rig->SetAppCache(S(std::string(ZQXFileLoader::kLongestAppCache + 1, 'g').c_str())), -1);
    // Refusing a name also ends the application cache that was set: the path has lost its "game_"
    // prefix.
    EXPECT_EQ(rig.CachePath("http://h/a/b.png"),
              rig.sCache + "/" + SubFolder("http___h_a_b_png") + "/http___h_a_b_png");
}

// No load is made here, so the folders come from building the loader. Their number matches the
// five bits of the hash in SubFolder.
TEST_F(CacheTest, ConstructorBuildsThirtyTwoSubFolders) {
    for (int i = 0; i < 32; ++i) {
        char name[4];
        std::snprintf(name, sizeof name, "%02d", i);
        EXPECT_TRUE(std::filesystem::is_directory(rig.sCache + "/" + name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(rig.sCache + "/32"));
}

TEST_F(CacheTest, DownloadIsServedAndStoredWithItsHeader) {
    ScriptedStub* s = Fetch("http://h/a.png", 0, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sURL, "http://h/a.png");
    EXPECT_EQ(s->iLane, 1);
    EXPECT_EQ(s->iValue, 7);
    EXPECT_EQ(s->sMethod, "GET");
    EXPECT_EQ(s->Header("If-Modified-Since"), kEpochText); // sent without a copy too
    s->iLastModified = kModified;
    // The directive is written "Max-Age" to show that its case does not matter.
    rig.iHub.Answer(s, 200, "body!", {{"content-type", "image/png"}, {"cache-control", "Max-Age=60"}});

    ASSERT_EQ(rig.iListener.Count(), 1u);
    EXPECT_TRUE(rig.iListener.At(0).loaded);
    EXPECT_EQ(rig.iListener.At(0).body, "body!");
    EXPECT_EQ(rig.iListener.At(0).type, "image/png");
    // The file starts with three 64-bit dates: Last-Modified at 0, last use at 8 and fetching at
    // 16. The version follows at 24 and max-age at 28, both 32-bit; the type and body come after
    // them. The offsets used in the other tests rest on this layout.
    EXPECT_EQ(rig.CacheFile("http://h/a.png"),
              CacheFileBytes(kModified, kNow, kNow, 3, 60, "image/png", "body!"));
    rig.Update();
    EXPECT_EQ(rig->iUsedNum, 0);
}

// A copy whose body does not fit the memory limit is not read (one line):
// the answer is fetched anew, and the copy, sound, is kept. Its block was
// had past the limit; refused, the copy would have been taken for one cut
// short and deleted.
TEST_F(CacheTest, ACopyPastTheMemoryLimitIsKeptAndTheAnswerFetchedAnew) {
    // 40 MiB, which is the 40960 KiB named in the log line below.
    const std::string big(40 << 20, 'x');
    Store("http://h/big.txt", big);
    const std::string stored = rig.CacheFile("http://h/big.txt");
    ASSERT_GT(stored.size(), big.size());
    LogCapture log;
    const int64_t was = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(was); // held counted from now
    // Leaves 12 MiB above what is held now: room for small blocks, but not for the 40 MiB body.
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + (int64_t(12) << 20));
    ScriptedStub* s = Fetch("http://h/big.txt");
    ZQXMemBudget::SetLimit(was);
    // The copy is still fresh, so without the limit this would be a hit and null.
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(1u, log.Count("is not read for want of memory: its 40960 KiB do not fit the memory limit of "))
        << log.Joined();
    EXPECT_EQ(rig.CacheFile("http://h/big.txt"), stored);
}

TEST_F(CacheTest, HitIsServedWithoutNetworkAndMarksItsUse) {
    Store("http://h/a.txt", "cached");
    ZQXDate::AdvanceTime(5000);
    EXPECT_EQ(Fetch("http://h/a.txt"), nullptr);
    ASSERT_EQ(rig.iListener.Count(), 2u);
    EXPECT_EQ(rig.iListener.At(1).body, "cached");
    EXPECT_EQ(rig.iListener.At(1).type, "text/plain");
    const std::string file = rig.CacheFile("http://h/a.txt");
    EXPECT_EQ(Int64At(file, 8), kNow + 5000); // last use
    // If a hit also moved the date of fetching, a copy read often enough would never go stale.
    EXPECT_EQ(Int64At(file, 16), kNow);       // fetched stays
    EXPECT_EQ(rig->iUsedNum, 0);
}

TEST_F(CacheTest, StaleCopyIsRevalidatedAnd304RestartsItsAge) {
    Store("http://h/a.txt", "v1");
    ZQXDate::AdvanceTime(60999); // 60 whole seconds: not yet older than max-age
    EXPECT_EQ(Fetch("http://h/a.txt"), nullptr);
    ZQXDate::AdvanceTime(1); // 61 s
    ScriptedStub* s = Fetch("http://h/a.txt");
    ASSERT_NE(s, nullptr);
    // The date sent is the one the server gave for the file, not the time of the download.
    EXPECT_EQ(s->Header("If-Modified-Since"), kModifiedText);
    rig.iHub.Answer(s, 304, "");
    ASSERT_EQ(rig.iListener.Count(), 3u);
    EXPECT_EQ(rig.iListener.At(2).body, "v1");
    // The 304 has no body: the listener gets the stored one, and the age counts from this moment.
    EXPECT_EQ(Int64At(rig.CacheFile("http://h/a.txt"), 16), kNow + 61000); // fetched refreshed
    ZQXDate::AdvanceTime(30000);
    EXPECT_EQ(Fetch("http://h/a.txt"), nullptr); // fresh again

    // Once stale again, an answer 200 replaces the copy.
    ZQXDate::AdvanceTime(40000);
    // 30 s and 40 s since the 304 make 70 s, past the max-age of 60.
    s = Fetch("http://h/a.txt");
    ASSERT_NE(s, nullptr);
    rig.iHub.Answer(s, 200, "v2", {{"content-type", "text/plain"}});
    EXPECT_EQ(rig.iListener.iEvents.back().body, "v2");
    const std::string file = rig.CacheFile("http://h/a.txt");
    // The replaced copy had a max-age of 60; it is not carried over to the new one.
    EXPECT_EQ(Int32At(file, 28), -1); // no max-age given: never stale
    EXPECT_EQ(file.substr(file.size() - 2), "v2");
}

// An answer is not stored if the server says no-cache or a max-age of 0, or if the caller sets
// flag 2 or flag 1. The listener gets the body in each case.
TEST_F(CacheTest, CopiesNotStored) {
    struct Case {
        const char* control;
        unsigned long flags;
    } cases[] = {{"no-cache", 0}, {"No-Cache", 0}, {"max-age=0", 0}, {"max-age=60", 2}, {"max-age=60", 1}};
    for (const Case& c : cases) {
        // The URL is built from the case itself, so no case meets a file left by another.
        std::string url = std::string("http://h/") + c.control + std::to_string(c.flags);
        ScriptedStub* s = Fetch(url, c.flags);
        ASSERT_NE(s, nullptr);
        // Flag 1 leaves the cache out of the lookup as well, so no date is sent, not even the
        // epoch.
        if (c.flags & 1) {
            EXPECT_EQ(s->Header("If-Modified-Since"), "<none>");
        }
        rig.iHub.Answer(s, 200, "b", {{"cache-control", c.control}});
        EXPECT_EQ(rig.iListener.iEvents.back().body, "b") << url;
        EXPECT_FALSE(rig.Cached(url)) << url;
    }
}

// 90 days are 90 * 86400 = 7776000 seconds. From that value on, max-age is stored as -1, which
// never expires; one second less is kept as given.
TEST_F(CacheTest, MaxAgeOfNinetyDaysOrMoreMeansNone) {
    Store("http://h/long", "x", "max-age=7776000");
    EXPECT_EQ(Int32At(rig.CacheFile("http://h/long"), 28), -1);
    Store("http://h/limit", "x", "max-age=7775999");
    EXPECT_EQ(Int32At(rig.CacheFile("http://h/limit"), 28), 7775999);
    // A stored value beyond the limit also reads as none.
    rig.PutCache("http://h/raw", CacheFileBytes(0, 0, 0, 0, 9000000, "t", "raw"));
    // The product is 8640000000, too large for 32 bits, hence the 64-bit factor. The copy's date
    // of fetching is 0, so with any max-age in force it would be long stale.
    ZQXDate::AdvanceTime(int64_t{100} * 86400000);
    EXPECT_EQ(Fetch("http://h/raw"), nullptr);
    EXPECT_EQ(rig.iListener.iEvents.back().body, "raw");
}

TEST_F(CacheTest, HigherVersionDeletesTheCopy) {
    Store("http://h/v", "old");
    ScriptedStub* s = Fetch("http://h/v", 0, 1);
    ASSERT_NE(s, nullptr);
    // The copy has version 0 and the load asks for 1. The old file goes before the request is
    // sent, so the request carries the epoch and cannot be answered with a 304 for the old
    // content.
    EXPECT_FALSE(rig.Cached("http://h/v"));
    EXPECT_EQ(s->Header("If-Modified-Since"), kEpochText);
    rig.iHub.Answer(s, 200, "new", {{"cache-control", "max-age=60"}});
    EXPECT_EQ(Int32At(rig.CacheFile("http://h/v"), 24), 1);
    EXPECT_EQ(Fetch("http://h/v", 0, 1), nullptr); // the same version is a hit
}

// The copy is an hour old with a max-age of 60 s. An answer that is neither 200 nor 304 still
// serves it and reports success; the body of the error does not reach the listener.
TEST_F(CacheTest, OtherAnswersServeTheStoredCopyWhateverItsAge) {
    Store("http://h/c", "copy");
    ZQXDate::AdvanceTime(3600000);
    ScriptedStub* s = Fetch("http://h/c");
    ASSERT_NE(s, nullptr);
    rig.iHub.Answer(s, 404, "not found");
    EXPECT_TRUE(rig.iListener.iEvents.back().loaded);
    EXPECT_EQ(rig.iListener.iEvents.back().body, "copy");
    EXPECT_EQ(Int64At(rig.CacheFile("http://h/c"), 16), kNow); // fetched kept: only 304 refreshes it

    s = Fetch("http://h/none");
    rig.iHub.Answer(s, 500, "oops");
    // Without a copy the same kind of answer is a failure.
    EXPECT_FALSE(rig.iListener.iEvents.back().loaded);
}

TEST_F(CacheTest, NetworkFailureServesOnlyAnUnexpiredCopy) {
    Store("http://h/n", "copy");
    // With a max-age of -1 this copy does not expire, so only the deletion for its lower version
    // can keep it from being served below.
    rig.PutCache("http://h/any", CacheFileBytes(0, 0, kNow, 0, -1, "t", "any-age"));
    rig.PutCache("http://h/old", CacheFileBytes(0, 0, kNow - 120000, 0, 60, "t", "old"));
    // Stale copies go to the network; while it fails, only unexpired ones serve.
    ZQXDate::AdvanceTime(61000);
    ScriptedStub* s = Fetch("http://h/n");
    rig.iHub.Fail(s);
    // The copy is 61 s old by now, one more than it may be, so the failure is passed on. After a
    // 404 the same copy would have been served.
    EXPECT_FALSE(rig.iListener.iEvents.back().loaded);
    s = Fetch("http://h/none");
    rig.iHub.Fail(s);
    EXPECT_FALSE(rig.iListener.iEvents.back().loaded);
    // A copy served whatever its age (flag 4) never reaches the network.
    EXPECT_EQ(Fetch("http://h/old", 4), nullptr);
    EXPECT_EQ(rig.iListener.iEvents.back().body, "old");
    // Version deletion first, then failure: nothing to serve.
    s = Fetch("http://h/any", 0, 5);
    rig.iHub.Fail(s);
    EXPECT_FALSE(rig.iListener.iEvents.back().loaded);
}

TEST_F(CacheTest, NetworkFailureServesAnUnexpiredCopy) {
    ScriptedStub* s = Fetch("http://h/late");
    ASSERT_NE(s, nullptr);
    // Planted while the request runs: had it been there at the lookup, it would have been a hit
    // and no request would have gone out.
    rig.PutCache("http://h/late", CacheFileBytes(0, 0, kNow, 0, 60, "t", "late copy"));
    rig.iHub.Fail(s);
    EXPECT_TRUE(rig.iListener.iEvents.back().loaded);
    EXPECT_EQ(rig.iListener.iEvents.back().body, "late copy");
    EXPECT_EQ(rig.iListener.iEvents.back().type, "t");
}

// Flag 2 only keeps an answer from being written; unlike flag 1, it leaves the lookup alone.
TEST_F(CacheTest, NoStoreFlagStillServesAFreshCopy) {
    rig.PutCache("http://h/f", CacheFileBytes(0, 0, kNow, 0, 60, "t", "fresh"));
    EXPECT_EQ(Fetch("http://h/f", 2), nullptr);
    EXPECT_EQ(rig.iListener.iEvents.back().body, "fresh");
}

TEST_F(CacheTest, ShortCacheFilesAreMissesNeverServed) {
    // A max-age of -1 rules out age as the reason for a miss, so what makes these files misses is
    // their damage.
    const std::string whole = CacheFileBytes(0, 0, kNow, 0, -1, "t", "0123456789");
    // The fixed part of the header is 40 bytes, so 39 cut its last number short. The last entry
    // sets the top bit of the number at 36, which makes it negative; its bytes go through a string
    // of given length because a plain literal would end at the first zero.
    const std::string cuts[] = {
        whole.substr(0, whole.size() - 1),                                              // body cut
        whole.substr(0, 39),                                                            // header cut
        std::string(),                                                                  // empty
        CacheFileBytes(0, 0, kNow, 0, -1, "t", "x").replace(32, 4, "\xff\xff\xff\xff"), // size < 0
        CacheFileBytes(0, 0, kNow, 0, -1, "t", "x")
            .replace(36, 4, std::string("\x00\x00\x00\x80", 4)), // n < 0
    };
    int i = 0;
    for (const std::string& cut : cuts) {
        std::string url = "http://h/short" + std::to_string(i++);
        rig.PutCache(url, cut);
        EXPECT_EQ(rig->IsInCache(S(url), 0), 0) << url;
        ScriptedStub* s = Fetch(url);
        ASSERT_NE(s, nullptr) << url;
        EXPECT_FALSE(rig.Cached(url)) << url; // deleted on sight
        EXPECT_EQ(s->Header("If-Modified-Since"), kEpochText);
        rig.iHub.Answer(s, 200, "fresh", {{"cache-control", "max-age=60"}});
        EXPECT_EQ(rig.iListener.iEvents.back().body, "fresh");
        // The new download takes the place of the damaged file, and the URL is a hit again.
        EXPECT_EQ(rig->IsInCache(S(url), 0), 1) << url;
    }
}

TEST_F(CacheTest, ShortCopyInTheFallbacksIsAnError) {
    // 45 bytes hold the 40 of the fixed header and 5 more, too few for the type and the ten bytes
    // of the body. The copy is unexpired, so its age is not what refuses it.
    const std::string cut = CacheFileBytes(0, 0, kNow, 0, 60, "t", "0123456789").substr(0, 45);
    for (int failure = 0; failure < 2; ++failure) {
        std::string url = "http://h/fallback" + std::to_string(failure);
        // Two minutes old against 60 s: stale, so that a request goes out at all.
        rig.PutCache(url, CacheFileBytes(0, 0, kNow - 120000, 0, 60, "t", "stale"));
        ScriptedStub* s = Fetch(url);
        ASSERT_NE(s, nullptr);
        rig.PutCache(url, cut); // cut short while the request ran
        if (failure)
            rig.iHub.Fail(s);
        else
            rig.iHub.Answer(s, 304, "");
        // Even a 304, which says that the copy is still good, cannot succeed once the copy can't
        // be read whole.
        EXPECT_FALSE(rig.iListener.iEvents.back().loaded) << url;
        EXPECT_FALSE(rig.Cached(url)) << url;
    }
}

// The planted copy never expires, so a GET would be served from it. A POST neither reads it nor
// replaces it, although its answer allows storing.
TEST_F(CacheTest, PostNeverUsesTheCache) {
    rig.PutCache("http://h/post", CacheFileBytes(0, 0, kNow, 0, -1, "t", "cached"));
    ZQXDataBuf body;
    body.PackData("a=1&b=2", 7);
    rig->LoadWithPost(S("http://h/post"), 3, &rig.iListener, body);
    rig.Update();
    ScriptedStub* s = rig.iHub.Last();
    ASSERT_NE(s, nullptr);
    rig.iHub.Open(s);
    EXPECT_EQ(s->sMethod, "POST");
    EXPECT_EQ(s->sBody, "a=1&b=2");
    EXPECT_EQ(s->iValue, 3);
    EXPECT_EQ(s->Header("If-Modified-Since"), "<none>");
    rig.iHub.Answer(s, 200, "answer", {{"cache-control", "max-age=60"}});
    EXPECT_EQ(rig.iListener.iEvents.back().body, "answer");
    // The whole file is compared, so a changed date of last use would show too.
    EXPECT_EQ(rig.CacheFile("http://h/post"), CacheFileBytes(0, 0, kNow, 0, -1, "t", "cached"));
}

TEST_F(CacheTest, SaveFileWritesCachedAndStoredDownloadsOnly) {
    const std::string save = rig.iDir / "save";
    // A save is written only below a folder declared writable, so this comes before the first
    // SaveFile.
    rig->AddWritableFolder(S(save));
    // A stored download.
    rig->SaveFile(S("http://h/s.bin"), S(save + "/a/s.bin"), 0, 0, &rig.iListener);
    rig.Update();
    rig.iHub.Answer(rig.iHub.Last(), 200, "stored", {{"cache-control", "max-age=60"}});
    // The sub-folder "a" did not exist; saving makes it.
    EXPECT_EQ(TempDir::Read(save + "/a/s.bin"), "stored");
    // A cache hit.
    rig->SaveFile(S("http://h/s.bin"), S(save + "/hit.bin"), 0, 0, &rig.iListener);
    rig.Update();
    EXPECT_EQ(TempDir::Read(save + "/hit.bin"), "stored");
    // No cache, a download not stored, a local file: nothing written.
    rig->SaveFile(S("http://h/n.bin"), S(save + "/nocache.bin"), 1, 0, &rig.iListener);
    rig.Update();
    rig.iHub.Answer(rig.iHub.Last(), 200, "x", {{"cache-control", "max-age=60"}});
    rig->SaveFile(S("http://h/m.bin"), S(save + "/maxage0.bin"), 0, 0, &rig.iListener);
    rig.Update();
    rig.iHub.Answer(rig.iHub.Last(), 200, "x", {{"cache-control", "max-age=0"}});
    rig.WriteRes("r.txt", "res");
    rig->SaveFile(S("res://r.txt"), S(save + "/res.txt"), 0, 0, &rig.iListener);
    rig.Update();
    EXPECT_FALSE(std::filesystem::exists(save + "/nocache.bin"));
    EXPECT_FALSE(std::filesystem::exists(save + "/maxage0.bin"));
    EXPECT_FALSE(std::filesystem::exists(save + "/res.txt"));
    ASSERT_EQ(rig.iListener.Count(), 5u);
    // A load succeeds whether or not its file is written: only two of these five left one.
    for (auto& e : rig.iListener.iEvents)
        EXPECT_TRUE(e.loaded) << e.url;
}

TEST_F(CacheTest, SaveTargetsOutsideTheWritableFoldersAreRefused) {
    // With a stored copy each load below is a hit, so the save is the one thing that can go wrong.
    Store("http://h/s.bin", "stored");
    // The resource folder (widgets included) is read-only: its pages run
    // with local rights.
    const char* targets[] = {"/tmp/zqx-loader-escape.bin", "res://../escape.bin", "relative.bin",
                             "res://dl/s.bin?x", "res://uwp/w/page.zml"};
    for (const char* target : targets) {
        // A new capture for each target, so that a line logged for one can't pass for the next.
        LogCapture log;
        rig->SaveFile(S("http://h/s.bin"), S(target), 0, 0, &rig.iListener);
        rig.Update();
        EXPECT_TRUE(rig.iListener.iEvents.back().loaded) << target; // still served
        EXPECT_TRUE(log.Has("Can't save file")) << target;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/zqx-loader-escape.bin"));
    EXPECT_FALSE(std::filesystem::exists(rig.iDir / "escape.bin"));
    EXPECT_FALSE(std::filesystem::exists("relative.bin"));
    EXPECT_FALSE(std::filesystem::exists(rig.sRes + "/dl"));
    EXPECT_FALSE(std::filesystem::exists(rig.sWidget + "/w"));
}

TEST_F(CacheTest, DesktopFilesUseTheDodApplicationCache) {
    LoaderRig dod("http://desk/f/");
    dod->SetAppCache(S("game"));
    dod.Load("dod://res/x.zml?v=2");
    dod.Update();
    ScriptedStub* s = dod.iHub.Last();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sURL, "http://desk/f/res/x.zml?v=2");
    EXPECT_EQ(Utf8(dod->Settings().GetAppCache()), "game"); // unchanged by the lookup
    rig.iHub.Open(s);
    dod.iHub.Answer(s, 200, "page", {{"cache-control", "max-age=60"}});
    const std::string name = "http___desk_f_res_x_zml";
    // The prefix is "dod_" and not "game_". The sub-folder is hashed from the name without it, and
    // the page's query is left out.
    EXPECT_TRUE(std::filesystem::exists(dod.sCache + "/" + SubFolder(name) + "/dod_" + name));
    EXPECT_EQ(dod.iListener.At(0).url, "http://desk/f/res/x.zml?v=2");
}

// The first four bytes of the marker are a number, lowest byte first: InitCache sets it to 1 and
// CloseCache back to 0. The bytes after it stay as they were. Without the file both calls return
// -1 and make none.
TEST_F(CacheTest, MarkerIsRewrittenNeverCreated) {
    const std::string marker = rig.sCache + "/ZQXCache.dat";
    EXPECT_EQ(rig->InitCache(), -1);
    EXPECT_EQ(rig->CloseCache(), -1);
    EXPECT_FALSE(std::filesystem::exists(marker));
    rig.iDir.Write("cache/ZQXCache.dat", std::string("\x00\x00\x00\x00tail", 8));
    EXPECT_EQ(rig->InitCache(), 0);
    EXPECT_EQ(TempDir::Read(marker), std::string("\x01\x00\x00\x00tail", 8));
    EXPECT_EQ(rig->CloseCache(), 0);
    EXPECT_EQ(TempDir::Read(marker), std::string("\x00\x00\x00\x00tail", 8));
}

TEST_F(CacheTest, ClearingByNameOrPattern) {
    Store("http://h/a.png", "a");
    Store("http://h/a.png?x", "ax");
    Store("http://h/b.png", "b");
    rig->SetAppCache(S("game"));
    // The same URL now has two copies, one plain and one with the "game_" prefix, so clearing one
    // cache can be told from clearing the other.
    Store("http://h/a.png", "game a");
    rig->CloseAppCache();

    rig->ClearSystemCache(S("")); // names nothing: the sub-folders stay
    for (const char* url : {"http://h/a.png", "http://h/b.png"})
        EXPECT_TRUE(rig.Cached(url));
    rig->ClearSystemCache(S("http://h/a.png?x")); // cut at "?": the plain name
    EXPECT_FALSE(rig.Cached("http://h/a.png"));
    // The copy of the URL with the query has a name of its own, ending in "_png_x", and is not
    // touched.
    EXPECT_TRUE(rig.Cached("http://h/a.png?x"));
    EXPECT_TRUE(rig.Cached("http://h/b.png"));

    rig->SetAppCache(S("game"));
    // The system clear above removed the plain copy of this URL only.
    EXPECT_TRUE(rig.Cached("http://h/a.png"));
    rig->ClearAppCache(S("http://h/a.png"));
    EXPECT_FALSE(rig.Cached("http://h/a.png"));
    rig->CloseAppCache();

    // With a star each file whose name starts with the converted stem goes; the sub-folders
    // themselves must stay, as later downloads are stored in them.
    rig->ClearSystemCache(S("http://h/*"));
    EXPECT_FALSE(rig.Cached("http://h/a.png?x"));
    EXPECT_FALSE(rig.Cached("http://h/b.png"));
    for (int i = 0; i < 32; ++i) {
        char name[4];
        std::snprintf(name, sizeof name, "%02d", i);
        EXPECT_TRUE(std::filesystem::is_directory(rig.sCache + "/" + name));
    }
}

// A name longer than any file's, with or without a star, clears nothing,
// says so once, and costs no look into the sub-folders.
TEST_F(CacheTest, NameLongerThanAnyFileClearsNothing) {
    Store("http://h/a.png", "a");
    const std::string stem = "http://h/" + std::string(PlatformFS::kLongestName, 'a');
    for (const std::string& name : {stem, stem + "*", std::string(1 << 20, 'x')}) {
        LogCapture log;
        rig->ClearSystemCache(S(name.c_str()));
        rig->ClearAppCache(S(name.c_str()));
        // Two lines: one from the system call and one from the application call.
        EXPECT_EQ(log.Count("names no cached file: nothing cleared"), 2) << name.size() << "\n" << log.Joined();
        EXPECT_TRUE(rig.Cached("http://h/a.png"));
    }
    LogCapture log;
    rig->ClearSystemCache(S("http://h/a*")); // a short pattern still clears
    EXPECT_FALSE(rig.Cached("http://h/a.png"));
    EXPECT_FALSE(log.Has("names no cached file"));
}

// A cache written by another build may hold a plain name in any sub-folder;
// only those that stand are visited, and each of them is.
TEST_F(CacheTest, PlainNameLeavesEverySubFolderThatStands) {
    namespace fs = std::filesystem;
    const std::string name = "http___h_a_png";
    auto folder = [&](int i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02d", i);
        return rig.sCache + "/" + digits;
    };
    for (int i = 8; i < 24; ++i) // a partial cache: half the sub-folders gone
        fs::remove_all(folder(i));
    // Both ends of the two ranges that still stand, 0 to 7 and 24 to 31, and one folder inside
    // each. The name's own hash picks one folder at most, so a clear that looked only there would
    // leave copies behind.
    const int planted[] = {0, 1, 7, 24, 30, 31};
    for (int i : planted) {
        std::ofstream(folder(i) + "/" + name) << "copy";
        std::ofstream(folder(i) + "/http___h_b_png") << "other";
    }
    rig->ClearSystemCache(S("http://h/a.png"));
    for (int i : planted) {
        EXPECT_FALSE(fs::exists(folder(i) + "/" + name)) << folder(i);
        // The neighbour with another name shows that files are removed by name and not by folder.
        EXPECT_TRUE(fs::exists(folder(i) + "/http___h_b_png")) << folder(i);
    }
    for (int i = 8; i < 24; ++i)
        EXPECT_FALSE(fs::exists(folder(i))) << "a missing sub-folder is not made";

    // Without any sub-folder nothing is visited and nothing is made.
    for (int i = 0; i < 32; ++i)
        fs::remove_all(folder(i));
    rig->ClearSystemCache(S("http://h/a.png"));
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(fs::exists(folder(i)));
}

// Shrinking goes by the date of last use and takes its limit in days. The file last used eight
// days ago outlives a limit of 30 and falls to one of 7, while the one of six days outlives both.
TEST_F(CacheTest, ShrinkingByLastUse) {
    const int64_t day = 86400000;
    struct Entry {
        const char* url;
        int64_t lastUse;
        bool kept;
    } entries[] = {
        {"http://h/fresh", kNow - 1000, true},
        {"http://h/six", kNow - 6 * day, true},
        {"http://h/eight", kNow - 8 * day, false},
        {"http://h/ancient", 0, false},
    };
    for (const Entry& e : entries)
        rig.PutCache(e.url, CacheFileBytes(0, e.lastUse, 0, 0, -1, "t", "x"));
    const std::string sub = rig.sCache + "/" + SubFolder("http___h_fresh");
    // Write takes a path relative to the temporary folder, so that part is cut off along with its
    // slash. Neither file is a whole cache file: 16 bytes end right after the date of last use and
    // 5 end before it. Both must outlive the sweeps.
    rig.iDir.Write(sub.substr(rig.iDir.Path().size() + 1) + "/zqxcache.DAT", std::string(16, '\0'));
    rig.iDir.Write(sub.substr(rig.iDir.Path().size() + 1) + "/tiny", "short");

    // 30 days are 2592000000 ms, above the largest signed 32-bit value, 2147483647. With a
    // negative limit, files used lately would be deleted as well.
    rig->ShrinkSystemCache(30); // beyond 24 days a 32-bit limit would turn negative
    for (const Entry& e : entries)
        EXPECT_EQ(rig.Cached(e.url), std::string(e.url) != "http://h/ancient") << e.url;
    rig->ShrinkSystemCache(7);
    for (const Entry& e : entries)
        EXPECT_EQ(rig.Cached(e.url), e.kept) << e.url;
    EXPECT_TRUE(std::filesystem::exists(sub + "/zqxcache.DAT"));
    EXPECT_TRUE(std::filesystem::exists(sub + "/tiny"));

    // An application cache shrinks its own files only.
    rig.PutCache("http://h/sys", CacheFileBytes(0, 0, 0, 0, -1, "t", "x"));
    rig->SetAppCache(S("game"));
    // Both copies were last used at time 0, so their age can't explain why only one is deleted.
    // PutCache writes this one under the "game_" name because that cache is set.
    rig.PutCache("http://h/app", CacheFileBytes(0, 0, 0, 0, -1, "t", "x"));
    rig->ShrinkAppCache(1);
    EXPECT_FALSE(rig.Cached("http://h/app"));
    rig->CloseAppCache();
    EXPECT_TRUE(rig.Cached("http://h/sys"));
}

// Covers the three ways a download is stopped: cancelling its item, cancelling the whole loader,
// and destroying the loader. In each the request must be cancelled at the hub, so that no late
// answer reaches a listener.
TEST_F(CacheTest, CancellingStopsDownloadsAtTheHub) {
    ZQXFileLoaderStub* item = rig.Load("http://h/1");
    rig.Update();
    ScriptedStub* one = rig.iHub.Last();
    item->Cancel();
    EXPECT_TRUE(one->bCancelled);
    rig.iHub.Answer(one, 200, "late"); // reaches nobody
    rig.Update();
    EXPECT_EQ(rig->iUsedNum, 0);

    rig.Load("http://h/2");
    rig.Load("http://h/3");
    rig.Update();
    ScriptedStub* two = rig.iHub.Last();
    rig.Load("http://h/4"); // still waiting
    // Drops the two running downloads and the load still waiting for its frame.
    rig->Cancel();
    EXPECT_TRUE(two->bCancelled);
    EXPECT_TRUE(rig.iHub.iStubs[rig.iHub.iStubs.size() - 2]->bCancelled);
    EXPECT_EQ(rig->iUsedNum, 0);
    rig.Update();
    // The requests are those for 1, 2 and 3; the waiting load of 4 never became one.
    EXPECT_EQ(rig.iHub.iStubs.size(), 3u);

    rig.Load("http://h/5");
    rig.Update();
    ScriptedStub* last = rig.iHub.Last();
    rig.lpLoader.reset(); // the engine shutting down with a download running
    // The hub belongs to the rig and outlives the loader, so its stub can still be read here.
    EXPECT_TRUE(last->bCancelled);
    EXPECT_EQ(rig.iListener.Count(), 0u);
}

TEST_F(CacheTest, LogLinesHideSessionsAndQueries) {
    LogCapture log;
    rig.Load("http://h/p.zml;jsessionid=SECRET?mid=SECRET2");
    rig.Update();
    rig.iHub.Open(rig.iHub.Last());
    rig.iHub.Answer(rig.iHub.Last(), 200, "x");
    // "SECRET" is also the start of "SECRET2", so this one check covers both the session and the
    // query.
    EXPECT_FALSE(log.Has("SECRET")) << log.Joined();
    // The name of the session parameter stays in the line; only its value and what follows are
    // left out.
    EXPECT_TRUE(log.Has("LoadFile, url : http://h/p.zml;jsessionid="));
    EXPECT_TRUE(log.Has("OnHttpDownload: http://h/p.zml"));
}

} // namespace zqx_file_loader_cache_test
