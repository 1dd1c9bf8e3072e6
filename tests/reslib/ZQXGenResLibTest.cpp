// The resource library over the real file loader: decoding by type,
// listener order, locks, collection and cancelling.
#include "ResLibRig.h"

#include "ZQXAudioItem.h"
#include "ZQXEGLImage.h"

namespace {

ZQXEGLImage* Picture(ZQXResStub* stub) {
    return stub && stub->lpRes ? dynamic_cast<ZQXEGLImage*>(stub->lpRes) : nullptr;
}

std::string Data(ZQXResStub* stub) {
    auto* buf = stub && stub->lpRes ? dynamic_cast<ZQXDataBuf*>(stub->lpRes) : nullptr;
    return buf ? std::string(reinterpret_cast<char*>(buf->lpBuf), size_t(buf->iBufSize)) : "<none>";
}

TEST_F(ResLibTest, DecodesEachKindOfFileByItsExtension) {
    std::vector<unsigned char> grey(6 * 2, 200);
    WriteRes("a.png", PngBytes(5, 3));
    WriteRes("b.jpg", fixtures::EncodeJpeg(6, 2, 1, grey));
    fixtures::GifFrame frame;
    frame.width = 4;
    frame.height = 7;
    frame.indices.assign(28, 1);
    WriteRes("c.gif", fixtures::EncodeGif(4, 7, {{1, 2, 3}, {4, 5, 6}}, {frame}));
    WriteRes("d.wav", WavBytes());
    WriteRes("e.dat", std::string("raw\0bytes", 9));
    WriteRes("f.js", "var fromResLib = 6 * 7;");
    Spy spy;
    ZQXGenResStub* png = Load("res://a.png", &spy, 1);
    ZQXGenResStub* jpg = Load("res://b.jpg", &spy, 2);
    ZQXGenResStub* gif = Load("res://c.gif", &spy, 3);
    ZQXGenResStub* wav = Load("res://d.wav", &spy, 4);
    ZQXGenResStub* dat = Load("res://e.dat", &spy, 5);
    ZQXGenResStub* js = Load("res://f.js", &spy, 6, false);
    ASSERT_TRUE(PumpUntil([&] { return spy.Joined().size() >= 6 * 6; }));
    // Pictures are answered once decoded off the engine thread, a frame or
    // more after the other kinds; among themselves in the order asked.
    EXPECT_EQ(spy.Joined(), "load:4,load:5,load:6,load:1,load:2,load:3");

    ASSERT_NE(Picture(png), nullptr);
    EXPECT_EQ(Picture(png)->Width(), 5);
    EXPECT_EQ(Picture(png)->Height(), 3);
    EXPECT_EQ(png->iResType, ZQXResStub::KIND_IMAGE);
    ASSERT_NE(Picture(jpg), nullptr);
    EXPECT_EQ(Picture(jpg)->Width(), 6);
    ASSERT_NE(Picture(gif), nullptr);
    EXPECT_EQ(Picture(gif)->Height(), 7);
    auto* sound = dynamic_cast<ZQXWavAudioItem*>(wav->lpRes);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->iChannelNum, 1);
    EXPECT_EQ(wav->iResType, ZQXResStub::KIND_SOUND);
    EXPECT_EQ(Data(dat), std::string("raw\0bytes", 9));
    EXPECT_EQ(dat->iResType, ZQXResStub::KIND_DATA);
    // A script runs once, unlocked, and keeps its text.
    EXPECT_EQ(Run("fromResLib"), "42");
    EXPECT_EQ(Data(js), "var fromResLib = 6 * 7;");
    for (ZQXGenResStub* s : {png, jpg, gif, wav, dat, js})
        EXPECT_EQ(s->iState, ZQXResStub::STATE_LOADED);
}

