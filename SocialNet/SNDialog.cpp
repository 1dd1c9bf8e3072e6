/*
 * Shows a web page in a bordered panel over the key window and turns what happens there into an
 * outcome for the delegate. Show runs the Load hook, where a subclass can call LoadURL, then
 * sizes, lays out and animates the panel. The web view's callbacks, the close button and Escape
 * all lead to DismissWithSuccess or DismissWithError, which tell the delegate and then call
 * Dismiss. Once iDismissing is set, later outcomes are dropped. iOrientation, stored by
 * SizeToFitOrientation, decides the panel's turn, the page's orientation attribute and the
 * keyboard shift.
 */
#include "SNDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "SNSession.h"
#include "SNText.h"
#include "UIActivityIndicatorView.h"
#include "UIApplication.h"
#include "UIButton.h"
#include "UICookieStorage.h"
#include "UIFont.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UILabel.h"
#include "UINotificationCenter.h"
#include "UIRunLoop.h"
#include "UIWindow.h"
#include "ZQXDebug.h"

const char* const SNDialog::kDefaultTitle = "Connect to SocialNet";
const UIColor SNDialog::kBorderGray = UIColorRGBA(0.3, 0.3, 0.3, 0.8);
const UIColor SNDialog::kBorderBlack = UIColorRGBA(0.3, 0.3, 0.3, 1.0);
const UIColor SNDialog::kTitleBlue = UIColorRGBA(0.23, 0.35, 0.6, 1.0);
const UIColor SNDialog::kBorderBlue = UIColorRGBA(0.4258, 0.5156, 0.7031, 1.0);

namespace {

const int kEscape = 27;

// "snconnect:cancel" and "snconnect://cancel" name the resource "cancel".
std::string ResourceSpecifier(const std::string& url) {
    // Without a colon find gives npos, and npos + 1 is 0, so the whole string is kept.
    std::string rest = url.substr(url.find(':') + 1);
    if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
    return rest;
}

// Joins the pairs in the map's key order: a=1 and b=2 give "a=1&b=2", and an empty map gives "".
// Only the values are percent-encoded, so the keys must already be fit for a URL.
std::string Query(const std::map<std::string, std::string>& params) {
    std::string out;
    for (const auto& p : params)
        out += (out.empty() ? "" : "&") + p.first + "=" + SNPercentEncode(p.second);
    return out;
}

} // namespace

SNDialog::SNDialog(const std::shared_ptr<SNSession>& session)
    : lpSession(session ? session : SNSession::Session()),
      lpWebView(std::make_shared<UIWebView>()),
      lpSpinner(std::make_shared<UIActivityIndicatorView>()),
      lpIconView(std::make_shared<UIImageView>(UIImage::ImageNamed("SNConnect.bundle/images/snicon.png"))),
      lpTitleLabel(std::make_shared<UILabel>()),
      lpCloseButton(std::make_shared<UIButton>()) {
    SetBackgroundColor(0);
    SetOpaque(false);
    SetAutoresizesSubviews(true);
    SetAutoresizingMask(kFlexibleWidth | kFlexibleHeight);

    AddSubview(lpIconView);
    lpTitleLabel->SetText(kDefaultTitle);
    lpTitleLabel->SetTextColor(0xFFFFFFFFu);
    lpTitleLabel->SetFont(UIFont::BoldSystemFont(UIApplication::SharedApplication()->IsTablet() ? 18 : 14));
    lpTitleLabel->SetAutoresizingMask(kFlexibleRightMargin | kFlexibleBottomMargin);
    AddSubview(lpTitleLabel);

    if (std::shared_ptr<UIImage> close = UIImage::ImageNamed("SNConnect.bundle/images/close.png"))
        lpCloseButton->SetImage(close, false);
    else
        lpCloseButton->SetTitle("X"); // the bundle has no picture of it
    lpCloseButton->TitleLabel()->SetTextColor(0xFFFFFFFFu);
    lpCloseButton->TitleLabel()->SetFont(UIFont::BoldSystemFont(14));
    lpCloseButton->SetAutoresizingMask(kFlexibleLeftMargin);
    lpCloseButton->AddTouchUpInside([this] { Cancel(); });
    AddSubview(lpCloseButton);

    lpWebView->SetDelegate(this);
    // There may be no shared session to fall back on either, so lpSession can still be null here.
    if (lpSession) lpWebView->SetCookieStorage(lpSession->Cookies());
    lpWebView->SetAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    lpWebView->SetScalesPageToFit(true);
    AddSubview(lpWebView);

    lpSpinner->SetAutoresizingMask(kFlexibleTopMargin | kFlexibleBottomMargin | kFlexibleLeftMargin |
                                   kFlexibleRightMargin);
    AddSubview(lpSpinner);
}

