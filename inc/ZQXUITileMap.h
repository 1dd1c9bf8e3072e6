#pragma once
#include "ZQXUIDiv.h"

class ZQXUITileMapLayer;

// The UI item of the type word "map": a division whose paint draws up to
// five tile layers, one over the other, instead of its own background.
// Layer 0 always exists and comes from the item's own attributes; layers 1
// to 4 from the elements of "layers". The item's size is the union of its
// layers' extents. Its class identifier's low word is 4, by which the
// collision records recognise a tile map.
class ZQXUITileMap : public ZQXUIDiv {
public:
    static constexpr int kLayers = 5;

    ZQXUITileMapLayer* lpLayers[kLayers] = {}; // one reference each
    int32_t iReady = 0;
    int32_t iColideBase = 0; // kept for scripts only
    int32_t iUseCache = 0;   // kept for scripts only
    int32_t iAniSkip = 1;    // paints per animation step
    int32_t iAniCount = 0;   // paints since the last step
    int32_t iAniFrame = 0;   // animation steps so far: the clock animated cells play by

    // A new tile map (one reference) with an empty layer 0.
    static ZQXUITileMap* Create(ZQXGenUIEnv* env);
    explicit ZQXUITileMap(ZQXGenUIEnv* env);
    ~ZQXUITileMap() override;

    // Releases the layers (a fresh empty layer 0 takes the first's place),
    // then the division's resources.
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* GetJSObject(int create) override;
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    // Layer 0 takes the object first, then the division (and "layers"); the
    // size becomes the layers' union and stops following the content.
    // The map and its first layer take their keys from one reading.
    void ApplyOwn(ZQXUIKeys& keys) override;
    // The map's size is its layers' once its items are built.
    void ItemsBuilt(JS::HandleObject) override { FitToLayers(); }
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) override;

    // Called by a layer that became ready: the map is ready once every
    // present layer is.
    void CheckReady();
    // Collision queries on layer 0's collision words, whose cells are
    // cellw x cellh boxes from the map's origin. RCheckColide takes a box
    // relative to that origin: the first event cell met gives
    // (e << 16) | 0x20 at once, else the last blocking word p gives p << 16;
    // 0 when none.
    int RCheckColide(int x, int y, int w, int h) override;
    // The mover's box at its end position, with the participant's box at
    // origin: each event cell under it calls the mover's collision callback
    // (event, column, row). Always 0.
    int CheckColideEvent(const ZQXPoint& origin, ZQXColideTest* test) override;
    // The blocking cells of the swept box clip the move at their blocked
    // sides; the last stopping cell's kind, column and row go into test. 1
    // when a cell stopped the move.
    int CheckColideMove(const ZQXPoint& origin, ZQXColideTest* test) override;

    // The layer in slot i, or null (outside 0..4 or absent).
    ZQXUITileMapLayer* Layer(int i) const { return i >= 0 && i < kLayers ? lpLayers[i] : nullptr; }

private:
    void BuildLayers(JSContext* cx, JS::HandleObject arr);
    void FitToLayers();
};
