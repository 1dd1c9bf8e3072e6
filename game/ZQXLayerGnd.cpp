/*
 * Builds a ground's textured layers from a script array and holds each texture's resource while it
 * is needed. ApplyLayers reads the ground's own keys, then InitLayerArray makes the layers, each
 * of which requests its URL from the resource library. The answer comes through OnResLoad or
 * OnResError, which heed only the stub held at that moment. A loaded layer reports to LayerLoaded,
 * which counts down to the script's "onLoad". ZQXGndMarkTex holds a single texture in the same way
 * but reports to no ground.
 */
#include "ZQXLayerGnd.h"

#include <js/PropertyAndElement.h>

#include <string>

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXGroundStub.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameKit.h"
#include "ZQXScriptPlace.h"

namespace {

// Layer keys taken off the description once read.
const char* const kLayerKeys[] = {"color_r", "color_g", "color_b", "color_a", "x",     "y",      "z",     "w",
                                  "h",       "tex_u",   "tex_v",   "tex_w",   "tex_h", "tex_du", "tex_dv"};

// Keys only a layer reads: on the ground itself they draw nothing.
const char* const kLayerOnlyKeys[] = {
    "url",   "color_r", "color_g", "color_b", "color_a", "w",         "h",           "tex_u",  "tex_v",
    "tex_w", "tex_h",   "tex_du",  "tex_dv",  "frames",  "frame_num", "frame_speed", "grid_w", "show_grid"};

// A ground written with its layer's keys beside its own draws nothing: one
// warning names them and the array they belong in.
void WarnFlatLayerKeys(JSContext* cx, JS::HandleObject desc, const char* arrayKey) {
    std::string found;
    const char* first = nullptr;
    for (const char* key : kLayerOnlyKeys) {
        bool has = false;
        // A failed lookup leaves a script exception pending; it is reported here and the whole
        // warning is given up.
        if (!JS_HasOwnProperty(cx, desc, key, &has)) {
            zqxJSReportPending(cx);
            return;
        }
        if (!has) continue;
        if (!first) first = key;
        found += (found.empty() ? "\"" : ", \"") + std::string(key) + "\"";
    }
    if (!first) return;
    ZQXScriptPlace::KeyScope scope(first);
    const std::string message = "layer keys on the ground itself: " + found +
                                "; a layer's keys go in an element of \"" + arrayKey +
                                "\", so these draw nothing";
    zqxJSReportLine(cx, ZQXJSLine::kWarning, ZQXString(message.c_str()));
}

// A missing key leaves 255, full strength. Values wrap to their low byte instead of clamping: 256
// gives 0 and -1 gives 255.
int ColourKey(JSContext* cx, JS::HandleObject obj, const char* name) {
    int v = 255;
    zqxGetInt32Property(cx, obj, ZQXString(name), v);
    return v & 0xFF;
}

} // namespace

// ---- ZQXGndLayer ----

ZQXGndLayer::ZQXGndLayer(ZQXLayerGnd* ground) : lpGround(ground), lpEnv(ground->lpEnv) {}

ZQXGndLayer::~ZQXGndLayer() {
    // The library must not be left with a request whose listener is gone.
    zqxGroundDropStub(lpStub, ResLib(), this);
}

ZQXResLib* ZQXGndLayer::ResLib() const {
    return lpEnv ? lpEnv->lpResLib : nullptr;
}

int ZQXGndLayer::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    ZQXString url;
    if (zqxGetStringProperty(cx, obj, ZQXString("url"), url) == 0) SetTexURL(url);
    ApplyOwn(cx, obj);
    zqxGetFixedProperty(cx, obj, ZQXString("x"), iOffset.x);
    zqxGetFixedProperty(cx, obj, ZQXString("y"), iOffset.y);
    zqxGetFixedProperty(cx, obj, ZQXString("z"), iOffset.z);
    // Texture keys restart from defaults on each call, with 65536 being 1.0 in 16.16 fixed point,
    // while a missing x, y or z keeps the offset already set.
    iU = iV = 0;
    iTexW = iTexH = 65536;
    iDU = iDV = 0;
    zqxGetFixedProperty(cx, obj, ZQXString("tex_u"), iU);
    zqxGetFixedProperty(cx, obj, ZQXString("tex_v"), iV);
    zqxGetFixedProperty(cx, obj, ZQXString("tex_w"), iTexW);
    zqxGetFixedProperty(cx, obj, ZQXString("tex_h"), iTexH);
    zqxGetFixedProperty(cx, obj, ZQXString("tex_du"), iDU);
    zqxGetFixedProperty(cx, obj, ZQXString("tex_dv"), iDV);
    const uint32_t r = ColourKey(cx, obj, "color_r"), g = ColourKey(cx, obj, "color_g");
    const uint32_t b = ColourKey(cx, obj, "color_b"), a = ColourKey(cx, obj, "color_a");
    // Packed as ARGB: r 255, g 128, b 0 and a 255 give 0xFFFF8000. DrawQuad unpacks the same
    // order.
    dwColor = a << 24 | r << 16 | g << 8 | b;
    for (const char* key : kLayerKeys)
        zqx3DDeleteKey(cx, obj, key);
    return 0;
}