// An undecodable picture still loads as the empty picture, and its log line
// says why: the reason is told from the file's own bytes, not from where
// the decoder stopped reading.
TEST_F(ResLibTest, UndecodablePicturesLoadEmptyAndSayWhy) {
    const std::string png = PngBytes(5, 3);
    std::string gif;
    {
        fixtures::GifFrame frame;
        frame.width = 4;
        frame.height = 7;
        frame.indices.assign(28, 1);
        gif = fixtures::EncodeGif(4, 7, {{1, 2, 3}, {4, 5, 6}}, {frame});
    }
    std::vector<unsigned char> grey(6 * 2, 200);
    const std::string jpeg = fixtures::EncodeJpeg(6, 2, 1, grey);
    const struct {
        const char* file;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"text.png", "not a picture", "it is no PNG, GIF or JPEG picture"},
        {"wide.png", PngBytes(16385, 1), "a side is past the limit of 16384 pixels, or its pixels past 256 MiB"},
        {"cut.png", png.substr(0, png.size() / 2), "its data is damaged or cut short"},
        {"cut.gif", gif.substr(0, 20), "its data is damaged or cut short"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 3), "its data is damaged or cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteRes(c.file, c.bytes);
        Spy spy;
        LogCapture log;
        ZQXGenResStub* stub = Load(std::string("res://") + c.file, &spy, 9);
        ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
        EXPECT_EQ(spy.Joined(), "load:9");
        ASSERT_NE(Picture(stub), nullptr);
        EXPECT_EQ(Picture(stub)->Width(), 0);
        EXPECT_EQ(log.Count(std::string("Picture res://") + c.file + " cannot be decoded: " + c.reason), 1u)
            << log.Joined();
    }
}

// ".jpeg" names a JPEG too, and a file whose type and name say nothing is
// a picture when its first bytes are a picture's signature.
TEST_F(ResLibTest, JpegNamesAndPictureSignaturesDecode) {
    std::vector<unsigned char> grey(6 * 2, 200);
    WriteRes("photo.JPEG", fixtures::EncodeJpeg(6, 2, 1, grey));
    WriteRes("shot", fixtures::EncodeJpeg(6, 2, 1, grey));
    WriteRes("icon.bin", PngBytes(5, 3));
    Spy spy;
    ZQXGenResStub* jpeg = Load("res://photo.JPEG", &spy, 1);
    ZQXGenResStub* bare = Load("res://shot", &spy, 2);
    ZQXGenResStub* png = Load("res://icon.bin", &spy, 3);
    ASSERT_TRUE(PumpUntil([&] { return spy.Joined().size() >= 3 * 6; }));
    for (ZQXGenResStub* s : {jpeg, bare, png}) {
        ASSERT_NE(Picture(s), nullptr);
        EXPECT_EQ(s->iResType, ZQXResStub::KIND_IMAGE);
    }
    EXPECT_EQ(Picture(jpeg)->Width(), 6);
    EXPECT_EQ(Picture(bare)->Height(), 2);
    EXPECT_EQ(Picture(png)->Width(), 5);
}

// A WAVE file the mixer cannot play fails its load with one log line
// naming the reason, instead of handing out a sound that never sounds.
TEST_F(ResLibTest, UnplayableSoundsFailWithTheirReason) {
    const std::string pcm = WavBytes();
    struct Case {
        const char* name;
        uint16_t format, bits;
        const char* reason;
    } cases[] = {
        {"float.wav", 3, 32, "floating-point samples are not played"},
        {"adpcm.wav", 2, 4, "ADPCM samples are not played"},
        {"ext.wav", 0xFFFE, 16, "the extensible format is not played"},
        {"wide.wav", 1, 24, "samples wider than 8 bits other than 16-bit ones are not played"},
        {"thirty-two.wav", 1, 32, "samples wider than 8 bits other than 16-bit ones are not played"},
    };
    for (const Case& c : cases) {
        std::string bytes = pcm;
        bytes[20] = char(c.format & 0xFF); // the "fmt " chunk's format tag and sample width
        bytes[21] = char(c.format >> 8);
        bytes[34] = char(c.bits);
        WriteRes(c.name, bytes);
        Spy spy;
        LogCapture log;
        ZQXGenResStub* stub = Load(std::string("res://") + c.name, &spy, 4);
        ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); })) << c.name;
        EXPECT_EQ(spy.Joined(), "error:4") << c.name;
        EXPECT_EQ(stub->iState, ZQXResStub::STATE_FAILED);
        EXPECT_EQ(log.Count(std::string("Sound res://") + c.name + " cannot be played: " + c.reason), 1u)
            << log.Joined();
    }
}

TEST_F(ResLibTest, FailingScriptStillLoadsAndIsReportedUnderItsFileName) {
    WriteRes("broken.js", "this is not script (");
    Spy spy;
    ZQXGenResStub* stub = Load("res://broken.js", &spy, 1, false);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "load:1");
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_LOADED);
    EXPECT_TRUE(iLog.Has("ResLib-Script")) << iLog.Joined();
}

