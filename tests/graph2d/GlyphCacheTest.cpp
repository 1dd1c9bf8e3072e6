// The glyph-texture cache: hits, misses, recency order, eviction from the
// 257th key on, and re-rendering into evicted entries.
#include "GLSurface.h"
#include "StripFixtures.h"
#include "ZQXCsmFont.h"

namespace {

class GlyphCache : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = OpenHeadlessWindow(16, 16, &error);
        ASSERT_TRUE(window_) << error;
        font_.reset(ZQXFont::CreateFont(0, 0, 10));
        store_ = std::make_unique<ZQXEGLFontTexStore>();
    }
    void TearDown() override {
        store_.reset();
        font_.reset();
        window_.reset();
    }

    ZQXEGLFontTexStub* Look(int ch, int size = 10, int style = 0, int face = 0) {
        return store_->GetFontStub(ch, size, style, face, font_.get());
    }
    // Characters of the recency list, head first.
    std::string Order() {
        std::string out;
        for (ZQXEGLFontTexStub* e = store_->iList.lpHead; e; e = ZQXTLinkList<ZQXEGLFontTexStub>::NextOf(e))
            out += char(e->iChar);
        return out;
    }

    std::unique_ptr<PlatformWindow> window_;
    Ref<ZQXFont> font_;
    std::unique_ptr<ZQXEGLFontTexStore> store_;
};

TEST_F(GlyphCache, ASecondLookUpIsAHitOnTheSameImage) {
    ZQXEGLImage* first = store_->GetCharTexImg('a', 10, 0, 0, font_.get());
    ASSERT_NE(first, nullptr);
    const GLuint name = first->iTexName;
    EXPECT_EQ(store_->GetCharTexImg('a', 10, 0, 0, font_.get()), first);
    EXPECT_EQ(first->iTexName, name);
    EXPECT_EQ(store_->iCount, 1);
    EXPECT_EQ(store_->iTable.iItemNum, 1);
}

TEST_F(GlyphCache, EntriesRecordTheKeyAndTheGlyphSize) {
    ZQXEGLFontTexStub* entry = Look('W');
    ASSERT_NE(entry, nullptr);
    ZQXPoint size;
    font_->GetCharSize('W', &size);
    EXPECT_EQ(entry->iChar, 'W');
    EXPECT_EQ(entry->iSize, 10);
    EXPECT_EQ(entry->iWidth, size.x);
    EXPECT_EQ(entry->iHeight, size.y);
    EXPECT_EQ(entry->lpImage->Width(), size.x);
    EXPECT_EQ(entry->HashCode(), (10u << 16) | 'W');
}

TEST_F(GlyphCache, SizeStyleAndFaceMakeSeparateEntries) {
    ZQXEGLFontTexStub* plain = Look('a');
    EXPECT_NE(Look('a', 11), plain);
    EXPECT_NE(Look('a', 10, 1), plain);
    EXPECT_NE(Look('a', 10, 0, 2), plain);
    EXPECT_EQ(store_->iCount, 4);
    EXPECT_EQ(Look('a'), plain);
}

// New entries join at the tail; a hit moves its entry to the head.
TEST_F(GlyphCache, HitsMoveToTheHeadAndNewKeysJoinTheTail) {
    Look('a');
    Look('b');
    Look('c');
    EXPECT_EQ(Order(), "abc");
    Look('b');
    EXPECT_EQ(Order(), "bac");
    Look('c'); // a hit on the tail makes its predecessor the tail
    EXPECT_EQ(Order(), "cba");
    EXPECT_EQ(char(store_->iList.lpTail->iChar), 'a');
}

// The 257th key is rendered into the tail entry, which keeps its place and
// its texture name; the evicted key is gone from the table.
TEST_F(GlyphCache, FromThe257thKeyTheTailEntryIsRenderedAgain) {
    for (int i = 0; i < 256; ++i)
        ASSERT_NE(Look(0x100 + i), nullptr);
    EXPECT_EQ(store_->iCount, 256);
    ZQXEGLFontTexStub* tail = store_->iList.lpTail;
    EXPECT_EQ(tail->iChar, 0x100 + 255);
    const ZQXEGLImage* image = tail->lpImage;
    const GLuint name = image->iTexName;

    ZQXEGLFontTexStub* entry = Look('Q');
    EXPECT_EQ(entry, tail);
    EXPECT_EQ(entry->iChar, 'Q');
    EXPECT_EQ(entry->lpImage, image);
    EXPECT_EQ(entry->lpImage->iTexName, name);
    EXPECT_EQ(store_->iList.lpTail, entry);
    EXPECT_EQ(store_->iCount, 256);
    EXPECT_EQ(store_->iTable.iItemNum, 256);
    EXPECT_EQ(store_->iTable.Get(0x100 + 255, 10, 0, 0), nullptr);
    EXPECT_EQ(store_->iList.lpHead->iChar, 0x100) << "the others stay";
}

