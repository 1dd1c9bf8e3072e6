/*
 * Checks how the loader gathers the loads of one frame into batch requests and hands the parts of
 * each answer back to the listeners. A test queues loads, calls Update to send them, opens the
 * resulting stub so that its method and body can be read, then answers or fails it and looks at
 * the listener's events and the cache files. A further Update is what returns the items of a
 * finished batch, so the counts of used items are checked after it.
 */
#include "FileLoaderRig.h"

namespace zqx_file_loader_batch_test {

const int64_t kNow = 1700000000000;
const char* const kEpochText = "Thu, 01 Jan 1970 00:00:00 GMT";

// One part of a batch answer, with its fields in the order they are packed; maxAge is in seconds.
struct Part {
    int status;
    std::string type;
    int maxAge;
    std::string data;
};

// Packs the parts back to back with no count in front and no URL in them: a part belongs to a
// request by its position alone. The byte count before the data is the only way to find where the
// next part starts.
std::string Answer(const std::vector<Part>& parts) {
    ZQXDataBuf buf;
    for (const Part& p : parts) {
        buf.PackInt(p.status);
        buf.PackStr(S(p.type));
        buf.PackInt(p.maxAge);
        buf.PackInt(static_cast<int>(p.data.size()));
        buf.PackData(p.data.data(), static_cast<int>(p.data.size()));
    }
    return Bytes(buf);
}

// The URLs and dates of a batch request body.
std::vector<std::pair<std::string, std::string>> Requested(const std::string& body) {
    ZQXDataBuf buf;
    buf.PackData(body.data(), static_cast<int>(body.size()));
    buf.Rewind();
    std::vector<std::pair<std::string, std::string>> out;
    // The body opens with the number of requests, then holds a URL and a date for each.
    for (int n = buf.ReadInt(); n > 0; --n) {
        ZQXString url, date;
        buf.ReadStr(url);
        buf.ReadStr(date);
        out.emplace_back(Utf8(url), Utf8(date));
    }
    return out;
}

class BatchTest : public ::testing::Test {
protected:
    ZQXScopedClock clock{kNow};
    LoaderRig rig;

