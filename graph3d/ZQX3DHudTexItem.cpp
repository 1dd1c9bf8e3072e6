/*
 * Gives a HUD item a texture loaded by URL, with its source rectangle and filter. SetTexURL
 * requests the resource, and lpTexture is filled at once if it is already loaded, or later by
 * OnResLoad. The item is the listener of its own request, so DropTexture must withdraw it before
 * the item goes away.
 */
#include "ZQX3DHudTexItem.h"

#include "ZQX3DEnv.h"
#include "ZQX3DResLib.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"

ZQX3DHudTexItem::~ZQX3DHudTexItem() {
    DropTexture();
}

void ZQX3DHudTexItem::DropTexture() {
    // The texture comes from the stub, so the pointer is cleared before the stub is let go.
    lpTexture = nullptr;
    zqxDropResRequest(lpTexStub, this, lpEnv ? lpEnv->lpResLib : nullptr);
}

int ZQX3DHudTexItem::SetTexURL(const ZQXString& url) {
    // The same URL is not requested again, even if its load gave no texture, because sTexURL is
    // stored before the request.
    if (url == sTexURL) return 0;
    DropTexture();
    sTexURL = url;
    if (url.Len() == 0 || !lpEnv || !lpEnv->lpResLib) return 0;
    if (ZQXResStub* stub = lpEnv->lpResLib->LoadRes(url, this, 4, 0, 0, 0)) {
        lpEnv->lpResLib->LockRes(stub);
        zqxRefAssign(lpTexStub, stub);
        // A stub already loaded (shared by URL) may have reported before it was held.
        lpTexture = ZQX3DResStub::TexOf(stub);
    }
    return 0;
}

int ZQX3DHudTexItem::SetTexUV(const int* r) {
    iTexU = r[0];
    iTexV = r[1];
    iTexW = r[2];
    iTexH = r[3];
    return 0;
}

int ZQX3DHudTexItem::GetTexUV(int* r) {
    r[0] = iTexU;
    r[1] = iTexV;
    r[2] = iTexW;
    r[3] = iTexH;
    return 0;
}

// A late report from a stub that has since been replaced does not match lpTexStub and is ignored.
int ZQX3DHudTexItem::OnResLoad(ZQXResStub* stub, unsigned long) {
    // A stub shared by URL may hold a model or a sound: only a texture is taken.
    if (stub && stub == lpTexStub) lpTexture = ZQX3DResStub::TexOf(stub);
    return 0;
}

int ZQX3DHudTexItem::OnResError(ZQXResStub*, unsigned long) {
    return 0;
}

int ZQX3DHudTexItem::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    JS::RootedValue tex(cx);
    if (!JS_GetProperty(cx, obj, "tex", &tex)) zqxJSReportPending(cx);
    // If reading the property failed, tex is still undefined and the texture stays as it is. The
    // rectangle and filter are read only along with a string "tex", as 16.16 values: a tex_u of
    // 0.5 is stored as 32768.
    if (tex.isString()) {
        ZQXString url;
        zqxGetStringProperty(cx, obj, ZQXString("tex"), url);
        ZQXScriptPlace::KeyScope key("tex");
        SetTexURL(url);
        zqxGetFixedProperty(cx, obj, ZQXString("tex_u"), iTexU);
        zqxGetFixedProperty(cx, obj, ZQXString("tex_v"), iTexV);
        zqxGetFixedProperty(cx, obj, ZQXString("tex_w"), iTexW);
        zqxGetFixedProperty(cx, obj, ZQXString("tex_h"), iTexH);
        zqxGetFixedProperty(cx, obj, ZQXString("filter"), iFilter);
    }
    static const char* const kConsumed[] = {"tex_h", "tex_w", "tex_v", "tex_u", "tex", "filter"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

void ZQX3DHudTexItem::Free() {
    DropTexture();
    // Without this, setting the same URL after Free would return early and leave the item with no
    // texture.
    sTexURL.Empty();
    ZQX3DHudItem::Free();
}