SNDialog::~SNDialog() {
    // The web view is handed out by shared pointer and knows the panel only by a raw one, so it
    // must forget it here. The observers capture a raw this as well; PostDismissCleanup drops them
    // after a normal closing, and this covers a panel destroyed without one.
    lpWebView->SetDelegate(nullptr);
    UINotificationCenter::DefaultCenter()->RemoveObserver(this);
}

std::string SNDialog::Title() const {
    return lpTitleLabel->Text();
}

void SNDialog::SetTitle(const std::string& title) {
    lpTitleLabel->SetText(title);
}

// Centres the panel in the frame and swaps its sides in landscape, where the transform turns it by
// a quarter. For a 320 by 480 phone frame at the origin, width is 300, height 460 and the centre
// (160, 240): portrait gives (10, 10, 300, 460), landscape (-70, 90, 460, 300). On a 768 by 1024
// tablet the sides are 460 - 20 = 440 and 614 - 20 = 594.
CGRect SNDialog::PanelFrame(const CGRect& frame, int orientation, bool tablet) {
    const double scale = tablet ? 0.6 : 1.0;
    const double width = std::floor(scale * frame.size.width) - kPadding * 2;
    const double height = std::floor(scale * frame.size.height) - kPadding * 2;
    const double cx = frame.origin.x + std::ceil(frame.size.width / 2);
    const double cy = frame.origin.y + std::ceil(frame.size.height / 2);
    // The bounds turn with the interface; the frame is given unturned.
    const bool landscape = UIApplication::IsLandscape(orientation);
    const double w = landscape ? height : width, h = landscape ? width : height;
    return CGRectMake(cx - w / 2, cy - h / 2, w, h);
}

CGAffineTransform SNDialog::TransformForOrientation(int orientation) {
    switch (orientation) {
    case UIApplication::kLandscapeLeft:
        return CGAffineTransform::Rotation(M_PI * 0.5);
    case UIApplication::kLandscapeRight:
        return CGAffineTransform::Rotation(M_PI * 1.5);
    case UIApplication::kPortraitUpsideDown:
        return CGAffineTransform::Rotation(-M_PI);
    default:
        return CGAffineTransform::Identity();
    }
}

// Bounds and centre are set with the transform at identity, and the turn goes on last. Show passes
// false because it sets a transform of its own for the opening animation; a rotation on screen
// passes true. iOrientation is stored before the frame is worked out, since both the frame and the
// turn depend on it.
void SNDialog::SizeToFitOrientation(bool transform) {
    UIApplication* app = UIApplication::SharedApplication();
    if (transform) SetTransform(CGAffineTransform::Identity());
    iOrientation = app->StatusBarOrientation();
    const CGRect frame = PanelFrame(app->ApplicationFrame(), iOrientation, app->IsTablet());
    SetBounds(CGRectMake(0, 0, frame.size.width, frame.size.height));
    SetCenter(CGPointMake(frame.MinX() + frame.size.width / 2, frame.MinY() + frame.size.height / 2));
    if (transform) SetTransform(TransformForOrientation(iOrientation));
}

