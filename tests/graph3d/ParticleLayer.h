#pragma once
// A 3D layer as the particle and spark systems see it: its render
// environment, render list, update list, a camera position, an audible
// range and a view that is the world shifted by `eye` (no rotation).
#include <string>
#include <vector>

#include "FakeLayer.h"
#include "Fixed3D.h"
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DRenderList.h"
#include "ZQX3DSparkSys.h"
#include "ZQXMath.h"

class ParticleLayer : public ZQX3DLayerHost, public FakeLayer {
public:
    ZQX3DEnv* env;
    ZQX3DRenderList renderList{this};
    ZQXFXVECTOR eye = {0, 0, 0};
    bool hasCamera = true;
    int audioRange2 = 0;
    int envMapOffs = 0;
    std::string pageBase; // GenPageURL prefix

    explicit ParticleLayer(ZQX3DEnv* e) : env(e) { renderList.SetupBuffer(100); }

    void Space2View(ZQXFXVECTOR& v) override {
        v.x -= eye.x;
        v.y -= eye.y;
        v.z -= eye.z;
    }
    int OnTouchEvent(int, int, int, int, int) override { return 0; }
    int IsLightOn() override { return 0; }
    int SetLightOn(int) override { return 0; }
    ZQX3DEnv* Get3DEnv() override { return env; }
    ZQX3DRenderList* GetRenderList() override { return &renderList; }
    ZQX3DUpdateHost* GetUpdateHost() override { return this; }
    int GetCameraPos(ZQXFXVECTOR& out) override {
        if (!hasCamera) return -1;
        out = eye;
        return 0;
    }
    int GetAudioRange2() override { return audioRange2; }
    int DeactiveEnvMap() override { return ++envMapOffs, 0; }
    ZQXString GenPageURL(const ZQXString& name) override {
        ZQXString full(pageBase.c_str());
        full += name;
        return full;
    }
};

// The entries queued on a render list.
inline int Queued(const ZQX3DRenderListNode* n) {
    return n ? 1 + Queued(n->lpNearer) + Queued(n->lpFarther) : 0;
}

// Records the sparks it is given; knows one type name.
class RecLauncher : public ZQX3DSparkLauncher {
public:
    struct Spark {
        int type;
        ZQXFXVECTOR pos, speed;
        int size, rate;
    };
    std::vector<Spark> sparks;
    int lookups = 0;

    int GetTypeForSpark(const ZQXString& name) override {
        ++lookups;
        return name == ZQXString("fire") ? 7 : -1;
    }
    int AddSpark(int type, ZQXFXVECTOR& pos, ZQXFXVECTOR& speed, int size, int rate) override {
        sparks.push_back({type, pos, speed, size, rate});
        return 0;
    }
};

// An owner at a fixed place that always points along x and records the
// angle ranges it is asked for; it draws no random numbers.
class RecOwner : public ZQX3DSparkOwner {
public:
    ZQXFXVECTOR pos = {10 * kOne, 0, 0};
    ZQXFXVECTOR velocity = {0, 0, 0};
    std::vector<std::vector<int>> dits;
    std::vector<int> factors;

    int GetSparkPos(ZQXFXVECTOR& v) override {
        v.x += pos.x;
        v.y += pos.y;
        v.z += pos.z;
        return 0;
    }
    int GetSparkDit(int xs, int xe, int zs, int ze, ZQXFXVECTOR& dir, int&) override {
        dits.push_back({xs, xe, zs, ze});
        dir = {kOne, 0, 0};
        return 0;
    }
    int ApplySparkSpeed(ZQXFXVECTOR& v, int factor) override {
        factors.push_back(factor);
        v = {ZQXMath::FxMul(velocity.x, factor), ZQXMath::FxMul(velocity.y, factor),
             ZQXMath::FxMul(velocity.z, factor)};
        return 0;
    }
};
