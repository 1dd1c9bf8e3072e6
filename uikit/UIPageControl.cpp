/*
 * Keeps the current page inside the page count and paints one square per page, the row centred in
 * the bounds.
 */
#include "UIPageControl.h"

#include <algorithm>

#include "UIGraphics.h"

void UIPageControl::SetNumberOfPages(int pages) {
    iPages = std::max(0, pages);
    // Clamps the old page to the new count: page 4 with 3 pages left becomes 2, and with none 0.
    SetCurrentPage(iCurrent);
}

void UIPageControl::SetCurrentPage(int page) {
    iCurrent = std::max(0, std::min(page, iPages - 1));
    SetNeedsDisplay();
}

void UIPageControl::DrawRect(UIGraphics& g) {
    const CGSize size = Bounds().size;
    const double left = (size.width - iPages * kDotSpacing) / 2 + (kDotSpacing - kDotSize) / 2;
    for (int i = 0; i < iPages; ++i)
        g.FillRect(CGRectMake(left + i * kDotSpacing, (size.height - kDotSize) / 2, kDotSize, kDotSize),
                   i == iCurrent ? 0xFFFFFFFFu : 0x80FFFFFFu);
}
