/*
 * Checks how the loader answers requests for local files, without a server. A load only queues a
 * pooled item; a later update opens the file, calls the listener and returns the item to the pool,
 * serving at most eight per frame in the order asked. The tests follow that path through success,
 * failure, cancelling and calls made from inside the listener. Widget files take a longer way: a
 * package is unpacked on another thread first, so those tests run updates until the answers have
 * come.
 */
#include "FileLoaderRig.h"
#include "ZipBuilder.h"

#include <sys/stat.h>

TEST(ZQXFileLoaderLocal, AnswersOnTheNextUpdateWithTypeText) {
    LoaderRig rig;
    // The upper-case extension shows that the type text is given in lower case.
    rig.WriteRes("img/a.PNG", "png bytes");
    ZQXFileLoaderStub* stub = rig.Load("res://img/a.PNG");
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(rig.iListener.Count(), 0u); // never inside the call
    rig.Update();
    ASSERT_EQ(rig.iListener.Count(), 1u);
    EXPECT_TRUE(rig.iListener.At(0).loaded);
    EXPECT_EQ(rig.iListener.At(0).stub, stub);
    EXPECT_EQ(rig.iListener.At(0).body, "png bytes");
    EXPECT_EQ(rig.iListener.At(0).type, "png");
    // The item is back in the pool once its listener has been called.
    EXPECT_EQ(rig->iUsedNum, 0);
}

TEST(ZQXFileLoaderLocal, EachLocalSchemeServesOrFails) {
    LoaderRig rig;
    rig.WriteRes("a.zml", "page");
    std::string plain = rig.iDir.Write("plain.txt", "outside");
    std::string cached = rig.iDir.Write("cache/plain.txt", "local");
    std::filesystem::create_directories(rig.sRes + "/folder");
    // An empty file is a success with an empty body, unlike a missing one.
    rig.WriteRes("empty.txt", "");
    // A pipe waits for a writer that never comes: it must not hold the update.
    ASSERT_EQ(0, mkfifo((rig.sRes + "/pipe.txt").c_str(), 0600));
    struct Case {
        std::string url;
        bool loaded;
        std::string body;
        std::string type;
        const char* log;
    } cases[] = {
        {"file://" + cached + "?x#y", true, "local", "", "Local file opened: \"file://\" file:"},
        {"file://" + rig.sCache + "/missing", false, "", "", "Can't open \"file://\" file:"},
        // "file://" reads only inside the application's folders.
        {"file://" + plain, false, "", "", "Local file refused outside the application's folders"},
        {"res://a.zml", true, "page", "zml", "Try to open \"res://\" file:"},
        {"res://missing.png", false, "", "png", "Can't open \"res://\" file:"},
        {"res://folder", false, "", "", "Can't open \"res://\" file:"}, // a folder is no file
        {"res://pipe.txt", false, "", "txt", "Can't open \"res://\" file:"}, // nor is a pipe
        {"res://empty.txt", true, "", "txt", "Try to open \"res://\" file:"},
        {"dod://a.zml?v=1", true, "page", "zml", "Try to open \"dod://\" file:"},
        {"dod://nope.txt", false, "", "txt", "Can't open \"dod://\" file:"},
        {"res://../plain.txt", false, "", "", "Local file refused: res://../plain.txt names no file"}, // outside
        {"https://h/x", false, "", "", "Unknown scheme"},
    };
    // Each case gets its own listener and log, so an answer or a line from one case cannot satisfy
    // the next.
    for (const Case& c : cases) {
        LogCapture log;
        RecordingListener listener;
        rig->LoadFile(S(c.url), 0, 0, 0, &listener);
        rig.Update();
        ASSERT_EQ(listener.Count(), 1u) << c.url;
        EXPECT_EQ(listener.At(0).loaded, c.loaded) << c.url;
        EXPECT_EQ(listener.At(0).body, c.body) << c.url;
        EXPECT_EQ(listener.At(0).type, c.type) << c.url;
        EXPECT_TRUE(log.Has(c.log)) << c.url << "\n" << log.Joined();
    }
    EXPECT_TRUE(rig.iHub.iStubs.empty());
}

