#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

// The system font the engine measures and draws text with: DejaVu Sans,
// taken from where Debian's package puts it or else found through
// fontconfig, and rasterised with FreeType (grey coverage).
//
// Every glyph is measured and drawn inside its line box: the box is the
// font's ascent plus descent high and the glyph's advance wide, with the
// pen at the box's left edge on the baseline, `Ascent()` rows below the
// box's top. Use each font from one thread (fonts
// may be made on several).
class PlatformFont {
public:
    // Style 1 is bold, 2 oblique, anything else regular. Pixel sizes are
    // kept within 1..kMaxPixelSize. Null, with *error set, when no font file
    // can be found or opened.
    static std::unique_ptr<PlatformFont> Open(int style, int pixelSize, std::string* error);

    static constexpr int kMaxPixelSize = 512;

    // Finds the font files now (once per process) and starts FreeType, so
    // that the first Open need not wait for either.
    static void FindFiles();

    ~PlatformFont();
    PlatformFont(const PlatformFont&) = delete;
    PlatformFont& operator=(const PlatformFont&) = delete;

    int PixelSize() const { return pixelSize_; }
    int Ascent() const { return ascent_; }
    int LineHeight() const { return ascent_ + descent_; } // the line box's height
    const std::string& File() const { return file_; }

    // The advance of one UTF-16 unit in whole pixels (truncated) and the
    // line box's height. Control characters (below 0x20) are 0 wide.
    void Measure(unsigned short unit, int* advance, int* height);

    // Adds the unit's coverage to a side x side byte buffer that the caller
    // has cleared, with the line box upside down: the box's top row is
    // buffer row side - 1 and the baseline is `Ascent()` rows below it; the
    // box's left edge is column 0. Coverage outside the buffer is cut off.
    // Returns the measure, as Measure does.
    void Render(unsigned short unit, unsigned char* buffer, int side, int* advance, int* height);

private:
    PlatformFont() = default;
    bool LoadGlyph(unsigned short unit, bool render);

    void* face_ = nullptr; // FT_Face
    int pixelSize_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    std::string file_;
    // Advances measured so far, by unit, in pages of 256 units made when
    // first asked for (kUnmeasured until then). Text is measured far more
    // often than drawn, and each load runs the font's hinting program.
    static constexpr int32_t kUnmeasured = INT32_MIN;
    std::unique_ptr<int32_t[]> advances_[256];
};