TEST_F(GlyphCache, ACharacterNoFontServesIsNotCached) {
    TempDir dir;
    Ref<ZQXCsmFont> bitmap(ZQXCsmFont::Create(nullptr));
    ASSERT_EQ(bitmap->LoadFont(ZQXString(Strip(20, 9).Mark({5, 12}).WriteTo(dir, "s.png").c_str()), 'A'), 0);
    EXPECT_EQ(store_->GetCharTexImg('z', 8, 0, 16, bitmap.get()), nullptr);
    EXPECT_EQ(store_->iCount, 0);
    EXPECT_NE(store_->GetCharTexImg('A', 8, 0, 16, bitmap.get()), nullptr);
    EXPECT_EQ(store_->iCount, 1);

    // Full: the tail entry stays as it was.
    store_->iCapacity = 1;
    EXPECT_EQ(store_->GetCharTexImg('z', 8, 0, 16, bitmap.get()), nullptr);
    EXPECT_EQ(store_->iList.lpTail->iChar, 'A');
    EXPECT_EQ(store_->GetFontStub('A', 8, 0, 16, bitmap.get()), store_->iList.lpTail);
    EXPECT_EQ(store_->iTable.iItemNum, 1);
}

// 3D text keeps the texture names of entries it was given: a re-rendered
// entry uploads into its old image under the old name, whatever the font.
TEST_F(GlyphCache, ReRenderedEntriesKeepTheirImageAndTextureName) {
    TempDir dir;
    Ref<ZQXCsmFont> bitmap(ZQXCsmFont::Create(font_.get()));
    ASSERT_EQ(bitmap->LoadFont(ZQXString(Strip(20, 9).Mark({5, 12}).WriteTo(dir, "s.png").c_str()), 'A'), 0);
    store_->iCapacity = 1;
    ZQXEGLFontTexStub* entry = store_->GetFontStub('A', 8, 0, 16, bitmap.get());
    ASSERT_NE(entry, nullptr);
    const ZQXEGLImage* image = entry->lpImage;
    const GLuint name = image->iTexName;
    EXPECT_EQ(entry->iWidth, 5);

    EXPECT_EQ(store_->GetFontStub('B', 8, 0, 16, bitmap.get()), entry);
    EXPECT_EQ(entry->lpImage, image);
    EXPECT_EQ(image->iTexName, name);
    EXPECT_EQ(entry->iWidth, 7);

    // Then a character the strip lacks, from the fallback system font.
    EXPECT_EQ(store_->GetFontStub('x', 8, 0, 16, bitmap.get()), entry);
    EXPECT_EQ(entry->lpImage, image);
    EXPECT_EQ(image->iTexName, name);
    ZQXPoint x;
    font_->GetCharSize('x', &x);
    EXPECT_EQ(entry->iWidth, x.x);

    // And back to the strip.
    EXPECT_EQ(store_->GetFontStub('A', 8, 0, 16, bitmap.get()), entry);
    EXPECT_EQ(image->iTexName, name);
    EXPECT_EQ(entry->iWidth, 5);
}

TEST_F(GlyphCache, EndingTheStoreDeletesItsTextures) {
    const GLuint a = Look('a')->lpImage->iTexName, b = Look('b')->lpImage->iTexName;
    EXPECT_TRUE(glIsTexture(a));
    store_.reset();
    EXPECT_FALSE(glIsTexture(a));
    EXPECT_FALSE(glIsTexture(b));
}

TEST_F(GlyphCache, TheCurrentStoreIsTheNewestStillAlive) {
    EXPECT_EQ(GetCurFontStore(), store_.get());
    {
        ZQXEGLFontTexStore newer;
        EXPECT_EQ(GetCurFontStore(), &newer);
    }
    EXPECT_EQ(GetCurFontStore(), nullptr);
    store_.reset();
    EXPECT_EQ(GetCurFontStore(), nullptr);
    Ref<ZQXEGLCanvas> canvas(ZQXEGLCanvas::Create());
    EXPECT_EQ(GetCurFontStore(), &canvas->iFontStore);
}

} // namespace
