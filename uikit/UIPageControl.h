#pragma once
#include "UIView.h"

// A row of dots, one per page, the current page's brighter.
class UIPageControl : public UIView {
public:
    static constexpr double kDotSpacing = 16.0; // per page
    static constexpr double kDotSize = 6.0;

    explicit UIPageControl(const CGRect& frame = CGRect()) : UIView(frame) { SetOpaque(false); }

    int NumberOfPages() const { return iPages; }
    void SetNumberOfPages(int pages);
    int CurrentPage() const { return iCurrent; }
    // Kept within 0 .. pages - 1.
    void SetCurrentPage(int page);
    // What the dots of pages need.
    static CGSize SizeForNumberOfPages(int pages) { return CGSizeMake(pages > 0 ? pages * kDotSpacing : 0, 36); }

    void DrawRect(UIGraphics& g) override;

private:
    int iPages = 0;
    int iCurrent = 0;
};
