#pragma once
#include "ZQXArrays.h"
#include "ZQXEGLFontTexTable.h"
#include "ZQXEGLGlyphPages.h"
#include "ZQXVector.h"

class ZQXEGLImage;
class ZQXFont;

// One glyph-cache entry: the key (character, size, style, face), the glyph
// texture and the glyph's size when it was rendered.
class ZQXEGLFontTexStubCore : public ZQXObject {
public:
    int iChar = 0; // a UTF-16 unit
    int iSize = 0;
    int iStyle = 0;
    int iFace = 0;
    ZQXEGLImage* lpImage = nullptr; // one reference
    int iWidth = 0;
    int iHeight = 0;
    int iPageSlot = -1; // the glyph's cell on the store's glyph pages, -1 none

    ~ZQXEGLFontTexStubCore() override;

    void Free() override; // clears the key and releases the image
    void Releasei() override { delete this; }
    uint32_t HashCode() const override { return (uint32_t(iSize) << 16) | uint32_t(iChar); }
    int Equals(const ZQXObject& other) const override; // the same key

    // Renders the key into this entry with the first font of the fallback
    // walk that serves ch: a system font draws it into the entry's image
    // (made on first use), a bitmap font uploads its strip glyph into it.
    // The texture name of an existing image is kept, since 3D text holds
    // it. -1, with the entry unchanged, when no font of the walk serves ch.
    int SetChar(ZQXFont* font, int ch, int size, int style, int face);
};

// An entry linked into the cache's recency list.
class ZQXEGLFontTexStub : public ZQXTLink<ZQXEGLFontTexStubCore> {
public:
    ZQXEGLFontTexStub() = default;
    ~ZQXEGLFontTexStub() override;
};

// The glyph-texture cache of a canvas: (character, size, style, face) to a
// glyph texture, rendered on the first look-up. Hits move their entry to
// the head of the recency list; new entries join at the tail. Once the
// capacity is reached, each new key is rendered into the tail entry, whose
// texture name is reused. Every glyph rendered is also copied onto the
// store's glyph pages, from which the canvas draws runs of text. Engine
// thread only.
class ZQXEGLFontTexStore {
public:
    static constexpr int kCapacity = 256;

    int iCount = 0;
    int iCapacity = kCapacity;
    ZQXEGLFontTexTable iTable; // key -> entry
    ZQXTLinkList<ZQXEGLFontTexStub> iList;
    ZQXEGLGlyphPages iPages;

    ZQXEGLFontTexStore();
    ~ZQXEGLFontTexStore();
    ZQXEGLFontTexStore(const ZQXEGLFontTexStore&) = delete;
    ZQXEGLFontTexStore& operator=(const ZQXEGLFontTexStore&) = delete;

    // The glyph image for the key, from the cache or newly rendered; null
    // when no font serves the character (nothing is cached then).
    ZQXEGLImage* GetCharTexImg(int ch, int size, int style, int face, ZQXFont* font);
    // The same look-up, returning the entry. An entry may be re-rendered for
    // another key once it has been evicted.
    ZQXEGLFontTexStub* GetFontStub(int ch, int size, int style, int face, ZQXFont* font);
    // The entry of a key already cached (moved to the head of the recency
    // list), else null; never renders, so never re-renders another entry.
    ZQXEGLFontTexStub* Find(int ch, int size, int style, int face);

    // The most recently constructed store still alive.
    static ZQXEGLFontTexStore* lpLastInstance;

private:
    // Copies the glyph entry just rendered onto the glyph pages.
    void PlaceOnPage(ZQXEGLFontTexStub* entry);
};

// The most recently constructed glyph store still alive, or null.
ZQXEGLFontTexStore* GetCurFontStore();
