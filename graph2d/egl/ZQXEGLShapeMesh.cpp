/*
 * Turns lines, rounded boxes and ellipse arcs into vertex lists. Each shape method empties iXY,
 * works out its points in double and appends them through Add as 16.16 pairs, so the mesh holds
 * one shape at a time and a pointer from Data is good only until the next shape is built. Rings
 * write outer and inner points in turn; fans write the centre, then the border.
 */
#include "ZQXEGLShapeMesh.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// Curve pieces for an arc of the given radius spanning the given binary
// angle: about one per two pixels of length, at least 2, at most 256.
int Pieces(double radius, int span) {
    // A span of 512 is the whole circumference: radius 16 with span 128 is about 25.1 pixels long
    // and gives 13 pieces. An empty span still gives 2, so callers can divide by the result.
    const double length = radius * 2 * kPi * span / 512.0;
    return std::clamp(int(std::ceil(length / 2)), 2, 256);
}

double Angle(int binary) {
    return binary * 2 * kPi / 512.0;
}

} // namespace

bool ZQXEGLShapeMesh::ArcRange(int start, int end) {
    return start >= -512 && end <= 512 && start <= end;
}

void ZQXEGLShapeMesh::Add(double x, double y) {
    // 16.16 with the range pinned to what GL_FIXED holds.
    const auto fx = [](double v) {
        // The clamp comes before the scaling because a larger value times 65536 would not fit an
        // int; 1.5 becomes 98304.
        v = std::clamp(v, -32768.0, 32767.0);
        return int(std::lround(v * 65536.0));
    };
    iXY.push_back(fx(x));
    iXY.push_back(fx(y));
}

void ZQXEGLShapeMesh::ThickLine(int x0, int y0, int x1, int y1, int pen) {
    iXY.clear();
    double dx = double(x1) - x0, dy = double(y1) - y0;
    const double len = std::hypot(dx, dy);
    if (len > 0) {
        dx /= len;
        dy /= len;
    } else {
        // A line without length has no direction, so +x is taken and the two ends make a square:
        // pen 2 at (5, 5) covers 4 to 6 both ways.
        dx = 1, dy = 0;
    }
    const double half = pen / 2.0;
    const double ax = x0 - dx * half, ay = y0 - dy * half;
    const double bx = x1 + dx * half, by = y1 + dy * half;
    const double nx = -dy * half, ny = dx * half;
    Add(ax + nx, ay + ny);
    Add(ax - nx, ay - ny);
    Add(bx + nx, by + ny);
    Add(bx - nx, by - ny);
}

void ZQXEGLShapeMesh::RoundRectPoints(double x, double y, double w, double h, double radius, int perCorner,
                                      std::vector<double>& out) const {
    out.clear();
    // Limits the radius so that neighbouring corners do not overlap: a 10 by 4 box with radius 9
    // uses 2.
    const double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    // Corner centres and start angles in quarter turns: top-left 2, top-right
    // 3, bottom-right 0, bottom-left 1 (y grows downward).
    const double cx[4] = {x + r, x + w - r, x + w - r, x + r};
    const double cy[4] = {y + r, y + r, y + h - r, y + h - r};
    const int quarter[4] = {2, 3, 0, 1};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= perCorner; ++i) {
            const double a = (quarter[c] + double(i) / perCorner) * kPi / 2;
            out.push_back(cx[c] + r * std::cos(a));
            out.push_back(cy[c] + r * std::sin(a));
        }
}

void ZQXEGLShapeMesh::RoundRectFan(int x, int y, int w, int h, int radius) {
    iXY.clear();
    std::vector<double> border;
    const int perCorner = Pieces(std::max(radius, 1), 128);
    RoundRectPoints(x, y, w, h, radius, perCorner, border);
    Add(x + w / 2.0, y + h / 2.0);
    for (size_t i = 0; i < border.size(); i += 2)
        Add(border[i], border[i + 1]);
    // Without the first border point again, the fan would lack its last triangle.
    Add(border[0], border[1]);
}

void ZQXEGLShapeMesh::RoundRectRing(int x, int y, int w, int h, int radius, int pen) {
    iXY.clear();
    std::vector<double> outer, inner;
    const int perCorner = Pieces(std::max(radius, 1), 128);
    RoundRectPoints(x, y, w, h, radius, perCorner, outer);
    RoundRectPoints(double(x) + pen, double(y) + pen, double(w) - 2 * pen, double(h) - 2 * pen,
                    std::max(0, radius - pen), perCorner, inner);
    // The extra pass at outer.size() wraps to the first pair and closes the band. Both borders
    // share perCorner and so have equally many points, which lets one index serve both.
    for (size_t i = 0; i <= outer.size(); i += 2) {
        const size_t k = i % outer.size();
        Add(outer[k], outer[k + 1]);
        Add(inner[k], inner[k + 1]);
    }
}

void ZQXEGLShapeMesh::ArcRing(int x, int y, int w, int h, int start, int end, int pen) {
    iXY.clear();
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
    const double ix = std::max(0.0, rx - pen), iy = std::max(0.0, ry - pen);
    const int n = Pieces(std::max(rx, ry), end - start);
    for (int i = 0; i <= n; ++i) {
        // The angle is the ellipse's parameter: at 64 in a 20 by 10 box the point lies 7.07 across
        // and 3.54 down from the centre.
        const double a = Angle(start) + (Angle(end) - Angle(start)) * i / n;
        Add(cx + rx * std::cos(a), cy + ry * std::sin(a));
        Add(cx + ix * std::cos(a), cy + iy * std::sin(a));
    }
}

void ZQXEGLShapeMesh::ArcFan(int x, int y, int w, int h, int start, int end) {
    iXY.clear();
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
    const int n = Pieces(std::max(rx, ry), end - start);
    Add(cx, cy);
    for (int i = 0; i <= n; ++i) {
        const double a = Angle(start) + (Angle(end) - Angle(start)) * i / n;
        Add(cx + rx * std::cos(a), cy + ry * std::sin(a));
    }
}
