#pragma once
#include <vector>

// The vertices of one flat shape of the screen canvas, as 16.16 x, y pairs
// ready for glVertexPointer. Curves are cut into straight pieces of about
// two pixels. Outlines are bands lying inside the shape's box, pen pixels
// thick, drawn as triangle strips (outer and inner points in turn); fills
// are triangle fans around the centre. The storage is kept between shapes.
class ZQXEGLShapeMesh {
public:
    // Angles are binary: 512 per turn, 0 pointing to +x, growing clockwise
    // on the screen. True when start..end is a range to draw: start not
    // below -512 (a negative start wraps round), end not above 512, and
    // start not after end.
    static bool ArcRange(int start, int end);

    // A band of pen pixels centred on the line, with square ends reaching
    // pen / 2 beyond both end points.
    void ThickLine(int x0, int y0, int x1, int y1, int pen);
    void RoundRectFan(int x, int y, int w, int h, int radius);
    void RoundRectRing(int x, int y, int w, int h, int radius, int pen);
    // The ellipse inscribed in the box, from start to end.
    void ArcRing(int x, int y, int w, int h, int start, int end, int pen);
    void ArcFan(int x, int y, int w, int h, int start, int end);

    int Count() const { return int(iXY.size() / 2); }
    const int* Data() const { return iXY.data(); }

private:
    std::vector<int> iXY;
    void Add(double x, double y);
    // Points of the rounded box's border, clockwise from its left edge's top.
    void RoundRectPoints(double x, double y, double w, double h, double radius, int perCorner,
                         std::vector<double>& out) const;
};