// Places everything from the title's height. With bounds of 300 by 460, a title 17 high and an
// icon 16 wide, inner is 278 and titleH is 25. The title then runs from x 42 to 263, the square
// close button starts at 265, and the web view is at (11, 35), 278 by 414.
void SNDialog::LayoutSubviews() {
    const CGSize size = Bounds().size;
    const double inner = size.width - (kBorderWidth + 1) * 2;
    const CGSize title = lpTitleLabel->SizeThatFits(size);
    const double titleH = title.height + kTitleMarginY * 2;
    const CGSize icon = lpIconView->SizeThatFits(CGSizeMake(0, 0));
    lpTitleLabel->SetFrame(CGRectMake(kBorderWidth + kTitleMarginX + icon.width + kTitleMarginX, kBorderWidth,
                                      inner - (titleH + icon.width + kTitleMarginX * 2), titleH));
    lpIconView->SetFrame(CGRectMake(kBorderWidth + kTitleMarginX, kBorderWidth + std::floor(titleH / 2 - icon.height / 2),
                                    icon.width, icon.height));
    lpCloseButton->SetFrame(CGRectMake(size.width - (titleH + kBorderWidth), kBorderWidth, titleH, titleH));
    lpWebView->SetFrame(CGRectMake(kBorderWidth + 1, kBorderWidth + titleH, inner,
                                   size.height - (titleH + 1 + kBorderWidth * 2)));
    lpSpinner->SetCenter(lpWebView->Center());
}

// Takes the heights from the title's and the web view's frames, so LayoutSubviews must have run
// first. In the 300 by 460 example the header spans y 10 to 35 and the web outline 35 to 450,
// which leaves the border of 10 at the bottom.
void SNDialog::DrawRect(UIGraphics& g) {
    const CGRect b = Bounds();
    g.FillRect(b, kBorderGray);
    const double titleH = lpTitleLabel->Frame().size.height;
    const CGRect header = CGRectMake(kBorderWidth, kBorderWidth, b.size.width - kBorderWidth * 2, titleH);
    g.FillRect(header, kTitleBlue);
    g.StrokeRect(header, kBorderBlue, 1);
    const CGRect web = CGRectMake(kBorderWidth, kBorderWidth + titleH, b.size.width - kBorderWidth * 2,
                                  lpWebView->Frame().size.height + 1);
    g.StrokeRect(web, kBorderBlack, 1);
}

bool SNDialog::KeyDown(int key) {
    if (key != kEscape) return UIView::KeyDown(key);
    Cancel();
    return true;
}

// The panel must already be owned by a shared_ptr, since shared_from_this is used below.
// SizeToFitOrientation has to come before the animation, because the turn is built from the
// iOrientation it stores. Without a key window the panel is not added, but the remaining steps
// still run.
void SNDialog::Show() {
    Load();
    SizeToFitOrientation(false);
    LayoutSubviews();
    lpSpinner->StartAnimating();
    UIWindow* window = UIWindow::KeyWindow();
    if (window) window->AddSubview(shared_from_this());
    DialogWillAppear();
    // Grows from nothing past its size and settles.
    const CGAffineTransform turn = TransformForOrientation(iOrientation);
    // The scale goes from 0.001 to 1.1, then 0.9, then 1, over 0.2, 0.15 and 0.15. Each step is
    // combined with the turn, so the panel keeps its orientation while it grows.
    SetTransform(CGAffineTransform::Scale(0.001, 0.001).Then(turn));
    std::weak_ptr<UIView> weak = weak_from_this();
    Animate(0.2, CGAffineTransform::Scale(1.1, 1.1).Then(turn), 1.0, [this, turn, weak] {
        Animate(0.15, CGAffineTransform::Scale(0.9, 0.9).Then(turn), 1.0,
                [this, turn] { Animate(0.15, turn, 1.0, nullptr); });
    });
    UINotificationCenter* center = UINotificationCenter::DefaultCenter();
    // All three observers are registered under this, so a single RemoveObserver(this) takes them
    // off together.
    center->AddObserver(this, UINotificationCenter::kOrientationDidChange, [this] { DeviceOrientationDidChange(); });
    center->AddObserver(this, UINotificationCenter::kKeyboardWillShow, [this] { KeyboardWillShow(); });
    center->AddObserver(this, UINotificationCenter::kKeyboardWillHide, [this] { KeyboardWillHide(); });
}

void SNDialog::SetSession(const std::shared_ptr<SNSession>& session) {
    lpSession = session;
    lpWebView->SetCookieStorage(session ? session->Cookies() : nullptr);
}

