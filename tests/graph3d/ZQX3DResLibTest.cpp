// The 3D resource library of a render environment over the engine's real
// file loader: textures by extension or content type (upload formats as the
// GL recorder sees them), models as kind-4 nodes, kind checks and stale
// answers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ZQXLogCapture.h"
#include "../graph2d/PictureFixtures.h"
#include "../network/ScriptedServer.h"
#include "GLCalls.h"
#include "ResLibPump.h"
#include "UIHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXFileListener.h"
#include "ZQXGL.h"
#include "ZQXGenUIEnv.h"

namespace zqx3_d_res_lib_test {

// With alpha 255 the PNG has no alpha channel at all.
std::string Png(int w, int h, unsigned char alpha) {
    // Widening w to size_t first keeps the product out of int arithmetic. Every byte starts at
    // 0x80, then the loop sets each fourth one: a 3 by 5 picture has 60 bytes, with alpha at 3, 7,
    // ... 59.
    std::vector<unsigned char> rgba(size_t(w) * h * 4, 0x80);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = alpha;
    return alpha == 255 ? EncodeRgbPng(w, h, rgba) : fixtures::EncodeRgbaPng(w, h, rgba);
}
std::string Jpeg(int w, int h) {
    return fixtures::EncodeJpeg(w, h, 3, std::vector<unsigned char>(size_t(w) * h * 3, 77));
}
std::string Answer(const std::string& type, const std::string& body) {
    // Content-Length is taken from the body itself, so a body of zero bytes, as the model test
    // sends, goes out at its full length; std::string counts them where a C string would end at
    // the first.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// Writes both outcomes into one list, tagged with the param given to Load. Comparing the whole
// list therefore also shows that no second answer and no answer of the other sort came.
class Spy : public ZQXResListener {
public:
    std::vector<std::string> log;
    int OnResLoad(ZQXResStub*, unsigned long param) override {
        log.push_back("load:" + std::to_string(param));
        return 0;
    }
    int OnResError(ZQXResStub*, unsigned long param) override {
        log.push_back("error:" + std::to_string(param));
        return 0;
    }
};

class ResLib3DTest : public testing::Test {
protected:
    UIHarness h;
    // Declared after h, because it is built on h.env; TearDown also resets it while the harness
    // still exists.
    std::unique_ptr<ZQX3DEnv> env;
    // Borrowed from env and not valid once env is reset.
    ZQX3DResLib* lib = nullptr;

    void SetUp() override {
        UIHarness::Options options;
        options.gl = true;
        options.network = true;
        options.width = 8;
        options.height = 8;
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // resetting an empty env does nothing.
        ASSERT_EQ(h.Start(options), "");
        env.reset(new ZQX3DEnv(h.env));
        lib = env->lpResLib;
    }
    void TearDown() override { env.reset(); }

    std::string FileURL(const std::string& name, const std::string& bytes) {
        return "file://" + h.dir.Write(name, bytes);
    }
    // param comes back in the listener's callbacks, so tests that start several loads give each
    // its own number. The cast is unchecked.
    ZQXGenResStub* Load(const std::string& url, ZQXResListener* who, unsigned long param) {
        auto* stub = static_cast<ZQXGenResStub*>(lib->LoadRes(ZQXString(url.c_str()), who, 4, 0, 0, param));
        lib->LockRes(stub);
        return stub;
    }
    // Answers arrive only while the environment is being pumped. The result tells whether the
    // condition was met, so callers assert on it before they look at the stub.
    bool PumpUntil(const std::function<bool()>& done) { return PumpResLib(h, env.get(), done); }
};

// bytes is a function pointer so that a picture is encoded when its test runs, not while the
// parameter table is being set up. Such a function takes no arguments, hence the small wrappers
// below.
struct TexCase {
    const char* name;
    const char* file;
    std::string (*bytes)();
    GLenum internal, format, type;
};

// The pictures are 3 wide and 5 high, so an upload with width and height swapped would not match
// the expected call.
std::string OpaquePng() {
    return Png(3, 5, 255);
}
std::string AlphaPng() {
    return Png(3, 5, 100);
}
std::string Photo() {
    return Jpeg(3, 5);
}

class ResLib3DTexTest : public ResLib3DTest, public testing::WithParamInterface<TexCase> {};

TEST_P(ResLib3DTexTest, FileURLsUploadInTheirFormat) {
    const TexCase& c = GetParam();
    // The recorder has to exist before the load starts, or the upload made while pumping would be
    // missed.
    ZQXGLRecorder rec(true);
    Spy spy;
    ZQXGenResStub* stub = Load(FileURL(c.file, c.bytes()), &spy, 7);
    ASSERT_TRUE(PumpUntil([&] { return !spy.log.empty(); }));
    EXPECT_EQ(spy.log, std::vector<std::string>{"load:7"});
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_LOADED);
    EXPECT_EQ(stub->iResType, ZQX3DResStub::KIND_TEXTURE);
    ZQX3DTex* tex = ZQX3DResStub::TexOf(stub);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(ZQX3DResStub::NodeOf(stub), nullptr);
    EXPECT_NE(tex->iTexID, 0u);
    const std::vector<ZQXGLCall> uploads = rec.Named("glTexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    // The order is target, level, internal format, width, height, border, format, type. Formats
    // and type come from the case; the rest is the same for each picture.
    EXPECT_EQ(uploads[0], (ZQXGLCall{"glTexImage2D", {GL_TEXTURE_2D, 0, c.internal, 3, 5, 0, c.format, c.type}}));
    // The upload bound its texture behind the cache: the next bind happens.
    EXPECT_EQ(env->iCurTexture, ZQX3DEnv::kTextureUnknown);
}

// The first and third cases hold the same pixels and differ only in name: "_32" before the
// extension keeps GL_UNSIGNED_BYTE, four bytes a pixel, while leaf.png is packed into two bytes as
// 4_4_4_4. The last case shows that the suffix does not widen a JPEG.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ResLib3DTexTest,
    testing::Values(TexCase{"Png32NameInUpperCase", "rock_32.PNG", AlphaPng, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
                    TexCase{"OpaquePng", "rock.png", OpaquePng, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                    TexCase{"AlphaPng", "leaf.png", AlphaPng, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
                    TexCase{"Jpeg", "photo.jpg", Photo, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                    TexCase{"JpegNamed32IsNotWide", "photo_32.jpg", Photo, GL_RGB, GL_RGB,
                            GL_UNSIGNED_SHORT_5_6_5}),
    [](const testing::TestParamInfo<TexCase>& info) { return std::string(info.param.name); });

// ".jpeg" names a JPEG as ".jpg" does, and a file whose name says nothing
// is told by its first bytes; a picture that does not decode is logged.
TEST_F(ResLib3DTest, JpegNamesAndPictureSignaturesMakeTextures) {
    Spy spy;
    LogCapture log;
    ZQXGenResStub* jpeg = Load(FileURL("photo.jpeg", Jpeg(2, 2)), &spy, 3);
    ZQXGenResStub* bare = Load(FileURL("photo", Jpeg(2, 2)), &spy, 4);
    ZQXGenResStub* bad = Load(FileURL("broken.png", "not a picture"), &spy, 5);
    // Counts the answers instead of comparing the list, so the test does not depend on which of
    // the three loads finishes first.
    ASSERT_TRUE(PumpUntil([&] { return spy.log.size() == 3; }));
    for (ZQXGenResStub* stub : {jpeg, bare}) {
        EXPECT_EQ(stub->iState, ZQXResStub::STATE_LOADED);
        ASSERT_NE(ZQX3DResStub::TexOf(stub), nullptr);
        EXPECT_EQ(ZQX3DResStub::TexOf(stub)->Width(), 2);
    }
    EXPECT_EQ(bad->iState, ZQXResStub::STATE_LOADED); // as a texture without GL name
    EXPECT_EQ(log.Count("broken.png cannot be decoded: it is no PNG, GIF or JPEG picture"), 1u) << log.Joined();
}

TEST_F(ResLib3DTest, AModelFileBecomesANodeNamedAfterItsURL) {
    Spy spy;
    // The body is just eight zero bytes, so it is the .j3d name that makes this a model.
    const std::string url = FileURL("ship.j3d", std::string(8, '\0'));
    ZQXGenResStub* stub = Load(url, &spy, 1);
    ASSERT_TRUE(PumpUntil([&] { return !spy.log.empty(); }));
    EXPECT_EQ(stub->iResType, ZQX3DResStub::KIND_MODEL);
    ZQX3DNode* node = ZQX3DResStub::NodeOf(stub);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->sName == ZQXString(url.c_str()));
    EXPECT_EQ(node->lpEnv, env.get());
    // A texture holder sharing this URL gets nothing.
    EXPECT_EQ(ZQX3DResStub::TexOf(stub), nullptr);
}

TEST_F(ResLib3DTest, AMissingFileFails) {
    Spy spy;
    // This file is never written. The listener must hear of it exactly once, through OnResError,
    // and the stub then holds no texture.
    ZQXGenResStub* stub = Load("file://" + h.dir / "none.png", &spy, 2);
    ASSERT_TRUE(PumpUntil([&] { return !spy.log.empty(); }));
    EXPECT_EQ(spy.log, std::vector<std::string>{"error:2"});
    EXPECT_EQ(stub->iState, ZQXResStub::STATE_FAILED);
    EXPECT_EQ(ZQX3DResStub::TexOf(stub), nullptr);
}

TEST_F(ResLib3DTest, ContentTypeDecidesOverHttp) {
    ScriptedServer server;
    // Neither URL has an extension that names a kind, and both content types are in mixed case, so
    // the match must ignore case.
    server.Add({ScriptedServer::Send(Answer("Application/j3d", std::string(12, '\0')))});
    server.Add({ScriptedServer::Send(Answer("image/PNG", Png(2, 3, 255)))});
    Spy spy;
    const std::string modelURL = server.URL("/levels/model?id=4");
    ZQXGenResStub* model = Load(modelURL, &spy, 1);
    // The second request starts only after the first is answered, which keeps the two scripted
    // answers with their own URLs.
    ASSERT_TRUE(PumpUntil([&] { return spy.log.size() == 1; }));
    ZQXGenResStub* picture = Load(server.URL("/skin.dat"), &spy, 2);
    ASSERT_TRUE(PumpUntil([&] { return spy.log.size() == 2; }));
    EXPECT_EQ(spy.log, (std::vector<std::string>{"load:1", "load:2"}));
    EXPECT_EQ(model->iResType, ZQX3DResStub::KIND_MODEL);
    ZQX3DNode* node = ZQX3DResStub::NodeOf(model);
    ASSERT_NE(node, nullptr);
    // The node's name is the full URL, query included.
    EXPECT_TRUE(node->sName == ZQXString(modelURL.c_str()));
    ZQX3DTex* tex = ZQX3DResStub::TexOf(picture);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 2);
    EXPECT_EQ(tex->Height(), 3);
}

// Serves only as an address to compare with lpFileStub; cancelling it does nothing.
class FakeRequest : public ZQXFileLoaderStub {
public:
    int Cancel() override { return 0; }
};

TEST_F(ResLib3DTest, AnAnswerToAReplacedRequestIsIgnored) {
    Spy spy;
    auto* stub = static_cast<ZQX3DResStub*>(lib->LoadRes(ZQXString("file:///x.png"), &spy, 4, 0, 0, 1));
    FakeRequest older, current;
    // Puts a request of the test's own in place of whatever LoadRes left there, so OnFileLoad can
    // be called by hand. Both fakes live on the stack, so the stub must have let go of them before
    // the test ends.
    stub->lpFileStub = &current;
    const std::string bytes = Png(2, 2, 255);
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ZQXMemStream* stream = ZQXMemStream::Create(buf, 0);
    // The two calls pass the same stream and differ only in the request. The stale one still
    // returns 0, but leaves the pending request, the resource and the listener untouched.
    EXPECT_EQ(stub->OnFileLoad(&older, stream), 0);
    EXPECT_EQ(stub->lpFileStub, &current);
    EXPECT_EQ(stub->lpRes, nullptr);
    EXPECT_TRUE(spy.log.empty());
    EXPECT_EQ(stub->OnFileLoad(&current, stream), 0);
    // Closed before the picture is answered: the load must not need the caller to keep the stream
    // open after OnFileLoad returns.
    stream->Close();
    EXPECT_EQ(stub->lpFileStub, nullptr);
    // Decoded off the engine thread, answered by a later update.
    ASSERT_TRUE(PumpUntil([&] { return !spy.log.empty(); }));
    EXPECT_NE(ZQX3DResStub::TexOf(stub), nullptr);
    EXPECT_EQ(spy.log, std::vector<std::string>{"load:1"});
}

} // namespace zqx3_d_res_lib_test
