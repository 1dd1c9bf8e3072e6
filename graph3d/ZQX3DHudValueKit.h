#pragma once
// What the game-value displays (cool-down icon, value bar, value text, time
// text) share: description readers, colours to GL and their handlers.
#include <cstdint>

#include "ZQX3DHudGeom.h"
#include "ZQX3DHudItem.h"

class ZQX3DTex;
class ZQXGLBatch;

// The description's "mode": a number as an integer (a refusal logged), or
// else the first letter of the value's text, in either case, as its index
// in the lower-case letters ("hvr" makes "R..." 2); another letter, an empty
// text or an absent key leaves mode.
void zqxHudReadMode(JSContext* cx, JS::HandleObject desc, const char* letters, int& mode);

// The colour of the keys prefix + "r", "g", "b", "a" (absent keys take
// defaults[0 .. 3], red, green, blue, alpha), each clamped to 0 .. 255,
// packed a << 24 | r << 16 | g << 8 | b.
uint32_t zqxHudReadARGB(JSContext* cx, JS::HandleObject desc, const char* prefix, const int* defaults);

// The cells of a digit strip: "num_w" and "num_h" (16.16; absent keys leave
// them) and the colour of "color_r" ... "color_a" (255 when absent).
void zqxHudReadCells(JSContext* cx, JS::HandleObject desc, int& w, int& h, uint32_t& colour);
// A strip of cells of one texture in one colour: queued on the HUD pass's
// batch when one is open, else drawn one fan a cell.
struct ZQXHudStrip {
    ZQX3DEnv* lpEnv;
    ZQX3DTex* lpTexture;
    uint32_t dwColour;
    int iFilter;         // the texture's filter to set, -1 to leave it
    ZQXGLBatch* lpBatch; // null once the cells are drawn directly
    int iColour[4];      // r, g, b, a (16.16) under the layer's alpha
};
// Starts a strip; without a batch, GL gets the strip's state: the texture
// bound (and its filter set, unless filter is -1), the colour, texture
// coordinates on, normals and colours off.
ZQXHudStrip zqxHudBeginStrip(ZQX3DEnv* env, ZQX3DTex* texture, uint32_t colour, int filter = -1);
// One cell: x .. x + w by y0 .. y1 on screen from the texture columns
// u .. u + tw and rows v0 .. v1, as a 4-vertex fan.
void zqxHudDrawCell(ZQXHudStrip& strip, int x, int w, int y0, int y1, int u, int tw, int v0, int v1);

// Calls the item's script handler name(a, b, c) when it is a function.
void zqxHudCall3(ZQX3DHudItem* item, const char* name, int a, int b, int c);
