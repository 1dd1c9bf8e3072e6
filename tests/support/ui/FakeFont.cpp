/*
 * Measures text as a fixed advance per character unit and one line height, so layout tests get
 * widths they can work out by hand.
 */
#include <algorithm>

#include "UITestKit.h"

int FakeFont::GetCharSize(int, ZQXPoint* out) {
    if (out) *out = ZQXPoint(iAdvance, iLineHeight);
    return 0;
}

int FakeFont::GetSubstringExtent(const ZQXString& text, int start, int count, ZQXPoint* out) {
    if (!out) return 0;
    const int from = std::max(0, start);
    // Start -2 with count 5 covers units 0 to 2, so n is 3.
    const int to = std::min(text.Len(), start + std::max(0, count));
    const int n = std::max(0, to - from);
    *out = ZQXPoint(n * iAdvance, n ? iLineHeight : 0);
    return 0;
}

int FakeFont::GetStringExtent(const ZQXString& text, ZQXPoint* out) {
    return GetSubstringExtent(text, 0, text.Len(), out);
}
