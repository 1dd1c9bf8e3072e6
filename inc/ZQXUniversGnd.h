#pragma once
#include <cstdint>
#include <vector>

#include "ZQXGround.h"

class ZQX3DLayerHost;
class ZQXJSDynaPSandFS;

// The ground of a level in space (type "star"): no surface, only stars. A
// square box of random points, built once when configured and tiled around
// the camera so the field never ends, and optionally a sphere of "wall"
// points of radius 2.0 that travels with the camera like a sky. Drawn every
// frame as coloured GL points; flat for every query (height 0, normal up),
// no marks, no collision. Engine thread only.
class ZQXUniversGnd : public ZQXGround {
public:
    struct Rgba {
        unsigned char r, g, b, a;
    };
    // Counts above this build no more stars (a description is outside input).
    static const int kMaxStars = 1 << 20;

    ZQX3DLayerHost* lpLayer; // not owned; its camera gives the viewer's position
    int iMode = 0;           // 0: box only; 1: wall only; 2: wall and box
    std::vector<ZQXFXVECTOR> iBoxPos;
    std::vector<Rgba> iBoxColor;
    std::vector<ZQXFXVECTOR> iWallPos;
    std::vector<Rgba> iWallColor;
    int iBoxW = 0; // world units: side of the box in x and y
    int iBoxH = 0; // world units: depth scale of the box in z
    int iSeed;     // ZQXMath::Rand seed: the millisecond clock at creation

    // A new star ground (one reference) for layer, seeded from the clock.
    static ZQXUniversGnd* Create(ZQX3DLayerHost* layer);

    // Frees both point sets; counts, box width and height 0.
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQXUniversGnd() override;

    // Draws the stars around the camera (the origin without one). 0.
    int Render(void* ctx) override;
    JSObject* GetJSObject(int create) override;
    // "mode"; "w", "h", "num" (all three, else no box stars) build the box
    // and are removed; "wall_num" above 0 builds the wall. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;

    // num box stars in a box w wide and h deep (num below 0 or above
    // kMaxStars builds none). 0.
    int InitStarBox(int w, int h, int num);
    int InitStarWall(int num);
    // The multiple of w nearest to the world coordinate p (16.16), halves
    // away from zero, in 16.16; 0 for w 0.
    static int TileOrigin(int p, int w);

    // Script class "ZQXStarGround".
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

protected:
    explicit ZQXUniversGnd(ZQX3DLayerHost* layer);

private:
    // The low 8 bits of the next ZQXMath::Rand draw on the seed.
    int Rand8();
    // Four copies of the box from (tx, ty) on, as the tiling translates them.
    void DrawBoxTiles(int tx, int ty);
};
