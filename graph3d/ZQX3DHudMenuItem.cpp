/*
 * Holds one dock entry's looks and texture and draws it in its cell. ApplyFrom fills five looks
 * from the description and requests the texture, which arrives at once or later through OnResLoad.
 * On each Paint, State picks a look from the flags the dock sets, and the drawn size eases toward
 * that look's size. Position, colour and alpha come from the dock, so the entry must not outlive
 * it.
 */
#include <GLES/gl.h>

#include <cstdint>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DHudMenuDock.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXFxOps.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"

// One menu dock entry: its description, texture and drawing.

namespace {

ZQXResLib* LibOf(ZQX3DHudMenuDock* dock) {
    return dock && dock->lpEnv ? dock->lpEnv->lpResLib : nullptr;
}

} // namespace

ZQX3DHudMenuItem::ZQX3DHudMenuItem(ZQX3DHudMenuDock* dock) : lpDock(dock) {
    for (ZQX3DHudTexState& s : iStates) {
        // Cell pixels become 16.16 here; a look that gives no size of its own fills the cell.
        s.w = dock->iItemW * 65536;
        s.h = dock->iItemH * 65536;
    }
    iW = iStates[kUp].w;
    iH = iStates[kUp].h;
}

ZQX3DHudMenuItem::~ZQX3DHudMenuItem() {
    lpTexture = nullptr;
    // Withdraws this entry as listener, so the library does not call a deleted object.
    zqxDropResRequest(lpTexStub, this, LibOf(lpDock));
}

int ZQX3DHudMenuItem::SetTexURL(const ZQXString& url) {
    lpTexture = nullptr;
    zqxDropResRequest(lpTexStub, this, LibOf(lpDock));
    sTexURL = url;
    ZQXResLib* lib = LibOf(lpDock);
    // An entry without a URL or a library stays without a texture, and Paint then draws no quad
    // for it.
    if (url.Len() == 0 || !lib) return 0;
    if (ZQXResStub* stub = lib->LoadRes(url, this, 4, 0, 0, 0)) {
        lib->LockRes(stub);
        zqxRefAssign(lpTexStub, stub);
        lpTexture = ZQX3DResStub::TexOf(stub); // already loaded under that URL
    }
    return 0;
}

int ZQX3DHudMenuItem::OnResLoad(ZQXResStub* stub, unsigned long) {
    // An answer for a stub that has since been replaced by another URL is ignored.
    if (stub && stub == lpTexStub) lpTexture = ZQX3DResStub::TexOf(stub);
    return 0;
}

int ZQX3DHudMenuItem::OnResError(ZQXResStub*, unsigned long) {
    return 0;
}

int ZQX3DHudMenuItem::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return 0;
    ZQXString url;
    // An entry that names no texture uses the dock's, so one image can serve the whole menu.
    if (zqxGetStringProperty(cx, desc, ZQXString("tex"), url) != 0) url = lpDock->GetTexURL();
    SetTexURL(url);
    zqxGetStringProperty(cx, desc, ZQXString("id"), sId);
    zqxGetInt32Property(cx, desc, ZQXString("keycode"), iKeyCode);
    int v = 0;
    if (zqxGetInt32Property(cx, desc, ZQXString("checked"), v) == 0) iChecked = v ? 1 : 0;
    // Stored the other way round: enabled 0 sets iDisabled to 1, and a missing key leaves the flag
    // alone.
    if (zqxGetInt32Property(cx, desc, ZQXString("enabled"), v) == 0) iDisabled = v ? 0 : 1;
    zqxGetInt32Property(cx, desc, ZQXString("ex_state"), iExState);
    // Each look starts as a copy of another: checked of down, the rest of up.
    static const char* const kKeys[] = {"state_up", "state_down", "state_checked", "state_dimmed", "state_dimchecked"};
    static const int kFrom[] = {kUp, kUp, kDown, kUp, kUp};
    // The order matters: the down look is finished before checked copies it. A look that is
    // missing or is not an object simply keeps its copy.
    for (int k = 0; k < 5; ++k) {
        if (k) iStates[k] = iStates[kFrom[k]];
        JS::RootedValue look(cx);
        if (!JS_GetProperty(cx, desc, kKeys[k], &look)) zqxJSReportPending(cx);
        if (!look.isObject()) continue;
        JS::RootedObject obj(cx, &look.toObject());
        iStates[k].ApplyFrom(cx, obj);
    }
    // Starts at the up look's size, so the first Paint does not ease in from the cell size.
    iW = iStates[kUp].w;
    iH = iStates[kUp].h;
    return 0;
}

