#pragma once
#include <memory>
#include <string>

#include "UISearchBar.h"

class UIImage;
class UIImageView;

// The search screen's bar: the platform search bar, alone or, with a tile
// image, to the right of the ad's bevelled tile (over the tile's right
// part where the tile would leave it less than 220 points), over a
// background that continues the bar's look behind the tile. The bar has a flexible width, a
// black tint, no autocorrection, no autocapitalisation and a cancel button;
// the text, placeholder, delegate and first-responder calls pass to it.
class AdNetSearchBar : public UIView {
public:
    AdNetSearchBar(const CGRect& frame, const std::shared_ptr<UIImage>& tileImage);

    // A picture the size of frame: the bar's rendered left edge (one pixel
    // column) repeated across the width, then the tile with its bevel at its
    // tile rectangle.
    static std::shared_ptr<UIImageView> TileImageViewWithFrame(const CGRect& frame,
                                                               const std::shared_ptr<UIImage>& image,
                                                               UISearchBar& searchBar);

    UISearchBar* SearchBar() const { return lpSearchBar.get(); }
    UIImageView* TileImageView() const { return lpTileView.get(); }

    bool CanBecomeFirstResponder() const { return true; }
    bool BecomeFirstResponder() { return lpSearchBar->BecomeFirstResponder(); }
    bool ResignFirstResponder() { return lpSearchBar->ResignFirstResponder(); }
    bool IsFirstResponder() const { return lpSearchBar->IsFirstResponder(); }
    void SetPlaceholder(const std::string& text) { lpSearchBar->SetPlaceholder(text); }
    const std::string& Placeholder() const { return lpSearchBar->Placeholder(); }
    void SetText(const std::string& text) { lpSearchBar->SetText(text); }
    const std::string& Text() const { return lpSearchBar->Text(); }
    void SetDelegate(UISearchBarDelegate* delegate) { lpSearchBar->SetDelegate(delegate); }
    UISearchBarDelegate* Delegate() const { return lpSearchBar->Delegate(); }
    // Shown or hidden with the platform's animation.
    void SetShowsCancelButton(bool shows) { lpSearchBar->SetShowsCancelButton(shows, true); }

private:
    std::shared_ptr<UISearchBar> lpSearchBar;
    std::shared_ptr<UIImageView> lpTileView;
};
