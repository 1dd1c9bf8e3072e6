#pragma once
#include "ZQX3DMath.h"
#include "ZQXJSBinding.h"

// A fixed-point 4x4 matrix owned by a "ZQX3DMatrix" script object (made with
// `new ZQX3DMatrix()`, deleted by the collector). Node and camera bindings
// use the leading matrix in place during one call and keep no pointer.
class ZQX3DMatrix {
public:
    ZQXFXMATRIX iTM = ZQX3DMath::IdentityMatrix();
    int iUnused = 0;

    void Load(const int* words);
    void SetZero();
    void SetIdentity();
    // Copies the matrix of another "ZQX3DMatrix" object; anything else is
    // ignored.
    void Copy(JSContext* cx, JS::HandleObject obj);
    // Row i (0 X axis, 1 Y axis, 2 Z axis, 3 translation), words 4i to 4i+2;
    // rows outside 0 to 3 are ignored (GetRow leaves v).
    void SetRow(int i, const ZQXFXVECTOR& v);
    void GetRow(int i, ZQXFXVECTOR& v) const;
    void TransL(const ZQXFXVECTOR& v) { ZQX3DMath::TransL(v, iTM); }
    void TransR(const ZQXFXVECTOR& v) { ZQX3DMath::TransR(v, iTM); }
    void RotXL(int a) { ZQX3DMath::RotXLA(a, iTM); }
    void RotYL(int a) { ZQX3DMath::RotYLA(a, iTM); }
    void RotZL(int a) { ZQX3DMath::RotZLA(a, iTM); }
    void RotXR(int a) { ZQX3DMath::RotXRA(a, iTM); }
    void RotYR(int a) { ZQX3DMath::RotYRA(a, iTM); }
    void RotZR(int a) { ZQX3DMath::RotZRA(a, iTM); }

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

private:
    // The matrix of a "ZQX3DMatrix" object, else null (other classes never
    // stand for a matrix).
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DMatrix* MatrixOf(JSObject* obj);
};
ZQXJS_TRAITS(
    ZQX3DMatrix,
    ZQXJSOfTraits<ZQX3DMatrix, &ZQX3DMatrix::MatrixOf,
                  ZQXJS_NO_HOLD(ZQX3DMatrix, "owned by its script object, which the call keeps alive")>);
