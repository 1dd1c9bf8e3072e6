#include "ZQX3DEnv.h"
#include "ZQX3DFontLib.h"
#include "ZQXEGLFontTexStore.h"
#include "ZQXEGLImage.h"
#include "ZQXFont.h"
#include "ZQXGLBatch.h"
#include "ZQXGenUIEnv.h"

ZQX3DFontLib* ZQX3DFontLib::Create(ZQX3DEnv* env) {
    return new ZQX3DFontLibiPhone(env);
}

ZQX3DFontLibiPhone::ZQX3DFontLibiPhone(ZQX3DEnv* env) : lpEnv(env), lpUIEnv(env ? env->lpUIEnv : nullptr) {}

int ZQX3DFontLibiPhone::InitLib(int) {
    return 0;
}

int ZQX3DFontLibiPhone::GetFontTex(ZQX3DFontStub& stub) {
    auto* ui = dynamic_cast<ZQXGenUIEnv*>(lpUIEnv);
    ZQXFont* font = ui ? ui->GetFont(static_cast<unsigned long>(stub.iFace), static_cast<unsigned long>(stub.iStyle),
                                     stub.iSize)
                       : nullptr;
    if (!font) return -1;
    const int ch = stub.iChar & 0xFFFF;
    lpFontStore = GetCurFontStore();
    stub.iTexParamA = 0;
    stub.iTexParamB = 0xFFFF;
    // Rendering a glyph may re-render the texture (and page cell) of one
    // that HUD text has queued: those draw first.
    if (lpFontStore && !lpFontStore->Find(ch, stub.iSize, stub.iStyle, stub.iFace)) ZQXGLBatch::FlushPending();
    if (ZQXEGLFontTexStub* entry =
            lpFontStore ? lpFontStore->GetFontStub(ch, stub.iSize, stub.iStyle, stub.iFace, font) : nullptr) {
        // An image without a texture has the name kNoTexture, which is -1.
        stub.iTexture = entry->lpImage ? static_cast<int>(entry->lpImage->iTexName) : -1;
        stub.iWidth = entry->iWidth;
        stub.iHeight = entry->iHeight;
        // The glyph's share of its texture, top row first: width / 32 and
        // -height / 32 for the usual 32-texel glyph texture, less for the
        // larger textures of large sizes (the whole side would show empty
        // texels and squeeze the glyph).
        const int wShift = entry->lpImage ? entry->lpImage->iTexWidthShift : 5;
        const int hShift = entry->lpImage ? entry->lpImage->iTexHeightShift : 5;
        stub.iQuadW = static_cast<int>((int64_t(entry->iWidth) << 16) >> wShift);
        stub.iQuadH = -static_cast<int>((int64_t(entry->iHeight) << 16) >> hShift);
        return 0;
    }
    int width = 0, height = 0;
    font->GetCharSize(static_cast<unsigned short>(ch), &width, &height);
    stub.iTexture = -1;
    stub.iWidth = width;
    stub.iHeight = height;
    stub.iQuadW = static_cast<int>(width * 0.03125 * 65536.0);
    stub.iQuadH = static_cast<int>(height * 0.03125 * 65536.0);
    return 0;
}

namespace {

// A coordinate of the glyph's own texture (16.16, side texels) on its page
// cell starting at texel first, rounded to the nearest 16.16 step.
int OnPage(int first, int side, int coordinate) {
    const int64_t n = (int64_t(first) << 16) + int64_t(coordinate) * side;
    const int64_t page = ZQXEGLGlyphPages::kSide;
    return int(n >= 0 ? (n + page / 2) / page : -((-n + page / 2) / page));
}

} // namespace

bool ZQX3DFontLibiPhone::GetGlyphPage(const ZQX3DFontStub& stub, ZQX3DGlyphPage& out) {
    if (!lpFontStore || stub.iTexture < 0) return false;
    const ZQXEGLFontTexStub* entry = lpFontStore->Find(stub.iChar & 0xFFFF, stub.iSize, stub.iStyle, stub.iFace);
    ZQXEGLGlyphPages::Cell cell;
    if (!entry || !entry->lpImage || !lpFontStore->iPages.Locate(entry->iPageSlot, &cell)) return false;
    const int shift = entry->lpImage->iTexWidthShift;
    // The cell holds the glyph's texture texel for texel.
    if (shift != entry->lpImage->iTexHeightShift || cell.iSide != 1 << shift) return false;
    out.iTexture = cell.iTexture;
    out.iU = OnPage(cell.iX, cell.iSide, stub.iTexParamA);
    out.iV = OnPage(cell.iY, cell.iSide, stub.iTexParamB);
    out.iDU = OnPage(cell.iX, cell.iSide, stub.iTexParamA + stub.iQuadW) - out.iU;
    out.iDV = OnPage(cell.iY, cell.iSide, stub.iTexParamB + stub.iQuadH) - out.iV;
    return true;
}