TEST_F(ResLibTest, TwoRequestsInOneFrameShareOneStubAndAreToldInOrder) {
    WriteRes("a.png", PngBytes(2, 2));
    std::vector<std::string> log;
    Spy first(&log, "A"), second(&log, "B");
    ZQXGenResStub* one = Load("res://a.png", &first, 11);
    ZQXGenResStub* two = Load("res://a.png", &second, 22);
    EXPECT_EQ(one, two);
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 2; }));
    Frame(3);
    EXPECT_EQ(first.Joined(), "A:load:11,B:load:22");
    EXPECT_EQ(iLog.Count("LoadFile, url : res://a.png"), 1u);
}

TEST_F(ResLibTest, LoadedNameAnswersOnTheNextUpdateNeverInsideLoadRes) {
    WriteRes("a.png", PngBytes(2, 2));
    Spy spy;
    Load("res://a.png", &spy, 1);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    Spy later;
    ZQXResStub* stub = lib->LoadRes(ZQXString("res://a.png"), &later, 0, 1, 0, 5);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_LOADED);
    EXPECT_EQ(later.Joined(), "");
    Frame();
    EXPECT_EQ(later.Joined(), "load:5");
    Frame();
    EXPECT_EQ(later.Joined(), "load:5");
}

TEST_F(ResLibTest, MissingFileFailsAndTheNextRequestTriesAgain) {
    Spy spy;
    ZQXGenResStub* stub = Load("res://later.png", &spy, 3);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "error:3");
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_FAILED);
    WriteRes("later.png", PngBytes(3, 3));
    // The retry takes the new flags and the higher cache version.
    lib->LoadRes(ZQXString("res://later.png"), &spy, 4, 1, 7, 4);
    EXPECT_EQ(stub->dwLoadFlags, 4u);
    EXPECT_EQ(stub->iVersion, 7);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_QUEUED);
    ASSERT_TRUE(PumpUntil([&] { return spy.log->size() >= 2; }));
    EXPECT_EQ(spy.Joined(), "error:3,load:4");
    ASSERT_NE(Picture(stub), nullptr);
    EXPECT_EQ(Picture(stub)->Width(), 3);
}

TEST_F(ResLibTest, UnlockedPictureIsNotDecodedUntilSomeoneLocksIt) {
    WriteRes("a.png", PngBytes(4, 4));
    Spy spy;
    ZQXGenResStub* stub = Load("res://a.png", &spy, 1, false);
    Frame(5);
    // Nobody held it when it came: nothing decoded, nobody told, and (being
    // as if cancelled) it can be fetched again.
    EXPECT_EQ(spy.Joined(), "");
    EXPECT_EQ(stub->lpRes, nullptr);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_CANCELLED);
    lib->LockRes(stub);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "load:1");
    ASSERT_NE(Picture(stub), nullptr);
    EXPECT_EQ(iLog.Count("LoadFile, url : res://a.png"), 2u);
}

TEST_F(ResLibTest, UnlockedStubIsCollectedExactly200UpdatesLater) {
    WriteRes("a.png", PngBytes(2, 2));
    Spy spy;
    ZQXGenResStub* stub = Load("res://a.png", &spy, 1);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    lib->UnlockRes(stub);
    EXPECT_EQ(stub->iGCFrame, lib->iFrameCount + 200);
    Frame(199);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_LOADED);
    EXPECT_NE(stub->lpRes, nullptr);
    Frame();
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_CANCELLED);
    EXPECT_EQ(stub->lpRes, nullptr);
    EXPECT_EQ(stub->iGCMark, ZQXGenResStub::GC_COLLECTED);
    EXPECT_EQ(lib->FindRes(ZQXString("res://a.png")), stub);
    // Locking a collected stub fetches and decodes it again.
    lib->LockRes(stub);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_QUEUED);
    ASSERT_TRUE(PumpUntil([&] { return stub->iState == ZQXResStub::STATE_LOADED; }));
    EXPECT_NE(Picture(stub), nullptr);
}

TEST_F(ResLibTest, RelockingBeforeTheDeadlineKeepsTheResource) {
    WriteRes("a.png", PngBytes(2, 2));
    Spy spy;
    ZQXGenResStub* stub = Load("res://a.png", &spy, 1);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    lib->UnlockRes(stub);
    Frame(150);
    lib->LockRes(stub);
    Frame(300);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_LOADED);
    EXPECT_NE(stub->lpRes, nullptr);
    EXPECT_EQ(lib->iGCList.Num(), 0);
}