TEST(ZQXFileLoaderLocal, WithoutListenerNothingIsRead) {
    LoaderRig rig;
    rig.WriteRes("a.png", "x");
    LogCapture log;
    // The file exists, so only the null listener can keep it from being served. The item must
    // still leave the queue and return to the pool.
    rig->LoadFile(S("res://a.png"), 0, 0, 0, nullptr);
    rig.Update();
    EXPECT_TRUE(log.Has("Listener is NULL \"res://\" file:"));
    EXPECT_EQ(rig->iUsedNum, 0);
}

TEST(ZQXFileLoaderLocal, EightWaitingRequestsPerFrameInOrder) {
    LoaderRig rig;
    std::vector<ZQXFileLoaderStub*> stubs;
    for (int i = 0; i < 20; ++i) {
        rig.WriteRes("f" + std::to_string(i) + ".txt", std::to_string(i));
        stubs.push_back(rig.Load("res://f" + std::to_string(i) + ".txt"));
    }
    // Running totals for 20 requests at eight per frame: 8, then 16, then the last four.
    const size_t expected[] = {8, 16, 20};
    for (size_t frame = 0; frame < 3; ++frame) {
        rig.Update();
        EXPECT_EQ(rig.iListener.Count(), expected[frame]) << "frame " << frame;
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(rig.iListener.At(static_cast<size_t>(i)).body, std::to_string(i));
        EXPECT_EQ(rig.iListener.At(static_cast<size_t>(i)).stub, stubs[static_cast<size_t>(i)]);
    }
    // The pool grew past its first 20 items only when needed.
    EXPECT_EQ(rig->iAllItems.Num(), 20);
}

TEST(ZQXFileLoaderLocal, PoolGrowsByHalfAtLeastTen) {
    LoaderRig rig;
    // The 21st request finds all 20 items in use. Half of 20 is 10, which is also the least step,
    // so the pool grows to 30.
    for (int i = 0; i < 21; ++i)
        rig.Load("res://x");
    EXPECT_EQ(rig->iAllItems.Num(), 30);
    // These bring the requests to 31, one past the 30 items. Half of 30 is 15, so the pool grows
    // to 45.
    for (int i = 0; i < 10; ++i)
        rig.Load("res://x");
    EXPECT_EQ(rig->iAllItems.Num(), 45);
    // At eight per frame, 31 requests need four updates: 8, 16, 24, 31.
    rig.Update(4);
    EXPECT_EQ(rig->iUsedNum, 0);
}

TEST(ZQXFileLoaderLocal, CancelledRequestsAreSilentAndFreeTheirBudget) {
    LoaderRig rig;
    rig.WriteRes("a.txt", "a");
    std::vector<ZQXFileLoaderStub*> stubs;
    for (int i = 0; i < 10; ++i)
        stubs.push_back(rig.Load("res://a.txt"));
    stubs[0]->Cancel();
    stubs[5]->Cancel();
    // The capture starts after the Cancel calls, so the line it finds is written by the update:
    // cancelling only marks the item, and the update logs it and gives it back.
    LogCapture log;
    rig.Update();
    // The two cancelled ones took no budget: all eight others were served.
    EXPECT_EQ(rig.iListener.Count(), 8u);
    for (auto& e : rig.iListener.iEvents)
        EXPECT_TRUE(e.stub != stubs[0] && e.stub != stubs[5]);
    EXPECT_TRUE(log.Has("File cancel, file: res://a.txt"));
    EXPECT_EQ(rig->iUsedNum, 0);
    // A cancelled item goes back to the pool and is handed out again.
    ZQXFileLoaderStub* lone = rig.Load("res://a.txt");
    lone->Cancel();
    rig.Update();
    // The same pointer comes back, so a stub must not be kept after its request has ended: it may
    // already stand for another one.
    EXPECT_EQ(rig.Load("res://a.txt"), lone);
    rig.Update();
    // Eight from the first round and one from the reused item; the cancelled request in between
    // added nothing.
    EXPECT_EQ(rig.iListener.Count(), 9u);
}

