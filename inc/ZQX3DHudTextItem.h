#pragma once
#include <cstdint>

#include "ZQX3DFontLib.h"
#include "ZQX3DHudItem.h"
#include "ZQXArrays.h"

class ZQXGLBatch;

// One run of HUD text with its own colour and font.
struct ZQX3DTextSeg {
    ZQXString sText;
    uint32_t dwColor = 0; // ARGB
    int iFontSize = 0;
    int iStyle = 0;
    int iFace = 0; // 1 system, 2 monospace
};

// One measured piece of a segment that lies on one visual line.
struct ZQX3DTextLine {
    int iSeg = 0;   // segment index
    int iStart = 0; // first character in the segment's text
    int iCount = 0;
    int iW = 0;     // pixels, the widths of the characters it draws
    int iH = 0;     // pixels, its tallest glyph
    int iEnd = 0;   // kEndNone, kEndWrap or kEndFeed
};

// One visual line: its pieces in order and their size.
struct ZQX3DTextLineGp {
    ZQXTArray<int> iLines; // indices of ZQX3DTextLine records
    int iW = 0;
    int iH = 0;
    int iEnd = 0; // the closing piece's mark; 0 for a last line no mark closed
};

// HUD text drawn with glyph textures of the 3D font library: one colour and
// font, wrapping at the box width, alignment in the box, line and paragraph
// spacing, and a typewriter read-out that calls "onReadDone" when done.
// Factory type "text", script class "ZQXHudTextItem"; base of the text score.
class ZQX3DHudTextItem : public ZQX3DHudItem {
public:
    enum { kEndNone = 0, kEndWrap = 1, kEndFeed = 2 };

    ZQX3DFontLib* lpFontLib; // the 3D environment's, not owned
    ZQX3DFontStub iFont;     // the one glyph query, reused
    // Drawing state of one Paint (16.16).
    int iLineH = 0, iLineW = 0, iCursorX = 0, iCursorY = 0;
    int iDrawn = 0; // characters drawn so far in this Paint
    ZQXGLBatch* lpGlyphBatch = nullptr; // the HUD pass's batch this Paint queues glyphs on, or null
    bool bStarved = false; // the batch had no memory for this Paint's next glyph: the rest is not drawn
    int iJSONText = 0;
    ZQXString sTextForm; // the text as a script array literal
    int iW = 0, iH = 0;  // box (and wrap) width and height, 16.16
    int iWrap = 0;       // non-zero: wrap at iW
    uint32_t dwColor = 0; // ARGB
    int iFontSize = 12;
    int iStyle = 0;
    int iFace = 1;
    int iLSpace = 2, iPSpace = 3; // pixels
    ZQXTCArray<ZQX3DTextSeg> iSegs;
    ZQXTCArray<ZQX3DTextLine> iLines;
    ZQXTCArray<ZQX3DTextLineGp> iLineGps;
    int iAlignH = 0, iAlignV = 0; // 0 start, 1 centre, 2 end
    int iTextW = 0, iTextH = 0;   // pixels
    int iCharNum = 0;             // every unit of every segment
    int iReading = 0;
    int iReadPos = 0;        // 16.16 characters
    int iReadSpeed = 65536;  // 16.16 characters per frame
    int64_t iMeasureX = 0;   // 16.16 cursor while measuring

    static ZQX3DHudTextItem* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudTextItem(ZQXUI3DLayer* layer);
    ~ZQX3DHudTextItem() override;

    // One segment of text in the current colour and font; lays out. 0.
    virtual int SetText(const ZQXString& text);
    // Rich text: an array of segment objects (or one), each {text, color_r,
    // color_g, color_b, color_a, font_size} with the item's colour and font
    // size for keys it lacks; line feeds break lines as in plain text. Lays
    // out; 0, or -1 (logged, the text kept) for anything else or too much.
    virtual int SetTextEx(JSObject* obj); // ZQX3DHudTextEx.cpp
    virtual int IsJSONText() { return iJSONText; }
    virtual ZQXString GetText() { return sTextForm; }
    virtual int SetShadow(int, int, int) { return 0; }
    virtual int GetW() { return iW; }
    virtual int SetW(int w); // lays out
    virtual int GetH() { return iH; }
    virtual int SetH(int h);
    // Colour of the item and of its first segment; lays out. 0.
    virtual int SetColor(int r, int g, int b, int a);
    virtual int GetColor(int* rgba);
    virtual int SetFace(const ZQXString&) { return 0; }
    virtual ZQXString GetFace();
    virtual int SetStyle(const ZQXString&) { return 0; }
    virtual ZQXString GetStyle() { return ZQXString(); }
    // Applies from the next SetText. 0.
    virtual int SetFontSize(int size);
    virtual int GetFontSize() { return iFontSize; }
    virtual int SetWrap(int wrap); // 1 or 0; lays out when the flag changes
    virtual int IsWrap() { return iWrap; } // as stored: a description's value is raw 16.16
    virtual int SetAlignV(int v); // clamped to 0..2
    virtual int GetAlignV() { return iAlignV; }
    virtual int SetAlignH(int v);
    virtual int GetAlignH() { return iAlignH; }
    virtual int StartRead();
    virtual int IsReading() { return iReading; }
    virtual int ReadOut(); // the whole text at once, no "onReadDone"
    virtual int GetReadSpeed() { return iReadSpeed; }
    virtual int SetReadSpeed(int speed);
    virtual int GetTextW() { return iTextW; }
    virtual int GetTextH() { return iTextH; }

    // Layout: segments to pieces and visual lines (ZQX3DHudTextLayout.cpp).
    void GenLines();
    void GenSeg(ZQX3DTextSeg& seg, int index);

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override;
    int Paint() override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

    // The text form of plain text: [{text:"..."}] with \ " ' line feed and
    // tab escaped.
    static ZQXString TextForm(const ZQXString& text);
    static ZQXString SegmentForm(const ZQXString& text); // {text:"..."}

protected:
    // The read-out step of Update.
    void StepRead();

private:
    bool QueueGlyph(const int* vtx);
    // Texture coordinates on, normals and colours off, for direct draws.
    void ArrayState();
    void ClearLayout();
    void DrawOneChar(int c);
    void AddGlyph(ZQX3DTextLine& piece); // the queried glyph's width and height
    int NewPiece(int seg, int start, int n);
};
