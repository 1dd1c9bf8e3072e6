// Bullet types: building one from its description, its sound and model.
#include "ZQXSGameBulletType.h"

#include <js/Array.h>

#include <algorithm>
#include <vector>
#include <string>

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DParticleSys.h"
#include "ZQX3DSparkSys.h"
#include "ZQX3DUINode.h"
#include "ZQXAudioItem.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXScriptPlace.h"

namespace {

// The spark list held in obj[name] when it is an array: names looked up in
// sparks, integers taken as they are; anything else left out. An entry that
// names no spark type of the layer (an unknown name, an index outside its
// types) is left out too, and the list keeps at most one entry for each
// type there is: the lists of thousands of types may share one long array.
// A value that is no array, the refused entries and a cut list each log one
// line a call, naming the bullet type type.
void ReadSparks(JSContext* cx, JS::HandleObject obj, const char* name, ZQX3DSparkSys* sparks,
                const ZQXString& type, ZQXTArray<int>& list) {
    JS::RootedValue v(cx);
    if (zqxJSReadStopped(cx)) return;
    if (!JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return;
    }
    bool isArray = false;
    if (v.isObject() && !JS::IsArrayObject(cx, v, &isArray)) zqxJSReportPending(cx);
    if (!isArray) {
        if (!v.isUndefined()) zqxReportNotArray(cx, ZQXString(name), v); // one name alone fires nothing
        return;
    }
    JS::RootedObject array(cx, &v.toObject());
    const int types = sparks ? std::min(sparks->iTypes.Num(), kZQX3DMaxTypes) : 0;
    list.Free();
    ZQXString firstRefused, firstRepeated;
    uint32_t refused = 0, repeated = 0;
    bool cut = false;
    std::vector<char> listed(size_t(types), 0); // one entry a spark type
    zqxJSEachElement(cx, array, {name}, [&](uint32_t, JS::HandleValue e) {
        int index = -1;
        ZQXString shown;
        if (e.isString()) {
            const ZQXString spark = zqxJSText(cx, e);
            index = sparks ? sparks->GetType(spark) : -1;
            shown = zqxJSShownText(spark); // a page's name may be megabytes long
        } else if (e.isInt32()) {
            index = e.toInt32();
            shown = ZQXString(std::to_string(index).c_str());
        } else {
            return true;
        }
        if (index < 0 || index >= types) {
            if (refused++ == 0) firstRefused = shown;
            return true;
        }
        // Once every spark type is listed a known entry can add nothing: a
        // list shared by thousands of types is not read to its end by each.
        if (list.Num() >= types) {
            cut = true;
            return false;
        }
        if (listed[size_t(index)]) {
            if (repeated++ == 0) firstRepeated = shown;
            return true;
        }
        listed[size_t(index)] = 1;
        list.AddItem(index);
        return true;
    });
    ZQXScriptPlace::KeyScope key(name);
    // The lists of thousands of types may meet the same refusal: one line
    // a call for each kind and key.
    if (refused > 0 && !ZQXNesting::FirstLine((std::string("unknown ") + name).c_str())) refused = 0;
    if (repeated > 0 && !ZQXNesting::FirstLine((std::string("repeated ") + name).c_str())) repeated = 0;
    if (cut && !ZQXNesting::FirstLine((std::string("cut ") + name).c_str())) cut = false;
    if (cut)
        ZQX_DPF(1, "Bullet type \"%S\": %s lists every one of the layer's %d spark types before its end, so the "
                   "rest is not read%s",
                type, name, types, ZQXScriptPlace::Suffix().c_str());
    if (repeated > 0)
        ZQX_DPF(1, "Bullet type \"%S\": %s names \"%S\" again (%u repeats in all), and a list keeps one entry for "
                   "each spark type, so the repeats are left out%s",
                type, name, firstRepeated, repeated, ZQXScriptPlace::Suffix().c_str());
    if (refused == 1)
        ZQX_DPF(1, "Bullet type \"%S\": %s \"%S\" names no spark type of the layer, so it is left out%s", type, name,
                firstRefused, ZQXScriptPlace::Suffix().c_str());
    else if (refused > 1)
        ZQX_DPF(1, "Bullet type \"%S\": %s \"%S\" and %u more entries name no spark type of the layer, so they are "
                   "left out%s",
                type, name, firstRefused, refused - 1, ZQXScriptPlace::Suffix().c_str());
}

void ReadVector3(JSContext* cx, JS::HandleObject obj, const char* name, int* v) {
    for (int i = 0; i < 3; ++i)
        zqxGetFixedArrayProperty(cx, obj, ZQXString(name), i, v[i]);
}

} // namespace

ZQXSGameBulletType::~ZQXSGameBulletType() {
    if (ZQX3DNode* node = lpNode) {
        lpNode = nullptr;
        node->Release();
    }
    DropSound();
}

void ZQXSGameBulletType::DropSound() {
    ZQXEngine* engine = lp3DEnv ? lp3DEnv->GetEngine() : nullptr;
    zqxDropResRequest(lpAudioStub, this, engine ? engine->GetResLib() : nullptr);
}

int ZQXSGameBulletType::OnResError(ZQXResStub* stub, unsigned long) {
    if (stub == lpAudioStub) DropSound();
    return 0;
}

