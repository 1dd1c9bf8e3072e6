#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "PlatformCaretBlink.h"
#include "PlatformTextEdit.h"
#include "PlatformTextScroll.h"
#include "UIViewController.h"

#include "ZQXAdNet.h"
#include "ZQXBannerLayer.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class PlatformDialogs;
class ZQXCanvas;
class ZQXFont;
class ZQXMainThread;
class ZQXServiceFactory;
struct ZQXAsyncBoxResult;

// A view of the controller (a button or the text field of the input box).
struct GameGLViewItem {
    ZQXRect iFrame;
    ZQXString sText; // title of a button, contents of a field
};

// The root view controller: fixed landscape-left orientation, the
// asynchronous input box whose result the engine polls, and the banner ads.
// Every method runs on the main thread except ShowInputBox, which the
// engine thread calls. Its view is the game's surface, which lies in no
// window of the view system: the ad client's landing pages are presented
// over it into the key window.
class GameGLView final : public UIViewController, public ZQXAdDelegate {
public:
    enum { kLandscapeLeft = 4 };
    static const int kRefreshMs = 20000; // the banner's refresh period
    static const char* const kPublisherId;

    GameGLView();
    ~GameGLView();
    GameGLView(const GameGLView&) = delete;
    GameGLView& operator=(const GameGLView&) = delete;

    // Life of the controller.
    void viewDidLoad(); // becomes the controller GetGameViewControler returns
    static GameGLView* GetGameViewControler();
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    bool ShouldAutorotateToInterfaceOrientation(int orientation) override {
        return shouldAutorotateToInterfaceOrientation(orientation);
    }
    void willRotateToInterfaceOrientation(int orientation);

    // Where the main thread's work goes, who answers the input box, and
    // where its result is written (the application object's fields).
    void SetMainThread(ZQXMainThread* mainThread) { lpMainThread = mainThread; }
    void SetBoxAnswers(PlatformDialogs* answers) { lpBoxAnswers = answers; }
    void SetResultTarget(ZQXAsyncBoxResult* result) { lpResult = result; }
    // Who makes the ad network's banner (null or a factory making none: no
    // banner, and the ad calls only keep the position).
    void SetAdFactory(ZQXServiceFactory* factory) { lpAdFactory = factory; }

    // Asynchronous input box.
    void ShowInputBox(const ZQXString* text, const ZQXString* btn1, const ZQXString* btn2); // engine thread
    void _ShowInputBox();
    bool textFieldShouldReturn() const { return false; } // return neither closes nor confirms
    void onAsyncDlgBtn1(const ZQXString& fieldText);
    void onAsyncDlgBtn2();
    void HideAsyncBox();
    bool BoxShown() const { return textBox != nullptr; }
    unsigned Boxes() const { return iBoxes; } // boxes shown so far: the last one's number (from 1)
    const GameGLViewItem* TextBox() const { return textBox.get(); }
    const GameGLViewItem* TextBoxBtn() const { return textBoxBtn.get(); }
    const GameGLViewItem* TextBoxBtn2() const { return textBoxBtn2.get(); }

    // The shown box as the engine thread draws it: a copy taken under a lock.
    struct BoxPicture {
        bool shown = false;
        std::string text;  // the field's text (UTF-8)
        size_t cursor = 0; // byte offset of the caret in text
        std::string btn1, btn2;
        int pressed = -1; // the button under a held pen
        PlatformCaretBlink blink; // started afresh by every change
        unsigned box = 0;         // which box this is: a new one starts unscrolled
    };
    BoxPicture Picture() const;
    // The box's field and buttons in screen pixels on a screen screenW wide:
    // the row of the field and its two buttons spans the screen's width.
    static void BoxFrames(int screenW, ZQXRect& field, ZQXRect& btn1, ZQXRect& btn2);
    // Main thread, while the box is shown (false, nothing done, otherwise):
    // typed text; an engine key code (the editing keys; Enter presses the
    // first button, Escape the second; other keys are not the box's); a pen
    // event (phase 0 down, 1 move, 2 up) at a screen point: the box takes a
    // press on itself and everything until its release, and a button is
    // pressed by a release on it.
    bool BoxType(const std::string& utf8);
    bool BoxKey(int code);
    bool BoxPen(int phase, int x, int y, int screenW);
    // Engine thread: draws the shown box over the frame in the font of
    // kBoxFontPx; a button's label that is too wide for its button in it
    // takes the largest smaller size that fits, down to kMinLabelPx, and
    // past that is cut to what fits and ends in "...". fontOf gives the
    // font of a pixel size (null when there is none). A text longer than
    // the field slides inside it so that the caret and the text beside it
    // show.
    static const int kBoxFontPx = 16, kMinLabelPx = 8;
    using FontOf = std::function<ZQXFont*(int px)>;
    // A button's label as last fitted: its title and room, the pixel size
    // it is drawn in (0 for none) and the text drawn.
    struct FittedLabel {
        std::string title;
        int width = -1;
        int px = 0;
        ZQXString text;
    };
    void DrawInputBox(ZQXCanvas* canvas, const FontOf& fontOf, int screenW);

