// A world's "lines" description from a page, as JSON: the polygon walls
// load it (grid, polygons, points), file the edges, answer wall, enter and
// leave, point and point-test queries around every point and draw (into the
// GL recorder). Nothing may crash, read outside the walls' arrays or leave
// an exception pending.
#include <cstddef>
#include <cstdint>

#include <js/JSON.h>

#include "support/FuzzRuntime.h"
#include "ZQColideChecker.h"
#include "ZQXGL.h"
#include "ZQXSGamePolygon.h"
#include "ZQXSGamePolygonSys.h"

namespace {

class Resolver : public ZQXColideResolver {
public:
    int OnColideResolve(ZQColideChecker*) override { return 0; }
};

void Ask(ZQXSGamePolygonSys& walls, const ZQXFXVECTOR& p) {
    static Resolver resolver;
    const uint32_t kinds[] = {0x10000 | 0x1407 | 0x10, 0x20007, 0x807, 0x85, 5};
    for (uint32_t kind : kinds) {
        ZQColideChecker checker;
        checker.dwKind = kind;
        checker.iPos1 = p;
        checker.iPos2 = {p.x / 2 + 32768, p.y / 2 - 16384, p.z};
        checker.iRadius = 65536;
        checker.iDir = {65536, 0, 0};
        checker.lpResolver = &resolver;
        walls.ColideTest(-1, &checker);
    }
    walls.PosTest(-1, p, 65536);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzRuntime* rt = new FuzzRuntime;
    JSContext* cx = rt->cx;
    ZQXString text;
    text.FromText8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (!text.Len()) return 0;
    JS::RootedValue value(cx);
    if (!JS_ParseJSON(cx, reinterpret_cast<const char16_t*>(text.iText.Data()), uint32_t(text.Len()), &value) ||
        !value.isObject()) {
        JS_ClearPendingException(cx);
        return 0;
    }
    JS::RootedObject desc(cx, &value.toObject());
    ZQXSGamePolygonSys walls(nullptr);
    walls.ApplyFrom(cx, desc);
    if (JS_IsExceptionPending(cx)) __builtin_trap();
    ZQXGLRecorder recorder;
    for (int pass = 0; pass < 2; ++pass)
        walls.Render();
    for (int i = 0; i < walls.iPolygons.Num(); ++i) {
        ZQXSGamePolygon* polygon = walls.iPolygons[i];
        polygon->AddPoint({0, 0, 0});
        for (int k = 0; k < polygon->Num() && k < 64; ++k)
            Ask(walls, polygon->iPoints[k]);
    }
    walls.Render();
    JS_MaybeGC(cx);
    return 0;
}
