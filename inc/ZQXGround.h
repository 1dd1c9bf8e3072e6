#pragma once
#include "ZQX3DObject.h"
#include "ZQXColideResultObj.h"
#include "ZQXJSBinding.h"

class ZQX3DEnv;
class ZQX3DNode;
class ZQXGroundMark;

// The ground of a 3D game world: asked for heights and normals under a
// point, ticked once per simulation step, tested against collision
// queries, drawn inside a fixed bracket of calls each frame (BeginScene,
// Render, PostRender, EndScene) and reached from scripts through its script
// object. Every operation below answers as a flat, empty ground unless a
// ground says more. Engine thread only.
class ZQXGround : public ZQXGeomObj, public ZQXColideResultObj {
public:
    ZQX3DEnv* lpEnv = nullptr; // not owned; its UI environment gives the script context
    ZQXJSRoot iJSObj;          // the script object, rooted while held

    ZQXGround() = default;
    ZQXGround(const ZQXGround&) = delete;
    ZQXGround& operator=(const ZQXGround&) = delete;
    ~ZQXGround() override = default;

    // The script object; made (with the ground's class) when create is
    // non-zero and none exists. Null here.
    virtual JSObject* GetJSObject(int create);
    // Configures the ground from its description: 0, or -1 here.
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // Height of the surface under (p.x, p.y) (p.z unused): 0 here.
    virtual int GetZ(const ZQXFXVECTOR& p);
    // Unit normal under (p.x, p.y): (0, 0, 1.0) here.
    virtual void GetN(const ZQXFXVECTOR& p, ZQXFXVECTOR& n);
    virtual int GetAttrib(const ZQXFXVECTOR& p, int kind);
    // Extent in world units: 0 here.
    virtual int GetGroundSize();
    // Moves the focus of detail: nothing here.
    virtual int SetHotPos(const ZQXFXVECTOR& p);
    virtual int PostRender(void* ctx);
    virtual int BeginScene();
    virtual int EndScene();
    // Marks go through each ground's own operations; these slots do nothing.
    virtual int AddMark(const ZQXFXVECTOR& p, int kind);
    virtual int AddMark(ZQX3DNode* node, int kind);
    // Ends a mark of this ground and recycles it: nothing here.
    virtual int RemoveMark(ZQXGroundMark* mark);
    // ZQXColideResultObj: the script object, made on demand.
    JSObject* GetColideResultJSObj() override;

protected:
    // The query against the surface GetZ gives (kept r above it when the
    // query has a radius): a point under it, or a segment that crosses it
    // downwards, hits; the hit fills the normal (GetN) and the reflection
    // when asked and tells the resolver. 1 on a hit, else 0.
    int SurfaceColideTest(ZQColideChecker* chk);
};
