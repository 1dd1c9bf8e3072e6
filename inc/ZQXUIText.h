#pragma once
#include <cstdint>

#include <jsapi.h>

#include <vector>

#include "ZQXArrays.h"
#include "ZQXFxOps.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"
#include "ZQXUIItem.h"
#include "ZQXVector.h"

class ZQXFont;

// One piece of an inline text: the range [iStart, iEnd) of its item's text,
// placed by the father's flow layout like an inline item.
class ZQXUITextSeg : public ZQXUILayoutable {
public:
    int32_t iStart = 0;
    int32_t iEnd = 0;

    void Free() override {}
    void Releasei() override { delete this; }
};

// A run of text in one font with a colour, blinking ("flash"), a one-pixel
// outline ("edge") and a drop shadow. Wrap mode 0 shows one line cut with
// "...", mode 1 breaks lines to the item's width, mode 2 flows through the
// father's layout as segments between other inline items.
//
// The line table iLines holds, in mode 0, the count of leading characters
// drawn (fewer than the text: "..." follows); in mode 1, the end index of
// each line, or -k for a run of k newlines (each adds iPSpace).
class ZQXUIText : public ZQXUIItem {
public:
    int32_t iFontFace = 1;  // 1 system, 2 mono, 4 proportional, 16-20 custom slots
    int32_t iFontStyle = 0; // 1 bold, 2 italic, 4 underline
    int32_t iFontSize = 12;
    ZQXString sText; // whole, as given
    // What is laid out and drawn: sText's first ZQXTextCap::kMostChars
    // characters (laying out costs per character, at each change).
    ZQXString sLaid;
    uint32_t iColor = 0;
    ZQXString sFontFaceName;
    int32_t iWrap = 1;
    int32_t iPSpace = 3;
    int32_t iLSpace = 0;
    int32_t iShadow = 0;
    uint32_t iShadowColor = 0;
    int32_t iFlash = 0; // 0 none, 1 blink, other: alternate with iFlashColor
    uint32_t iFlashColor = 0;
    int32_t iEdge = 0;
    uint32_t iEdgeColor = 0;
    int32_t iShadowX = 0;
    int32_t iShadowY = 0;
    int32_t iLineWidth = 0;  // mode 0: the whole text on one line
    int32_t iTextHeight = 0; // lines and paragraph gaps
    int32_t iApplied = 0;    // set once ApplyFrom finished
    ZQXFont* lpFont = nullptr; // the environment's; not owned
    ZQXTCArray<int32_t> iLines;
    ZQXVector iSegments; // ZQXUITextSeg, mode 2

    static ZQXUIText* Create(ZQXGenUIEnv* env);
    explicit ZQXUIText(ZQXGenUIEnv* env);
    ~ZQXUIText() override;
    ZQXUIText(const ZQXUIText&) = delete;
    ZQXUIText& operator=(const ZQXUIText&) = delete;

    void Free() override;
    void Releasei() override { delete this; }
    int Layout(ZQXLayoutBlock* block, int children, int mode) override;
    int Reset() override;
    ZQXVector* GetSubFocusItems() override;
    JSObject* GetJSObject(int create) override;
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int ApplyFrom(JS::HandleObject obj) override;
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) override;
    virtual int SetText(const ZQXString& text);
    // Stores text whole and the part laid out, without laying out; a cut
    // is logged with key, once for the item.
    void TakeText(const ZQXString& text, const char* key);

    ZQXString GetText() const { return sText; }
    // A compact word: face letter, style letters, size letter ("mbl").
    int SetFont(const ZQXString& word);
    // One font property from a script value; with fetch set the font is
    // fetched and the lines made again. Values of other types change nothing.
    int SetFontFace(JS::HandleValue v, int fetch);
    int SetFontStyle(JS::HandleValue v, int fetch);
    int SetFontSize(JS::HandleValue v, int fetch);
    ZQXString GetFontFace() const;
    ZQXString GetFontSize() const;
    ZQXString GetFontStyle() const;
    int GetLineHeight();

    int GetWrap() const { return iWrap; }
    int SetWrap(int wrap);
    int GetPSpace() const { return iPSpace; }
    int SetPSpace(int space);

    // Takes the font for the face, style and size from the environment.
    void FetchFont();
    // Makes the line table (or the inline segments) again.
    int GenLines();

protected:
    int Width(int from, int to) const;
    // Wrap mode 1: each line of the table in turn, as line(start, end, y):
    // [start, end) of the text and its top from the item's (paragraph gaps
    // added), until line answers false (-1 then); else where a line after
    // the last would stand. A template: painting allocates nothing.
    template <class Line> int EachLine(Line&& line) const {
        const int H = LineStep();
        int s = 0, y = 0;
        for (int i = 0; i < iLines.Num(); ++i) {
            const int e = iLines[i];
            // Page-given spacing wraps as the item's places do.
            if (e < 0) {
                y = ZQXFx::Sum(y, ZQXFx::Mul(-e, iPSpace));
                s += -e;
                continue;
            }
            if (!line(s, e, y)) return -1;
            s = e;
            y = ZQXFx::Sum(y, H);
        }
        return y;
    }
    // The height of a line and the space below it.
    int LineStep() const;
    int BreakParagraph(int from, int to);
    int LayoutOneLine(int start, int end, int avail, ZQXUITextSeg* seg);
    int LayoutInline(ZQXLayoutBlock* block);
    void ClearSegments();
    // count units of s from start, drawn in place (no copy per frame).
    void DrawPiece(ZQXCanvas* canvas, int x, int y, const ZQXString& s, int start, int count, uint32_t color);
    int ScreenSizeFor(const ZQXString& word) const;
    // Whether word is one of the size words ScreenSizeFor knows.
    static bool IsSizeWord(const ZQXString& word);

private:
    // While a layout runs, the widths of the text's prefixes, so that every
    // Width is a subtraction and laying out costs in proportion to the text.
    // Only used when the font's widths add up (as every engine font's do);
    // otherwise, and outside layouts, Width measures.
    struct Prefixes {
        std::vector<int32_t> widths; // widths[i]: the first i units
        const unsigned short* units = nullptr;
        ZQXFont* font = nullptr;
        int depth = 0;
        ZQXTextKit::BreakScan breaks; // the last break scan of the layout
    };
    mutable Prefixes iPrefixes;
    bool iCutLogged = false; // the item's layout cut was logged
    int GenLinesMeasured();
    int LayoutInlineMeasured(ZQXLayoutBlock* block);
    void BeginMeasure();
    void EndMeasure();
    int Measure(int from, int to) const;
};
