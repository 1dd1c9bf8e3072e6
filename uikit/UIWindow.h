#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "UIView.h"

class ZQXRawImage;

// The top of a view tree: the screen's size in points, the key window,
// touch dispatch (a touch belongs to the view its press hit until it ends)
// and keys to the first responder (the view of the last press, or the
// window). Its picture is drawn on demand into an RGB image.
class UIWindow : public UIView {
public:
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;

    // The application's key window (null when none).
    static UIWindow* KeyWindow();
    void MakeKeyAndVisible();

    // A window shown inside another (a panel's own window over the screen's)
    // belongs to the outer one: its touches, keys and picture are the outer
    // window's.
    UIWindow* Window() override { return Superview() ? Superview()->Window() : this; }

    // A touch at a point of the window's bounds: phase 0 down, 1 move,
    // 2 up. True when a view took the press.
    bool SendTouch(int phase, const CGPoint& p);
    // A key (engine key code) to the first responder; true when taken.
    bool SendKey(int key);
    // Typed text (UTF-8) to the first responder, or the top panel as keys
    // go; true when taken.
    bool SendText(const std::string& utf8);
    // Shown inside another window, a key that reaches it goes to its top
    // view, as the outer window's go to its own.
    bool KeyDown(int key) override;
    bool InsertText(const std::string& utf8) override;
    void SetFirstResponder(UIView* view) { lpFirstResponder = view; }
    UIView* FirstResponder() const { return lpFirstResponder; }

    // Whether a view covers the window (a modal panel is shown): the host
    // then sends its pointer and keys here and presents the picture.
    bool ShowsContent() const { return !Subviews().empty(); }

    // The picture changed since the last Draw.
    void MarkDirty() { iDirty.store(true); }
    bool Dirty() const { return iDirty.load(); }
    // Lays out, then draws the tree over colour into a new XRGB8888 image
    // of the window's size times scale (one reference for the caller).
    ZQXRawImage* Draw(UIColor colour, double scale = 1.0);

    // A view leaves the tree: touches and keys no longer go to it.
    void ViewLeaves(UIView* view);

private:
    // Offers input that reached this inner window to its top view once
    // (what the top view passes up comes back here).
    bool OfferTop(const std::function<bool(UIView&)>& offer);

    UIView* lpTouched = nullptr;
    UIView* lpFirstResponder = nullptr;
    std::atomic<bool> iDirty{true};
    bool iOfferingKey = false; // a key offered to the top view comes back up
};