// A stub unlocked while loading sits in the collection list; cancelled and
// then locked again, it must leave that list, or its deadline would release
// the picture under its new holder.
TEST_F(ResLibTest, CancelledThenRelockedStubIsNotCollectedUnderItsHolder) {
    WriteRes("a.png", PngBytes(2, 2));
    Spy spy;
    ZQXGenResStub* stub = Load("res://a.png", &spy, 1);
    lib->UnlockRes(stub);
    stub->Cancel(&spy, 1);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_CANCELLED);
    EXPECT_EQ(lib->iGCList.First(), stub);
    Frame(3);
    lib->LockRes(stub);
    EXPECT_FALSE(lib->iGCList.Has(stub));
    lib->LoadRes(ZQXString("res://a.png"), &spy, 0, 1, 0, 2);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "load:2");
    Frame(400);
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_LOADED);
    EXPECT_NE(Picture(stub), nullptr);
}

TEST_F(ResLibTest, CancellingOneOfTwoPairsKeepsTheLoadCancellingTheLastStopsIt) {
    WriteRes("a.png", PngBytes(2, 2));
    std::vector<std::string> log;
    Spy first(&log, "A"), second(&log, "B");
    ZQXGenResStub* stub = Load("res://a.png", &first, 1);
    Load("res://a.png", &second, 2);
    lib->Cancel(&first, 1);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(first.Joined(), "B:load:2");

    WriteRes("b.png", PngBytes(2, 2));
    Spy only;
    ZQXGenResStub* other = Load("res://b.png", &only, 7);
    lib->Update(); // the file request is made, not yet served
    EXPECT_EQ(other->iState, ZQXResStub::STATE_LOADING);
    lib->Cancel(&only, 7);
    EXPECT_EQ(other->iState, ZQXResStub::STATE_CANCELLED);
    EXPECT_EQ(other->lpFileStub, nullptr);
    Frame(5);
    EXPECT_EQ(only.Joined(), "");
    EXPECT_EQ(other->lpRes, nullptr);
    (void)stub;
}

TEST_F(ResLibTest, ListenerParamZeroWithdrawsEveryRequestOfTheListener) {
    WriteRes("a.png", PngBytes(2, 2));
    Spy spy;
    Load("res://a.png", &spy, 1);
    Load("res://a.png", &spy, 2);
    lib->Cancel(&spy, 0);
    Frame(5);
    EXPECT_EQ(spy.Joined(), "");
}

TEST_F(ResLibTest, CallbacksMayCancelOthersRequestAgainOrClearTheLibrary) {
    WriteRes("a.png", PngBytes(2, 2));
    std::vector<std::string> log;
    Spy first(&log, "A"), second(&log, "B"), third(&log, "C");
    Load("res://a.png", &first, 1);
    Load("res://a.png", &second, 2);
    Load("res://a.png", &third, 3);
    // A withdraws B (not yet told) and asks again; the new request waits
    // for the next update.
    bool acted = false;
    first.onAnswer = [&](ZQXResStub* stub, unsigned long) {
        if (acted) return;
        acted = true;
        stub->Cancel(&second, 2);
        lib->LoadRes(stub->sName, &first, 0, 1, 0, 4);
    };
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 2; }));
    EXPECT_EQ(first.Joined(), "A:load:1,C:load:3");
    Frame();
    EXPECT_EQ(first.Joined(), "A:load:1,C:load:3,A:load:4");

    // Clearing inside an answer leaves the stubs to their holders.
    WriteRes("b.png", PngBytes(2, 2));
    WriteRes("c.png", PngBytes(2, 2));
    ZQXGenResStub* b = Load("res://b.png", &first, 5);
    ++b->iRefCount;
    Load("res://c.png", &second, 6);
    first.onAnswer = [&](ZQXResStub*, unsigned long) { lib->Clear(); };
    ASSERT_TRUE(PumpUntil([&] { return log.size() >= 4; }, 50) || true);
    Frame(5);
    EXPECT_EQ(lib->FindRes(ZQXString("res://b.png")), nullptr);
    EXPECT_EQ(b->lpResLib, nullptr);
    b->Cancel(&first, 5);
    b->Release();
}

TEST_F(ResLibTest, AddedObjectsAreCollectableUnlessLocked) {
    ZQXDataBuf* buf = ZQXDataBuf::Create();
    ZQXResStub* kept = lib->AddRes(ZQXString("mem://kept"), buf);
    ZQXResStub* loose = lib->AddRes(ZQXString("mem://loose"), buf);
    buf->Release();
    EXPECT_EQ(lib->AddRes(ZQXString("mem://kept"), nullptr), kept);
    lib->LockRes(kept);
    Frame(200);
    EXPECT_EQ(kept->lpRes, buf);
    EXPECT_EQ(loose->lpRes, nullptr);
    EXPECT_EQ(loose->iState, ZQXResStub::STATE_CANCELLED);
}