    void SetUp() override { rig->AppendBatchMask(S("http://files/"), S("http://batch/get")); }
    std::string Url(int i) { return "http://files/f" + std::to_string(i); }
    // Queues count loads and runs one update. Returns the first request that update made, or null
    // if it made none; when it makes several, the others are found in the hub's list.
    ScriptedStub* SendFrame(int from, int count) {
        for (int i = from; i < from + count; ++i)
            rig.Load(Url(i));
        size_t before = rig.iHub.iStubs.size();
        rig.Update();
        return rig.iHub.iStubs.size() > before ? rig.iHub.iStubs[before] : nullptr;
    }
};

TEST_F(BatchTest, TwelveRequestsMakeBatchesOfTenAndTwo) {
    SendFrame(0, 12);
    ASSERT_EQ(rig.iHub.iStubs.size(), 2u);
    ScriptedStub* ten = rig.iHub.iStubs[0];
    ScriptedStub* two = rig.iHub.iStubs[1];
    EXPECT_EQ(ten->sURL, "http://batch/get");
    // The values fit 300 plus the number of requests in the batch: 310 for ten, 302 for two.
    EXPECT_EQ(ten->iValue, 310);
    EXPECT_EQ(two->iValue, 302);
    EXPECT_EQ(ten->iLane, 1);
    rig.iHub.Open(ten);
    rig.iHub.Open(two);
    EXPECT_EQ(ten->sMethod, "POST");
    auto asked = Requested(ten->sBody);
    ASSERT_EQ(asked.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(asked[static_cast<size_t>(i)].first, Url(i));
        // Nothing is stored yet, so each request carries the epoch as its date.
        EXPECT_EQ(asked[static_cast<size_t>(i)].second, kEpochText);
    }
    ASSERT_EQ(Requested(two->sBody).size(), 2u);
    EXPECT_EQ(Requested(two->sBody)[1].first, Url(11));

    std::vector<Part> parts;
    for (int i = 0; i < 10; ++i)
        parts.push_back({200, "text/plain", i == 3 ? 0 : 60, "body" + std::to_string(i)});
    rig.iHub.Answer(ten, 200, Answer(parts));
    ASSERT_EQ(rig.iListener.Count(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto& e = rig.iListener.At(static_cast<size_t>(i));
        EXPECT_TRUE(e.loaded);
        EXPECT_EQ(e.body, "body" + std::to_string(i));
        EXPECT_EQ(e.type, "text/plain");
        EXPECT_EQ(e.url, Url(i));
        // A part with max-age 0 reaches its listener but is not stored.
        EXPECT_EQ(rig.Cached(Url(i)), i != 3) << i;
    }
    // A part has no field for a modification date, so the first date in the file is the current
    // time, like the other two.
    EXPECT_EQ(rig.CacheFile(Url(0)), CacheFileBytes(kNow, kNow, kNow, 0, 60, "text/plain", "body0"));
    rig.Update(); // the finished batch gives its items back
    // The two items left belong to the second batch, which has had no answer.
    EXPECT_EQ(rig->iUsedNum, 2);
    EXPECT_EQ(rig->iRunningBatches.Num(), 1);
}

TEST_F(BatchTest, ALoneRequestIsFetchedFromItsOwnURL) {
    ScriptedStub* s = SendFrame(0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rig.iHub.iStubs.size(), 1u);
    EXPECT_EQ(s->sURL, Url(0));
    // The value is the plain 7 here, not one of the batch values above 300.
    EXPECT_EQ(s->iValue, 7);
    EXPECT_EQ(rig->iRunningBatches.Num(), 0);
    // URLs outside every mask are fetched alone too.
    rig.Load("http://other/x");
    rig.Load("http://other/y");
    rig.Update();
    EXPECT_EQ(rig.iHub.iStubs.size(), 3u);
}

// A batch is closed by the update that sends it: loads queued later start a new one, even while
// the first is still running.
TEST_F(BatchTest, RequestsOfDifferentFramesGoInDifferentBatches) {
    ScriptedStub* first = SendFrame(0, 2);
    ScriptedStub* second = SendFrame(2, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    rig.iHub.Open(second);
    EXPECT_EQ(Requested(second->sBody)[0].first, Url(2));
}

TEST_F(BatchTest, CancelledRequestIsSkippedWhenTheAnswerIsSplit) {
    std::vector<ZQXFileLoaderStub*> stubs;
    for (int i = 0; i < 3; ++i)
        stubs.push_back(rig.Load(Url(i)));
    rig.Update();
    ScriptedStub* s = rig.iHub.Last();
    // Cancelled after the batch went out, so the answer still has a part for it. That part must be
    // read past, or the third listener would receive "b".
    stubs[1]->Cancel();
    rig.iHub.Open(s);
    rig.iHub.Answer(s, 200, Answer({{200, "t", 60, "a"}, {200, "t", 60, "b"}, {200, "t", 60, "c"}}));
    ASSERT_EQ(rig.iListener.Count(), 2u);
    EXPECT_EQ(rig.iListener.At(0).body, "a");
    EXPECT_EQ(rig.iListener.At(1).body, "c");
    EXPECT_FALSE(rig.Cached(Url(1)));
    rig.Update();
    EXPECT_EQ(rig->iUsedNum, 0);
}

TEST_F(BatchTest, PartsThatDoNotFitFailFromThereOn) {
    // f0 whole; f1 claims more bytes than follow; f2 and f3 after it. f2 has
    // a stored copy to fall back on.
    rig.PutCache(Url(2), CacheFileBytes(0, 0, kNow - 3600000, 0, 60, "t", "copy2"));
    for (int i = 0; i < 4; ++i)
        rig.Load(Url(i));
    rig.Update();
    ScriptedStub* s = rig.iHub.Last();
    rig.iHub.Open(s);
    EXPECT_EQ(Requested(s->sBody)[2].second, "Thu, 01 Jan 1970 00:00:00 GMT"); // stale: its Last-Modified (0)
    std::string one = Answer({{200, "t", 60, "one"}});
    // The count is the four bytes before the three of "one", hence size - 7. The bytes e8 03 00
    // 00, lowest first, make 0x3e8 = 1000.
    one.replace(one.size() - 7, 4, std::string("\xe8\x03\x00\x00", 4)); // claims 1000 bytes
    std::string answer = Answer({{200, "t", 60, "zero"}}) + one + Answer({{200, "t", 60, "two"}});
    rig.iHub.Answer(s, 200, answer);
    ASSERT_EQ(rig.iListener.Count(), 4u); // every listener gets its answer
    EXPECT_EQ(rig.iListener.At(0).body, "zero");
    // With a wrong count the start of the next part is unknown, so the sound part "two" is not
    // used either: f2 is served from its copy and f3, without one, fails.
    EXPECT_FALSE(rig.iListener.At(1).loaded);
    EXPECT_TRUE(rig.iListener.At(2).loaded);
    EXPECT_EQ(rig.iListener.At(2).body, "copy2");
    EXPECT_FALSE(rig.iListener.At(3).loaded);
}

TEST_F(BatchTest, MissingPartsAndOtherStatuses) {
    rig.PutCache(Url(1), CacheFileBytes(0, 0, kNow - 3600000, 0, 60, "t", "copy1"));
    rig.PutCache(Url(2), CacheFileBytes(0, 0, kNow - 3600000, 0, 60, "t", "copy2"));
    for (int i = 0; i < 4; ++i)
        rig.Load(Url(i));
    rig.Update();
    ScriptedStub* s = rig.iHub.Last();
    rig.iHub.Open(s);
    // Three parts answer four requests, which leaves f3 without one.
    rig.iHub.Answer(s, 200, Answer({{404, "", 0, ""}, {304, "", 0, ""}, {500, "", 0, ""}}));
    ASSERT_EQ(rig.iListener.Count(), 4u);
    EXPECT_FALSE(rig.iListener.At(0).loaded);     // 404, no copy
    EXPECT_EQ(rig.iListener.At(1).body, "copy1"); // 304 refreshes the copy
    // Offset 16 holds the date of fetching. The 304 moves it to now; the fallback for the failed
    // part below leaves it an hour old.
    EXPECT_EQ(Int64At(rig.CacheFile(Url(1)), 16), kNow);
    EXPECT_EQ(rig.iListener.At(2).body, "copy2"); // failed part: the copy whatever its age
    EXPECT_EQ(Int64At(rig.CacheFile(Url(2)), 16), kNow - 3600000);
    EXPECT_FALSE(rig.iListener.At(3).loaded); // no part at all
}

// When the batch as a whole fails, by status or by network, an expired copy is not served. This is
// stricter than the rule for a single failed part.
TEST_F(BatchTest, FailedBatchFallsBackOnUnexpiredCopies) {
    rig.PutCache(Url(1), CacheFileBytes(0, 0, kNow, 0, 60, "t", "fresh"));
    rig.PutCache(Url(2), CacheFileBytes(0, 0, kNow - 3600000, 0, 60, "t", "stale"));
    for (int outcome = 0; outcome < 2; ++outcome) {
        // The counts below are for one run, so the events of the run before must go.
        rig.iListener.iEvents.clear();
        for (int i = 0; i < 3; ++i)
            rig.Load(Url(i));
        // The fresh one is a hit: only two go out, as a batch.
        rig.Update();
        ASSERT_EQ(rig.iListener.Count(), 1u);
        ScriptedStub* s = rig.iHub.Last();
        rig.iHub.Open(s);
        if (outcome == 0)
            rig.iHub.Answer(s, 503, "busy");
        else
            rig.iHub.Fail(s);
        ASSERT_EQ(rig.iListener.Count(), 3u);
        EXPECT_FALSE(rig.iListener.At(1).loaded); // f0: nothing stored
        EXPECT_FALSE(rig.iListener.At(2).loaded); // f2: expired
        rig.Update();
    }
    EXPECT_EQ(rig->iUsedNum, 0);
}

TEST_F(BatchTest, MasksAreMatchedAsPrefixesAndRemoved) {
    ZQXString mask, url;
    ZQXHashTable& masks = rig->Settings().BatchMasks();
    EXPECT_EQ(ZQXGenFileLoader::FindBatchMask(masks, S("http://files/a"), mask, url), 1);
    EXPECT_EQ(Utf8(mask), "http://files/");
    EXPECT_EQ(Utf8(url), "http://batch/get");
    // The comparison is case-sensitive, so the scheme in capitals finds no mask.
    EXPECT_EQ(ZQXGenFileLoader::FindBatchMask(masks, S("HTTP://files/a"), mask, url), 0);
    rig->AppendBatchMask(S("http://files/"), S("http://batch/v2")); // replaced
    EXPECT_EQ(ZQXGenFileLoader::FindBatchMask(masks, S("http://files/a"), mask, url), 1);
    EXPECT_EQ(Utf8(url), "http://batch/v2");
    rig->RemoveBatchMask(S("http://files/"));
    EXPECT_EQ(ZQXGenFileLoader::FindBatchMask(masks, S("http://files/a"), mask, url), 0);
    SendFrame(0, 2);
    // With the mask gone, the two loads go out as two plain requests.
    EXPECT_EQ(rig.iHub.iStubs.size(), 2u);
}

TEST_F(BatchTest, CancellingTheLoaderStopsRunningBatchesAtTheHub) {
    SendFrame(0, 3);
    ScriptedStub* s = rig.iHub.Last();
    rig->Cancel();
    EXPECT_TRUE(s->bCancelled);
    // Cancelling frees the items at once, without waiting for an update.
    EXPECT_EQ(rig->iUsedNum, 0);
    EXPECT_EQ(rig->iRunningBatches.Num(), 0);
    rig.iHub.Answer(s, 200, Answer({{200, "t", 60, "late"}})); // reaches nobody
    EXPECT_EQ(rig.iListener.Count(), 0u);
}

TEST_F(BatchTest, AbandoningFromInsideAPartStopsTheSplit) {
    SendFrame(0, 3);
    ScriptedStub* s = rig.iHub.Last();
    rig.iHub.Open(s);
    // The listener cancels the loader while the answer is still being split, so the split has to
    // notice after each part that its batch is gone.
    rig.iListener.fnOnEvent = [&](ZQXFileLoaderStub*) { rig->Cancel(); };
    rig.iHub.Answer(s, 200, Answer({{200, "t", 60, "a"}, {200, "t", 60, "b"}, {200, "t", 60, "c"}}));
    EXPECT_EQ(rig.iListener.Count(), 1u);
    EXPECT_EQ(rig->iUsedNum, 0);
    // The hook would cancel the loader again at the next event; without it, the loader must still
    // take new loads.
    rig.iListener.fnOnEvent = nullptr;
    rig.Load(Url(9));
    rig.Update();
    EXPECT_EQ(rig.iHub.Last()->sURL, Url(9));
}

TEST_F(BatchTest, WithoutAHubEveryRequestFails) {
    rig.iHub.bRefuse = true;
    SendFrame(0, 3);
    rig.Load("http://other/x");
    rig.Update();
    // Three loads of the refused batch and one plain load make four events.
    ASSERT_EQ(rig.iListener.Count(), 4u);
    for (auto& e : rig.iListener.iEvents)
        EXPECT_FALSE(e.loaded);
    rig.Update();
    EXPECT_EQ(rig->iUsedNum, 0);
}

} // namespace zqx_file_loader_batch_test
