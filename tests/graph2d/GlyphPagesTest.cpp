// Glyph pages: cells handed out by the glyph's texture side, and text drawn
// from them in one draw call per page with the texels of the glyphs.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "GLSurface.h"
#include "ZQXEGLGlyphPages.h"
#include "ZQXFontiPhone.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"

// Counts the draw calls of the whole program, passing each on to GL.
static int gDrawArraysCalls = 0;

extern "C" GL_API void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    typedef void (*Real)(GLenum, GLint, GLsizei);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glDrawArrays"));
    ++gDrawArraysCalls;
    if (real) real(mode, first, count);
}

namespace {

class GlyphPages : public GLCanvasTest {
protected:
    void SetUp() override { Open(200, 60); }
    std::vector<unsigned char> texels = std::vector<unsigned char>(128 * 128, 7);

    ZQXEGLGlyphPages::Cell Where(const ZQXEGLGlyphPages& pages, int slot) {
        ZQXEGLGlyphPages::Cell cell;
        EXPECT_TRUE(pages.Locate(slot, &cell)) << "slot " << slot;
        return cell;
    }
};

TEST_F(GlyphPages, CellsOfOneSideFillAPageRowByRowThenANewPage) {
    ZQXEGLGlyphPages pages;
    const int first = pages.Place(-1, texels.data(), 32);
    const int second = pages.Place(-1, texels.data(), 32);
    const ZQXEGLGlyphPages::Cell a = Where(pages, first), b = Where(pages, second);
    EXPECT_EQ(a.iSide, 32);
    EXPECT_EQ(a.iTexture, b.iTexture);
    EXPECT_EQ(a.iX, 0);
    EXPECT_EQ(b.iX, 32);
    EXPECT_EQ(b.iY, 0);
    int last = second;
    for (int i = 2; i < 256; ++i)
        last = pages.Place(-1, texels.data(), 32);
    EXPECT_EQ(Where(pages, last).iX, 480);
    EXPECT_EQ(Where(pages, last).iY, 480);
    EXPECT_EQ(pages.Pages(), 1);
    const int next = pages.Place(-1, texels.data(), 32);
    EXPECT_EQ(pages.Pages(), 2);
    EXPECT_NE(Where(pages, next).iTexture, a.iTexture);
}

TEST_F(GlyphPages, AReRenderedGlyphKeepsItsCellUnlessItsSideChanges) {
    ZQXEGLGlyphPages pages;
    const int slot = pages.Place(-1, texels.data(), 32);
    EXPECT_EQ(pages.Place(slot, texels.data(), 32), slot);
    // At another side the glyph moves to a page of that side; its old cell
    // is handed out again.
    const int large = pages.Place(slot, texels.data(), 64);
    EXPECT_NE(large, slot);
    EXPECT_EQ(Where(pages, large).iSide, 64);
    EXPECT_EQ(pages.Place(-1, texels.data(), 32), slot);
}

TEST_F(GlyphPages, SidesThatAreNoPowerOfTwoUpToAPageAreRefused) {
    ZQXEGLGlyphPages pages;
    const int slot = pages.Place(-1, texels.data(), 32);
    EXPECT_EQ(pages.Place(slot, texels.data(), 48), -1); // and its cell is freed
    EXPECT_EQ(pages.Place(-1, texels.data(), 1024), -1);
    EXPECT_EQ(pages.Place(-1, nullptr, 32), -1);
    EXPECT_EQ(pages.Place(-1, texels.data(), 32), slot);
    ZQXEGLGlyphPages::Cell cell;
    EXPECT_FALSE(pages.Locate(-1, &cell));
    EXPECT_FALSE(pages.Locate(5 * ZQXEGLGlyphPages::kCellsPerPage, &cell));
}

// A new page is admitted against the memory budget: past the limit the
// glyph gets no cell (it draws from its own texture), the refusal is
// counted and logged once; cells of the pages made stay in use.
TEST_F(GlyphPages, ANewPagePastTheMemoryLimitIsRefused) {
    ZQXEGLGlyphPages pages;
    const int slot = pages.Place(-1, texels.data(), 32);
    const int64_t old = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() / 2); // past it
    const unsigned refusals = ZQXMemBudget::Refusals();
    LogCapture log;
    EXPECT_EQ(-1, pages.Place(-1, texels.data(), 64));
    EXPECT_EQ(-1, pages.Place(-1, texels.data(), 128));
    const int second = pages.Place(-1, texels.data(), 32); // a free cell of a page made before
    ZQXMemBudget::SetLimit(old);
    EXPECT_EQ(1, pages.Pages());
    EXPECT_EQ(Where(pages, second).iTexture, Where(pages, slot).iTexture);
    EXPECT_EQ(refusals + 2, ZQXMemBudget::Refusals());
    EXPECT_EQ(1u, log.Count("A glyph page is not made for want of memory")) << log.Joined();
    EXPECT_NE(-1, pages.Place(-1, texels.data(), 64));
    EXPECT_EQ(2, pages.Pages());
}