void ZQXGndLayer::SetTexURL(const ZQXString& url) {
    // The texture came from the old stub, so the pointer goes before that stub's lock and
    // reference do.
    lpTex = nullptr;
    zqxGroundDropStub(lpStub, ResLib(), this);
    sURL = url;
    lpStub = zqxGroundHoldStub(ResLib(), sURL, this);
}

int ZQXGndLayer::OnResLoad(ZQXResStub* stub, unsigned long param) {
    if (!stub || stub != lpStub) return 0;
    lpTex = ZQX3DResStub::TexOf(stub);
    // A resource that arrives but holds no texture is handled as a failed load: its stub is
    // dropped and the ground is not told.
    if (!lpTex) return OnResError(stub, param);
    lpGround->LayerLoaded(this);
    return 0;
}

int ZQXGndLayer::OnResError(ZQXResStub* stub, unsigned long) {
    if (stub && stub == lpStub) zqxGroundDropStub(lpStub, ResLib(), this);
    return 0;
}

void ZQXGndLayer::Scroll() {
    // Added as unsigned because signed overflow is undefined. A wrap moves the value by 2^32,
    // which is 65536 whole textures, so the fraction that places a repeating texture is unchanged.
    iU = static_cast<int>(static_cast<uint32_t>(iU) + static_cast<uint32_t>(iDU));
    iV = static_cast<int>(static_cast<uint32_t>(iV) + static_cast<uint32_t>(iDV));
}

void ZQXGndLayer::DrawQuad(ZQX3DTex* tex, int64_t x0, int64_t y0, int64_t w, int64_t h, int uw, int vh) {
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(iOffset.x, iOffset.y, iOffset.z);
    const int z = iOffset.z;
    const GLfixed vertices[12] = {GLfixed(x0),     GLfixed(y0),     z, GLfixed(x0 + w), GLfixed(y0),     z,
                                  GLfixed(x0 + w), GLfixed(y0 + h), z, GLfixed(x0),     GLfixed(y0 + h), z};
    // A scrolled iU or iV can lie near the int limit, so the far edges are summed in 64 bits
    // before being narrowed.
    const GLfixed uvs[8] = {iU,
                            iV,
                            GLfixed(int64_t(iU) + uw),
                            iV,
                            GLfixed(int64_t(iU) + uw),
                            GLfixed(int64_t(iV) + vh),
                            iU,
                            GLfixed(int64_t(iV) + vh)};
    if (lpEnv) lpEnv->SetTexture(1, tex->iTexID);
    tex->SetFilter(GL_LINEAR);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, vertices);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, uvs);
    // An array left enabled by an earlier draw would be read for these four corners too, and a
    // colour array would override Color4x.
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    // Bytes become 16.16 fractions: 255 << 8 is 65280, just under 1.0. Alpha gets 255 more, so 255
    // becomes 65535 and 0 becomes 255.
    const GLfixed r = GLfixed((dwColor >> 16) & 0xFF) << 8, g = GLfixed((dwColor >> 8) & 0xFF) << 8;
    const GLfixed b = GLfixed(dwColor & 0xFF) << 8, a = (GLfixed(dwColor >> 24) << 8) + 255;
    ZQXGL::Color4x(r, g, b, a);
    ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // The current colour is GL state that outlives this call; white keeps the layer's tint off
    // later draws.
    ZQXGL::Color4x(65536, 65536, 65536, 65536);
    ZQXGL::PopMatrix();
}

// ---- ZQXGndMarkTex ----

