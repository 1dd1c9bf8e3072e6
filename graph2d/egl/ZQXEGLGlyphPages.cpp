#include "ZQXEGLGlyphPages.h"

#include "ZQXEGLTexture.h"
#include "ZQXDebug.h"
#include "ZQXGL.h"
#include "ZQXMemBudget.h"

ZQXEGLGlyphPages::~ZQXEGLGlyphPages() {
    for (const Page& page : iPages)
        ZQXGL::DeleteTextures(1, &page.iTexture);
}

int ZQXEGLGlyphPages::SideShift(int side) {
    for (int shift = 0; shift <= kSideShift; ++shift)
        if (side == 1 << shift) return shift;
    return -1;
}

int ZQXEGLGlyphPages::NewPage(int shift) {
    // A page's texels, and the clear block they are first uploaded from,
    // are admitted against the memory budget: the glyphs a page's texts
    // ask for decide how many pages there are. A glyph refused a cell
    // draws from its own texture.
    const int64_t bytes = 2 * int64_t(kSide) * kSide;
    if (!ZQXMemBudget::Fits(bytes)) {
        ZQXMemBudget::Refuse(bytes);
        if (!bRefusalLogged)
            ZQX_DPF(ZQXMemBudget::kLogChannel,
                    "A glyph page is not made for want of memory: it does not fit the memory limit of %lld MiB; "
                    "glyphs are drawn one by one",
                    static_cast<long long>(ZQXMemBudget::Limit() >> 20));
        bRefusalLogged = true;
        return 0;
    }
    GLuint name = 0;
    ZQXGL::GenTextures(1, &name);
    if (name == 0) return 0;
    {
        ZQXEGLKeepBinding keep;
        // Empty cells stay clear: what a glyph does not cover samples as 0.
        const std::vector<unsigned char> clear(size_t(kSide) * kSide, 0);
        ZQXGL::BindTexture(GL_TEXTURE_2D, name);
        ZQXGL::TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kSide, kSide, 0, GL_ALPHA, GL_UNSIGNED_BYTE, clear.data());
        // The filters of a single glyph texture (magnified text stays smooth).
        ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    const int page = int(iPages.size());
    iPages.push_back(Page{name, shift});
    const int cells = (kSide >> shift) * (kSide >> shift);
    // Handed out first cell first.
    for (int cell = (cells < kCellsPerPage ? cells : kCellsPerPage) - 1; cell >= 0; --cell)
        iFree[shift].push_back(page * kCellsPerPage + cell);
    return 1;
}

int ZQXEGLGlyphPages::Place(int slot, const unsigned char* texels, int side) {
    const int shift = SideShift(side);
    if (shift < 0 || !texels) {
        Release(slot);
        return -1;
    }
    Cell cell;
    if (!Locate(slot, &cell) || cell.iSide != side) {
        Release(slot);
        if (iFree[shift].empty() && !NewPage(shift)) return -1;
        slot = iFree[shift].back();
        iFree[shift].pop_back();
        Locate(slot, &cell);
    }
    ZQXEGLKeepBinding keep;
    ZQXGL::BindTexture(GL_TEXTURE_2D, cell.iTexture);
    ZQXGL::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ZQXGL::TexSubImage2D(GL_TEXTURE_2D, 0, cell.iX, cell.iY, side, side, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
    return slot;
}

void ZQXEGLGlyphPages::Release(int slot) {
    Cell cell;
    if (!Locate(slot, &cell)) return;
    iFree[iPages[size_t(slot / kCellsPerPage)].iSideShift].push_back(slot);
}

bool ZQXEGLGlyphPages::Locate(int slot, Cell* out) const {
    if (slot < 0 || slot / kCellsPerPage >= int(iPages.size())) return false;
    const Page& page = iPages[size_t(slot / kCellsPerPage)];
    const int cell = slot % kCellsPerPage, perRow = kSide >> page.iSideShift;
    out->iTexture = page.iTexture;
    out->iSide = 1 << page.iSideShift;
    out->iX = (cell % perRow) << page.iSideShift;
    out->iY = (cell / perRow) << page.iSideShift;
    return true;
}
