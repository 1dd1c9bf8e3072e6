#include "ZQX3DHudTextItem.h"

#include <GLES/gl.h>

#include <climits>
#include <cstdint>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DHudIconItem.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXJSHelper.h"
#include "ZQXJSTextCap.h"
#include "ZQXTextCap.h"

namespace {

// Glyphs farther than this from the item's origin are off any screen, and
// their corners would leave 16.16 fixed point (a long text's lines reach
// past 32,767 pixels): they are not drawn, nor is the cursor moved on.
constexpr int kFarthest = 16384 << 16;

// Pixels as 16.16, held to the 32-bit range: a long text's line or block
// is wider or taller than 32,767 pixels.
int PixelsToFixed(int px) {
    const int64_t fixed = int64_t(px) * 65536;
    return fixed > INT_MAX ? INT_MAX : fixed < INT_MIN ? INT_MIN : int(fixed);
}

// Free space of extent - used before (1) or after (2) the content.
int AlignOffset(int align, int extent, int used) {
    const int64_t free = int64_t(extent) - used;
    const int64_t offset = align == 1 ? free / 2 : align == 2 ? free : 0;
    return offset > INT_MAX ? INT_MAX : offset < INT_MIN ? INT_MIN : int(offset);
}

} // namespace

ZQX3DHudTextItem* ZQX3DHudTextItem::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudTextItem(layer);
}

ZQX3DHudTextItem::ZQX3DHudTextItem(ZQXUI3DLayer* layer)
    : ZQX3DHudItem(layer), lpFontLib(lpEnv ? lpEnv->lpFontLib : nullptr) {}

ZQX3DHudTextItem::~ZQX3DHudTextItem() = default;

void ZQX3DHudTextItem::Free() {
    iSegs.Free();
    ClearLayout();
    sTextForm.Empty();
    ZQX3DHudItem::Free();
}

ZQXString ZQX3DHudTextItem::SegmentForm(const ZQXString& text) {
    static const char* const kEscapes[][2] = {
        {"\\", "\\\\"}, {"\"", "\\\""}, {"'", "\\'"}, {"\n", "\\n"}, {"\t", "\\t"}};
    ZQXString escaped = text;
    for (const auto& e : kEscapes) escaped = escaped.Replace(ZQXString(e[0]), ZQXString(e[1]));
    return ZQXString("{text:\"") + escaped + ZQXString("\"}");
}

ZQXString ZQX3DHudTextItem::TextForm(const ZQXString& text) {
    return ZQXString("[") + SegmentForm(text) + ZQXString("]");
}

int ZQX3DHudTextItem::SetText(const ZQXString& text) {
    const ZQXString kept = ZQXTextCap::Capped(text, "text"); // text may be a segment's, which goes now
    iJSONText = 0;
    iSegs.Free();
    ZQX3DTextSeg& seg = iSegs[iSegs.Add(1)];
    seg.sText = kept;
    seg.dwColor = dwColor;
    seg.iFontSize = iFontSize;
    seg.iStyle = iStyle;
    seg.iFace = iFace;
    sTextForm = TextForm(kept);
    GenLines();
    return 0;
}

int ZQX3DHudTextItem::SetW(int w) {
    iW = w;
    GenLines();
    return 0;
}

int ZQX3DHudTextItem::SetH(int h) {
    iH = h;
    return 0;
}

int ZQX3DHudTextItem::SetColor(int r, int g, int b, int a) {
    const int c[4] = {r, g, b, a};
    dwColor = zqxHudPackARGBClamped(c);
    if (iSegs.Num() > 0) iSegs[0].dwColor = dwColor;
    GenLines();
    return 0;
}

int ZQX3DHudTextItem::GetColor(int* rgba) {
    rgba[0] = int((dwColor >> 16) & 0xFF);
    rgba[1] = int((dwColor >> 8) & 0xFF);
    rgba[2] = int(dwColor & 0xFF);
    rgba[3] = int(dwColor >> 24);
    return 0;
}

ZQXString ZQX3DHudTextItem::GetFace() {
    return ZQXString(iFace == 2 ? "monospace" : "system");
}