TEST_F(ResLibTest, ClearScriptsDropsScriptsWhateverTheCaseOfTheirExtension) {
    WriteRes("x.JS", "var runs = (typeof runs == 'number' ? runs : 0) + 1;");
    WriteRes("k.png", PngBytes(1, 1));
    Spy spy;
    Load("res://x.JS", &spy, 1, false);
    Load("res://k.png", &spy, 2);
    ASSERT_TRUE(PumpUntil([&] { return spy.log->size() >= 2; }));
    EXPECT_EQ(Run("runs"), "1");
    lib->ClearScripts();
    EXPECT_EQ(lib->FindRes(ZQXString("res://x.JS")), nullptr);
    EXPECT_NE(lib->FindRes(ZQXString("res://k.png")), nullptr);
    Load("res://x.JS", &spy, 3, false);
    ASSERT_TRUE(PumpUntil([&] { return spy.log->size() >= 3; }));
    EXPECT_EQ(Run("runs"), "2");
}

// Requests piled on one resource are answered once each, oldest first,
// whatever was withdrawn between them: a withdrawal takes the oldest equal
// request, and one made by an answer's callback waits for the next answer.
TEST_F(ResLibTest, ManyRequestsOnOneResourceAreAnsweredInOrderOnce) {
    WriteRes("a.png", PngBytes(2, 2));
    std::vector<std::string> log;
    Spy spy(&log);
    ZQXGenResStub* stub = Load("res://a.png", &spy, 1000000);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    log.clear();
    const int n = 30000;
    for (int i = 0; i < n; ++i)
        Load("res://a.png", &spy, (unsigned long)(i % 3), false);
    // Every request of param 2 withdrawn, and then one of param 0.
    for (int i = 2; i < n; i += 3)
        stub->Cancel(&spy, 2);
    stub->Cancel(&spy, 0);
    // The first answer adds a request: it waits for the next update.
    spy.onAnswer = [&](ZQXResStub*, unsigned long) {
        spy.onAnswer = nullptr;
        lib->LoadRes(ZQXString("res://a.png"), &spy, 0, 1, 0, 7);
    };
    Frame();
    ASSERT_EQ(log.size(), size_t(n / 3 * 2 - 1));
    EXPECT_EQ(log.front(), "load:1");
    EXPECT_EQ(log[1], "load:0");
    EXPECT_EQ(log.back(), "load:1");
    Frame();
    EXPECT_EQ(log.back(), "load:7");
    EXPECT_EQ(log.size(), size_t(n / 3 * 2));
}

// The library holds a bound of names: the first refused request logs once
// and fails on the next update; the resources it holds still load.
TEST_F(ResLibTest, NamesPastTheBoundAreRefusedWithOneLineAndFail) {
    for (int i = lib->iResTable.iItemNum; i < ZQXGenResLib::kMaxResources; ++i)
        lib->LoadRes(ZQXString(("res://none" + std::to_string(i) + ".png").c_str()), nullptr, 0, 0, 0, 0);
    WriteRes("a.png", PngBytes(2, 2));
    std::vector<std::string> log;
    Spy spy(&log);
    ZQXResStub* refused = lib->LoadRes(ZQXString("res://a.png"), &spy, 0, 1, 0, 1);
    lib->LoadRes(ZQXString("res://b.png"), &spy, 0, 1, 0, 2);
    lib->LockRes(refused);
    EXPECT_EQ(lib->FindRes(ZQXString("res://a.png")), nullptr);
    EXPECT_EQ(refused->iState, ZQXResStub::STATE_FAILED);
    EXPECT_EQ(iLog.Count("refused: the library already holds 65536 resources, its bound"), 1u) << iLog.Joined();
    Frame();
    EXPECT_EQ(spy.Joined(), "error:1,error:2");
    lib->UnlockRes(refused);
    Frame(ZQXGenResLib::kGCDelay + 1);
    EXPECT_EQ(refused->iState, ZQXResStub::STATE_FAILED); // never collected nor fetched
    // After the application's resources are cleared, names fit again.
    lib->Clear();
    Load("res://a.png", &spy, 3);
    ASSERT_TRUE(PumpUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log.back(), "load:3");
}

} // namespace
