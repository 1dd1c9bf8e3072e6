/*
 * Runs the terrain's life and its three resources: the picture, the decal and the height map, each
 * held by a stub with this patch as listener. The URL setters drop the old stub and hold a new
 * one; OnResLoad later tells the stubs apart by pointer, stores a texture or reads the heights,
 * and rebuilds the mesh with GenRenderData. Free lets go of all this and of the marks and their
 * kinds.
 */
#include "ZQX3DQPatch.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DQMarkType.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQX3DResLib.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGroundStub.h"
#include "ZQXGenUIEnv.h"
#include "ZQXRef.h"
#include "ZQXStream.h"
#include "ZQXTextKit.h"

ZQX3DQPatch* ZQX3DQPatch::Create(ZQX3DEnv* env) {
    return new ZQX3DQPatch(env);
}

ZQX3DQPatch::ZQX3DQPatch(ZQX3DEnv* env) : lpRData(new ZQX3DQTerrainRData(this)) {
    lpEnv = env;
    // Free records answer scripts too ("getMark"), so each knows the
    // environment its script object is made in.
    iMarks.lpEnv = env;
    iMarks.MakeMarks(kFirstMarks);
}

ZQX3DQPatch::~ZQX3DQPatch() {
    ZQX3DQPatch::Free();
    delete lpRData;
}

void ZQX3DQPatch::Free() {
    SetHotNode(nullptr);
    ZQXResLib* texLib = lpEnv ? lpEnv->lpResLib : nullptr;
    DropStub(lpTexStub, texLib);
    DropStub(lpDecalStub, texLib);
    lpTex = lpDecal = nullptr;
    // A map still loading must not answer a terrain that is gone.
    DropStub(lpDataStub, EngineResLib());
    FreeData();
    // Live marks go back to the pool before their kinds' lists go.
    for (int i = 0; i < iMarkTypes.Num(); ++i) {
        // RemoveMark reaches this list through iMarkTypes, so the kind must stay in place until
        // its marks have ended. The loop relies on each call taking the head off.
        ZQXTLinkList<ZQXGroundMarkLink>& marks = iMarkTypes[i]->iKindMarks;
        while (!marks.IsEmpty())
            RemoveMark(marks.lpHead);
        delete iMarkTypes[i];
    }
    iMarkTypes.Free();
}

// The map comes from the engine's library, while the pictures come from lpEnv->lpResLib; a stub
// must be dropped with the library it was held from. The result is null when there is no
// environment, no ZQXGenUIEnv behind it or no engine.
ZQXResLib* ZQX3DQPatch::EngineResLib() const {
    auto* ui = lpEnv ? dynamic_cast<ZQXGenUIEnv*>(lpEnv->lpUIEnv) : nullptr;
    ZQXEngine* engine = ui ? ui->GetEngine() : nullptr;
    return engine ? engine->GetResLib() : nullptr;
}

void ZQX3DQPatch::DropStub(ZQXResStub*& stub, ZQXResLib* lib) {
    zqxGroundDropStub(stub, lib, this);
}

ZQXResStub* ZQX3DQPatch::HoldStub(ZQXResLib* lib, const ZQXString& url) {
    return zqxGroundHoldStub(lib, url, this);
}

void ZQX3DQPatch::SetDataURL(const ZQXString& url, const ZQXString& base) {
    ZQXResLib* lib = EngineResLib();
    DropStub(lpDataStub, lib);
    sDataURL = url;
    // An empty URL only cancels the request: heights already loaded stay as they are.
    if (url.Len() == 0) return;
    sDataURL = ZQXTextKit::ContactURLPath(base, url);
    lpDataStub = HoldStub(lib, sDataURL);
}

void ZQX3DQPatch::SetTexURL(const ZQXString& url, const ZQXString& base) {
    ZQXResLib* lib = lpEnv ? lpEnv->lpResLib : nullptr;
    lpTex = nullptr;
    DropStub(lpTexStub, lib);
    sTexURL = url.Len() ? ZQXTextKit::ContactURLPath(base, url) : url;
    lpTexStub = HoldStub(lib, sTexURL);
}

int ZQX3DQPatch::SetDecalURL(const ZQXString& url, const ZQXString&) {
    ZQXResLib* lib = lpEnv ? lpEnv->lpResLib : nullptr;
    lpDecal = nullptr;
    DropStub(lpDecalStub, lib);
    sDecalURL = url;
    lpDecalStub = HoldStub(lib, sDecalURL);
    return 0;
}

int ZQX3DQPatch::OnResLoad(ZQXResStub* stub, unsigned long) {
    if (!stub) return 0;
    if (stub == lpTexStub) {
        lpTex = ZQX3DResStub::TexOf(stub);
        GenRenderData();
    } else if (stub == lpDecalStub) {
        lpDecal = ZQX3DResStub::TexOf(stub);
        // AddVertex writes decal coordinates only while lpDecalStub is held, so a mesh built
        // before the decal was asked for has none until this rebuild.
        GenRenderData();
    } else if (stub == lpDataStub) {
        // A URL shared with a picture or a sound holds no map.
        auto* data =
            stub->iResType == ZQXResStub::KIND_DATA ? dynamic_cast<ZQXDataBuf*>(stub->lpRes) : nullptr;
        // New heights are drawn at once: a level whose hot cell never
        // moves would otherwise keep the flat mesh built before they came.
        if (data) {
            const int loaded = LoadFmData(*data);
            // iRawW tells the two refusals apart: above 0 there is a grid of another side,
            // otherwise there is no grid and the message names the raw_w the script gave.
            if (loaded == WRONG_SIZE && iRawW > 0)
                ZQX_DPF(3, "Ground map %s refused: its side is not the map's raw_w (%d)%s", stub->sName, iRawW,
                        sMapPlace.c_str());
            else if (loaded == WRONG_SIZE)
                ZQX_DPF(3, "Ground map %s refused: no grid was made for the map's raw_w (%d): that takes test: 1%s",
                        stub->sName, iGivenRawW, sMapPlace.c_str());
            else if (loaded == SHADES_REFUSED)
                ZQX_DPF(3, "Ground map %s: its shade layer is larger than the map and was skipped%s", stub->sName,
                        sMapPlace.c_str());
            if (loaded != WRONG_SIZE) GenRenderData();
        } else {
            ZQX_DPF(3, "Ground load data error: %s", stub->sName);
        }
        // Dropped before onLoad runs, so that a new map asked for by the handler keeps its own
        // stub. After this, data is only tested for null.
        DropStub(lpDataStub, EngineResLib());
        // A map of the wrong size gets here too, so onLoad says that the data arrived, not that it
        // was taken.
        if (data) CallOnLoad();
    }
    return 0;
}

int ZQX3DQPatch::OnResError(ZQXResStub* stub, unsigned long) {
    if (stub) ZQX_DPF(3, "Ground load data error: %s", stub->sName);
    return 0;
}

int ZQX3DQPatch::LoadFmData(ZQXDataBuf& buf) {
    return ZQX3DQHeightMap::LoadFmData(buf);
}

void ZQX3DQPatch::CallOnLoad() {
    JSContext* cx = zqx3DJSCX(lpEnv);
    if (!cx) return;
    // With 0 no script object is made, so a terrain that has none gets no call.
    JS::RootedObject obj(cx, GetJSObject(0));
    if (obj) zqx3DCallHandler(cx, obj, "onLoad", JS::HandleValueArray::empty());
}

int ZQX3DQPatch::SetHotNode(ZQX3DNode* node) {
    zqxRefAssign(lpHotNode, node);
    return 0;
}
