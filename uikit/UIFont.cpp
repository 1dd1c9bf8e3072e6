/*
 * Turns UTF-8 text into widths, shortened lines and coverage pictures through one PlatformFont.
 * Width and Render both split the text into 16-bit units and add up their advances, so a picture
 * is exactly as wide as Width says; Fit builds on Width alone. A font that would not open leaves
 * lpFont null, and the methods then answer 0, the unchanged text or null.
 */
#include "UIFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PlatformFont.h"
#include "ZQXImage.h"
#include "ZQXShellText.h"

std::shared_ptr<UIFont> UIFont::SystemFont(double size) {
    return std::shared_ptr<UIFont>(new UIFont(size, false));
}

std::shared_ptr<UIFont> UIFont::BoldSystemFont(double size) {
    return std::shared_ptr<UIFont>(new UIFont(size, true));
}

UIFont::UIFont(double size, bool bold) : fSize(size), iBold(bold) {
    std::string error;
    // The font opens at a whole size, 12.5 becoming 13, while PointSize() keeps the size asked
    // for.
    lpFont = PlatformFont::Open(bold ? 1 : 0, int(std::lround(size)), &error);
}

// Defined here because unique_ptr's deleter needs PlatformFont complete, and the header just
// declares it.
UIFont::~UIFont() = default;

namespace {

std::vector<unsigned short> Units(const std::string& utf8) {
    ZQXString text = ZQXFromUtf8(utf8);
    return std::vector<unsigned short>(*text, *text + text.Len());
}

} // namespace

double UIFont::LineHeight() {
    return lpFont ? lpFont->LineHeight() : 0;
}

double UIFont::Width(const std::string& utf8) {
    if (!lpFont) return 0;
    int total = 0;
    for (unsigned short u : Units(utf8)) {
        int advance = 0, height = 0;
        lpFont->Measure(u, &advance, &height);
        total += advance;
    }
    return total;
}

std::string UIFont::Fit(const std::string& utf8, double width) {
    static const char kEllipsis[] = "\xE2\x80\xA6"; // "…"
    if (!lpFont || Width(utf8) <= width) return utf8;
    // Whole characters (UTF-8 sequences), as many as fit beside the "…".
    const double room = width - Width(kEllipsis);
    size_t cut = 0;
    double pen = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length, 0xE2 meaning 3; a stray continuation byte counts as 1,
        // and min() keeps a truncated last sequence inside the string.
        const size_t len = std::min(utf8.size() - i, size_t(lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4));
        pen += Width(utf8.substr(i, len));
        if (pen > room) break;
        i += len;
        cut = i;
    }
    // Measured apart, characters may not add up to the line they make (a
    // sequence the text kit does not know): the cut line is measured whole.
    while (cut > 0 && Width(utf8.substr(0, cut) + kEllipsis) > width) {
        // Drops one byte, then backs over continuation bytes to a character's start: past a 3-byte
        // character, 5 becomes 2.
        do
            --cut;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80);
    }
    return utf8.substr(0, cut) + kEllipsis;
}

ZQXRawImage* UIFont::Render(const std::string& utf8) {
    const int width = int(Width(utf8)), height = lpFont ? lpFont->LineHeight() : 0;
    if (width <= 0 || height <= 0) return nullptr;
    ZQXRawImage* out = ZQXRawImage::Create();
    if (out->Reset(width, height, ZQXImage::ALPHA256, 0) != 0) {
        out->Release();
        return nullptr;
    }
    // Each glyph renders into a square upside down (the platform font's
    // layout), then goes into its place in the line.
    const int side = std::max(height, lpFont->PixelSize() * 2);
    std::vector<unsigned char> glyph(size_t(side) * size_t(side));
    int pitch = 0;
    auto* rows = static_cast<unsigned char*>(out->LockData(0, 0, &pitch));
    int pen = 0;
    for (unsigned short u : Units(utf8)) {
        std::fill(glyph.begin(), glyph.end(), 0);
        int advance = 0, h = 0;
        lpFont->Render(u, glyph.data(), side, &advance, &h);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < advance && pen + x < width && x < side; ++x) {
                // The square's last row is the line's top: with side 32, y = 0 reads row 31.
                unsigned char c = glyph[size_t(side - 1 - y) * size_t(side) + size_t(x)];
                unsigned char& d = rows[y * pitch + pen + x];
                // Where glyphs overlap, the stronger coverage stays.
                d = std::max(d, c);
            }
        pen += advance;
    }
    out->UnlockData();
    return out;
}
