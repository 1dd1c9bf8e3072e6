#pragma once
#include <memory>
#include <string>

#include "UIGeometry.h"
#include "UIView.h"

class UIFont;
class UIImage;
class ZQXRawCanvas;
class ZQXRawImage;

// Drawing of the views into an RGB picture with the engine's software
// canvas: a current transform from view points to pixels (scales,
// translations and quarter turns keep shapes on the pixel grid; other
// rotations draw the bounding box), an alpha that views multiply, and a
// clip rectangle in pixels.
class UIGraphics {
public:
    struct State {
        CGAffineTransform ctm;
        double alpha;
        int clip[4]; // left, top, right, bottom in pixels
    };

    // Draws into target (XRGB8888), which it holds while it lives.
    explicit UIGraphics(ZQXRawImage* target);
    ~UIGraphics();
    UIGraphics(const UIGraphics&) = delete;
    UIGraphics& operator=(const UIGraphics&) = delete;

    State Save() const;
    void Restore(const State& s);
    void Concat(const CGAffineTransform& t) { iState.ctm = t.Then(iState.ctm); }
    void MultiplyAlpha(double a) { iState.alpha *= a; }
    void ClipTo(const CGRect& r);

    void Clear(UIColor colour);
    void FillRect(const CGRect& r, UIColor colour);
    void StrokeRect(const CGRect& r, UIColor colour, double width);
    // The image stretched over r (by its caps when it has any).
    void DrawImage(const UIImage& image, const CGRect& r);
    // One line of text in r: align 0 left, 1 centred, 2 right; vertically
    // centred; cut at r's right edge.
    void DrawText(const std::string& utf8, const CGRect& r, UIFont& font, UIColor colour, int align);

    ZQXRawCanvas* Canvas() { return lpCanvas; }

private:
    bool PixelBox(const CGRect& r, int& x, int& y, int& w, int& h) const;
    void BlendImage(ZQXRawImage* src, const CGRect& r, UIColor maskColour);
    // Part (sx, sy, sw, sh) of src over r, without turns.
    void BlendPart(ZQXRawImage* src, int sx, int sy, int sw, int sh, const CGRect& r);

    ZQXRawImage* lpTarget;
    ZQXRawCanvas* lpCanvas;
    State iState;
};