int ZQX3DHudMenuItem::State() const {
    // Disabled outranks checked, and checked outranks pressed, so pressing a checked entry does
    // not change its look.
    if (iDisabled) return iChecked ? kDimChecked : kDimmed;
    if (iChecked) return kChecked;
    return iDown ? kDown : kUp;
}

void ZQX3DHudMenuItem::Paint(int side, int t) {
    const ZQX3DHudTexState& s = iStates[State()];
    // Each Paint covers a quarter of the remaining distance: from 100 to 120 pixels it draws 105,
    // then 108.75. The shift rounds down, so shrinking lands exactly while growing may stop up to
    // 3/65536 of a pixel short.
    iW = ZQXFx::Sum(iW, (int64_t(s.w) - iW) >> 2);
    iH = ZQXFx::Sum(iH, (int64_t(s.h) - iH) >> 2);
    const int w = iW, h = iH;
    ZQX3DEnv* env = lpDock->lpEnv;
    const uint32_t colour = lpDock->dwColor;
    int alpha = lpDock->DrawAlpha();
    int x0 = -w / 2, x1 = w / 2;
    if (side != 1) {
        // A page turning about its edge that stays inside the strip.
        ZQXGL::Translatex(side == 0 ? w / 2 : -w / 2, 0, 0);
        // A quarter fold (t = 16384) turns the page by 11.25 degrees and leaves three quarters of
        // the alpha; a full fold gives 45 degrees and none.
        const int turn = ZQXMath::FxMul(t, 45 * 65536);
        ZQXGL::Rotatex(side == 0 ? turn : ZQXFx::Neg(turn), 0, 65536, 0);
        // The quad now lies wholly to one side of the hinge that was just moved to the origin.
        x0 = side == 0 ? ZQXFx::Neg(w) : 0;
        x1 = side == 0 ? 0 : w;
        alpha = ZQXMath::FxMul(ZQXFx::Diff(65536, t), alpha);
        zqxHudColour(colour, alpha);
    }
    if (lpTexture && env) {
        const int v[12] = {x0, -h / 2, 0, x1, -h / 2, 0, x1, h / 2, 0, x0, h / 2, 0};
        const int u1 = ZQXFx::Sum(s.u, s.tw), v1 = ZQXFx::Sum(s.v, s.th);
        const int uv[8] = {s.u, s.v, u1, s.v, u1, v1, s.u, v1};
        // In the HUD's batch with its icons and text (one draw for a run).
        if (ZQXGLBatch* batch = ZQXGLBatch::For(env)) {
            const GLfixed rgba[4] = {GLfixed((colour >> 16) & 0xFF) << 8, GLfixed((colour >> 8) & 0xFF) << 8,
                                     GLfixed(colour & 0xFF) << 8, alpha};
            // When the batch refuses the quad, the code falls through and draws it directly with
            // the current GL colour.
            if (batch->Quad({lpTexture->iTexID, lpTexture, GL_LINEAR}, v, uv, rgba)) {
                zqxHudColour(colour, lpDock->DrawAlpha());
                return;
            }
        }
        env->SetTexture(1, lpTexture->iTexID);
        lpTexture->SetFilter(GL_LINEAR);
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
        ZQXGL::DisableClientState(GL_COLOR_ARRAY);
        ZQXGL::VertexPointer(3, GL_FIXED, 0, v);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, uv);
        ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    // Undoes the fold's fade, since an unfolded entry sets no colour of its own before drawing.
    zqxHudColour(colour, lpDock->DrawAlpha());
}
