#pragma once
#include "ZQX3DMath.h"
#include "ZQXObject.h"

struct ZQColideChecker;

// The drawable and updatable object: meshes, grounds and scene nodes. The
// render and update passes of a 3D layer reach everything through these
// four operations; each answers 0 and does nothing unless a class says more.
// Free and Releasei stay abstract.
class ZQXGeomObj : public ZQXObject {
public:
    // ctx is the render context handed down by the caller (a 3D layer passes
    // itself).
    virtual int Render(void* ctx);
    virtual int RenderShadow(void* ctx);
    virtual int Update(int arg);
    virtual int ColideTest(ZQColideChecker* checker);
};

// A drawable thing with a placement: one object TM with accessors for the
// whole matrix, the position and the three axes. On a plain object the
// object frame is the world frame, so both forms read and write the object
// TM; the scene node keeps its own world TM and overrides the world forms.
// Setters copy words only: nothing is normalised or re-orthogonalised, and
// the transform argument is ignored (callers follow with the node's
// Transform). Every operation answers 0 here.
class ZQX3DObject : public ZQXGeomObj {
public:
    ZQXFXMATRIX iObjTM = ZQX3DMath::IdentityMatrix();

    virtual int GetObjTM(ZQXFXMATRIX& out);
    virtual int SetObjTM(const ZQXFXMATRIX& tm);
    virtual int GetObjPos(ZQXFXVECTOR& out);
    virtual int SetObjPos(const ZQXFXVECTOR& v, int transform);
    virtual int GetObjXAxis(ZQXFXVECTOR& out);
    virtual int SetObjXAxis(const ZQXFXVECTOR& v, int transform);
    virtual int GetObjYAxis(ZQXFXVECTOR& out);
    virtual int SetObjYAxis(const ZQXFXVECTOR& v, int transform);
    virtual int GetObjZAxis(ZQXFXVECTOR& out);
    virtual int SetObjZAxis(const ZQXFXVECTOR& v, int transform);
    virtual int GetWorldTM(ZQXFXMATRIX& out);
    virtual int SetWorldTM(const ZQXFXMATRIX& tm, int transform);
    virtual int GetWorldPos(ZQXFXVECTOR& out);
    virtual int SetWorldPos(const ZQXFXVECTOR& v, int transform);
    virtual int GetWorldXAxis(ZQXFXVECTOR& out);
    virtual int SetWorldXAxis(const ZQXFXVECTOR& v, int transform);
    virtual int GetWorldYAxis(ZQXFXVECTOR& out);
    virtual int SetWorldYAxis(const ZQXFXVECTOR& v, int transform);
    virtual int GetWorldZAxis(ZQXFXVECTOR& out);
    virtual int SetWorldZAxis(const ZQXFXVECTOR& v, int transform);

    // Row r (0 to 3) of m as a vector, and back; the other words untouched.
    static ZQXFXVECTOR Row(const ZQXFXMATRIX& m, int r) { return {m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]}; }
    static void SetRow(ZQXFXMATRIX& m, int r, const ZQXFXVECTOR& v) {
        m.m[r * 4] = v.x;
        m.m[r * 4 + 1] = v.y;
        m.m[r * 4 + 2] = v.z;
    }
};