void SNDialog::LoadURL(const std::string& url, const std::string& method,
                       const std::map<std::string, std::string>& get, const std::map<std::string, std::string>& post) {
    // The site's pages check that cookies work.
    lpWebView->CookieStorage()->SetCookie(UICookieStorage::HostOf(SNSession::Endpoints().wwwURL),
                                          "test_cookie", "1");
    const std::string query = Query(get);
    sLoadingURL = query.empty() ? url : url + "?" + query;
    if (!SNRequest::IsSecureOrLocal(url)) {
        // Passwords are typed on these pages: never over plain http to
        // another machine.
        std::weak_ptr<UIView> weak = weak_from_this();
        // Posted instead of called at once: Load runs at the start of Show, and a dismissal there
        // would clean up a panel that Show then goes on to add to the window. The weak pointer
        // covers a panel that is gone before the loop gets to it.
        UIRunLoop::Main()->Post([weak] {
            if (std::shared_ptr<UIView> self = weak.lock())
                static_cast<SNDialog*>(self.get())
                    ->DismissWithError({"http", -1, "refused: the pages go over https"}, false);
        });
        return;
    }
    UIURLRequest request;
    request.url = sLoadingURL;
    std::string upper = method;
    // The parameter is unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    request.method = upper;
    // The post values are used for this method only; with any other they are ignored. The boundary
    // named in the header has to be the one that separates the parts of the body.
    if (upper == "POST") {
        request.headers.push_back({"Content-Type", std::string("multipart/form-data; boundary=") + SNRequest::kBoundary});
        SNParams params;
        for (const auto& p : post)
            params[p.first] = {p.second, true};
        if (!params.empty()) request.body = SNRequest::PostBody(params, SNDataParam());
    }
    lpWebView->LoadRequest(request);
}

bool SNDialog::FromOwnSite(const UIURLRequest& request) const {
    const std::string own = UICookieStorage::HostOf(sLoadingURL);
    // The request's own URL has the private scheme, so the host is taken from the main document.
    // Without the empty test, two URLs that both lack a host would count as the same site.
    return !own.empty() && UICookieStorage::HostOf(request.mainDocumentURL) == own;
}

bool SNDialog::WebViewShouldStartLoad(UIWebView*, const UIURLRequest& request, int type) {
    if (SNSchemeOf(request.url) == "snconnect") {
        // An answer from a page of another site is refused and ignored.
        if (!FromOwnSite(request)) return false;
        if (ResourceSpecifier(request.url) == "cancel")
            DismissWithSuccess(false, true);
        else
            DialogDidSucceed(request.url);
        return false;
    }
    // The page itself and navigations that are not clicked links, such as redirects and form
    // posts, stay in the panel.
    if (request.url == sLoadingURL || type != UIWebView::kLinkClicked) return true;
    // A followed link elsewhere never loads in the panel.
    std::shared_ptr<SNDialogDelegate> delegate = Delegate();
    // Without a delegate the link goes to the browser. A delegate can prevent that, but the panel
    // refuses the navigation either way.
    if (!delegate || delegate->DialogShouldOpenURLInExternalBrowser(this, request.url))
        UIApplication::SharedApplication()->OpenURL(request.url);
    return false;
}

void SNDialog::WebViewDidFinishLoad(UIWebView*) {
    lpSpinner->StopAnimating();
    const std::string title = lpWebView->StringByEvaluatingJavaScript("document.title");
    if (!title.empty()) SetTitle(title);
    lpWebView->StringByEvaluatingJavaScript(UIApplication::IsLandscape(iOrientation)
                                                ? "document.body.setAttribute('orientation', 90);"
                                                : "document.body.removeAttribute('orientation');");
}

void SNDialog::WebViewDidFailLoad(UIWebView*, const UIWebError& error) {
    // An interrupted frame load is what a refused navigation leaves.
    if (error.domain == UIWebView::kWebKitErrorDomain && error.code == UIWebView::kFrameLoadInterrupted) return;
    DismissWithError(error, true);
}