TEST_F(GlyphPages, ATextIsOneDrawCall) {
    Ref<ZQXFont> font(ZQXFont::CreateFont(0, 0, 16));
    canvas_->SetFont(font.get());
    canvas_->SetDrawColor(0xFFFFFFFF);
    // The first time makes the glyphs before any is queued: one draw too
    // (a page's first frame drew a text in one run per new letter).
    gDrawArraysCalls = 0;
    canvas_->DrawString(4, 4, ZQXString("Hello, glyph pages"));
    EXPECT_EQ(gDrawArraysCalls, 1);
    gDrawArraysCalls = 0;
    canvas_->DrawString(4, 4, ZQXString("Hello, glyph pages"));
    EXPECT_EQ(gDrawArraysCalls, 1);
    // Bold draws its second pass in the same call.
    Ref<ZQXFont> bold(ZQXFont::CreateFont(0, ZQXFont::STYLE_BOLD, 16));
    canvas_->SetFont(bold.get());
    canvas_->DrawString(4, 4, ZQXString("Hello"));
    gDrawArraysCalls = 0;
    canvas_->DrawString(4, 24, ZQXString("Hello"));
    EXPECT_EQ(gDrawArraysCalls, 1);
}

// With a glyph cache of two entries every new letter re-renders the cell of
// one drawn a moment ago: the queued quads are drawn first, so the frame is
// the one a roomy cache draws (to a level: a glyph sampled from another
// cell of its page may round the other way).
TEST_F(GlyphPages, GlyphsReRenderedMidTextDrawWhatTheyShowed) {
    Ref<ZQXFont> font(ZQXFont::CreateFont(0, 0, 16));
    auto frame = [&](int capacity) {
        canvas_->iFontStore.iCapacity = capacity;
        canvas_->Clear(0xFF000000, 0);
        canvas_->SetFont(font.get());
        canvas_->SetDrawColor(0xFFFFFFFF);
        canvas_->DrawString(4, 20, ZQXString("abcdefg abc"));
        Grab();
        return pixels_;
    };
    const std::vector<uint8_t> cramped = frame(2);
    // A fresh canvas, with a fresh cache, on the same context.
    canvas_.reset(ZQXEGLCanvas::Create());
    canvas_->Reset(200, 60);
    canvas_->BeginDraw();
    const std::vector<uint8_t> roomy = frame(256);
    ASSERT_EQ(roomy.size(), cramped.size());
    size_t apart = 0;
    for (size_t i = 0; i < roomy.size(); ++i)
        apart += std::abs(int(roomy[i]) - int(cramped[i])) > 1;
    EXPECT_EQ(apart, 0u);
    EXPECT_NE(std::count(roomy.begin(), roomy.end(), 255), 0);
}

} // namespace
