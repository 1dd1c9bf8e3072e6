// The "ZQX3DMesh" script class: a mesh built or edited vertex by vertex.
#include <string>

#include "ZQX3DJSHandler.h"
#include "ZQX3DMesh.h"
#include "ZQXMemBudget.h"

const JSClass kMeshClass = ZQXJS_CLASS("ZQX3DMesh");
// The ZQXRef holds the mesh while a method runs, so it is not destroyed in the middle of the call.
ZQXJS_TRAITS(ZQX3DMesh, ZQXJSSlotTraits<ZQX3DMesh, kMeshClass, ZQXRef<ZQX3DMesh>>);

namespace {

// Counts from script: none given, negative ones, and ones no mesh can use
// (its indices are 16-bit) that would only exhaust memory, answer -1 and
// change nothing.
const int kMaxScriptCount = 1 << 20;

// One native for the five counts; Set picks the array, while the checks, the report and the answer
// are shared.
template <int (ZQX3DMesh::*Set)(int)> bool SetCount(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DMesh>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DMesh* self) {
        const int n = zqxJSArgGiven(args, 0) ? zqxJSArgInt(cx, args, 0) : -1;
        // This must come before the call, because the SetXNum methods take a negative count as 0
        // and would empty the array. A count of 1048576 is still accepted, 1048577 is not.
        if (n < 0 || n > kMaxScriptCount) {
            args.rval().setInt32(-1);
            return;
        }
        // If the budget refuses, the old elements are already freed. This -1 therefore means an
        // empty array, unlike the -1 above, which leaves the mesh as it was.
        const int set = (self->*Set)(n);
        // The budget counted the refusal: the page is stopped at its next look.
        if (set < 0)
            zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                            ZQXString(("ZQX3DMesh: " + std::to_string(n) +
                                       " records do not fit the memory limit of " +
                                       std::to_string(ZQXMemBudget::Limit() >> 20) + " MiB: refused")
                                          .c_str()));
        args.rval().setInt32(set);
    });
}

// Serves setVertex and setNormal. An unreadable vector and an index out of range both answer -1,
// so the script cannot tell them apart.
template <int (ZQX3DMesh::*Set)(int, const ZQXFXVECTOR&)>
bool MeshSetVector(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQX3DMesh>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQX3DMesh* self) {
        ZQXFXVECTOR v;
        args.rval().setInt32(zqxJSArgVector(cx, args, 1, v) ? (self->*Set)(zqxJSArgInt(cx, args, 0), v) : -1);
    });
}

// The index is a plain integer, while u and v are converted to 16.16, so 0.5 is stored as 32768.
ZQXJS_METHOD(ZQX3DMesh, SetTexUV) {
    args.rval().setInt32(
        self->SetTexUV(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1), zqxJSArgFixed(cx, args, 2)));
}
// The four components are plain integers of 0 .. 255, not fixed-point numbers; ZQX3DMesh::SetColor
// drops the higher bits.
ZQXJS_METHOD(ZQX3DMesh, SetColor) {
    args.rval().setInt32(self->SetColor(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1),
                                        zqxJSArgInt(cx, args, 2), zqxJSArgInt(cx, args, 3),
                                        zqxJSArgInt(cx, args, 4)));
}
// The vertex numbers are not compared with the vertex count here, so faces may be set before
// vertices. The comparison is made when the mesh is drawn or queued, and one index too large keeps
// the whole mesh from being drawn.
ZQXJS_METHOD(ZQX3DMesh, SetFace) {
    args.rval().setInt32(self->SetFace(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1),
                                       zqxJSArgInt(cx, args, 2), zqxJSArgInt(cx, args, 3)));
}

// A script has to set a count before the elements it covers: until then setVertex and the like
// answer -1, and setting the count again resets what was filled in.
const JSFunctionSpec kMeshFS[] = {
    ZQXJS_FN("setVertexNum", SetCount<&ZQX3DMesh::SetVertexNum>),
    ZQXJS_FN("setTexNum", SetCount<&ZQX3DMesh::SetTexNum>),
    ZQXJS_FN("setNormalNum", SetCount<&ZQX3DMesh::SetNormalNum>),
    ZQXJS_FN("setColorNum", SetCount<&ZQX3DMesh::SetColorNum>),
    ZQXJS_FN("setFaceNum", SetCount<&ZQX3DMesh::SetFaceNum>),
    ZQXJS_GET("getVertexNum", ZQX3DMesh, GetVertexNum),
    ZQXJS_GET("getFaceNum", ZQX3DMesh, GetFaceNum),
    ZQXJS_FN("setVertex", MeshSetVector<&ZQX3DMesh::SetVertex>),
    ZQXJS_FN("setNormal", MeshSetVector<&ZQX3DMesh::SetNormal>),
    ZQXJS_FN("setTexUV", SetTexUV),
    ZQXJS_FN("setColor", SetColor),
    ZQXJS_FN("setFace", SetFace),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQX3DMesh, kMeshClass, kMeshFS)
ZQXJS_DEFINE_CREATE(ZQX3DMesh, kMeshClass)
ZQXJS_DEFINE_GET(ZQX3DMesh, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQX3DMesh, kMeshClass);
