// The terrain's height map, texture and decal loaded by URL through the
// engine's real resource library and file loader: file and http URLs,
// "onLoad", refused and damaged maps, the log line of a failed load, and a
// terrain freed while its map is still on the way.
#include <chrono>
#include <functional>
#include <thread>

#include "../graph2d/PictureFixtures.h"
#include "../network/ScriptedServer.h"
#include "GameFixture.h"
#include "HeightMapWriter.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQX3DResLib.h"
#include "ZQXEngine.h"
#include "ZQXGroundFactory.h"
#include "ZQXLogCapture.h"
#include "ZQXResLib.h"

namespace {

class Spy : public ZQXResListener {
public:
    int answers = 0;
    int OnResLoad(ZQXResStub*, unsigned long) override { return ++answers, 0; }
    int OnResError(ZQXResStub*, unsigned long) override { return ++answers, 0; }
};

class TerrainLoadTest : public GameFixture {
protected:
    ZQX3DQPatch* patch = nullptr;

    UIHarness::Options HarnessOptions() override {
        UIHarness::Options o;
        o.gl = true; // textures upload
        o.width = o.height = 8;
        o.network = true;
        o.realResLib = true;
        return o;
    }
    void TearDown() override {
        if (patch) patch->Release();
        GameFixture::TearDown();
    }
    ZQXResLib* EngineLib() { return h.Engine()->GetResLib(); }
    std::string FileURL(const std::string& name, const std::string& bytes) {
        return "file://" + h.dir.Write(name, bytes);
    }
    // A 16 x 16 terrain (cell 1.0, height step 1.0) made from a level
    // description that counts its "onLoad" calls in `loads`.
    void MakeTerrain(const std::string& extra, int side = 16) {
        h.Eval("var loads = 0;");
        JS::RootedObject desc(CX(), Obj("{type: 'map', raw_size: 1, h_factor: 1, test: 1, raw_w: " +
                                        std::to_string(side) + ", raw_h: " + std::to_string(side) +
                                        ", onLoad: function() { ++loads; }" + extra + "}"));
        ZQXGround* ground = nullptr;
        ASSERT_EQ(0, ZQXGroundFactory().Create(CX(), desc, env.get(), nullptr, ground));
        patch = dynamic_cast<ZQX3DQPatch*>(ground);
        ASSERT_NE(nullptr, patch);
    }
    int Loads() { return std::stoi(h.Eval("loads")); }
    // One engine frame (file loader, engine library) and 3D library update.
    void Frame() {
        h.Engine()->Update();
        env->lpResLib->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i)
            Frame();
        return done();
    }
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    static std::string Answer(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    static HeightMapWriter Hill() {
        HeightMapWriter w(16);
        w.SetHeight(1, 0, 255);
        w.SetHeight(15, 15, 40);
        w.SetShades(16, 0x80);
        return w;
    }
};

TEST_F(TerrainLoadTest, AFileMapArrivesAndCallsOnLoad) {
    const std::string url = FileURL("level1.map", Hill().Bytes());
    MakeTerrain(", map_url: '" + url + "'");
    EXPECT_TRUE(patch->sDataURL == ZQXString(url.c_str()));
    ASSERT_NE(nullptr, patch->lpDataStub);
    EXPECT_EQ(0, patch->GetZ({kOne / 2, 0, 0})); // not yet
    ASSERT_TRUE(PumpUntil([&] { return Loads() > 0; }));
    EXPECT_EQ(1, Loads());
    EXPECT_EQ(nullptr, patch->lpDataStub);
    EXPECT_EQ(127 * kOne + kOne / 2, patch->GetZ({kOne / 2, 0, 0}));
    EXPECT_EQ(40 * kOne, patch->GetZ({-kOne, -kOne, 0}));
    EXPECT_EQ(0x80, patch->lpShades[0]);
}

TEST_F(TerrainLoadTest, AnHttpMapArrives) {
    ScriptedServer server;
    server.Add({ScriptedServer::Send(Answer(Hill().Bytes()))});
    MakeTerrain(", map_url: '" + server.URL("/maps/level1.map") + "'");
    ASSERT_TRUE(PumpUntil([&] { return Loads() > 0; }));
    EXPECT_EQ(40 * kOne, patch->GetZ({15 * kOne, 15 * kOne, 0}));
}

TEST_F(TerrainLoadTest, AMapOfAnotherSizeIsRefusedButStillCallsOnLoad) {
    HeightMapWriter big(256);
    big.SetHeight(0, 0, 99);
    MakeTerrain(", map_url: '" + FileURL("big.map", big.Bytes()) + "'", 128);
    ASSERT_TRUE(PumpUntil([&] { return Loads() > 0; }));
    EXPECT_EQ(0, patch->lpHeights[0]);
    EXPECT_EQ(0xFF, patch->lpShades[0]);
    EXPECT_EQ(nullptr, patch->lpDataStub);
}

TEST_F(TerrainLoadTest, AMissingFileIsLoggedWithoutOnLoad) {
    LogCapture log;
    const std::string url = "file://" + h.dir / "missing.map";
    MakeTerrain(", map_url: '" + url + "'");
    ASSERT_TRUE(PumpUntil([&] { return log.Has("Ground load data error"); }));
    EXPECT_EQ(1u, log.Count("Ground load data error: " + url));
    EXPECT_EQ(0, Loads());
}

TEST_F(TerrainLoadTest, APictureUnderTheMapsURLIsNoMap) {
    LogCapture log;
    const std::string url =
        FileURL("level.png", fixtures::EncodeRgbaPng(2, 2, std::vector<unsigned char>(16, 7)));
    MakeTerrain(", map_url: '" + url + "'");
    ASSERT_TRUE(PumpUntil([&] { return patch->lpDataStub == nullptr; }));
    EXPECT_EQ(1u, log.Count("Ground load data error: " + url));
    EXPECT_EQ(0, Loads());
    EXPECT_EQ(0, patch->lpHeights[0]);
}

TEST_F(TerrainLoadTest, FreeCancelsTheMapOnItsWay) {
    const std::string url = FileURL("late.map", Hill().Bytes());
    MakeTerrain(", map_url: '" + url + "'");
    // Someone else waits for the same file, so the load goes on.
    Spy spy;
    ZQXResStub* stub = EngineLib()->LoadRes(ZQXString(url.c_str()), &spy, 4, 0, 0, 0);
    EngineLib()->LockRes(stub);
    patch->Release();
    patch = nullptr;
    // The freed terrain gets no answer (the sanitizer build would see it).
    ASSERT_TRUE(PumpUntil([&] { return spy.answers > 0; }));
    EXPECT_EQ(0, Loads());
    EngineLib()->UnlockRes(stub);
}

TEST_F(TerrainLoadTest, AnotherMapURLDropsThePendingOne) {
    const std::string first = FileURL("first.map", HeightMapWriter(16).Bytes());
    MakeTerrain(", map_url: '" + first + "'");
    patch->SetDataURL(ZQXString(FileURL("second.map", Hill().Bytes()).c_str()), ZQXString());
    ASSERT_TRUE(PumpUntil([&] { return Loads() > 0; }));
    EXPECT_EQ(255, patch->lpHeights[1]);
    // The first file, had it still been asked for, would have come by now.
    Pump(50);
    EXPECT_EQ(255, patch->lpHeights[1]);
    EXPECT_EQ(1, Loads());
}

TEST_F(TerrainLoadTest, TextureAndDecalArriveFromTheRenderLibrary) {
    const std::string png = fixtures::EncodeRgbaPng(2, 2, std::vector<unsigned char>(16, 200));
    const std::string tex = FileURL("ground.png", png);
    const std::string decal = FileURL("grass.png", png);
    MakeTerrain(", tex: '" + tex + "', decal: '" + decal + "'");
    const int builds = patch->lpRData->iGenCount;
    ASSERT_TRUE(PumpUntil([&] { return patch->lpTex && patch->lpDecal; }));
    EXPECT_EQ(builds + 2, patch->lpRData->iGenCount);
    EXPECT_TRUE(patch->sTexURL == ZQXString(tex.c_str()));
    // Giving the texture up drops its stub and the texture with it.
    patch->SetTexURL(ZQXString(), ZQXString());
    EXPECT_EQ(nullptr, patch->lpTex);
    EXPECT_EQ(nullptr, patch->lpTexStub);
}

} // namespace
