/*
 * Sets the terrain up from a script's description object. ApplyFrom copies keys into the patch's
 * fields, asks for the pictures and the map, and sets the view distances. It then either makes a
 * grid through InitTest or just notes raw_w, and reads the fog. The keys in kUsedKeys are deleted
 * from the object last, when nothing here needs them any more.
 */
#include <js/PropertyAndElement.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DQPatch.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQXDebug.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXSGameKit.h"
#include "ZQXScriptPlace.h"

namespace {

// Keys the terrain takes off its description once read.
const char* const kUsedKeys[] = {"x",       "y",       "z",         "h_factor",  "raw_size",  "color_r",
                                 "color_g", "color_b", "view_minw", "view_maxw", "view_minh", "view_maxh",
                                 "tex",     "uv_size", "uv_strip",  "map_url"};

// obj[name] when it is a string; 0, else -1 with out untouched.
int TextProperty(JSContext* cx, JS::HandleObject obj, const char* name, ZQXString& out) {
    JS::RootedValue v(cx);
    // A failed read leaves an exception pending. It is reported here because the callers see only
    // -1 and go on with the next key.
    if (!JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return -1;
    }
    // Only a real string counts: for a number or a missing key the caller leaves the present
    // picture or map alone.
    if (!v.isString()) return -1;
    return zqxGetStringProperty(cx, obj, ZQXString(name), out);
}

void ReadFog(JSContext* cx, JS::HandleObject desc, ZQX3DQPatch& patch) {
    // The range returns to 0 to 100 in 16.16 on each call, even without fog, so an earlier
    // description's range does not linger.
    patch.iFogMin = 0;
    patch.iFogMax = 100 << 16;
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, desc, "fog", &v)) zqxJSReportPending(cx);
    if (!v.isObject()) {
        patch.iFogOn = 0;
        return;
    }
    patch.iFogOn = 1;
    JS::RootedObject fog(cx, &v.toObject());
    int r = 0, g = 0, b = 0;
    zqxGetInt32Property(cx, fog, ZQXString("r"), r);
    zqxGetInt32Property(cx, fog, ZQXString("g"), g);
    zqxGetInt32Property(cx, fog, ZQXString("b"), b);
    // The misspelt names first: the right ones win when both are given.
    zqxGetFixedProperty(cx, fog, ZQXString("rang_min"), patch.iFogMin);
    zqxGetFixedProperty(cx, fog, ZQXString("rang_max"), patch.iFogMax);
    zqxGetFixedProperty(cx, fog, ZQXString("range_min"), patch.iFogMin);
    zqxGetFixedProperty(cx, fog, ZQXString("range_max"), patch.iFogMax);
    // Packed as alpha, red, green, blue from the top byte down: r 255, g 128, b 0 gives
    // 0xFFFF8000. BeginScene takes it apart again.
    patch.dwFogColor = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

} // namespace

int ZQX3DQPatch::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return 0;
    zqxApplyCSS(cx, desc);
    zqxGamePosKeys(cx, desc, iPos);
    zqxGetFixedProperty(cx, desc, ZQXString("h_factor"), iHFactor);
    zqxGetFixedProperty(cx, desc, ZQXString("raw_size"), iCellSize);
    zqxGetInt32Property(cx, desc, ZQXString("color_r"), iColorR);
    zqxGetInt32Property(cx, desc, ZQXString("color_g"), iColorG);
    zqxGetInt32Property(cx, desc, ZQXString("color_b"), iColorB);
    zqxGetInt32Property(cx, desc, ZQXString("mark"), iMarkOn);
    // A distance the description leaves out is 0.
    int viewMin = 0, viewMax = 0, viewClip = 0;
    zqxGetInt32Property(cx, desc, ZQXString("view_min"), viewMin);
    zqxGetInt32Property(cx, desc, ZQXString("view_max"), viewMax);
    zqxGetInt32Property(cx, desc, ZQXString("view_clip"), viewClip);
    ZQXString url;
    if (TextProperty(cx, desc, "tex", url) == 0) {
        ZQXScriptPlace::KeyScope key("tex");
        SetTexURL(url, ZQXString());
    }
    if (TextProperty(cx, desc, "decal", url) == 0) SetDecalURL(url, ZQXString());
    if (TextProperty(cx, desc, "map_url", url) == 0) {
        ZQXScriptPlace::KeyScope key("map_url");
        // Kept because the map arrives later, in OnResLoad, whose messages print this place.
        sMapPlace = ZQXScriptPlace::Suffix();
        SetDataURL(url, ZQXString());
    }
    const int most = ZQX3DQTerrainRData::kMaxViewDist;
    // Set before InitTest, whose GenRenderData builds a mesh that ends at the clip distance.
    // Clamping works on both signs, within plus or minus kMaxViewDist.
    lpRData->SetViewDist(ZQXMemBudget::Clamp("ground view_min", viewMin, -most, most),
                         ZQXMemBudget::Clamp("ground view_max", viewMax, -most, most),
                         ZQXMemBudget::Clamp("ground view_clip", viewClip, -most, most));
    int test = 0;
    // Read as 16.16, so a fraction counts as set too: 0.5 gives 32768.
    zqxGetFixedProperty(cx, desc, ZQXString("test"), test);
    if (test != 0)
        InitTest(cx, desc);
    else // kept for the refusal of a map that arrives with no grid to take it
        zqxGetInt32Property(cx, desc, ZQXString("raw_w"), iGivenRawW);
    ReadFog(cx, desc, *this);
    // Keys that are read but not listed, such as decal, fog and view_min, stay on the object. So
    // does raw_w, unless InitTest has deleted it.
    for (const char* key : kUsedKeys)
        zqx3DDeleteKey(cx, desc, key);
    return 0;
}

void ZQX3DQPatch::InitTest(JSContext* cx, JS::HandleObject desc) {
    int w = 0, h = 0;
    zqxGetInt32Property(cx, desc, ZQXString("raw_w"), w);
    zqxGetInt32Property(cx, desc, ZQXString("raw_h"), h);
    zqx3DDeleteKey(cx, desc, "raw_w");
    zqx3DDeleteKey(cx, desc, "raw_h");
    iGivenRawW = w;
    // 0 means the grid was made, kNoMemory that it did not fit, and any other result that a side
    // was refused.
    const int sized = AllocData(w, h);
    if (sized == kNoMemory)
        ZQX_DPF(3, "ground raw_w x raw_h %d x %d is not made for want of memory: it does not fit the memory limit%s",
                w, h, ZQXScriptPlace::Suffix("").c_str());
    else if (sized != 0)
        ZQX_DPF(3, "ground raw_w x raw_h %d x %d refused: each side must be a power of two from %d to %d%s", w,
                h, kMinSide, kMaxSide, ZQXScriptPlace::Suffix("").c_str());
    // Runs whatever the outcome; without heights it leaves the mesh empty.
    GenRenderData();
}
