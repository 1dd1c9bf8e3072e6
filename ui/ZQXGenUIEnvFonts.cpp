#include "ZQXAppContext.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXCsmFont.h"

// System fonts are cached in 72 slots: 4 style variants x 3 face groups x 6
// size buckets. The first size asked for in a bucket is the one made.
ZQXFont* ZQXGenUIEnv::GetFont(unsigned long face, unsigned long style, int size) {
    if (face >= 16 && face <= 20) {
        ZQXAppContext* context = lpEngine->GetAppContext();
        ZQXAppContext::CustomFont* f = context ? context->Font(static_cast<int>(face) - 16) : nullptr;
        return f ? static_cast<ZQXFont*>(f->lpFont) : nullptr;
    }
    if (face > 20) return nullptr;
    const int group = face == 2 ? 1 : face == 4 ? 2 : 0;
    const int variant = ((style & 2) ? 1 : 0) + ((style & 1) ? 2 : 0);
    int made = size;
    int bucket;
    if (size == 14) {
        bucket = 1;
        made = 12;
    } else if (size <= 10) {
        bucket = 0;
    } else if (size <= 12) {
        bucket = 1;
    } else if (size == 13) {
        bucket = 2;
    } else if (size <= 16) {
        bucket = 3;
    } else if (size <= 18) {
        bucket = 4;
    } else {
        bucket = 5;
    }
    ZQXFont*& slot = lpFonts[variant * 3 + group + bucket * 12];
    if (!slot) slot = ZQXFont::CreateFont(face, style, made);
    return slot;
}

// A font name is appended to the resource folder's "fonts" prefix as it is
// ("/" reaches a sub-folder); a name that could climb out of the resource
// folder or cut the path short is refused.
static bool SafeFontName(const ZQXString& name) {
    const int n = name.Len();
    const unsigned short* u = *name;
    int segment = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && (u[i] == 0 || u[i] == '\\')) return false;
        if (i == n || u[i] == '/') {
            if (i - segment == 2 && u[segment] == '.' && u[segment + 1] == '.') return false;
            segment = i + 1;
        }
    }
    return true;
}

int ZQXGenUIEnv::LoadCutomFont(int slot, const ZQXString& name, int firstChar, unsigned long face,
                               unsigned long style, int size) {
    // The fonts are the application's (its context's): a guest's start
    // empty, come from its own partition's fonts folder and end with it.
    ZQXAppContext* context = lpEngine->GetAppContext();
    if (!context || slot < 0 || slot >= kCustomFonts || !SafeFontName(name)) return -1;
    ZQXString path;
    if (context->IsGuest()) {
        path = context->GuestFolder("fonts");
        if (path.Len() == 0) return -1;
        path *= name + ZQX_T(".png");
    } else {
        path = lpEngine->GetResPath();
        path += ZQX_T("fonts");
        path += name;
        path += ZQX_T(".png");
    }
    context->SetFont(slot, ZQXString(), nullptr);
    ZQXCsmFont* font = ZQXCsmFont::Create(GetFont(face, style, size));
    font->LoadFont(path, firstChar);
    context->SetFont(slot, name, font);
    return 0;
}

ZQXString* ZQXGenUIEnv::GetCutomFont(int slot) {
    ZQXAppContext* context = lpEngine->GetAppContext();
    ZQXAppContext::CustomFont* f = context ? context->Font(slot) : nullptr;
    if (!f || !f->lpFont) return nullptr;
    return &f->sName;
}
