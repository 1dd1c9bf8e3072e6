/*
 * Records canvas calls instead of painting. Each call becomes an entry of a name, its numbers and,
 * for pictures, the image pointer, appended in call order; tests read the entries back as text
 * such as "FillRect 0 0 10 5". Clip, colour and pen size are also kept as current state beside the
 * list.
 */
#include <sstream>

#include "UITestKit.h"

std::string Utf8(const ZQXString& s) {
    // A 16-bit unit needs at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
    // units. Two units thus reserve 7 bytes, one of them spare.
    std::string out(size_t(s.Len()) * 3 + 1, '\0');
    const int n = s.ToText8(&out[0], 0);
    // Cuts the buffer to the length written; zero or a negative result gives an empty string.
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::string CanvasCall::Text() const {
    std::ostringstream os;
    // The image pointer is not part of the text, so a test that cares which picture was drawn must
    // look at the entry's image.
    os << op;
    for (long long a : args)
        os << " " << a;
    return os.str();
}

void RecordingCanvas::Add(const std::string& op, std::vector<long long> args, ZQXImage* image) {
    CanvasCall c;
    c.op = op;
    c.args = std::move(args);
    c.image = image;
    calls.push_back(std::move(c));
}

std::vector<std::string> RecordingCanvas::Of(const std::string& op) const {
    std::vector<std::string> out;
    // The whole name must match. The DrawImage overloads record under different names, so each can
    // be asked for separately.
    for (const CanvasCall& c : calls)
        if (c.op == op) out.push_back(c.Text());
    return out;
}

std::vector<std::string> RecordingCanvas::All() const {
    std::vector<std::string> out;
    for (const CanvasCall& c : calls)
        out.push_back(c.Text());
    return out;
}

void RecordingCanvas::SetClip(const ZQXRect& r) {
    clip = r;
    Add("SetClip", {r.x, r.y, r.width, r.height});
}

void RecordingCanvas::SetClipIn(const ZQXRect& r) {
    // In 64 bits: a huge box's edge passes the 32-bit range.
    const int64_t x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
    const int64_t x1 = std::min(int64_t(clip.x) + clip.width, int64_t(r.x) + r.width);
    const int64_t y1 = std::min(int64_t(clip.y) + clip.height, int64_t(r.y) + r.height);
    // A clip of 0 0 100 50 met by a box of 80 10 40 20 leaves 80 10 20 20. Where the two do not
    // meet, the far edge lies before the near one and the size is held at 0 rather than going
    // negative.
    clip = ZQXRect(int(x0), int(y0), int(std::max<int64_t>(0, x1 - x0)), int(std::max<int64_t>(0, y1 - y0)));
    // The entry holds the box as passed in; the narrowed result is found only in clip.
    Add("SetClipIn", {r.x, r.y, r.width, r.height});
}

void RecordingCanvas::SetDrawColor(unsigned long argb) {
    color = argb;
    // Where unsigned long has 64 bits, the mask drops everything above the low 32, so the recorded
    // number does not depend on the width of the type. The color field keeps the value unmasked.
    Add("SetDrawColor", {(long long)(argb & 0xFFFFFFFFul)});
}

void RecordingCanvas::SetPenSize(int size) {
    pen = size;
    Add("SetPenSize", {size});
}

int RecordingCanvas::Clear(unsigned long argb, unsigned long) {
    Add("Clear", {(long long)argb});
    return 0;
}

int RecordingCanvas::DrawImage(ZQXImage* img, int x, int y, unsigned long flags) {
    Add("DrawImage", {x, y, (long long)flags}, img);
    return 0;
}

int RecordingCanvas::DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, unsigned long trans) {
    Add("DrawImageRect", {x, y, w, h, sx, sy, (long long)trans}, img);
    return 0;
}

int RecordingCanvas::DrawImage(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                               unsigned long trans) {
    Add("DrawImageScaled", {x, y, w, h, sx, sy, sw, sh, (long long)trans}, img);
    return 0;
}

int RecordingCanvas::DrawImageRot(ZQXImage* img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                                  int cx, int cy, int angle) {
    Add("DrawImageRot", {x, y, w, h, sx, sy, sw, sh, cx, cy, angle}, img);
    return 0;
}

int RecordingCanvas::Draw3x3Image(ZQXImage* img, int x, int y, int w, int h, const ZQXRect& m) {
    // The rectangle is recorded by its left, top, right and bottom members, not as x, y, width and
    // height as in SetClip.
    Add("Draw3x3Image", {x, y, w, h, m.left, m.top, m.right, m.bottom}, img);
    return 0;
}

int RecordingCanvas::FillRect(int x, int y, int w, int h) {
    Add("FillRect", {x, y, w, h});
    return 0;
}

int RecordingCanvas::FillRoundRect(int x, int y, int w, int h, int radius) {
    Add("FillRoundRect", {x, y, w, h, radius});
    return 0;
}

int RecordingCanvas::DrawRoundRect(int x, int y, int w, int h, int radius) {
    Add("DrawRoundRect", {x, y, w, h, radius});
    return 0;
}

int RecordingCanvas::DrawString(int x, int y, const ZQXString& text) {
    // The text is part of the name, so Of needs "DrawString OK" to find a drawn "OK"; the entry
    // then reads "DrawString OK 4 8" for position 4, 8.
    Add("DrawString " + Utf8(text), {x, y});
    return 0;
}

// The finer calls record their 16.16 values as given.
int RecordingCanvas::FillGradientV(int x, int y, int w, int h, unsigned long argbTop,
                                   unsigned long argbBottom, int fy0, int fy1) {
    Add("FillGradientV", {x, y, w, h, (long long)argbTop, (long long)argbBottom, fy0, fy1});
    return 0;
}

void RecordingCanvas::SetClipRoundRect(int fx, int fy, int fw, int fh, int fradius) {
    // The clip field stays as it was, so a later SetClipIn still narrows the last plain rectangle.
    Add("SetClipRoundRect", {fx, fy, fw, fh, fradius});
}

int RecordingCanvas::StrokeRoundRectF(int fx, int fy, int fw, int fh, int fradius, int fwidth, int part) {
    Add("StrokeRoundRectF", {fx, fy, fw, fh, fradius, fwidth, part});
    return 0;
}

int RecordingCanvas::StrokeLineF(int fx0, int fy0, int fx1, int fy1, int fwidth) {
    // A width of 1.5 shows as 98304 (1.5 * 65536), so tests can compare whole numbers exactly.
    Add("StrokeLineF", {fx0, fy0, fx1, fy1, fwidth});
    return 0;
}
