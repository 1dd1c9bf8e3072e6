// zqx-scene: one frame of a small 3D scene, rendered headless into a PNG.
//
//   zqx-scene [--texture FILE] [--size WxH] [--out FILE]
//
// Builds a node tree from native calls -- a cube mesh with normals and
// texture coordinates, a lit material with a texture (the picture FILE, PNG
// or JPEG, or a built-in checker), one directional light and a camera placed
// with PlaceAtAndViewAt -- draws it through OpenGL ES 1.1 in an offscreen
// context and writes the frame as a PNG (default out/scene.png, folders made
// as needed). For looking at what the 3D scene graph draws.
//
// Exit status: 0 when the picture was written, 1 when something failed (the
// reason on standard error), 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatformFrameGrabber.h"
#include "PlatformWindow.h"
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DLight.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DNode.h"
#include "ZQX3DRenderList.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXStream.h"

namespace {

const char kUsage[] =
    "usage: zqx-scene [--texture FILE] [--size WxH] [--out FILE]\n"
    "Renders a lit, textured cube seen by a placed camera into a PNG file.\n"
    "  --texture FILE  the cube's picture (PNG or JPEG; default: a built-in checker)\n"
    "  --size WxH      the picture's size in pixels (default 480x320, at most 4096)\n"
    "  --out FILE      where to write it (default out/scene.png)\n"
    "Exit status: 0 when the picture was written, 1 when something failed, 2 for a\n"
    "usage error.\n";

const int kOne = 65536;

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "zqx-scene: %s\n", why.c_str());
    return 1;
}

// The 3D layer this command draws into: its size, camera, render list and
// lighting switch.
class SceneLayer : public ZQX3DLayerHost {
public:
    int iW, iH, iLightOn = 0;
    ZQX3DCamera* lpCamera;
    ZQX3DRenderList iList{this};

    SceneLayer(ZQX3DEnv* env, int w, int h) : iW(w), iH(h), lpCamera(ZQX3DCamera::Create(env, this)) {
        iList.SetupBuffer(100);
    }
    ~SceneLayer() { lpCamera->Release(); }
    SceneLayer(const SceneLayer&) = delete;
    SceneLayer& operator=(const SceneLayer&) = delete;

    void Space2View(ZQXFXVECTOR& v) override { lpCamera->Space2View(v); }
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return iLightOn; }
    int SetLightOn(int on) override {
        on = on ? 1 : 0;
        if (on != iLightOn) {
            iLightOn = on;
            on ? ZQXGL::Enable(GL_LIGHTING) : ZQXGL::Disable(GL_LIGHTING);
        }
        return 0;
    }
    void GetLayerSize(int& w, int& h) override { w = iW, h = iH; }
    ZQX3DCamera* GetCamera() override { return lpCamera; }
    ZQX3DRenderList* GetRenderList() override { return &iList; }
};

// A unit cube around the origin: four vertices per face, so each face has
// its own normal and the whole picture.
void BuildCube(ZQX3DMesh* mesh) {
    struct Face {
        ZQXFXVECTOR n, u, v; // normal, right, up
    };
    const Face faces[6] = {
        {{0, 0, kOne}, {kOne, 0, 0}, {0, kOne, 0}},  {{0, 0, -kOne}, {-kOne, 0, 0}, {0, kOne, 0}},
        {{kOne, 0, 0}, {0, 0, -kOne}, {0, kOne, 0}}, {{-kOne, 0, 0}, {0, 0, kOne}, {0, kOne, 0}},
        {{0, kOne, 0}, {kOne, 0, 0}, {0, 0, -kOne}}, {{0, -kOne, 0}, {kOne, 0, 0}, {0, 0, kOne}},
    };
    mesh->SetVertexNum(24);
    mesh->SetTexNum(24);
    mesh->SetNormalNum(24);
    mesh->SetFaceNum(12);
    for (int f = 0; f < 6; ++f) {
        const Face& F = faces[f];
        for (int c = 0; c < 4; ++c) {
            const int su = (c & 1) ? 1 : -1, sv = (c & 2) ? -1 : 1; // top-left, top-right, bottom-left, ...
            const ZQXFXVECTOR p = {F.n.x + su * F.u.x + sv * F.v.x, F.n.y + su * F.u.y + sv * F.v.y,
                                   F.n.z + su * F.u.z + sv * F.v.z};
            mesh->SetVertex(f * 4 + c, {p.x / 2, p.y / 2, p.z / 2});
            mesh->SetNormal(f * 4 + c, F.n);
            mesh->SetTexUV(f * 4 + c, (c & 1) * kOne, (c >> 1) * kOne);
        }
        mesh->SetFace(f * 2, f * 4, f * 4 + 2, f * 4 + 1);
        mesh->SetFace(f * 2 + 1, f * 4 + 1, f * 4 + 2, f * 4 + 3);
    }
}

