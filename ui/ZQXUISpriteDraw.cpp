#include "ZQXFxOps.h"
#include "ZQXCanvas.h"
#include "ZQXGenUIEnv.h"
#include "ZQXImage.h"
#include "ZQXUISprite.h"

bool ZQXUISprite::Entry(int j, int& out) const {
    if (j < 0 || j >= iProgram.Num()) return false;
    out = iProgram[j];
    return true;
}

int ZQXUISprite::DrawSprite(ZQXCanvas* canvas, int index, int x, int y, ZQXPoint size, int, int rotate, int) {
    if (!lpResStub || !canvas) return 0;
    // Marks are as large as a frame; a sprite that does not know its frame
    // size yet gets a 30 x 30 mark.
    const bool noFrame = iFrameW == 0 || iFrameH == 0;
    const int mw = noFrame ? 30 : iFrameW, mh = noFrame ? 30 : iFrameH;
    if (lpResStub->iState == ZQXResStub::STATE_LOADING) return lpUIEnv->DrawDownloadMark(canvas, x, y, mw, mh);
    if (lpResStub->iState == ZQXResStub::STATE_FAILED) return lpUIEnv->DrawErrorMark(canvas, x, y, mw, mh);
    ZQXObject* res = lpResStub->lpRes;
    int entry = 0;
    static const ZQXString kImage("ZQXImage"); // made once, not at every paint
    if (!res || !res->InstanceOf(kImage) || !Entry(index, entry) || entry < 0) return 0;
    ZQXImage* image = static_cast<ZQXImage*>(res);
    const int f = FrameOf(entry), t = TransformOf(entry);
    const ZQXPoint off = iOffsets.Num() ? (index < iOffsets.Num() ? iOffsets[index] : ZQXPoint()) : ZQXPoint();
    // Page-given frame sizes, hot spots and offsets: sums wrap as places do.
    int dx;
    if (t == 4)
        dx = ZQXFx::Sum(x, -int64_t(iFrameW), iHotX, -int64_t(off.x));
    else
        dx = lpUIEnv->GetMirror() ? ZQXFx::Sum(x, iHotX, off.x) : ZQXFx::Sum(x, -int64_t(iHotX), off.x);
    const int dy = ZQXFx::Sum(y, -int64_t(iHotY), off.y);
    const int sx = ZQXFx::Mul(f, iFrameW);
    if (rotate)
        return canvas->DrawImageRot(image, x, y, size.w, size.h, sx, 0, iFrameW, iFrameH, iHotX, iHotY, rotate);
    if (size.w == iFrameW && size.h == iFrameH)
        return canvas->DrawImage(image, dx, dy, size.w, size.h, sx, 0, static_cast<unsigned long>(t));
    return canvas->DrawImage(image, dx, dy, size.w, size.h, sx, 0, iFrameW, iFrameH, 0);
}
