// Resources over HTTP through the scripted server: one download per name,
// pictures chosen by content type, everything else by extension.
#include "ResLibRig.h"

#include "../network/ScriptedServer.h"
#include "ZQXAudioItem.h"
#include "ZQXEGLImage.h"

namespace {

// The length is taken from the body itself, so pictures and sounds containing zero bytes are
// announced at their full size.
std::string Answer(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

class ResLibHttpTest : public ResLibTest {
protected:
    // Outlives the engine, which TearDown frees before the fixture's members are destroyed.
    ScriptedServer iServer;
};

TEST_F(ResLibHttpTest, PictureNamedDatDecodesByItsContentType) {
    // The odd case of "image/PNG" checks that the type is matched without regard to case, while
    // the .dat name gives no hint of a picture.
    iServer.Add({ScriptedServer::Send(Answer("image/PNG", PngBytes(4, 2)))});
    Spy spy;
    ZQXGenResStub* stub = Load(iServer.URL("/pic.dat"), &spy, 1);
    // Asked before any frame has run, so it joins the first request: one scripted answer serves
    // both.
    Load(iServer.URL("/pic.dat"), &spy, 2);
    ASSERT_TRUE(PumpUntil([&] { return spy.log->size() >= 2; }));
    EXPECT_EQ(spy.Joined(), "load:1,load:2");
    auto* image = dynamic_cast<ZQXEGLImage*>(stub->lpRes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(iServer.Requests(), 1);
}

TEST_F(ResLibHttpTest, SoundIsDecidedByItsExtensionWhateverItsType) {
    // The type claims text, yet the .wav name must win.
    iServer.Add({ScriptedServer::Send(Answer("text/plain", WavBytes()))});
    Spy spy;
    ZQXGenResStub* stub = Load(iServer.URL("/s.wav"), &spy, 1);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "load:1");
    EXPECT_NE(dynamic_cast<ZQXWavAudioItem*>(stub->lpRes), nullptr);
    EXPECT_EQ(stub->iResType, ZQXResStub::KIND_SOUND);
}

TEST_F(ResLibHttpTest, PackageOverHttpFeedsEntriesUnderItsURLFolder) {
    iServer.Add({ScriptedServer::Send(Answer("application/octet-stream", Package({{"k.png", PngBytes(2, 2)}})))});
    Spy spy;
    Load(iServer.URL("/ui/all.pkg"), &spy, 1, false);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    // The entry's name replaces the package's file name: "k.png" inside /ui/all.pkg is found as
    // /ui/k.png.
    ZQXGenResStub* entry = Find(iServer.URL("/ui/k.png"));
    ASSERT_NE(entry, nullptr);
    // The package's own answer can come before its entry's picture is decoded, hence a second
    // wait.
    ASSERT_TRUE(PumpUntil([&] { return entry->iState == ZQXResStub::STATE_LOADED; }));
    EXPECT_NE(dynamic_cast<ZQXEGLImage*>(entry->lpRes), nullptr);
}

TEST_F(ResLibHttpTest, ServerErrorFailsTheResource) {
    // A complete, well-formed reply with an empty body, so the status alone makes the load fail.
    iServer.Add({ScriptedServer::Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")});
    Spy spy;
    ZQXGenResStub* stub = Load(iServer.URL("/none.png"), &spy, 8);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "error:8");
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_FAILED);
}

} // namespace
