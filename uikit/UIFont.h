#pragma once
#include <memory>
#include <string>

class PlatformFont;
class ZQXRawImage;

// A system font: the platform's sans (DejaVu Sans) and bold sans (DejaVu
// Sans Bold) at a size in points (one point is one pixel here). Measures
// text and renders a line into an 8-bit coverage picture.
class UIFont {
public:
    static std::shared_ptr<UIFont> SystemFont(double size);
    static std::shared_ptr<UIFont> BoldSystemFont(double size);

    double PointSize() const { return fSize; }
    bool Bold() const { return iBold; }
    // The width of the text and the line's height, in points; 0 x 0 when
    // no font file could be opened.
    double Width(const std::string& utf8);
    double LineHeight();
    // The text when it fits in width; else as many of its characters as fit
    // with "…" after them ("…" alone when none does).
    std::string Fit(const std::string& utf8, double width);
    // The text's coverage (ALPHA256, width x line height, one reference for
    // the caller); null for empty text or without a font.
    ZQXRawImage* Render(const std::string& utf8);

    ~UIFont();

private:
    UIFont(double size, bool bold);
    double fSize;
    bool iBold;
    std::unique_ptr<PlatformFont> lpFont;
};
