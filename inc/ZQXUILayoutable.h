#pragma once
#include <cstdint>

#include "ZQXFxOps.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXLayoutBlock;

// The box the flow layout places: a position in the father's client area, a
// size held between a minimum and a maximum, automatic-placement switches,
// spaces and extra border around the box, its alignment in its cell and a
// word of flag bits. The box only stores and clamps; ZQXUIItem::Layout
// places it. No setter asks for a new layout.
class ZQXUILayoutable : public ZQXObject {
public:
    // Flag bits of dwFlags.
    enum : unsigned long {
        FLAG_BREAK_BEFORE = 0x1,    // "line_break" 1
        FLAG_BREAK_AFTER = 0x2,     // "line_end" 1
        FLAG_YSORT = 0x4,           // children drawn by depth
        FLAG_BREAK_IF_FULL = 0x10,  // "line_break" "auto"
        FLAG_END_IF_FULL = 0x20,    // "line_end" "auto"
        FLAG_FILL_W = 0x40,         // "autow" "fill"
        FLAG_FILL_H = 0x80,         // "autoh" "fill"
        FLAG_ALONE = 0x100,         // stood alone on its line at the last line end
    };
    static constexpr int32_t kUnbounded = 0x7fffffff;

    ZQXPoint iPos;
    ZQXPoint iSize;
    ZQXPoint iMaxSize{kUnbounded, kUnbounded};
    ZQXPoint iMinSize;
    int32_t iAutoW = 1;
    int32_t iAutoH = 1;
    int32_t iAutoX = 1;
    int32_t iAutoY = 1;
    ZQXRect iSpaces;   // left, top, right, bottom
    ZQXRect iOutter;   // left, top, right, bottom; stored only
    ZQXRect iExBorder; // left, top, right, bottom
    int32_t iCellHAlign = -1; // -1 none, 0 left, 1 center, 2 right
    int32_t iCellVAlign = 2;  // 0 top, 1 middle, 2 bottom, other: left where the line put it
    unsigned long dwFlags = 0;

    virtual void SetFlag(unsigned long bits) { dwFlags |= bits; }
    virtual void DesetFlag(unsigned long bits) { dwFlags &= ~bits; }
    virtual void SetFlags(unsigned long flags) { dwFlags = flags; }
    virtual unsigned long GetFlags() { return dwFlags; }

    virtual int SetPos(const ZQXPoint& p);
    virtual int SetPos(int x, int y);
    virtual int GetPos(ZQXPoint& out);
    // Each dimension is clamped to the maximum, then to the minimum (a
    // minimum above the maximum wins).
    virtual int SetSize(const ZQXPoint& s);
    virtual int SetSize(int w, int h);
    virtual int GetSize(ZQXPoint& out);
    virtual int GetClientSize(ZQXPoint& out);
    // The bound setters re-clamp the size through the SetSize slot.
    virtual int SetMinSize(const ZQXPoint& s);
    virtual int SetMinSize(int w, int h);
    virtual int GetMinSize(ZQXPoint& out);
    virtual int SetMaxSize(const ZQXPoint& s);
    virtual int SetMaxSize(int w, int h);
    virtual int GetMaxSize(ZQXPoint& out);

    virtual int GetAutoW() { return iAutoW; }
    virtual int SetAutoW(int v);
    virtual int GetAutoH() { return iAutoH; }
    virtual int SetAutoH(int v);
    virtual int GetAutoX() { return iAutoX; }
    virtual int SetAutoX(int v);
    virtual int GetAutoY() { return iAutoY; }
    virtual int SetAutoY(int v);

    virtual int SetSpaces(const ZQXRect& r);
    virtual int SetSpaces(int left, int top, int right, int bottom);
    virtual int GetSpaces(ZQXRect& out);
    virtual int SetOutter(const ZQXRect& r);
    virtual int SetOutter(int left, int top, int right, int bottom);
    virtual int GetOutter(ZQXRect& out);

    virtual int GetCellHAlign() { return iCellHAlign; }
    virtual int SetCellHAlign(int v);
    // "l" 0, "c" 1, "r" 2 by case-sensitive prefix; other text changes nothing.
    virtual int SetCellHAlign(const ZQXString& s);
    virtual int GetCellVAlign() { return iCellVAlign; }
    virtual int SetCellVAlign(int v);
    // "t" 0, "m" 1, "b" 2 by case-sensitive prefix; other text changes nothing.
    virtual int SetCellVAlign(const ZQXString& s);

    // The plain box is not laid out.
    virtual int Layout(ZQXLayoutBlock* block, int children, int mode);

    // Outer extents: the box with its spaces and extra border (page-given
    // values: the sum wraps as the item's places do).
    int OuterW() const {
        return ZQXFx::Sum(iSpaces.left, iSize.w, iSpaces.right, iExBorder.left, iExBorder.right);
    }
    int OuterH() const {
        return ZQXFx::Sum(iSpaces.top, iSize.h, iSpaces.bottom, iExBorder.top, iExBorder.bottom);
    }
};