TEST(ZQXFileLoaderLocal, RequestFromInsideACallbackIsServedInTheSameUpdate) {
    LoaderRig rig;
    rig.WriteRes("a.txt", "a");
    rig.WriteRes("b.txt", "b");
    bool asked = false;
    rig.iListener.fnOnEvent = [&](ZQXFileLoaderStub*) {
        // The listener is also called for b.txt. Without this flag that call would queue yet
        // another load.
        if (!asked) {
            asked = true;
            rig.Load("res://b.txt");
        }
    };
    rig.Load("res://a.txt");
    rig.Update();
    ASSERT_EQ(rig.iListener.Count(), 2u);
    EXPECT_EQ(rig.iListener.At(1).body, "b");
}

TEST(ZQXFileLoaderLocal, CancelFromInsideACallbackStopsEverything) {
    LoaderRig rig;
    rig.WriteRes("a.txt", "a");
    // The loader cancels everything while it is still walking its own queue, so it must not go on
    // to the four requests that remain.
    rig.iListener.fnOnEvent = [&](ZQXFileLoaderStub*) { rig->Cancel(); };
    for (int i = 0; i < 5; ++i)
        rig.Load("res://a.txt");
    // The second update would show any cancelled request that was answered late.
    rig.Update(2);
    EXPECT_EQ(rig.iListener.Count(), 1u);
    EXPECT_EQ(rig->iUsedNum, 0);
    EXPECT_TRUE(rig->iWaiting.IsEmpty());
}

TEST(ZQXFileLoaderLocal, UnknownSchemesEndAndHoldNoBudget) {
    LoaderRig rig;
    rig.WriteRes("a.txt", "a");
    // Nine is one more than a frame's budget of eight. Each must end with a failed answer and free
    // its item, and the local file queued behind them must still be served.
    for (int i = 0; i < 9; ++i)
        rig.Load("https://h/" + std::to_string(i));
    rig.Load("res://a.txt");
    rig.Update(2);
    ASSERT_EQ(rig.iListener.Count(), 10u);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(rig.iListener.At(static_cast<size_t>(i)).loaded);
    EXPECT_TRUE(rig.iListener.At(9).loaded);
    EXPECT_EQ(rig->iUsedNum, 0);
}

class WidgetTest : public ::testing::Test {
protected:
    LoaderRig rig;
    void Package(const std::string& name, const ZipBuilder& zip) {
        rig.iDir.Write("res/uwp/" + name + ".uwp", zip.Finish());
    }
};

TEST_F(WidgetTest, UnpacksAPackageOnFirstUse) {
    ZipBuilder zip;
    zip.Add("page.zml", "zml text");
    zip.Add("img/a;1.png", "png"); // a file whose folder the archive does not list
    Package("game", zip);
    // Both wait for the same unpacking; they may be answered in either order.
    ZQXFileLoaderStub* page = rig.Load("uwp://game/page.zml");
    // The query is cut off, but the ";1" belongs to the file's name and must survive.
    ZQXFileLoaderStub* image = rig.Load("uwp://game/img/a;1.png?x");
    rig.UpdateUntil(2);
    ASSERT_EQ(rig.iListener.Count(), 2u);
    EXPECT_TRUE(rig.iListener.Of(page).loaded);
    EXPECT_EQ(rig.iListener.Of(page).body, "zml text");
    EXPECT_EQ(rig.iListener.Of(page).type, "");
    EXPECT_EQ(rig.iListener.Of(image).body, "png");
    // The unpacked file stays on disk in a folder named after the package.
    EXPECT_EQ(TempDir::Read(rig.sWidget + "/game/page.zml"), "zml text");
}

