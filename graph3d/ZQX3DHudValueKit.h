#pragma once
// What the game-value displays (cool-down icon, value bar, value text, time
// text) share: description readers, colours to GL and their handlers.
#include <cstdint>

#include "ZQX3DHudItem.h"
#include "ZQXFxOps.h"

class ZQX3DTex;

// The description's "mode": an integer, or else the first letter of its
// text, lower-cased, as its index in letters ("hvr" makes "R..." 2); another
// letter or an absent key leaves mode.
void zqxHudReadMode(JSContext* cx, JS::HandleObject desc, const char* letters, int& mode);

// The colour of the keys prefix + "r", "g", "b", "a" (absent keys take
// defaults[0 .. 3], red, green, blue, alpha), each clamped to 0 .. 255,
// packed a << 24 | r << 16 | g << 8 | b.
uint32_t zqxHudReadARGB(JSContext* cx, JS::HandleObject desc, const char* prefix, const int* defaults);

// The cells of a digit strip: "num_w" and "num_h" (16.16; absent keys leave
// them) and the colour of "color_r" ... "color_a" (255 when absent).
void zqxHudReadCells(JSContext* cx, JS::HandleObject desc, int& w, int& h, uint32_t& colour);
// The strip's state for its cells: the texture bound, the colour under the
// layer's alpha, texture coordinates on, normals and colours off.
void zqxHudBeginStrip(ZQX3DEnv* env, ZQX3DTex* texture, uint32_t colour);
// One cell: x .. x + w by y0 .. y1 on screen from the texture columns
// u .. u + tw and rows v0 .. v1, as a 4-vertex fan.
void zqxHudDrawCell(int x, int w, int y0, int y1, int u, int tw, int v0, int v1);

// The colour's alpha for glColor4x, (((a << 8) | 0xFF) x factor) >> 16.
int zqxHudAlpha(uint32_t argb, int factor);
// glColor4x of the colour's red, green and blue (each byte << 8) and alpha.
void zqxHudColour(uint32_t argb, int alpha);

// Calls the item's script handler name(a, b, c) when it is a function.
void zqxHudCall3(ZQX3DHudItem* item, const char* name, int a, int b, int c);

// Left or top edge of an extent placed by its anchor (0, 1 centre, 2 far
// edge; other values as 0).
inline int zqxHudOrigin(int anchor, int extent) {
    return anchor == 1 ? -(extent >> 1) : anchor == 2 ? ZQXFx::Neg(extent) : 0;
}

// 16.16 product.
inline int zqxHudMul(int a, int b) {
    return int((int64_t(a) * b) >> 16);
}
