#pragma once
#include <string>

#include "ZQX3DQHeightMap.h"
#include "ZQXArrays.h"
#include "ZQXGround.h"
#include "ZQXGroundMarkPool.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQX3DQLODBlock;
class ZQX3DQMarkType;
class ZQX3DQTerrainRData;
struct ZQX3DQLODPoint;
class ZQX3DTex;
class ZQXDataBuf;
class ZQXJSDynaPSandFS;
class ZQXResLib;

// The ground of type "map": an endless, wrapping height-map terrain
// (ZQX3DQHeightMap) configured from a script description, its height map,
// texture and decal loaded by URL through the resource libraries, and the
// height, normal and collision queries of every ground. Queries use world
// coordinates divided by the cell size; iPos only moves the drawn mesh.
// Engine thread only.
class ZQX3DQPatch : public ZQXGround, public ZQXResListener, public ZQX3DQHeightMap {
public:
    static const int kFirstMarks = 30;

    ZQXFXVECTOR iPos = {0, 0, 0};
    int iColorR = 255, iColorG = 255, iColorB = 255;
    int iDecalScale = 8192;         // 16.16 decal repeats per cell
    ZQX3DNode* lpHotNode = nullptr; // one reference held
    ZQXString sTexURL, sDecalURL, sDataURL;
    ZQXResStub* lpTexStub = nullptr;   // of the 3D resource library; locked, one reference
    ZQX3DTex* lpTex = nullptr;         // the stub's texture, not owned
    ZQXResStub* lpDecalStub = nullptr; // the same for the decal
    ZQX3DTex* lpDecal = nullptr;
    ZQXResStub* lpDataStub = nullptr; // of the engine's library, while the map loads; locked, one reference
    // For the line a refused map logs, which comes frames later: where the
    // page set "map_url", and the "raw_w" it gave when no grid was made of it.
    std::string sMapPlace;
    int iGivenRawW = 0;
    int iFogOn = 1;
    int iFogMin = 6 << 16, iFogMax = 16 << 16;
    unsigned int dwFogColor = 0x00303030u; // ARGB
    ZQX3DQTerrainRData* lpRData;
    int iMarkOn = 1;
    ZQXGroundMarkPool iMarks; // identifiers are the pool's indices
    ZQXTCArray<ZQX3DQMarkType*> iMarkTypes;  // owned; index = kind

    // A new terrain with one reference: no map, fog on, 30 marks ready.
    static ZQX3DQPatch* Create(ZQX3DEnv* env);

    // Lets go of the hot node, the pending loads (cancelled for this
    // terrain), the textures, both layers and the mark kinds (their live
    // marks go back to the pool first).
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQX3DQPatch() override;

    // ZQXGeomObj: follows the hot node (its world position to SetHotPos),
    // draws the mesh at iPos with the texture and the decal, then the marks
    // of each kind. 0.
    int Render(void* ctx) override;
    // Issues the mesh: one glDrawElements, the decal on texture unit 1.
    void FlushRenderData();

    // ZQXGround
    JSObject* GetJSObject(int create) override;
    // Position, scales, colour, URLs, view distances, a first map size
    // ("test" with "raw_w", "raw_h") and fog; removes the keys it used
    // except "mark", the view distances, "decal", "test" and "fog". 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    int GetZ(const ZQXFXVECTOR& p) override;
    void GetN(const ZQXFXVECTOR& p, ZQXFXVECTOR& n) override;
    // 1 on a hit (the query's result is this ground), else 0.
    int ColideTest(ZQColideChecker* chk) override;
    int GetGroundSize() override { return iSizeX; }
    // Rebuilds around the cell under p when it changed; nothing without a
    // cell size. 0.
    int SetHotPos(const ZQXFXVECTOR& p) override;
    // Linear fog over the whole scene while iFogOn. 0.
    int BeginScene() override;
    int EndScene() override;
    // Ends a live mark of this terrain and recycles its record (reused after
    // every other free one): 0; -1 for null or a mark of another ground; a
    // free record is left as it is (0).
    int RemoveMark(ZQXGroundMark* mark) override;

    // Sizes the map from "raw_w" and "raw_h" (removed from desc) and builds.
    void InitTest(JSContext* cx, JS::HandleObject desc);
    // The node whose world position is the hot position (null clears). 0.
    int SetHotNode(ZQX3DNode* node);
    // Start loading; an empty url only drops what was pending. The decal's
    // URL is taken as given, without the base.
    virtual void SetDataURL(const ZQXString& url, const ZQXString& base);
    virtual void SetTexURL(const ZQXString& url, const ZQXString& base);
    virtual int SetDecalURL(const ZQXString& url, const ZQXString& base);
    // ZQXResListener. A map arrives only as raw data (a picture or sound
    // under the map's URL is refused and logged); then "onLoad" is called.
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    // Logs the failed resource's name; nothing else changes.
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    // Reads a map file (ZQX3DQHeightMap::LoadResult).
    virtual int LoadFmData(ZQXDataBuf& buf);
    // Rebuilds the level-of-detail mesh around the hot cell: the map's
    // 3 x 3 copies around the origin, each a quad tree split by distance.
    void GenRenderData();
    ZQX3DQLODBlock* AddBlock(int dx, int dy);
    // Appends the vertex of cell (cx, cy) (layers read wrapped); its index.
    int AddVertex(int cx, int cy);
    void AddVertex(ZQX3DQLODPoint& p);

    // Marks: a new kind with its texture; its index.
    int AddMarkType(const ZQXString& url, int additive);
    // A mark of kind at pos (or following node): its identifier, or -1
    // when marks are off, the kind is unknown or the node is null.
    int AddMark_JS(int kind, const ZQXFXVECTOR& pos, int size);
    int AddMarkByNode_JS(int kind, ZQX3DNode* node, int size);
    // The record of identifier id, live or free; null beyond the store.
    ZQXGroundMark* GetMark(int id);
    int RemoveMark_JS(int id);
    // Appends the quads of one mark to the mark scratch arrays.
    void RenderMark(ZQXGroundMark* mark);

    // Script class "ZQXGridGround".
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    // The terrain behind obj when it is a "ZQXGridGround" object, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DQPatch* PatchOf(JSObject* obj);

protected:
    explicit ZQX3DQPatch(ZQX3DEnv* env);

    // The engine's resource library (height maps), or null.
    ZQXResLib* EngineResLib() const;
    // Cancels this terrain's request on stub, unlocks it in lib, drops the
    // reference held and clears it.
    void DropStub(ZQXResStub*& stub, ZQXResLib* lib);
    // Loads url in lib for this terrain: the stub locked, one reference.
    ZQXResStub* HoldStub(ZQXResLib* lib, const ZQXString& url);
    // Calls "onLoad" on the script object, when there is one.
    void CallOnLoad();
    // A free mark record (the pool grows when none is), begun for kind.
    ZQXGroundMark* TakeMark(int kind, int size);
};
// The terrain stays for the call: an argument's conversion or an array
// element's getter may free the world, which lets go of its ground.
ZQXJS_TRAITS(ZQX3DQPatch, ZQXJSOfTraits<ZQX3DQPatch, &ZQX3DQPatch::PatchOf, ZQXRef<ZQX3DQPatch>>);