int ZQX3DHudTextItem::SetFontSize(int size) {
    iFontSize = size;
    return 0;
}

int ZQX3DHudTextItem::SetWrap(int wrap) {
    // A description stores its raw 16.16 value (1 is 65536): setting 1 over
    // it is a change.
    const int flag = wrap ? 1 : 0;
    if (flag == iWrap) return 0;
    iWrap = flag;
    GenLines();
    return 0;
}

int ZQX3DHudTextItem::SetAlignV(int v) {
    iAlignV = ZQXFx::Clamp(v, 0, 2);
    return 0;
}

int ZQX3DHudTextItem::SetAlignH(int v) {
    iAlignH = ZQXFx::Clamp(v, 0, 2);
    return 0;
}

int ZQX3DHudTextItem::StartRead() {
    iReading = 1;
    iReadPos = 0;
    return 0;
}

int ZQX3DHudTextItem::ReadOut() {
    iReading = 0;
    return 0;
}

int ZQX3DHudTextItem::SetReadSpeed(int speed) {
    iReadSpeed = speed;
    return 0;
}

// ---- Description ----

int ZQX3DHudTextItem::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxGetFixedProperty(cx, obj, ZQXString("w"), iW);
    zqxGetFixedProperty(cx, obj, ZQXString("h"), iH);
    dwColor = ZQX3DHudIconItem::ReadColour(cx, obj);
    zqxGetFixedProperty(cx, obj, ZQXString("wrap"), iWrap); // raw: 1 is stored as 65536
    zqxGetInt32Property(cx, obj, ZQXString("l_space"), iLSpace);
    zqxGetInt32Property(cx, obj, ZQXString("p_space"), iPSpace);
    zqxGetInt32Property(cx, obj, ZQXString("font_size"), iFontSize);
    zqxGetInt32Property(cx, obj, ZQXString("align_h"), iAlignH); // unclamped: 5 aligns as 0
    zqxGetInt32Property(cx, obj, ZQXString("align_v"), iAlignV);
    ZQXString text;
    const bool hasText = zqxGetCappedProperty(cx, obj, "text", text) == 0;
    static const char* const kConsumed[] = {"l_space", "p_space", "align_h", "align_v", "font_size", "text",
                                            "h",       "w",       "color_r", "color_g", "color_b",  "color_a"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    if (hasText) SetText(text);
    return 0;
}

// ---- Update and read-out ----

void ZQX3DHudTextItem::StepRead() {
    if (!iReading) return;
    const int64_t pos = int64_t(iReadPos) + iReadSpeed;
    iReadPos = pos > INT_MAX ? INT_MAX : pos < 0 ? 0 : int(pos);
    if ((iReadPos >> 16) < iCharNum) return;
    iReading = 0;
    CallHandler("onReadDone", iDisplay);
}

int ZQX3DHudTextItem::Update() {
    UpdateAni();
    StepRead();
    return UpdateChildren();
}

// ---- Drawing ----

// Queues the glyph just asked for on the HUD pass's batch, from its glyph
// page when it has one, in the colour GL has; false when it is drawn
// directly (no batch, or the batch refuses the transform: then the rest of
// this Paint draws directly too, in the arrays' state it needs).
bool ZQX3DHudTextItem::QueueGlyph(const int* vtx) {
    if (!lpGlyphBatch) return false;
    ZQX3DGlyphPage page;
    if (!lpFontLib->GetGlyphPage(iFont, page)) {
        page.iTexture = unsigned(iFont.iTexture);
        page.iU = iFont.iTexParamA;
        page.iV = iFont.iTexParamB;
        page.iDU = iFont.iQuadW;
        page.iDV = iFont.iQuadH;
    }
    const int u = page.iU, v = page.iV, u1 = u + page.iDU, v1 = v + page.iDV;
    const int tex[8] = {u, v, u1, v, u1, v1, u, v1};
    if (lpGlyphBatch->Quad({page.iTexture, nullptr, -1}, vtx, tex, ZQXGL::CurrentColour())) return true;
    // Drawn one by one, thousands of texts a page made would hold the
    // frame and the driver's memory instead.
    if (lpGlyphBatch->Refused()) return bStarved = true;
    lpGlyphBatch = nullptr;
    ArrayState();
    return false;
}

