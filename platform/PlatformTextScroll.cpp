#include "PlatformTextScroll.h"

#include <algorithm>

namespace {

// Text kept in view beside the caret: a quarter of the field, at most this.
const int kMaxMargin = 24;

} // namespace

int PlatformTextScroll::Follow(int caret, int textWidth, int width) {
    width = std::max(1, width);
    const int margin = std::min(kMaxMargin, (width - 1) / 4);
    if (caret - margin < offset_) offset_ = caret - margin;
    if (caret + margin > offset_ + width - 1) offset_ = caret + margin - (width - 1);
    // The caret after the last character stands at textWidth.
    offset_ = std::max(0, std::min(offset_, textWidth - (width - 1)));
    return offset_;
}
