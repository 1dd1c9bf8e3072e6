// One frame of a 200-node scene of small meshes drawn by the scene graph
// (materials, level-of-detail checks, placement) with every GL call going to
// a counting recorder (no allocation per call), beside the plain loop a user
// would write for the same picture: push, multiply the world matrix, draw
// the mesh, pop.
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DNode.h"
#include "ZQXGL.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kOne = 65536;
const int kNodes = 200;

class BenchLayer : public ZQX3DLayerHost {
public:
    ZQX3DCamera* lpCamera;
    explicit BenchLayer(ZQX3DEnv* env) : lpCamera(ZQX3DCamera::Create(env, this)) {}
    ~BenchLayer() { lpCamera->Release(); }
    void Space2View(ZQXFXVECTOR& v) override { lpCamera->Space2View(v); }
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return 0; }
    int SetLightOn(int) override { return 0; }
    void GetLayerSize(int& w, int& h) override { w = 480, h = 320; }
    ZQX3DCamera* GetCamera() override { return lpCamera; }
};

// A box of 8 vertices and 12 triangles with UVs.
ZQX3DMesh* Box(ZQX3DEnv* env) {
    ZQX3DMesh* m = ZQX3DMesh::Create(env);
    m->SetVertexNum(8);
    m->SetTexNum(8);
    for (int i = 0; i < 8; ++i) {
        m->SetVertex(i, {(i & 1) * kOne, ((i >> 1) & 1) * kOne, ((i >> 2) & 1) * kOne});
        m->SetTexUV(i, (i & 1) * kOne, ((i >> 1) & 1) * kOne);
    }
    const int faces[12][3] = {{0, 1, 2}, {2, 1, 3}, {4, 6, 5}, {5, 6, 7}, {0, 2, 4}, {4, 2, 6},
                              {1, 5, 3}, {3, 5, 7}, {0, 4, 1}, {1, 4, 5}, {2, 3, 6}, {6, 3, 7}};
    m->SetFaceNum(12);
    for (int f = 0; f < 12; ++f)
        m->SetFace(f, faces[f][0], faces[f][1], faces[f][2]);
    return m;
}

struct Scene {
    ZQX3DEnv env{nullptr};
    BenchLayer layer{&env};
    ZQX3DNode* root;
    std::vector<ZQX3DMesh*> meshes;

    // 200 nodes on a grid in front of the camera, 4 meshes and 2 materials
    // shared among them, every fourth node with a low-detail node.
    Scene() {
        env.lpCurLayer = &layer;
        layer.lpCamera->PlaceAtAndViewAt({0, 5 * kOne, 20 * kOne}, {0, 0, 0}, {0, kOne, 0});
        root = ZQX3DNode::Create(&env);
        for (int i = 0; i < 4; ++i)
            meshes.push_back(Box(&env));
        ZQX3DMtl* mtls[2] = {ZQX3DMtl::Create(&env), ZQX3DMtl::Create(&env)};
        mtls[1]->SetDoubleFace(1);
        ZQX3DNode* lod = ZQX3DNode::Create(&env);
        lod->SetMesh(meshes[0]);
        lod->iFlags = ZQX3DNode::RENDERABLE;
        lod->iLODDist = 15 * kOne;
        for (int i = 0; i < kNodes; ++i) {
            ZQX3DNode* n = ZQX3DNode::Create(&env);
            n->SetMesh(meshes[size_t(i % 4)]);
            n->SetMtl(mtls[i % 2]);
            n->iFlags = ZQX3DNode::RENDERABLE;
            if (i % 4 == 0) n->SetLODNode(lod);
            ZQXFXMATRIX tm = ZQX3DMath::RotateZMatrixA(i * 997);
            ZQX3DMath::TransR({(i % 20 - 10) * kOne, 0, -(i / 20) * 2 * kOne}, tm);
            root->AppendChild(n, tm);
            n->Release();
        }
        lod->Release();
        mtls[0]->Release();
        mtls[1]->Release();
        root->Transform(1);
    }
    ~Scene() {
        root->Release();
        for (ZQX3DMesh* m : meshes)
            m->Release();
        env.lpCurLayer = nullptr;
    }
};

// The same nodes' world matrices and meshes in flat arrays, drawn as a user
// would: push, multiply the world matrix, draw the mesh, pop.
struct PlainScene {
    std::vector<ZQXFXMATRIX> tms;
    std::vector<ZQXGeomObj*> meshes;
    explicit PlainScene(Scene& scene) {
        for (ZQX3DNode* n = scene.root->FirstChild(); n; n = n->GetNextItem()) {
            tms.push_back(n->iWorldTM);
            meshes.push_back(n->lpMesh);
        }
    }
    void Draw() const {
        for (size_t i = 0; i < tms.size(); ++i) {
            ZQXGL::PushMatrix();
            ZQXGL::MultMatrixx(tms[i].m);
            meshes[i]->Render(nullptr);
            ZQXGL::PopMatrix();
        }
    }
};

// Both sides draw the same meshes: the same number of draw calls.
bool SameDraws(Scene& scene) {
    ZQXGLRecorder engine{ZQXGLRecorder::CountOnly{}};
    scene.root->Render(&scene.layer);
    ZQXGLRecorder plain{ZQXGLRecorder::CountOnly{}};
    PlainScene(scene).Draw();
    return engine.DrawCount() == plain.DrawCount() && plain.DrawCount() > 0;
}

void BM_SceneGraphDraw200(benchmark::State& state) {
    Scene scene;
    if (!SameDraws(scene)) state.SkipWithError("the scene graph and the plain loop draw differently");
    ZQXGLRecorder rec{ZQXGLRecorder::CountOnly{}};
    int64_t calls = 0, draws = 0;
    for (auto _ : state) {
        rec.Clear();
        scene.root->Render(&scene.layer);
        calls = rec.CallCount();
        draws = rec.DrawCount();
    }
    state.counters["gl_calls"] = double(calls);
    state.counters["draws"] = double(draws);
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_PlainLoopDraw200(benchmark::State& state) {
    Scene scene;
    const PlainScene plain(scene);
    ZQXGLRecorder rec{ZQXGLRecorder::CountOnly{}};
    int64_t calls = 0, draws = 0;
    for (auto _ : state) {
        rec.Clear();
        plain.Draw();
        calls = rec.CallCount();
        draws = rec.DrawCount();
    }
    state.counters["gl_calls"] = double(calls);
    state.counters["draws"] = double(draws);
    state.SetItemsProcessed(state.iterations() * kNodes);
}

BENCHMARK(BM_SceneGraphDraw200);
BENCHMARK(BM_PlainLoopDraw200);

} // namespace
