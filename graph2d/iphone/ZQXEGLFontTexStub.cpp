/*
 * Supplies one cached character's texture and records the key it was made for. SetChar walks from
 * the requested font along the bitmap fallbacks until a font yields the pixels, then stores size
 * and key together, so a call that returns -1 leaves the old key standing. An image already held
 * is drawn into again rather than replaced, and Free gives it up.
 */
#include "ZQXEGLFontTexStore.h"
#include "ZQXEGLImage.h"
#include "ZQXFontiPhone.h"
#include "ZQXCsmFont.h"

namespace {

// Bitmap fonts fall back to other fonts; a chain longer than this is taken
// for a loop.
constexpr int kMaxFallbacks = 16;

} // namespace

ZQXEGLFontTexStubCore::~ZQXEGLFontTexStubCore() {
    ZQXEGLFontTexStubCore::Free();
}

void ZQXEGLFontTexStubCore::Free() {
    iChar = iSize = iStyle = iFace = 0;
    iWidth = iHeight = 0;
    if (lpImage) {
        // The field is emptied before the release, so nothing reached from Release can find the
        // old image here.
        ZQXEGLImage* image = lpImage;
        lpImage = nullptr;
        image->Release();
    }
}

int ZQXEGLFontTexStubCore::Equals(const ZQXObject& other) const {
    auto* o = dynamic_cast<const ZQXEGLFontTexStubCore*>(&other);
    return o && o->iChar == iChar && o->iSize == iSize && o->iStyle == iStyle && o->iFace == iFace;
}

int ZQXEGLFontTexStubCore::SetChar(ZQXFont* font, int ch, int size, int style, int face) {
    ZQXFont* f = font;
    for (int hop = 0;; ++hop) {
        // Hops 0 to 16 pass, so the requested font and up to 16 fallbacks are tried.
        if (!f || hop > kMaxFallbacks) return -1;
        if (!f->IsCustom()) {
            auto* system = dynamic_cast<ZQXFontiPhone*>(f);
            if (!system) return -1;
            if (!lpImage) lpImage = ZQXEGLImage::Create();
            if (!lpImage) return -1;
            lpImage->InitCharTexWithFont(ch, system->lpFont, size);
            break;
        }
        auto* bitmap = dynamic_cast<ZQXCsmFont*>(f);
        if (!bitmap) return -1;
        if (bitmap->HasChar(ch)) {
            // An existing image keeps its texture name: 3D text holds it.
            if (lpImage) {
                if (bitmap->FillCharEGLImage(ch, lpImage) != 0) return -1;
            } else if (!(lpImage = bitmap->GetCharEGLImage(ch))) {
                return -1;
            }
            break;
        }
        f = bitmap->lpFallback;
    }
    // Reached only through a break above, where lpImage is set.
    iWidth = lpImage->Width();
    iHeight = lpImage->Height();
    iChar = ch;
    iSize = size;
    iStyle = style;
    iFace = face;
    return 0;
}

ZQXEGLFontTexStub::~ZQXEGLFontTexStub() = default;