// The picture file as a texture, or an 8 x 8 checker of orange and blue.
ZQX3DTex* MakeTexture(const std::string& file, std::string* error) {
    ZQX3DTex* tex = ZQX3DTex::Create();
    if (!file.empty()) {
        ZQXStream* stream = ZQXStream::OpenFile(ZQXString(file.c_str()), 0);
        if (!stream) {
            *error = "cannot open " + file;
            tex->Release();
            return nullptr;
        }
        tex->LoadFmStream(stream, ZQXImage::RGBA8888);
        stream->Close();
        if (tex->iTexID == 0) {
            *error = file + " is not a picture this engine decodes";
            tex->Release();
            return nullptr;
        }
        return tex;
    }
    tex->Reset(64, 64, ZQXImage::RGBA8888, 0);
    for (int y = 0; y < 64; ++y) {
        unsigned char* row = tex->lpRow0 + y * tex->iPitch;
        for (int x = 0; x < 64; ++x) {
            const bool odd = ((x / 8) + (y / 8)) & 1;
            const unsigned char rgba[4] = {static_cast<unsigned char>(odd ? 40 : 250),
                                           static_cast<unsigned char>(odd ? 90 : 150),
                                           static_cast<unsigned char>(odd ? 220 : 30), 255};
            for (int i = 0; i < 4; ++i)
                row[x * 4 + i] = rgba[i];
        }
    }
    tex->Upload();
    return tex;
}

} // namespace

int main(int argc, char** argv) {
    std::string texture, out = "out/scene.png";
    int w = 480, h = 320;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) return Usage();
        if (a == "--texture") {
            texture = argv[++i];
        } else if (a == "--out") {
            out = argv[++i];
        } else if (a == "--size") {
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 4096 || h > 4096)
                return Usage();
        } else {
            return Usage();
        }
    }

    PlatformWindowConfig config;
    config.width = w;
    config.height = h;
    config.headless = true;
    std::string error;
    std::unique_ptr<PlatformWindow> window = PlatformWindow::Create(config, &error);
    if (!window) return Fail("no OpenGL ES context: " + error);

    int status = 0;
    {
        ZQX3DEnv env(nullptr);
        SceneLayer layer(&env, w, h);
        env.lpCurLayer = &layer;
        ZQX3DTex* tex = MakeTexture(texture, &error);
        if (!tex) return Fail(error);
        env.MarkTextureUnknown(); // the upload bound the texture itself

        ZQX3DNode* root = ZQX3DNode::Create(&env);
        BuildCube(static_cast<ZQX3DMesh*>(root->GetMesh(1)));
        ZQX3DMtl* mtl = root->GetMtl(1);
        mtl->SetLightOn(1);
        mtl->lpTexture = tex; // what a finished texture request hands the material
        // Turned a little about two axes so three faces show.
        ZQXFXMATRIX tm = ZQX3DMath::IdentityMatrix();
        ZQX3DMath::RotYRA(kOne / 2, tm);
        ZQX3DMath::RotXRA(kOne / 4, tm);
        root->iObjTM = tm;
        root->Transform(1);

        ZQX3DLight light;
        light.Init(&env, GL_LIGHT1);
        light.SetDirection(kOne / 2, kOne, kOne);
        light.iAmbient[0] = light.iAmbient[1] = light.iAmbient[2] = kOne / 4;
        light.iEnable = 1;

        layer.lpCamera->SetPerspective(61734, kOne / 10, 100 * kOne);
        layer.lpCamera->PlaceAtAndViewAt({kOne, kOne * 3 / 4, kOne * 5 / 2}, {0, 0, 0}, {0, kOne, 0});

        // The order a 3D layer paints in: viewport, matrices, lights, nodes,
        // the render list.
        ZQXGL::Viewport(0, 0, w, h);
        glClearColor(0.08f, 0.08f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        env.SetRenderStyle(0, 1);
        ZQXGL::MatrixMode(GL_PROJECTION);
        ZQXGL::LoadMatrixx(layer.lpCamera->iPrjTM.m);
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::LoadMatrixx(layer.lpCamera->iViewTM.m);
        light.Update();
        ZQXGL::Color4x(kOne, kOne, kOne, kOne);
        root->Render(&layer);
        layer.iList.RenderNodes();

        const std::filesystem::path parent = std::filesystem::path(out).parent_path();
        std::error_code ec;
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (PlatformFrameGrabber::WritePng(out, w, h, &error) != 0) status = Fail(error);

        mtl->lpTexture = nullptr;
        root->Release();
        tex->Release();
        env.lpCurLayer = nullptr;
    }
    if (status == 0) std::printf("%s\n", out.c_str());
    return status;
}