ZQXAudioItem* ZQXSGameBulletType::Sound() const {
    // A stub shared by name may hold something other than a sound.
    if (!lpAudioStub || lpAudioStub->iState != ZQXResStub::STATE_LOADED ||
        lpAudioStub->iResType != ZQXResStub::KIND_SOUND || !lpAudioStub->lpRes)
        return nullptr;
    return dynamic_cast<ZQXAudioItem*>(lpAudioStub->lpRes);
}

int ZQXSGameBulletType::ApplyFrom(JSContext* cx, JS::HandleObject obj, ZQXSGameBulletSys* sys) {
    if (sys) lp3DEnv = sys->lp3DEnv;
    if (!cx || !obj) return 0;
    ZQXNesting::Read read; // a type added alone is a call of its own
    zqxApplyCSS(cx, obj);
    auto getInt = [&](const char* key, int& out) { zqxGetInt32Property(cx, obj, ZQXString(key), out); };
    auto getFixed = [&](const char* key, int& out) { zqxGetFixedProperty(cx, obj, ZQXString(key), out); };

    zqxGetStringProperty(cx, obj, ZQXString("name"), sName);
    ZQXString ptName;
    if (zqxGetStringProperty(cx, obj, ZQXString("ptName"), ptName) == 0) {
        iParticleType = sys && sys->lpParticleSys ? sys->lpParticleSys->GetType(ptName) : -1;
        if (iParticleType < 0)
            ZQX_DPF(1, "Bullet type \"%S\": ptName \"%S\" names no particle type of the layer, so its bullets are "
                       "not drawn as particles%s",
                    sName, ptName, ZQXScriptPlace::Suffix("ptName").c_str());
    } else {
        iParticleType = -1;
        getInt("ptId", iParticleType);
    }
    getInt("group", iGroup);
    getFixed("min_dmg", iMinDmg);
    getFixed("max_dmg", iMaxDmg);
    getInt("dmg_mask", iDmgMask);
    getFixed("size", iRenderSize);
    getFixed("size", iColideSize);
    getFixed("mess", iMess);
    getFixed("render_size", iRenderSize);
    getFixed("colide_size", iColideSize);
    getFixed("speed", iSpeed);
    getFixed("accf", iAccf);
    getFixed("accf_ex", iAccfEx);
    getInt("life", iLife);
    getFixed("hp", iHP);
    getInt("flag", iFlags);
    getInt("flash_seg", iFlashSeg);
    int r = 255, g = 255, b = 255;
    getInt("flash_r", r);
    getInt("flash_g", g);
    getInt("flash_b", b);
    // A component outside 0 .. 255 spills into its neighbours, as stored.
    dwFlashColor = 0xFF000000u | (unsigned(r) << 16) | (unsigned(g) << 8) | unsigned(b);
    getFixed("flash_factor", iFlashFactor);
    getInt("multi_step", iMultiStep);
    iMultiStep = ZQXMemBudget::Clamp("multi_step", iMultiStep, 0, 3);
    getFixed("lod_range", iLODRange);
    getFixed("grv_factor", iGrvFactor);

    ZQXString url;
    if (zqxGetStringProperty(cx, obj, ZQXString("node"), url) == 0 && lp3DEnv) {
        if (ZQX3DNode* old = lpNode) {
            lpNode = nullptr;
            old->Release();
        }
        ZQX3DUINode* node = ZQX3DUINode::Create(lp3DEnv, nullptr);
        ZQXScriptPlace::KeyScope key("node");
        sNodePlace = ZQXScriptPlace::Suffix();
        node->LoadFmURL(url);
        lpNode = node;
    }
    int maxRot[3] = {iMinRot[0] + iRotRange[0], iMinRot[1] + iRotRange[1], iMinRot[2] + iRotRange[2]};
    ReadVector3(cx, obj, "min_rot", iMinRot);
    ReadVector3(cx, obj, "max_rot", maxRot);
    getInt("tm_by_speed", iTMBySpeed);
    getInt("clone_node", iCloneNode);
    for (int i = 0; i < 3; ++i)
        iRotRange[i] = maxRot[i] - iMinRot[i];
    ReadVector3(cx, obj, "stay_rot", iStayRot);
    getFixed("float_dis", iFloatDis);
    getFixed("float_spd", iFloatSpd);

    ZQX3DSparkSys* sparks = sys ? sys->lpSparkSys : nullptr;
    ReadSparks(cx, obj, "core_spark", sparks, sName, iCoreSparks);
    ReadSparks(cx, obj, "hit_spark", sparks, sName, iHitSparks);
    ReadSparks(cx, obj, "die_spark", sparks, sName, iDieSparks);
    ReadSparks(cx, obj, "clear_spark", sparks, sName, iClearSparks);
    getInt("dcsync", iDCSync);
    getInt("dcsync_id", iDCSyncID);

    ZQXString audio;
    if (zqxGetStringProperty(cx, obj, ZQXString("audio"), audio) == 0) {
        getInt("volume", iVolume);
        DropSound();
        ZQXEngine* engine = lp3DEnv ? lp3DEnv->GetEngine() : nullptr;
        ZQXResLib* lib = engine ? engine->GetResLib() : nullptr;
        ZQXScriptPlace::KeyScope key("audio");
        if (ZQXResStub* stub = lib ? lib->LoadRes(audio, this, 4, 0, 0, 0) : nullptr) {
            lib->LockRes(stub);
            zqxRefAssign(lpAudioStub, stub);
        }
    }
    return 0;
}
