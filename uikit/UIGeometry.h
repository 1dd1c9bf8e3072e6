#pragma once
#include <cmath>
#include <initializer_list>

// Points, sizes, rectangles and affine transforms in points (doubles), as
// the view system lays out and draws.
struct CGPoint {
    double x = 0, y = 0;
};
struct CGSize {
    double width = 0, height = 0;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    double MinX() const { return origin.x; }
    double MinY() const { return origin.y; }
    double MaxX() const { return origin.x + size.width; }
    double MaxY() const { return origin.y + size.height; }
    bool Contains(const CGPoint& p) const { return p.x >= MinX() && p.y >= MinY() && p.x < MaxX() && p.y < MaxY(); }
};
inline CGPoint CGPointMake(double x, double y) { return {x, y}; }
inline CGSize CGSizeMake(double w, double h) { return {w, h}; }
inline CGRect CGRectMake(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
// r shrunk by dx at the left and right and dy at the top and bottom.
inline CGRect CGRectInset(const CGRect& r, double dx, double dy) {
    return {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
}
inline bool operator==(const CGRect& a, const CGRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

// x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static CGAffineTransform Identity() { return {}; }
    static CGAffineTransform Rotation(double angle) {
        CGAffineTransform t;
        t.a = std::cos(angle), t.b = std::sin(angle), t.c = -t.b, t.d = t.a;
        // Quarter turns stay exact, so rectangles stay on whole pixels.
        for (double* v : {&t.a, &t.b, &t.c, &t.d})
            if (std::fabs(*v) < 1e-12) *v = 0;
        return t;
    }
    static CGAffineTransform Scale(double sx, double sy) {
        CGAffineTransform t;
        t.a = sx, t.d = sy;
        return t;
    }
    static CGAffineTransform Translation(double x, double y) {
        CGAffineTransform t;
        t.tx = x, t.ty = y;
        return t;
    }
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // This transform, then next.
    CGAffineTransform Then(const CGAffineTransform& n) const {
        CGAffineTransform t;
        t.a = a * n.a + b * n.c, t.b = a * n.b + b * n.d;
        t.c = c * n.a + d * n.c, t.d = c * n.b + d * n.d;
        t.tx = tx * n.a + ty * n.c + n.tx, t.ty = tx * n.b + ty * n.d + n.ty;
        return t;
    }
    CGPoint Apply(const CGPoint& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The inverse; the identity for a transform that has none (scale 0).
    CGAffineTransform Inverted() const {
        const double det = a * d - b * c;
        if (det == 0) return {};
        CGAffineTransform t;
        t.a = d / det, t.b = -b / det, t.c = -c / det, t.d = a / det;
        t.tx = -(t.a * tx + t.c * ty), t.ty = -(t.b * tx + t.d * ty);
        return t;
    }
    // The smallest rectangle holding r's transformed corners.
    CGRect ApplyRect(const CGRect& r) const {
        const CGPoint corners[4] = {Apply({r.MinX(), r.MinY()}), Apply({r.MaxX(), r.MinY()}),
                                    Apply({r.MinX(), r.MaxY()}), Apply({r.MaxX(), r.MaxY()})};
        double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
        for (const CGPoint& p : corners) {
            x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
            x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
        }
        return CGRectMake(x0, y0, x1 - x0, y1 - y0);
    }
    // Quarter turns the transform makes (0..3), counter-clockwise in screen
    // terms being negative angles; -1 when it is no quarter turn.
    int QuarterTurns() const {
        if (b == 0 && c == 0 && a > 0 && d > 0) return 0;
        if (a == 0 && d == 0 && b > 0 && c < 0) return 1; // +pi/2
        if (b == 0 && c == 0 && a < 0 && d < 0) return 2;
        if (a == 0 && d == 0 && b < 0 && c > 0) return 3;
        return -1;
    }
};