ZQXGndMarkTex::ZQXGndMarkTex(ZQX3DEnv* env, const ZQXString& url) : lpEnv(env) {
    SetTexURL(url);
}

ZQXGndMarkTex::~ZQXGndMarkTex() {
    zqxGroundDropStub(lpStub, lpEnv ? lpEnv->lpResLib : nullptr, this);
}

void ZQXGndMarkTex::SetTexURL(const ZQXString& url) {
    ZQXResLib* lib = lpEnv ? lpEnv->lpResLib : nullptr;
    lpTex = nullptr;
    zqxGroundDropStub(lpStub, lib, this);
    sURL = url;
    lpStub = zqxGroundHoldStub(lib, sURL, this);
}

int ZQXGndMarkTex::OnResLoad(ZQXResStub* stub, unsigned long) {
    if (!stub || stub != lpStub) return 0;
    // Unlike a layer, a stub without a texture stays held here, with lpTex null.
    lpTex = ZQX3DResStub::TexOf(stub);
    if (lpTex && lpEnv) lpEnv->SetTexture(1, lpTex->iTexID);
    return 0;
}

int ZQXGndMarkTex::OnResError(ZQXResStub* stub, unsigned long) {
    if (stub && stub == lpStub) zqxGroundDropStub(lpStub, lpEnv ? lpEnv->lpResLib : nullptr, this);
    return 0;
}

// ---- ZQXLayerGnd ----

ZQXLayerGnd::ZQXLayerGnd(ZQX3DLayerHost* layer) : lpLayer(layer) {
    // Without a layer there is no environment, hence no library, and zqxGroundHoldStub then
    // answers null for each URL.
    lpEnv = layer ? layer->Get3DEnv() : nullptr;
}

ZQXLayerGnd::~ZQXLayerGnd() {
    // Named with its class because a virtual call from a destructor cannot reach a derived
    // override anyway.
    ZQXLayerGnd::Free();
}

void ZQXLayerGnd::Free() {
    for (int i = 0; i < iLayers.Num(); ++i)
        delete iLayers[i];
    // Emptying the list lets the destructor run Free again after an explicit call without deleting
    // a layer twice.
    iLayers.Free();
}

ZQXResLib* ZQXLayerGnd::ResLib() const {
    return lpEnv ? lpEnv->lpResLib : nullptr;
}

int ZQXLayerGnd::LayerLoaded(ZQXGndLayer*) {
    // With three layers pending, the arrivals leave 2, 1 and 0, and only the last goes on to call
    // "onLoad".
    if (--iPendingLayers != 0) return 0;
    JSContext* cx = zqx3DJSCX(lpEnv);
    if (!cx) return 0;
    JS::RootedObject obj(cx, GetJSObject(0));
    if (obj) zqx3DCallHandler(cx, obj, "onLoad", JS::HandleValueArray::empty());
    return 0;
}

int ZQXLayerGnd::ApplyLayers(JSContext* cx, JS::HandleObject desc, const char* key) {
    if (!cx || !desc) return 0;
    zqxApplyCSS(cx, desc);
    zqxGamePosKeys(cx, desc, iPos);
    JS::RootedValue layers(cx);
    if (!JS_GetProperty(cx, desc, key, &layers)) zqxJSReportPending(cx);
    if (layers.isObject()) {
        JS::RootedObject array(cx, &layers.toObject());
        InitLayerArray(cx, array);
    }
    WarnFlatLayerKeys(cx, desc, key);
    // Runs after the warning and the reads above, since it removes the keys they look at.
    for (const char* name : {"x", "y", "z", key})
        zqx3DDeleteKey(cx, desc, name);
    return 0;
}

void ZQXLayerGnd::InitLayerArray(JSContext* cx, JS::HandleObject array) {
    iPendingLayers = 0;
    zqx3DForEachObject(cx, array, [&](JS::HandleObject element) {
        // ApplyFrom deletes the keys it has read, so it works on a copy and the script's own
        // element stays whole. An element that cannot be copied is skipped and not counted.
        JS::RootedObject clone(cx, zqxCloneJSObj(cx, element, 1));
        if (!clone) return;
        // Counted before ApplyFrom, which is where the layer's load is requested.
        ++iPendingLayers;
        ZQXGndLayer* layer = NewLayer();
        layer->ApplyFrom(cx, clone);
        iLayers.AddItem(layer);
    });
}
