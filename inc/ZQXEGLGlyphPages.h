#pragma once
#include <vector>

// Glyph pages: alpha textures of kSide x kSide texels cut into square
// cells, each holding one glyph of the glyph cache, so that a run of text
// draws from one texture in one draw call. A page holds cells of one side
// only (a power of two up to kSide). Cells are named by slots; a slot stays
// with its glyph-cache entry until the entry is re-rendered at another
// side. Engine thread only, with the GL context current.
class ZQXEGLGlyphPages {
public:
    static constexpr int kSide = 512;
    static constexpr int kSideShift = 9; // log2 of kSide
    static constexpr int kCellsPerPage = (kSide / 32) * (kSide / 32); // slots per page in the numbering

    // Where a slot's glyph lies: the page texture and the cell's first
    // texel (x, and y counted in upload order, the glyph's bottom row first).
    struct Cell {
        unsigned int iTexture = 0;
        int iX = 0;
        int iY = 0;
        int iSide = 0;
    };

    ZQXEGLGlyphPages() = default;
    ~ZQXEGLGlyphPages(); // deletes the page textures
    ZQXEGLGlyphPages(const ZQXEGLGlyphPages&) = delete;
    ZQXEGLGlyphPages& operator=(const ZQXEGLGlyphPages&) = delete;

    // Copies side x side alpha texels into a cell: slot's own when it has
    // that side, else a free one (slot's old cell is freed); a page is made
    // when none is free. The slot, or -1 (nothing kept) for a side that is
    // not a power of two up to kSide or when no texture can be made (GL
    // gives none, or the memory budget refuses a new page: logged once).
    int Place(int slot, const unsigned char* texels, int side);
    // Frees slot's cell (nothing for -1).
    void Release(int slot);
    // False for -1 or a slot never placed.
    bool Locate(int slot, Cell* out) const;
    // Page textures made so far.
    int Pages() const { return int(iPages.size()); }

private:
    struct Page {
        unsigned int iTexture;
        int iSideShift;
    };
    static int SideShift(int side); // -1 unless a power of two up to kSide
    int NewPage(int shift);         // a page of free cells; false when GL gave no name or memory is short

    std::vector<Page> iPages;
    std::vector<int> iFree[kSideShift + 1]; // free slots by log2 of their side
    bool bRefusalLogged = false;
};
