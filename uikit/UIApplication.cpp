/*
 * Keeps the application's screen, status bar, orientation and active state in one shared object
 * and decides which URLs may leave it. iLock guards the state, and getters return copies, so they
 * can be called from several threads. Changes of orientation or activity are also posted to the
 * notification center. OpenURL filters through OpenableURL, records the result and then hands it
 * to the platform unless headless.
 */
#include "UIApplication.h"

#include <algorithm>
#include <cctype>

#include "PlatformOpenURL.h"
#include "UINotificationCenter.h"
#include "ZQXDebug.h"

UIApplication* UIApplication::SharedApplication() {
    static UIApplication app;
    return &app;
}

CGRect UIApplication::ScreenBounds() const {
    std::lock_guard<std::mutex> hold(iLock);
    return iScreen;
}

void UIApplication::SetScreenBounds(const CGRect& bounds) {
    std::lock_guard<std::mutex> hold(iLock);
    iScreen = bounds;
}

CGRect UIApplication::ApplicationFrame() const {
    std::lock_guard<std::mutex> hold(iLock);
    if (iStatusBarHidden) return iScreen;
    return CGRectMake(iScreen.MinX(), iScreen.MinY() + kStatusBarHeight, iScreen.size.width,
                      iScreen.size.height - kStatusBarHeight);
}

bool UIApplication::StatusBarHidden() const {
    std::lock_guard<std::mutex> hold(iLock);
    return iStatusBarHidden;
}

void UIApplication::SetStatusBarHidden(bool hidden, int) {
    std::lock_guard<std::mutex> hold(iLock);
    iStatusBarHidden = hidden;
}

void UIApplication::SetStatusBarHiddenAnimated(bool hidden, bool) {
    SetStatusBarHidden(hidden, 0);
}

int UIApplication::StatusBarOrientation() const {
    std::lock_guard<std::mutex> hold(iLock);
    return iOrientation;
}

// Values out of range and the current orientation are ignored without a notice. The lock is
// released before posting, since a handler that reads the orientation during the post would
// otherwise deadlock on iLock.
void UIApplication::SetStatusBarOrientation(int orientation) {
    {
        std::lock_guard<std::mutex> hold(iLock);
        if (orientation < kPortrait || orientation > kLandscapeLeft || orientation == iOrientation) return;
        iOrientation = orientation;
    }
    UINotificationCenter::DefaultCenter()->Post(UINotificationCenter::kOrientationDidChange);
}

int UIApplication::DeviceOrientation() const {
    std::lock_guard<std::mutex> hold(iLock);
    // 0 means that no device orientation is set; the status bar's is then given.
    return iDeviceOrientation ? iDeviceOrientation : iOrientation;
}

void UIApplication::SetDeviceOrientation(int orientation) {
    std::lock_guard<std::mutex> hold(iLock);
    iDeviceOrientation = orientation;
}

void UIApplication::SetActive(bool active) {
    {
        std::lock_guard<std::mutex> hold(iLock);
        if (iActive == active) return;
        iActive = active;
    }
    UINotificationCenter::DefaultCenter()->Post(active ? UINotificationCenter::kDidBecomeActive
                                                       : UINotificationCenter::kWillResignActive);
}

bool UIApplication::Active() const {
    std::lock_guard<std::mutex> hold(iLock);
    return iActive;
}

// Returns the URL to open, or an empty string for a refusal. The scheme is compared in lower case,
// but an accepted http, mailto or tel URL is returned as written.
std::string UIApplication::OpenableURL(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    // Control characters are refused anywhere in the URL, not just in its scheme.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return "";
    if (scheme == "itms" || scheme == "itms-apps") {
        const std::string rest = url.substr(colon + 1);
        return rest.rfind("//", 0) == 0 ? "https:" + rest : "";
    }
    if (scheme == "http" || scheme == "https") return url.compare(colon + 1, 2, "//") == 0 ? url : "";
    if (scheme == "mailto" || scheme == "tel") return url;
    return "";
}

void UIApplication::SetHeadless(bool headless) {
    std::lock_guard<std::mutex> hold(iLock);
    iHeadless = headless;
}

bool UIApplication::OpenURL(const std::string& url) {
    const std::string openable = OpenableURL(url);
    if (openable.empty()) {
        ZQX_DPF(2, "URL refused: only http, https, mailto and tel leave the application");
        return false;
    }
    bool headless;
    {
        std::lock_guard<std::mutex> hold(iLock);
        // Recorded before the platform is asked, so OpenedURLs also lists URLs that then failed to
        // open.
        iOpened.push_back(openable);
        headless = iHeadless;
    }
    ZQX_DPF(2, "URL opened outside: %s", openable.c_str());
    // Runs without the lock, so a slow platform call does not block other users of the state.
    // Headless, nothing is opened and the answer is true.
    return headless || PlatformOpenURL::Open(openable.c_str()) == 0;
}

std::vector<std::string> UIApplication::OpenedURLs() const {
    std::lock_guard<std::mutex> hold(iLock);
    return iOpened;
}