// Ignores the URL; a subclass that needs the data in the answer overrides this.
void SNDialog::DialogDidSucceed(const std::string&) {
    DismissWithSuccess(true, true);
}

void SNDialog::Cancel() {
    DismissWithSuccess(false, true);
}

// The delegate hears the outcome before Dismiss runs, while LoadingURL still holds the page's
// address. DialogDidDismiss follows only when the panel has been removed.
void SNDialog::DismissWithSuccess(bool success, bool animated) {
    if (iDismissing) return;
    ZQX_DPF(2, "<SocialNet> dialog \"%s\" %s", Title().c_str(), success ? "succeeded" : "cancelled");
    if (std::shared_ptr<SNDialogDelegate> delegate = Delegate()) {
        if (success)
            delegate->DialogDidSucceed(this);
        else
            delegate->DialogDidCancel(this);
    }
    Dismiss(animated);
}

void SNDialog::DismissWithError(const UIWebError& error, bool animated) {
    if (iDismissing) return;
    ZQX_DPF(2, "<SocialNet> dialog \"%s\" failed: %s %d", Title().c_str(), error.domain.c_str(), error.code);
    if (std::shared_ptr<SNDialogDelegate> delegate = Delegate()) delegate->DialogDidFailWithError(this, error);
    Dismiss(animated);
}

void SNDialog::Dismiss(bool animated) {
    if (iDismissing) return;
    // Set before StopLoading, so that a load failure reported from here on is dropped by
    // DismissWithError and not told as a second outcome.
    iDismissing = true;
    DialogWillDisappear();
    sLoadingURL.clear();
    lpWebView->StopLoading();
    if (!animated) {
        PostDismissCleanup();
        return;
    }
    // Keeps the current transform and takes only the opacity to 0; the cleanup waits for the fade
    // to end.
    Animate(0.3, Transform(), 0.0, [this] { PostDismissCleanup(); });
}

void SNDialog::PostDismissCleanup() {
    // Removal from the superview may drop the last other reference; keep holds the panel alive
    // until the delegate has been told.
    std::shared_ptr<UIView> keep = shared_from_this();
    UINotificationCenter::DefaultCenter()->RemoveObserver(this);
    RemoveFromSuperview();
    if (std::shared_ptr<SNDialogDelegate> delegate = Delegate()) delegate->DialogDidDismiss(this);
}

void SNDialog::DeviceOrientationDidChange() {
    const int orientation = UIApplication::SharedApplication()->StatusBarOrientation();
    // Notifications that leave the status bar's orientation unchanged need no new layout, and a
    // closing panel keeps its place for the fade.
    if (iDismissing || orientation == iOrientation) return;
    SizeToFitOrientation(true);
    SetNeedsLayout();
}

void SNDialog::KeyboardWillShow() {
    if (iShowingKeyboard) return;
    // Set even on a tablet or in portrait, where nothing moves, so that ShowingKeyboard is right
    // there too. A repeated notification stops at the test above; otherwise each one would take
    // another 20 points.
    iShowingKeyboard = true;
    UIApplication* app = UIApplication::SharedApplication();
    if (app->IsTablet() || !UIApplication::IsLandscape(iOrientation)) return;
    // Room for the keyboard: the panel moves by 20 points.
    CGRect b = Bounds();
    b.size.width -= 20; // its height on the screen in landscape
    SetBounds(b);
    SetCenter(CGPointMake(Center().x + (iOrientation == UIApplication::kLandscapeLeft ? 10 : -10), Center().y));
}

// Undoes KeyboardWillShow with the same 20 and 10 points. A hide without a show before it is
// ignored, or the panel would grow past its size.
void SNDialog::KeyboardWillHide() {
    if (!iShowingKeyboard) return;
    iShowingKeyboard = false;
    UIApplication* app = UIApplication::SharedApplication();
    if (app->IsTablet() || !UIApplication::IsLandscape(iOrientation)) return;
    CGRect b = Bounds();
    b.size.width += 20;
    SetBounds(b);
    SetCenter(CGPointMake(Center().x - (iOrientation == UIApplication::kLandscapeLeft ? 10 : -10), Center().y));
}
