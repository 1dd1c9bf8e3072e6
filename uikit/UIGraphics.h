#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIGeometry.h"
#include "UIView.h"

class UIFont;
class UIImage;
class ZQXCanvas;
class ZQXRawImage;

// Drawing of the views into an RGB picture with the engine's software
// canvas: a current transform from view points to pixels (scales,
// translations and quarter turns keep shapes on the pixel grid; other
// rotations draw the bounding box), an alpha that views multiply, a clip
// rectangle in pixels and, within it, an optional rounded clip.
class UIGraphics {
public:
    struct State {
        CGAffineTransform ctm;
        double alpha;
        int clip[4]; // left, top, right, bottom in pixels
        // The rounded clip in pixels (x, y, width, height, radius); none
        // while its width is 0.
        double round[5];
    };

    // Draws into target (XRGB8888), which it holds while it lives.
    explicit UIGraphics(ZQXRawImage* target);
    // Draws with canvas (one reference held) over a width x height area;
    // tests give a recording canvas.
    UIGraphics(ZQXCanvas* canvas, int width, int height);
    ~UIGraphics();
    UIGraphics(const UIGraphics&) = delete;
    UIGraphics& operator=(const UIGraphics&) = delete;

    State Save() const;
    void Restore(const State& s);
    void Concat(const CGAffineTransform& t) { iState.ctm = t.Then(iState.ctm); }
    void MultiplyAlpha(double a) { iState.alpha *= a; }
    void ClipTo(const CGRect& r);
    // Clips to r with corners of radius, edges partly covering their pixels;
    // it replaces an earlier rounded clip.
    void ClipToRoundedRect(const CGRect& r, double radius);

    void Clear(UIColor colour);
    void FillRect(const CGRect& r, UIColor colour);
    void StrokeRect(const CGRect& r, UIColor colour, double width);
    // r in a vertical gradient: top at y0 and above, bottom at y1 and
    // below, mixed between; composited over what is there.
    void FillVerticalGradient(const CGRect& r, UIColor top, UIColor bottom, double y0, double y1);
    // The outline of r with corners of radius, a line of width centred on
    // it (fractions of a pixel partly cover): whole, or one part
    // (ZQXCanvas::OUTLINE_TOP_LEFT, OUTLINE_BOTTOM_RIGHT).
    void StrokeRoundedRect(const CGRect& r, double radius, double width, UIColor colour, int part);
    // The image stretched over r (by its caps when it has any).
    void DrawImage(const UIImage& image, const CGRect& r);
    // One line of text in r: align 0 left, 1 centred, 2 right; vertically
    // centred; cut at r's right edge.
    void DrawText(const std::string& utf8, const CGRect& r, UIFont& font, UIColor colour, int align);

    ZQXCanvas* Canvas() { return lpCanvas; }

    // A picture of w x h pixels with its coverage, which the opaque canvas
    // cannot keep: draw runs twice, over black and over white, and the two
    // give each pixel's alpha. rgba: premultiplied, top row first. False
    // when the pictures could not be made.
    static bool DrawWithCoverage(int w, int h, const std::function<void(UIGraphics&)>& draw,
                                 std::vector<uint8_t>& rgba);

private:
    bool PixelBox(const CGRect& r, int& x, int& y, int& w, int& h) const;
    void BlendImage(ZQXRawImage* src, const CGRect& r, UIColor maskColour);
    // Sets the canvas's clip to x, y, w, h and the state's rounded clip.
    void ApplyClip(int x, int y, int w, int h);
    // The colour with the state's alpha multiplied in.
    UIColor Faded(UIColor colour) const;
    // Part (sx, sy, sw, sh) of src over r, without turns.
    void BlendPart(ZQXRawImage* src, int sx, int sy, int sw, int sh, const CGRect& r);

    ZQXCanvas* lpCanvas;
    int iWidth, iHeight;
    State iState;
    double iAppliedRound[5] = {0, 0, 0, 0, 0}; // what the canvas holds
};
