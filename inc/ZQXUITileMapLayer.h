#pragma once
#include <cstdint>

#include <jsapi.h>

#include "ZQX3DMath.h"
#include "ZQXArrays.h"
#include "ZQXObject.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQXUIKeys;
class ZQXCanvas;
class ZQXDataBuf;
class ZQXEGLCanvas;
class ZQXEGLImage;
class ZQXGenUIEnv;
class ZQXImage;
class ZQXUITileMap;

// One tile animation of a map definition: its frames (tile values, as a
// positive cell's) and two words kept for the animation's own use (0).
struct ZQXUITileAni {
    ZQXTArray<short> iFrames;
    int32_t iReserved[2] = {0, 0};
};

// One layer of a tile map: a grid of mapw x maph cells of cellw x cellh
// pixels with a tile value, a collision word and an extra word per cell
// (row-major, each array either empty or mapw x maph long), a tile strip
// image and an optional map-definition file, both from the resource
// library. A plain reference-counted object, not a UI item. Engine thread
// only.
//
// Tile values: 0 empty; positive: bits 0-9 tile index (1 based, into the
// strip), bits 10-12 transform code; -k: tile animation k, showing frame
// (the tile map's animation step mod frame count) of the animation.
// Collision words: 0 free; positive: bits 0-3 blocked sides (LEFT 1,
// RIGHT 2, TOP 4, BOTTOM 8), the rest >> 4 the cell's kind; -e: event e.
class ZQXUITileMapLayer : public ZQXObject, public ZQXResListener {
public:
    // Grids and animation tables beyond these are refused: a map
    // definition from outside could otherwise ask for gigabytes.
    static constexpr int64_t kMaxCells = int64_t(4) << 20;
    static constexpr int64_t kMaxAniFrames = int64_t(1) << 20;
    // Quads per draw call: the most that 16-bit indices reach.
    static constexpr int kBatchQuads = 16384;

    ZQXString sImageURL; // completed
    ZQXResStub* lpImageStub = nullptr; // locked, one reference
    ZQXString sDefURL;
    ZQXResStub* lpDefStub = nullptr;
    int32_t iReady = 0;
    int32_t iLayerX = 0;
    int32_t iLayerY = 0;
    int32_t iPixelW = 0;
    int32_t iPixelH = 0;
    int32_t iCellW = 0;
    int32_t iCellH = 0;
    int32_t iMapW = 0;
    int32_t iMapH = 0;
    ZQXGenUIEnv* lpEnv;     // not owned
    ZQXUITileMap* lpOwner;  // not owned
    ZQXTArray<short> iValues;
    ZQXTArray<short> iColides;
    ZQXTArray<short> iExtras;
    ZQXTCArray<ZQXUITileAni> iAnis;
    ZQXTArray<ZQXFXVECTOR> iVertices; // drawing scratch, kept between frames
    ZQXTArray<int> iTexCoords;
    ZQXTArray<unsigned short> iIndices;

    // A new layer (one reference) in owner's environment.
    static ZQXUITileMapLayer* Create(ZQXUITileMap* owner);
    explicit ZQXUITileMapLayer(ZQXUITileMap* owner);
    ~ZQXUITileMapLayer() override;
    ZQXUITileMapLayer(const ZQXUITileMapLayer&) = delete;
    ZQXUITileMapLayer& operator=(const ZQXUITileMapLayer&) = delete;

    // Gives up the map definition, then the image.
    void Free() override;
    void Releasei() override { delete this; }

    // Applies the object's own attributes in three passes (sizes and image,
    // then "prefill", then "mapdef"); keys are case-insensitive. 0.
    int ApplyFrom(JS::HandleObject obj);
    // The same from a description's keys read already.
    void ApplyKeys(ZQXUIKeys& keys);
    // 1 when key (lower case) is this layer's word for pass.
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass);
    // A url equal to the stored completed URL changes nothing; otherwise the
    // held request is dropped and the completed url requested.
    int SetImageURL(const ZQXString& url);
    int SetDefURL(const ZQXString& url);
    // Fills the layer from the loaded map definition. -1 (layer emptied,
    // not ready) when there is none or it asks for more than the caps.
    int ReadMapDef();
    // Fills the layer from a map definition held in buf (rewound first).
    int ReadMapDef(ZQXDataBuf& buf);
    // Sets the grid size; cell arrays of another size are resized,
    // keeping the cells both sizes share and zero-filling the rest.
    void SetMapSize(int w, int h);

    // Cells outside the grid read 0 and ignore writes. GetCellValue and the
    // setters first make an empty array mapw x maph zeros.
    int GetCellValue(int x, int y);
    int GetCellExtra(int x, int y);
    int GetCellColide(int x, int y);
    void SetCellValue(int x, int y, int v);
    void SetCellExtra(int x, int y, int v);
    void SetCellColide(int x, int y, int v);

    // Draws the visible cells onto the screen canvas (other canvases draw
    // nothing); (x, y) is the tile map's top-left corner, the clip the
    // canvas's (left, top, width, height).
    void Draw(ZQXCanvas* canvas, int x, int y, int clipX, int clipY, int clipW, int clipH);
    // Fills the scratch arrays with the quads of the visible cells, with
    // texture steps du and dv (16.16), for a strip held in one texture; the
    // number of quads. Indices start again at 0 every kBatchQuads quads.
    int BuildQuads(int x, int y, int clipX, int clipY, int clipW, int clipH, int du, int dv);

    // The tile image, or null while it is not loaded.
    ZQXImage* Image() const;
    int IsReady() const { return iReady; }

    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;

private:
    int Request(const ZQXString& url, ZQXString& stored, ZQXResStub*& stub);
    void DropRequest(ZQXResStub*& stub);
    // Becomes ready (and tells the owner) once the image and values are in.
    void CheckReady();
    // The number of cells, 0 when the grid is empty or above the cap.
    int CellCount() const;
    // The cell's index into a full array, or -1 outside the grid.
    int CellIndex(int x, int y) const;
    // Makes an empty array mapw x maph zeros; false when it cannot.
    bool Fill(ZQXTArray<short>& cells);
    void Resize(ZQXTArray<short>& cells, int oldW, int oldH);
    void UpdatePixelSize();
    void EmitQuad(int cx, int cy, int value, int du, int dv);

    // One texture part of the strip: its name, place and drawn size in the
    // picture, and its texture's sides.
    struct TilePart {
        unsigned int name;
        int x, y, w, h, texW, texH;
    };
    // Calls visit(cx, cy, value) for every visible cell that shows a tile
    // (ShownValue), after emptying the scratch arrays; the number of quads
    // emitted.
    template <class Visit>
    int VisitCells(int x, int y, int clipX, int clipY, int clipW, int clipH, Visit visit);
    void PushQuad(const int64_t xy[8], const int uv[8]); // 16.16 corners V0..V3 and their (u, v)
    void EmitPartQuad(int cx, int cy, int value, const TilePart& part, int pictureH);
    // The tile value a cell holding v shows at animation step `step`: v when
    // positive; for -k the current frame of animation k, when that is a
    // tile of the strip (index 1 to tiles); otherwise 0, nothing drawn.
    int ShownValue(int v, int step, int tiles) const;
    // The whole tiles across the strip, 0 without an image.
    int StripTiles() const;
    void Submit(ZQXEGLCanvas* gl, unsigned int texture, int quads);
    static void CollectParts(ZQXEGLImage* part, int x, int y, ZQXTArray<TilePart>& out);
    static int MissingTextures(ZQXEGLImage* part);
    // Logs a loaded tile image that cannot be drawn whole.
    void ReportImage();
};
