/*
 * Gives a canvas that draws nothing a defined answer to each call. Setters return with no effect,
 * and draw, fill and stroke calls report -1, so a caller can tell that no pixels were touched. No
 * state is kept here: a clip, colour, font or alpha set through these bodies is forgotten at once.
 */
#include "ZQXCanvas.h"

// Defaults of the drawing interface: nothing is drawn; a concrete canvas
// overrides what it supports.

void ZQXCanvas::SetClip(const ZQXRect&) {}
void ZQXCanvas::SetClipIn(const ZQXRect&) {}
// The caller's rectangle is left as it was passed in, so it holds a meaningful clip only if the
// caller filled it beforehand.
void ZQXCanvas::GetClip(ZQXRect&) {}
void ZQXCanvas::SetDrawColor(unsigned long) {}
void ZQXCanvas::SetPenSize(int) {}
// Returns 0 rather than the -1 of the drawing calls, so the result does not show that nothing was
// cleared.
int ZQXCanvas::Clear(unsigned long, unsigned long) {
    return 0;
}
void ZQXCanvas::SetGlobalAlpha(int) {}
int ZQXCanvas::DrawImage(ZQXImage*, int, int, unsigned long) {
    return -1;
}
int ZQXCanvas::DrawImage(ZQXImage*, int, int, int, int, int, int, unsigned long) {
    return -1;
}
int ZQXCanvas::DrawImage(ZQXImage*, int, int, int, int, int, int, int, int, unsigned long) {
    return -1;
}
int ZQXCanvas::Draw3x3Image(ZQXImage*, int, int, int, int, const ZQXRect&) {
    return -1;
}
int ZQXCanvas::DrawImageRot(ZQXImage*, int, int, int, int, int, int, int, int, int, int, int) {
    return -1;
}
void ZQXCanvas::SetFont(ZQXFont*) {}
int ZQXCanvas::DrawString(int, int, const ZQXString&) {
    return -1;
}
int ZQXCanvas::DrawSubstring(int, int, const ZQXString&, int, int) {
    return -1;
}
int ZQXCanvas::DrawLine(int, int, int, int) {
    return -1;
}
int ZQXCanvas::DrawRect(int, int, int, int) {
    return -1;
}
int ZQXCanvas::FillRect(int, int, int, int) {
    return -1;
}
int ZQXCanvas::DrawRoundRect(int, int, int, int, int) {
    return -1;
}
int ZQXCanvas::FillRoundRect(int, int, int, int, int) {
    return -1;
}
int ZQXCanvas::DrawPath(int, int, const ZQXPath&) {
    return -1;
}
int ZQXCanvas::FillPath(int, int, const ZQXPath&) {
    return -1;
}
int ZQXCanvas::DrawArc(int, int, int, int, int, int) {
    return -1;
}
int ZQXCanvas::FillArc(int, int, int, int, int, int) {
    return -1;
}
int ZQXCanvas::FillGradientV(int, int, int, int, unsigned long, unsigned long, int, int) {
    return -1;
}
void ZQXCanvas::SetClipRoundRect(int, int, int, int, int) {}
int ZQXCanvas::StrokeRoundRectF(int, int, int, int, int, int, int) {
    return -1;
}
int ZQXCanvas::StrokeLineF(int, int, int, int, int) {
    return -1;
}
