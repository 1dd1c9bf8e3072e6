// A frame of live particles (500 to 5,000): the particle system's step,
// queueing on the render list and drawing (GL calls into a counting
// recorder, which costs no allocation per call), against a plain vector of
// the same particles stepped, sorted by depth with std::sort and drawn one
// by one. The 500 and 5,000 runs show whether the frame grows linearly.
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DRenderList.h"
#include "ZQXGL.h"
#include "ZQXMath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// 1.0 in 16.16 fixed point; the shifts by 16 and the GL_FIXED arrays below rely on this scale.
const int kOne = 65536;
// Also the size given to the layer's render list, so an Arg above 5000 needs this raised with it.
const int kMost = 5000;

class Layer : public ZQX3DLayerHost {
public:
    ZQX3DEnv* env;
    ZQX3DRenderList list{this};
    explicit Layer(ZQX3DEnv* e) : env(e) { list.SetupBuffer(kMost); }
    // Left empty, so positions already count as view space, as in the plain loop, which sorts on
    // pos.z directly.
    void Space2View(ZQXFXVECTOR&) override {}
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return 0; }
    int SetLightOn(int) override { return 0; }
    ZQX3DEnv* Get3DEnv() override { return env; }
    ZQX3DRenderList* GetRenderList() override { return &list; }
};

// Start places in front of the viewer, drifting slowly.
struct Start {
    ZQXFXVECTOR pos, speed;
};

// The fixed seed gives both benchmarks the same particles for the same count.
std::vector<Start> Starts(int count) {
    std::vector<Start> out;
    int seed = 1977;
    for (int i = 0; i < count; ++i) {
        const int x = (ZQXMath::Rand(seed) % 40 - 20) << 16, y = (ZQXMath::Rand(seed) % 40 - 20) << 16;
        // The second draw is subtracted unshifted, in steps of 1/65536, so particles at the same
        // whole depth can still get different sort keys.
        const int z = -((ZQXMath::Rand(seed) % 100 + 2) << 16) - ZQXMath::Rand(seed);
        out.push_back({{x, y, z}, {ZQXMath::Rand(seed) % 64 - 32, ZQXMath::Rand(seed) % 64 - 32, 0}});
    }
    return out;
}

void BM_ParticleSysFrame(benchmark::State& state) {
    const int count = int(state.range(0));
    // Declared first so that it is destroyed last, after the particle system, layer and
    // environment.
    ZQXGLRecorder noGL{ZQXGLRecorder::CountOnly{}};
    ZQX3DEnv env(nullptr);
    Layer layer(&env);
    ZQX3DParticleSys sys(&env, &layer);
    sys.Init(count, 0);
    // The plain loop repeats these settings as constants (8 frames, 4 per row, a quarter frame per
    // step), so change both together.
    auto* t = new ZQX3DSpriteType();
    t->iTexture = 1;
    t->iFrame = 8;
    t->iStrip = 4;
    t->iPlaySpeed = kOne / 4;
    t->iFadeOut = 1;
    sys.iTypes.AddItem(t);
    for (const Start& s : Starts(count))
        sys.AddParticle(0, s.pos, s.speed, kOne, ZQX3DParticleSys::LOOP);
    for (auto _ : state) {
        sys.Update(0);
        sys.Render();
        layer.list.RenderNodes();
        noGL.Clear();
    }
    // A lost particle would make later frames cheaper and the comparison unfair, so the run is
    // reported as an error.
    if (sys.iLiveNum != count) state.SkipWithError("particles died during the frames");
    state.SetItemsProcessed(state.iterations() * sys.iLiveNum);
}

struct Plain {
    ZQXFXVECTOR pos, speed;
    int size, frame, fade;
};

void BM_PlainVectorFrame(benchmark::State& state) {
    ZQXGLRecorder noGL{ZQXGLRecorder::CountOnly{}};
    ZQX3DEnv env(nullptr);
    std::vector<Plain> parts;
    for (const Start& s : Starts(int(state.range(0))))
        parts.push_back({s.pos, s.speed, kOne, 0, 0});
    // Points into parts, which must not grow from here on; clear() keeps the capacity, so later
    // frames don't allocate.
    std::vector<Plain*> order;
    for (auto _ : state) {
        order.clear();
        for (Plain& p : parts) {
            p.pos.x += p.speed.x;
            p.pos.y += p.speed.y;
            // Wraps after 32 steps: 7.75 + 0.25 gives 8.0, which becomes 0.
            p.frame = (p.frame + kOne / 4) % (8 * kOne);
            // Grows from 0 towards 1 over the cycle: at frame 4.0 it is 32768, so alpha is one
            // half.
            p.fade = p.frame / 8;
            order.push_back(&p);
        }
        // Smallest z first, so the farthest particle is drawn before nearer ones that blend over
        // it: -50 comes before -2.
        std::sort(order.begin(), order.end(),
                  [](const Plain* a, const Plain* b) { return a->pos.z < b->pos.z; });
        for (const Plain* p : order) {
            // Frame 5.25 gives f = 5: column 1, row 1, so u = 0.25 and v = 0.5.
            const int f = p->frame >> 16, u = (f % 4) * (kOne / 4), v = (f / 4) * (kOne / 2);
            ZQXGL::Color4x(kOne, kOne, kOne, kOne - p->fade);
            env.SetRenderStyle(2, 0);
            ZQXGL::PushMatrix();
            ZQXGL::LoadIdentity();
            ZQXGL::Translatex(p->pos.x, p->pos.y, p->pos.z);
            env.SetTexture(1, 1);
            const GLfixed vertices[12] = {-p->size, -p->size, 0, p->size, -p->size, 0,
                                          -p->size, p->size,  0, p->size, p->size,  0};
            const GLfixed coords[8] = {u, v + kOne / 2, u + kOne / 4, v + kOne / 2, u, v, u + kOne / 4, v};
            static const GLushort kIndices[4] = {0, 1, 2, 3};
            ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
            ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
            ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
            ZQXGL::VertexPointer(3, GL_FIXED, 0, vertices);
            ZQXGL::TexCoordPointer(2, GL_FIXED, 0, coords);
            ZQXGL::DrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, kIndices);
            ZQXGL::PopMatrix();
            // Puts back full opacity so that the fade does not carry over into later drawing.
            ZQXGL::Color4x(kOne, kOne, kOne, kOne);
        }
        noGL.Clear();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(parts.size()));
}

BENCHMARK(BM_ParticleSysFrame)->Arg(500)->Arg(kMost);
BENCHMARK(BM_PlainVectorFrame)->Arg(kMost);

} // namespace