void ZQX3DHudTextItem::ArrayState() {
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
}

void ZQX3DHudTextItem::DrawOneChar(int c) {
    if (c == 10 || !lpFontLib) return; // a line feed draws nothing
    if (iCursorX > kFarthest || iCursorY > kFarthest) return;
    iFont.iChar = c;
    if (lpFontLib->GetFontTex(iFont) != 0) return;
    if (iReading && iDrawn > (iReadPos >> 16)) return;
    const int w = iFont.iWidth << 16, h = iFont.iHeight << 16;
    // A glyph the cache could not render has a measure but no texture: it
    // takes its room and draws nothing.
    if (iFont.iTexture >= 0) {
        const int x = iCursorX, y = iCursorY;
        const int vtx[12] = {x, y, 0, x + w, y, 0, x + w, y + h, 0, x, y + h, 0};
        if (!QueueGlyph(vtx)) {
            const int u = iFont.iTexParamA, v = iFont.iTexParamB, du = iFont.iQuadW, dv = iFont.iQuadH;
            const int tex[8] = {u, v, u + du, v, u + du, v + dv, u, v + dv};
            lpEnv->SetTexture(1, unsigned(iFont.iTexture));
            ZQXGL::VertexPointer(3, GL_FIXED, 0, vtx);
            ZQXGL::TexCoordPointer(2, GL_FIXED, 0, tex);
            ZQXGL::DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
    }
    iCursorX += w;
    iLineW += w;
    if (h > iLineH) iLineH = h;
    ++iDrawn;
}

int ZQX3DHudTextItem::Paint() {
    if (iLineGps.Num() == 0 || !lpEnv) return 0;
    lpEnv->SetRenderStyle(8, 0);
    lpGlyphBatch = lpFontLib ? ZQXGLBatch::For(lpEnv) : nullptr;
    if (!lpGlyphBatch) ArrayState();
    iCursorX = iCursorY = iLineW = iLineH = iDrawn = 0;
    bStarved = false;
    ZQXGL::PushMatrix();
    const int x0 = zqxHudOrigin(iAnchorH, iW);
    const int y0 = zqxHudOrigin(iAnchorV, iH) + AlignOffset(iAlignV, iH, PixelsToFixed(iTextH));
    ZQXGL::Translatex(x0, y0, 0);
    // The item's alpha (not a segment's) under the fades being drawn.
    const int alpha = zqxHudAlpha(dwColor, lpEnv->iHudAlpha);
    for (int g = 0; g < iLineGps.Num() && iCursorY <= kFarthest && !bStarved; ++g) {
        const ZQX3DTextLineGp& gp = iLineGps[g];
        ZQXGL::PushMatrix();
        ZQXGL::Translatex(AlignOffset(iAlignH, iW, PixelsToFixed(gp.iW)), 0, 0);
        for (int k = 0; k < gp.iLines.Num(); ++k) {
            const ZQX3DTextLine& piece = iLines[gp.iLines[k]];
            const ZQX3DTextSeg& seg = iSegs[piece.iSeg];
            zqxHudColour(seg.dwColor, alpha);
            iFont.iSize = seg.iFontSize;
            iFont.iStyle = seg.iStyle;
            iFont.iFace = seg.iFace;
            const unsigned short* text = *seg.sText;
            for (int i = piece.iStart; i < piece.iStart + piece.iCount && !bStarved; ++i)
                DrawOneChar(text[i]);
        }
        if (gp.iEnd == kEndWrap || gp.iEnd == kEndFeed) {
            iCursorX = 0;
            iCursorY += iLineH + PixelsToFixed(iLSpace + (gp.iEnd == kEndFeed ? iPSpace : 0));
        }
        iLineW = iLineH = 0;
        ZQXGL::PopMatrix();
    }
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    ZQXGL::PopMatrix();
    lpEnv->SetRenderStyle(9, 0);
    lpGlyphBatch = nullptr;
    return 0;
}