    // Banners. The ad network's banner is kBannerW x kBannerH points.
    static const int kBannerW = 320, kBannerH = 48;
    // Where the banner stands on a screen screenW x screenH pixels: centred
    // on its top edge (position 0, one pixel down) or bottom edge (1),
    // whole (scaled down on a screen too small for it); y -100, out of
    // sight, for any other position.
    static ZQXRect BannerFrame(int position, int screenW, int screenH);
    // The page's screen in pixels (main loop, every frame); the banner is
    // placed again when it changes. Until told: 480 x 320.
    void SetScreenSize(int w, int h);
    void InitADSystem();
    void ShowAD(int position);
    void HideAD() { ShowAD(-1); }
    void refreshAdNet();
    // The platform banner (iAd) does not exist here; its callbacks remain
    // for a banner that would report through them.
    void bannerViewDidLoadAd();
    void bannerViewDidFailToReceiveAd();
    bool bannerViewActionShouldBegin();
    void bannerViewActionDidFinish();
    // ZQXAdDelegate: what the ad network's banner asks and reports.
    ZQXString PublisherIdForAd(ZQXAdView*) override { return ZQXString(kPublisherId); }
    void* CurrentViewControllerForAd(ZQXAdView*) override { return Handle(); }
    void DidReceiveAd(ZQXAdView*) override;
    void DidFailToReceiveAd(ZQXAdView*) override;
    void DidReceiveRefreshedAd(ZQXAdView* ad) override { DidReceiveAd(ad); }
    void DidFailToReceiveRefreshedAd(ZQXAdView* ad) override { DidFailToReceiveAd(ad); }
    void WillPresentFullScreenModalFromAd(ZQXAdView*) override {}
    void DidPresentFullScreenModalFromAd(ZQXAdView*) override {}
    void WillDismissFullScreenModalFromAd(ZQXAdView*) override {}
    void DidDismissFullScreenModalFromAd(ZQXAdView*) override {}
    void ApplicationWillTerminateFromAd(ZQXAdView*) override {}
    // Runs the refresh timer when it is due (main loop, time in ms).
    void RunTimers(int64_t nowMs);
    int64_t RefreshDue() const { return refreshDue; }
    const ZQXAdView* AdNetView() const { return adNetView.get(); }
    // A pen event at a screen point: a press on the shown banner, and the
    // rest of that touch, go to the banner. True when taken.
    bool AdPen(int phase, int x, int y);
    // Main loop: the banner's current picture and placement for the engine
    // thread, which draws it over the frame (Banner); nothing while the
    // banner is off screen or its ad is not ready.
    void PublishBanner();
    ZQXBannerLayer& Banner() { return iBanner; }
    // Where the ad network's banner stands on the screen (BannerFrame).
    ZQXRect iAdNetFrame;

    int iADPos = -1;
    int iADLoaded = 0;
    int AdNetLoaded = 0;
    bool iAdPressed = false; // the current touch began on the banner

private:
    void PlaceBanner(int position);
    // A screen point in the banner's own points.
    double BannerX(int x) const { return double(x - iAdNetFrame.x) * kBannerW / iAdNetFrame.width; }
    double BannerY(int y) const { return double(y - iAdNetFrame.y) * kBannerH / iAdNetFrame.height; }
    void RestartRefreshTimer();
    void AnswerInputBox();
    void CloseBox(const ZQXString& text, int code, int done);
    void Publish(); // the box into the picture the engine thread draws

    PlatformTextEdit iField; // what the field holds while the box is shown
    unsigned iBoxes = 0;     // boxes shown so far
    // How far the drawn field's text is slid left, and for which box: the
    // engine thread's, which draws it.
    PlatformTextScroll iBoxScroll;
    FittedLabel iLabels[2]; // the engine thread's, which draws them
    unsigned iScrolledBox = 0;
    int iPressed = -1;
    bool iPenHeld = false;
    mutable std::mutex iPictureLock;
    BoxPicture iPicture;

    std::mutex iBoxTexts; // the three texts are copied on the engine thread
    ZQXString sInputBoxText;
    ZQXString sAsyncBoxBtn1;
    ZQXString sAsyncBoxBtn2;

    int iScreenW = 480, iScreenH = 320;
    int64_t refreshDue = 0; // 0: the refresh timer is not running
    std::unique_ptr<ZQXAdView> adNetView;
    ZQXBannerLayer iBanner;
    std::unique_ptr<GameGLViewItem> textBox;
    std::unique_ptr<GameGLViewItem> textBoxBtn;
    std::unique_ptr<GameGLViewItem> textBoxBtn2;

    ZQXMainThread* lpMainThread = nullptr;
    PlatformDialogs* lpBoxAnswers = nullptr;
    ZQXAsyncBoxResult* lpResult = nullptr;
    ZQXServiceFactory* lpAdFactory = nullptr;
};
