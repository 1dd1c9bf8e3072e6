#include "ZQXEGLFontTexStore.h"
#include "ZQXEGLImage.h"
#include "ZQXRef.h"

ZQXEGLFontTexStore* ZQXEGLFontTexStore::lpLastInstance = nullptr;

ZQXEGLFontTexStore* GetCurFontStore() {
    return ZQXEGLFontTexStore::lpLastInstance;
}

ZQXEGLFontTexStore::ZQXEGLFontTexStore() {
    lpLastInstance = this;
}

ZQXEGLFontTexStore::~ZQXEGLFontTexStore() {
    if (lpLastInstance == this) lpLastInstance = nullptr;
    iList.lpHead = iList.lpTail = iList.lpNextItem = iList.lpPreItem = nullptr;
    // The table holds the entries; clearing it frees them and their textures.
    iTable.Clear();
    iCount = 0;
}

ZQXEGLImage* ZQXEGLFontTexStore::GetCharTexImg(int ch, int size, int style, int face, ZQXFont* font) {
    ZQXEGLFontTexStub* entry = GetFontStub(ch, size, style, face, font);
    return entry ? entry->lpImage : nullptr;
}

ZQXEGLFontTexStub* ZQXEGLFontTexStore::Find(int ch, int size, int style, int face) {
    ZQXEGLFontTexStub* entry = iTable.Get(ch, size, style, face);
    if (entry && entry != iList.lpHead) {
        iList.Unlink(entry);
        iList.Push(entry);
    }
    return entry;
}

void ZQXEGLFontTexStore::PlaceOnPage(ZQXEGLFontTexStub* entry) {
    int side = 0;
    const unsigned char* texels = ZQXEGLImage::LastGlyphTexels(&side);
    entry->iPageSlot = iPages.Place(entry->iPageSlot, texels, side);
}

ZQXEGLFontTexStub* ZQXEGLFontTexStore::GetFontStub(int ch, int size, int style, int face, ZQXFont* font) {
    ZQXEGLFontTexStub* entry = Find(ch, size, style, face);
    if (entry) return entry;
    if (iCount < iCapacity) {
        entry = new ZQXEGLFontTexStub();
        if (entry->SetChar(font, ch, size, style, face) != 0) {
            entry->Release();
            return nullptr;
        }
        PlaceOnPage(entry);
        iTable.Set(entry);
        iList.Append(entry);
        ++iCount;
        entry->Release(); // the table keeps it
        return entry;
    }
    // Full: the tail entry takes the new key and keeps its texture name.
    entry = iList.lpTail;
    if (!entry) return nullptr;
    // Taking it out of the table may drop its last reference.
    ZQXRef<ZQXEGLFontTexStub> entryHold = zqxProtect(entry);
    iTable.Remove(entry);
    const int rendered = entry->SetChar(font, ch, size, style, face);
    if (rendered == 0) PlaceOnPage(entry);
    iTable.Set(entry); // under the new key, or the old one when nothing rendered
    return rendered == 0 ? entry : nullptr;
}
