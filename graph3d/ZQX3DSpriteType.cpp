/*
 * Reads one sprite type from a script object and follows the loading of its texture. ApplyFrom
 * copies the properties and requests the texture, OnResLoad stores the texture number once the
 * matching stub has loaded, and Clear gives up both. After a Clear, iTexture stays 0 until a load
 * succeeds. Applying an object without a tex property keeps the texture the type had.
 */
#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"

int ZQX3DSpriteType::ApplyFrom(ZQX3DLayerHost* layer, ZQX3DEnv* env, JSContext* cx, JS::HandleObject obj) {
    if (!cx || !obj) return -1;
    zqxApplyCSS(cx, obj);
    zqxGetStringProperty(cx, obj, ZQXString("name"), sName);
    zqxGetInt32Property(cx, obj, ZQXString("shaped"), iShaped);
    zqxGetFixedProperty(cx, obj, ZQXString("u"), iU);
    zqxGetFixedProperty(cx, obj, ZQXString("v"), iV);
    zqxGetFixedProperty(cx, obj, ZQXString("w"), iW);
    zqxGetFixedProperty(cx, obj, ZQXString("h"), iH);
    zqxGetFixedProperty(cx, obj, ZQXString("dz"), iDZ);
    zqxGetInt32Property(cx, obj, ZQXString("frame"), iFrame);
    zqxGetInt32Property(cx, obj, ZQXString("strip"), iStrip);
    // Both divide (the fade step, the cell's row): below 1 they count as 1.
    if (iFrame < 1) iFrame = 1;
    if (iStrip < 1) iStrip = 1;
    zqxGetFixedProperty(cx, obj, ZQXString("playspeed"), iPlaySpeed);
    zqxGetInt32Property(cx, obj, ZQXString("blend"), iBlend);
    zqxGetFixedProperty(cx, obj, ZQXString("aspect"), iAspect);
    zqxGetInt32Property(cx, obj, ZQXString("rnd_angle"), iRndAngle);
    zqxGetFixedProperty(cx, obj, ZQXString("spd_factor"), iSpdFactor);
    zqxGetFixedProperty(cx, obj, ZQXString("shrink"), iShrink);
    zqxGetInt32Property(cx, obj, ZQXString("fade"), iFadeOut);
    zqxGetFixedProperty(cx, obj, ZQXString("grv"), iGrv);
    zqxGetFixedProperty(cx, obj, ZQXString("wind"), iWind);
    ZQXString tex;
    if (zqxGetStringProperty(cx, obj, ZQXString("tex"), tex) == 0) {
        // The old texture goes before the new request, so a failed load leaves iTexture at 0 and
        // not at the former picture.
        Clear(env);
        // Without a layer the name is used as given.
        const ZQXString url = layer ? layer->GenPageURL(tex) : tex;
        ZQXScriptPlace::KeyScope key("tex");
        ZQXResStub* stub = env && env->lpResLib ? env->lpResLib->LoadRes(url, this, 4, 0, 0, 0) : nullptr;
        if (stub) {
            env->lpResLib->LockRes(stub);
            zqxRefAssign(lpTexStub, stub);
        }
    }
    return 0;
}

int ZQX3DSpriteType::OnResLoad(ZQXResStub* stub, unsigned long) {
    // A stub shared by URL may hold a model: only a texture is taken.
    if (stub != lpTexStub) return 0;
    // The check above ignores reports for a stub that a later tex has replaced.
    if (ZQX3DTex* tex = ZQX3DResStub::TexOf(stub)) iTexture = tex->iTexID;
    return 0;
}

void ZQX3DSpriteType::Clear(ZQX3DEnv* env) {
    iTexture = 0;
    zqxDropResRequest(lpTexStub, this, env ? env->lpResLib : nullptr);
}
