#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "UIGeometry.h"

// The application as the view system sees it: the screen and the
// application frame, the status bar, the interface orientation (fixed by
// the host: landscape left; tests change it), whether the device is a
// tablet (never here), the activity notifications, and the URL opener.
//
// URLs leave the application only through an allow-list of schemes: http,
// https, mailto and tel; the store's schemes ("itms", "itms-apps") open as
// https; "file:" and every other scheme are refused. In a window the
// desktop's opener starts (an argument vector, no shell); headless runs
// only record what would have opened.
class UIApplication {
public:
    enum Orientation { kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeRight = 3, kLandscapeLeft = 4 };
    static constexpr int kStatusBarHeight = 20;

    static UIApplication* SharedApplication();

    // The screen in points (the device's portrait size).
    CGRect ScreenBounds() const;
    void SetScreenBounds(const CGRect& bounds);
    // The screen less the status bar when it shows.
    CGRect ApplicationFrame() const;
    bool StatusBarHidden() const;
    void SetStatusBarHidden(bool hidden, int animation);
    // The older form, kept for callers written against it.
    void SetStatusBarHiddenAnimated(bool hidden, bool animated);
    int StatusBarOrientation() const;
    void SetStatusBarOrientation(int orientation);
    // The device's own orientation: the interface's unless set (tests turn
    // the device).
    int DeviceOrientation() const;
    void SetDeviceOrientation(int orientation);
    static bool IsLandscape(int orientation) { return orientation == kLandscapeLeft || orientation == kLandscapeRight; }
    bool IsTablet() const { return false; }

    // Posts the activity notifications on a change.
    void SetActive(bool active);
    bool Active() const;

    // The URL as it would open (store schemes as https); "" when refused.
    static std::string OpenableURL(const std::string& url);
    bool CanOpenURL(const std::string& url) const { return !OpenableURL(url).empty(); }
    // Opens (windowed) or records (headless) an allowed URL; false when
    // refused or when the opener could not start.
    bool OpenURL(const std::string& url);
    void SetHeadless(bool headless);
    std::vector<std::string> OpenedURLs() const;

private:
    mutable std::mutex iLock;
    CGRect iScreen = CGRectMake(0, 0, 320, 480);
    bool iStatusBarHidden = false;
    int iOrientation = kLandscapeLeft;
    int iDeviceOrientation = 0; // 0: the interface's
    bool iActive = true;
    bool iHeadless = true;
    std::vector<std::string> iOpened;
};