// The engine thread only starts the unpacking: the frame that meets a
// package to unpack answers nothing, a later one answers as before.
TEST_F(WidgetTest, UnpackingRunsOffTheEngineThread) {
    ZipBuilder zip;
    zip.Add("page.zml", "later");
    Package("slow", zip);
    rig.Load("uwp://slow/page.zml");
    rig.Update();
    EXPECT_EQ(rig.iListener.Count(), 0u);
    rig.UpdateUntil(1);
    ASSERT_EQ(rig.iListener.Count(), 1u);
    EXPECT_EQ(rig.iListener.At(0).body, "later");
}

TEST_F(WidgetTest, ReopensWhateverTheUnpackingReported) {
    ZipBuilder zip;
    zip.Add("page.zml", "kept");
    zip.Add("odd.bin", "x", 12); // refused: the unpacking reports failure
    Package("w", zip);
    // Both requests wait for an unpacking that reports failure. Each then looks for its own file
    // again, so the page that was written is served and only the refused entry fails.
    ZQXFileLoaderStub* page = rig.Load("uwp://w/page.zml");
    ZQXFileLoaderStub* odd = rig.Load("uwp://w/odd.bin");
    rig.UpdateUntil(2);
    ASSERT_EQ(rig.iListener.Count(), 2u);
    EXPECT_TRUE(rig.iListener.Of(page).loaded);
    EXPECT_EQ(rig.iListener.Of(page).body, "kept");
    EXPECT_FALSE(rig.iListener.Of(odd).loaded);
}

TEST_F(WidgetTest, RefusesNamesThatLeaveTheWidgetFolder) {
    ZipBuilder zip;
    zip.Add("x.txt", "x");
    // The package for "a..b" really exists, so that URL can fail only because of its name.
    rig.iDir.Write("res/a..b.uwp", zip.Finish());
    // In turn: dots inside the folder name, a colon, a backslash, an empty folder name, a climb
    // out of the folder, and a URL with no file part.
    const char* urls[] = {"uwp://a..b/x.txt", "uwp://c:w/x.txt",     "uwp://a\\b/x.txt",
                          "uwp:///x.txt",     "uwp://../a..b/x.txt", "uwp://nofolder"};
    LogCapture log;
    for (const char* url : urls)
        rig.Load(url);
    rig.UpdateUntil(6);
    EXPECT_EQ(log.Count("File not loaded: uwp://"), 6u) << log.Joined(); // each once, with its reason
    ASSERT_EQ(rig.iListener.Count(), 6u);
    for (auto& e : rig.iListener.iEvents)
        EXPECT_FALSE(e.loaded) << e.url;
    // Nothing may be left on disk either: the names are refused before a folder is made or a file
    // unpacked.
    EXPECT_FALSE(std::filesystem::exists(rig.sWidget + "/a..b"));
    EXPECT_FALSE(std::filesystem::exists(rig.sWidget + "/c:w"));
    EXPECT_FALSE(std::filesystem::exists(rig.sRes + "/x.txt"));
}

TEST_F(WidgetTest, MissingPackageFails) {
    LogCapture log;
    rig.Load("uwp://none/page.zml");
    // The number of frames is left open, as in the other widget tests; what counts is that the one
    // request ends with a failure.
    rig.UpdateUntil(1);
    ASSERT_EQ(rig.iListener.Count(), 1u);
    EXPECT_FALSE(rig.iListener.At(0).loaded);
    EXPECT_EQ(log.Count("File not loaded: uwp://none/page.zml (no such file in the widget, and no package"), 1u)
        << log.Joined();
    EXPECT_FALSE(std::filesystem::exists(rig.sWidget + "/none")); // no folder made for nothing
}
