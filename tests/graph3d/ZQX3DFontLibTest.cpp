// The 3D font library on the real engine: the render environment's library
// over the UI environment's fonts (FreeType and DejaVu through fontconfig,
// and a bitmap font) and the glyph cache of the GL canvas.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "../graph2d/PictureFixtures.h"
#include "UIHarness.h"
#include "ZQX3DEnv.h"
#include "ZQX3DFontLib.h"
#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"
#include "ZQXGenUIEnv.h"

namespace {

class FontLib : public ::testing::Test {
protected:
    UIHarness h;
    std::unique_ptr<ZQX3DEnv> env;

    void SetUp() override {
        UIHarness::Options options;
        options.gl = true; // the canvas and its glyph cache
        ASSERT_EQ("", h.Start(options));
        h.LoadApp("res://app/main.zml");
        env.reset(new ZQX3DEnv(h.env));
        ASSERT_NE(nullptr, env->lpFontLib);
        ASSERT_EQ(&h.glCanvas->iFontStore, GetCurFontStore());
    }
    ZQXEGLFontTexStore& Store() { return h.glCanvas->iFontStore; }
    static ZQX3DFontStub Ask(int ch, int size, int style, int face) {
        ZQX3DFontStub s;
        s.iChar = ch;
        s.iSize = size;
        s.iStyle = style;
        s.iFace = face;
        return s;
    }
    // GetFontTex while no glyph cache is alive.
    int WithoutCache(ZQX3DFontStub& s) {
        ZQXEGLFontTexStore* saved = ZQXEGLFontTexStore::lpLastInstance;
        ZQXEGLFontTexStore::lpLastInstance = nullptr;
        const int result = env->lpFontLib->GetFontTex(s);
        ZQXEGLFontTexStore::lpLastInstance = saved;
        return result;
    }
    // A bitmap font in slot 0 (face 16): glyphs '0' and '1', ten columns
    // each, sixteen rows high.
    void LoadBitmapFont() {
        const int w = 21, ht = 17;
        std::vector<unsigned char> rgba(size_t(w) * ht * 4, 0);
        for (int y = 0; y < ht; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgba[(size_t(y) * w + x) * 4];
                const bool marker = y == 0 && (x == 10 || x == 20), ink = y > 0 && x % 10 > 2 && x % 10 < 8;
                p[0] = p[1] = p[2] = marker || ink ? 255 : 0;
                p[3] = 255;
            }
        h.dir.Write("res/fontssixteen.png", fixtures::EncodeRgbaPng(w, ht, rgba));
        ASSERT_EQ(0, h.env->LoadCutomFont(0, ZQXString("sixteen"), '0', 0, 0, 12));
        ZQXFont* font = h.env->GetFont(16, 0, 12);
        ASSERT_NE(nullptr, font);
        ASSERT_EQ(16, font->GetLineHeight());
    }
};

// Each answer is the cache's own entry for the key: its texture (a real GL
// texture), its size, and quads of size / 32 with the height negative.
TEST_F(FontLib, GlyphsAreTheCachesEntries) {
    const ZQX3DFontStub asks[] = {Ask('A', 12, 0, 0), Ask('g', 18, 1, 0), Ask(0x4E2D, 16, 2, 4), Ask('A', 12, 0, 2)};
    for (ZQX3DFontStub s : asks) {
        const ZQX3DFontStub in = s;
        ASSERT_EQ(0, env->lpFontLib->GetFontTex(s)) << in.iChar;
        const int count = Store().iCount;
        ZQXEGLFontTexStub* entry = Store().GetFontStub(in.iChar, in.iSize, in.iStyle, in.iFace,
                                                       h.env->GetFont(in.iFace, in.iStyle, in.iSize));
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(count, Store().iCount) << "the library's look-up made the entry";
        EXPECT_EQ(int(entry->lpImage->iTexName), s.iTexture);
        EXPECT_TRUE(glIsTexture(GLuint(s.iTexture)));
        EXPECT_GT(s.iWidth, 0);
        EXPECT_GT(s.iHeight, 0);
        EXPECT_EQ(entry->iWidth, s.iWidth);
        EXPECT_EQ(entry->iHeight, s.iHeight);
        EXPECT_EQ(s.iWidth * 2048, s.iQuadW);
        EXPECT_EQ(-s.iHeight * 2048, s.iQuadH);
        EXPECT_EQ(0, s.iTexParamA);
        EXPECT_EQ(0xFFFF, s.iTexParamB);
        EXPECT_EQ(in.iChar, s.iChar);
        EXPECT_EQ(in.iFace, s.iFace);
    }
    // Only the low 16 bits of the code count: the same entry again.
    ZQX3DFontStub plain = Ask('A', 12, 0, 0), high = Ask(0x30041, 12, 0, 0);
    const int count = Store().iCount;
    ASSERT_EQ(0, env->lpFontLib->GetFontTex(plain));
    ASSERT_EQ(0, env->lpFontLib->GetFontTex(high));
    EXPECT_EQ(plain.iTexture, high.iTexture);
    EXPECT_EQ(count, Store().iCount);
}

// A glyph 16 pixels high: a quad half a unit high, negative from the cache
// and positive, without texture, when there is no cache.
TEST_F(FontLib, ASixteenPixelGlyphIsHalfAUnitHigh) {
    LoadBitmapFont();
    ZQX3DFontStub cached = Ask('1', 12, 0, 16);
    ASSERT_EQ(0, env->lpFontLib->GetFontTex(cached));
    EXPECT_EQ(16, cached.iHeight);
    EXPECT_EQ(10, cached.iWidth);
    EXPECT_EQ(-32768, cached.iQuadH);
    EXPECT_EQ(20480, cached.iQuadW);
    EXPECT_TRUE(glIsTexture(GLuint(cached.iTexture)));

    ZQX3DFontStub measured = Ask('1', 12, 0, 16);
    ASSERT_EQ(0, WithoutCache(measured));
    EXPECT_EQ(nullptr, static_cast<ZQX3DFontLibiPhone*>(env->lpFontLib)->lpFontStore);
    EXPECT_EQ(-1, measured.iTexture);
    EXPECT_EQ(16, measured.iHeight);
    EXPECT_EQ(10, measured.iWidth);
    EXPECT_EQ(32768, measured.iQuadH);
    EXPECT_EQ(20480, measured.iQuadW);
    EXPECT_EQ(0xFFFF, measured.iTexParamB);
}

// No cache: a DejaVu glyph is measured by its font.
// Large sizes render into larger glyph textures: the quad is the glyph's
// share of its texture's side, so text draws the glyph and not the texture.
TEST_F(FontLib, ALargeGlyphsQuadIsItsShareOfItsTexture) {
    ZQX3DFontStub s = Ask('H', 40, 0, 0);
    ASSERT_EQ(0, env->lpFontLib->GetFontTex(s));
    ZQXEGLFontTexStub* entry = Store().GetFontStub('H', 40, 0, 0, h.env->GetFont(0, 0, 40));
    ASSERT_NE(nullptr, entry);
    const ZQXEGLImage* img = entry->lpImage;
    ASSERT_GT(img->iTexWidth, 32);
    EXPECT_EQ((s.iWidth << 16) / img->iTexWidth, s.iQuadW);
    EXPECT_EQ(-((s.iHeight << 16) / img->iTexHeight), s.iQuadH);
    EXPECT_LE(s.iQuadW, 65536);
}

TEST_F(FontLib, WithoutACacheTheFontMeasuresTheGlyph) {
    ZQX3DFontStub s = Ask('W', 18, 0, 0);
    ASSERT_EQ(0, WithoutCache(s));
    int w = 0, ht = 0;
    h.env->GetFont(0, 0, 18)->GetCharSize('W', &w, &ht);
    EXPECT_GT(w, 0);
    EXPECT_EQ(-1, s.iTexture);
    EXPECT_EQ(w, s.iWidth);
    EXPECT_EQ(ht, s.iHeight);
    EXPECT_EQ(w * 2048, s.iQuadW);
    EXPECT_EQ(ht * 2048, s.iQuadH);
    EXPECT_EQ(0, Store().iCount) << "nothing was cached";
}

// Faces with no font answer -1 and leave the stub as it was: above 20, and
// a bitmap-font face whose slot holds none.
TEST_F(FontLib, AFaceWithoutAFontAnswersMinusOne) {
    for (int face : {21, 17, 1000}) {
        ZQX3DFontStub s = Ask('A', 12, 0, face);
        s.iTexture = 77;
        s.iQuadH = 55;
        EXPECT_EQ(-1, env->lpFontLib->GetFontTex(s)) << face;
        EXPECT_EQ(77, s.iTexture);
        EXPECT_EQ(55, s.iQuadH);
        EXPECT_EQ(0, s.iTexParamB);
    }
    EXPECT_EQ(0, Store().iCount);
    EXPECT_EQ(0, env->lpFontLib->InitLib(128));
}

} // namespace
