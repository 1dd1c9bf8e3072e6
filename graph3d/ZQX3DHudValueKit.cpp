/*
 * Turns script descriptions into a mode, a packed colour and cell sizes, and draws textured cells
 * in that colour. A ZQXHudStrip carries the state between the drawing calls: zqxHudBeginStrip must
 * come first, and zqxHudDrawCell then either queues a quad on the strip's batch or, when the batch
 * is null, issues a GL fan. GL state is set only for direct drawing, at the start or at the first
 * quad the batch turns down.
 */
#include "ZQX3DHudValueKit.h"

#include <cmath>

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DTex.h"
#include "ZQXDebug.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

void zqxHudReadMode(JSContext* cx, JS::HandleObject desc, const char* letters, int& mode) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, desc, "mode", &v)) {
        zqxJSReportPending(cx);
        return;
    }
    // A numeric mode is not compared with the number of letters here, so a caller that indexes by
    // mode has to check its range.
    if (v.isNumber()) {
        zqxGetInt32Property(cx, desc, ZQXString("mode"), mode);
        return;
    }
    if (v.isUndefined()) return;
    ZQXString text;
    if (zqxJSVAL2String(cx, v, text) != 0) {
        zqxJSReportPending(cx); // a toString that threw
        return;
    }
    if (text.Len() == 0) return;
    const unsigned short first = *text(0);
    // With "hvr", the text "Right" starts with 'R', which equals 'r' - 'a' + 'A', so mode becomes
    // 2. The loop runs to the end, so a letter listed twice would give its last index.
    for (int i = 0; letters[i]; ++i)
        if (first == (unsigned char)letters[i] || first == (unsigned char)(letters[i] - 'a' + 'A')) mode = i;
}

uint32_t zqxHudReadARGB(JSContext* cx, JS::HandleObject desc, const char* prefix, const int* defaults) {
    static const char* const kParts[4] = {"r", "g", "b", "a"};
    int c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = defaults[k];
        zqxGetInt32Property(cx, desc, ZQXString(prefix) + ZQXString(kParts[k]), c[k]);
    }
    return zqxHudPackARGBClamped(c);
}

void zqxHudReadCells(JSContext* cx, JS::HandleObject desc, int& w, int& h, uint32_t& colour) {
    zqxGetFixedProperty(cx, desc, ZQXString("num_w"), w);
    zqxGetFixedProperty(cx, desc, ZQXString("num_h"), h);
    const int white[4] = {255, 255, 255, 255};
    colour = zqxHudReadARGB(cx, desc, "color_", white);
}

namespace {

void StripState(const ZQXHudStrip& strip) {
    strip.lpEnv->SetTexture(1, strip.lpTexture->iTexID);
    if (strip.iFilter >= 0) strip.lpTexture->SetFilter(strip.iFilter);
    ZQXGL::Color4x(strip.iColour[0], strip.iColour[1], strip.iColour[2], strip.iColour[3]);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    // With the colour array enabled GL would take colours from it and ignore the Color4x above.
    // GL_VERTEX_ARRAY is left as it is, so it must already be on when cells are drawn directly.
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
}

} // namespace

ZQXHudStrip zqxHudBeginStrip(ZQX3DEnv* env, ZQX3DTex* texture, uint32_t colour, int filter) {
    ZQXHudStrip strip{env, texture, colour, filter, ZQXGLBatch::For(env), {}};
    // Each byte moves up 8 bits to reach 16.16: 255 becomes 65280, just under 1.0 (65536).
    strip.iColour[0] = int((colour >> 16) & 0xFF) << 8;
    strip.iColour[1] = int((colour >> 8) & 0xFF) << 8;
    strip.iColour[2] = int(colour & 0xFF) << 8;
    strip.iColour[3] = zqxHudAlpha(colour, env->iHudAlpha);
    if (!strip.lpBatch) StripState(strip);
    return strip;
}

void zqxHudDrawCell(ZQXHudStrip& strip, int x, int w, int y0, int y1, int u, int tw, int v0, int v1) {
    const int x1 = ZQXFx::Sum(x, w), u1 = ZQXFx::Sum(u, tw);
    // The corners run clockwise from (x, y0) as listed, and t names the texture corners in the
    // same order; the two must be changed together.
    const int v[12] = {x, y0, 0, x1, y0, 0, x1, y1, 0, x, y1, 0};
    const int t[8] = {u, v0, u1, v0, u1, v1, u, v1};
    if (strip.lpBatch) {
        if (strip.lpBatch->Quad({strip.lpTexture->iTexID, strip.lpTexture, strip.iFilter}, v, t, strip.iColour))
            return;
        strip.lpBatch = nullptr; // not an affine transform: this strip draws directly
        // No GL state was set while the batch was in use, so it is needed before the first direct
        // cell. lpBatch stays null, so the strip's later cells do not try the batch again.
        StripState(strip);
    }
    ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, t);
    ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void zqxHudCall3(ZQX3DHudItem* item, const char* name, int a, int b, int c) {
    JSContext* cx = item->JSCX();
    if (!cx || !item->iJSObj.Get()) return;
    // The local root keeps the object alive during the call, even if the handler makes the item
    // let go of it.
    JS::RootedObject obj(cx, item->iJSObj.Get());
    JS::RootedValueArray<3> argv(cx);
    argv[0].setInt32(a);
    argv[1].setInt32(b);
    argv[2].setInt32(c);
    zqx3DCallHandler(cx, obj, name, argv);
}
