#pragma once
// What the star, cloud and sea ground tests share: a 3D layer as the grounds
// see it (camera, render list, render environment), grounds made by the
// real factory from description text, and a scene drawn on the offscreen
// OpenGL ES context straight down onto the ground, read back in pixels.
#include <GLES/gl.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../graph2d/PictureFixtures.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXEngine.h"

#include "../graph3d/HostLayer.h"
#include "GameFixture.h"
#include "PlatformFrameGrabber.h"
#include "ZQXGround.h"
#include "ZQXGroundFactory.h"

// HostLayer with the render environment and the camera's eye position.
class GroundLayer : public HostLayer {
public:
    ZQX3DEnv* env;
    explicit GroundLayer(ZQX3DEnv* e, int side = 160) : HostLayer(e, side, side), env(e) {}
    ZQX3DEnv* Get3DEnv() override { return env; }
    int GetCameraPos(ZQXFXVECTOR& out) override {
        out = camera->iPos;
        return 0;
    }
};

class FlatGroundFixture : public GameFixture {
protected:
    static const int kSide = 160; // pixels of the GL picture
    std::unique_ptr<GroundLayer> layer;
    ZQXGround* ground = nullptr;
    bool withGL = false;

    UIHarness::Options HarnessOptions() override {
        UIHarness::Options o;
        o.gl = withGL;
        o.width = o.height = kSide;
        o.realResLib = true;
        return o;
    }
    void SetUp() override {
        GameFixture::SetUp();
        layer.reset(new GroundLayer(env.get(), kSide));
    }
    void TearDown() override {
        if (ground) ground->Release();
        ground = nullptr;
        for (ZQX3DTex* tex : fakeTex) {
            tex->iTexID = 0; // never uploaded
            tex->Release();
        }
        layer.reset();
        GameFixture::TearDown();
    }
    // The factory's ground for a description; its result.
    int Make(const std::string& desc) {
        JS::RootedObject d(CX(), Obj(desc));
        return ZQXGroundFactory().Create(CX(), d, env.get(), layer.get(), ground);
    }
    template <class G> G* As() { return dynamic_cast<G*>(ground); }

    // A file URL of a w x h PNG of one colour.
    std::string Picture(const std::string& name, Rgba c, int w = 4, int ht = 4) {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < w * ht; ++i)
            bytes.insert(bytes.end(),
                         {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b, (unsigned char)c.a});
        return "file://" + h.dir.Write(name, fixtures::EncodeRgbaPng(w, ht, bytes));
    }
    // Steps the resource libraries until done (at most about 5 s).
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            h.Engine()->Update();
            env->lpResLib->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // A texture standing in for a loaded one, named id (for recorded draws).
    ZQX3DTex* FakeTex(GLuint id) {
        ZQX3DTex* tex = ZQX3DTex::Create();
        tex->iTexID = id;
        fakeTex.push_back(tex);
        return tex;
    }
    std::vector<ZQX3DTex*> fakeTex;

    // An orthographic view of x in [x0, x0 + side), y in [y0, y0 + side)
    // from above, cleared to black.
    void View(float x0, float y0, float side) {
        glViewport(0, 0, kSide, kSide);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(x0, x0 + side, y0, y0 + side, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The picture, rows bottom-up as GL counts them, written to png.
    std::vector<Rgba> Grab(const char* png) {
        glFinish();
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_EQ(0, PlatformFrameGrabber::Grab(0, 0, kSide, kSide, bytes, &error)) << error;
        EXPECT_EQ(0, PlatformFrameGrabber::WritePng(png, kSide, kSide, &error)) << error;
        std::vector<Rgba> pixels(size_t(kSide) * kSide);
        for (int y = 0; y < kSide && !bytes.empty(); ++y)
            for (int x = 0; x < kSide; ++x) {
                const uint8_t* p = &bytes[(size_t(kSide - 1 - y) * kSide + x) * 4];
                pixels[size_t(y) * kSide + x] = Rgba{p[0], p[1], p[2], p[3]};
            }
        return pixels;
    }
    static Rgba At(const std::vector<Rgba>& pixels, int x, int y) { return pixels[size_t(y) * kSide + x]; }
};
