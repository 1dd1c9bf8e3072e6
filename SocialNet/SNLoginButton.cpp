/*
 * Shows a picture for connecting or disconnecting and, when touched, logs the session out or opens
 * a login dialog. ImageName picks the picture from the session's state, the style and the
 * highlight, so the methods that change one of these refresh it through UpdateImage. The session
 * reports logins and logouts to the button as its delegate, and UpdateLater brings that refresh to
 * the main thread.
 */
#include "SNLoginButton.h"

#include "SNLoginDialog.h"
#include "UIImage.h"
#include "UIImageView.h"
#include "UIRunLoop.h"
#include "ZQXMainThread.h"

const char* const SNLoginButton::kConnectLabel = "Connect to SocialNet";
const char* const SNLoginButton::kDisconnectLabel = "Disconnect from SocialNet";
const char* const SNLoginButton::kButtonTrait = "UIAccessibilityTraitButton";
const char* const SNLoginButton::kImageTrait = "UIAccessibilityTraitImage";

SNLoginButton::SNLoginButton(const CGRect& frame)
    : UIControl(frame), lpImageView(std::make_shared<UIImageView>()) {
    SetBackgroundColor(0);
    SetOpaque(false);
    lpImageView->SetContentMode(UIImageView::kCenter);
    AddSubview(lpImageView);
    AddTouchUpInside([this] { TouchUpInside(); });
    // Comes before SizeToFit because it sets the picture that SizeThatFits measures.
    SetSession(SNSession::Session());
    SizeToFit();
}

SNLoginButton::~SNLoginButton() {
    // The session is shared and may outlive the button, so it must not keep this pointer.
    if (lpSession) lpSession->RemoveDelegate(this);
}

void SNLoginButton::SetSession(const std::shared_ptr<SNSession>& session) {
    // Setting the same session again must not register the button twice.
    if (lpSession == session) return;
    if (lpSession) lpSession->RemoveDelegate(this);
    lpSession = session;
    if (lpSession) lpSession->AddDelegate(this);
    UpdateImage();
}

void SNLoginButton::SetStyle(int style) {
    iStyle = style;
    UpdateImage();
}

void SNLoginButton::SetHighlighted(bool on) {
    // The base goes first, since ImageName reads Highlighted().
    UIControl::SetHighlighted(on);
    UpdateImage();
}

// A connected session wins over the style. Disconnected, a style other than kNormal and kWide
// gives "", which UpdateImage turns into no picture.
std::string SNLoginButton::ImageName() const {
    const bool down = Highlighted();
    if (lpSession && lpSession->IsConnected())
        return down ? "SNConnect.bundle/images/logout_down.png" : "SNConnect.bundle/images/logout.png";
    if (iStyle == kNormal) return down ? "SNConnect.bundle/images/login_down.png" : "SNConnect.bundle/images/login.png";
    if (iStyle == kWide) return down ? "SNConnect.bundle/images/login2_down.png" : "SNConnect.bundle/images/login2.png";
    return "";
}

void SNLoginButton::UpdateImage() {
    const std::string name = ImageName();
    lpImageView->SetImage(name.empty() ? nullptr : UIImage::ImageNamed(name));
}

void SNLoginButton::UpdateLater() {
    if (ZQXMainThread::Static()->IsCurrent()) {
        UpdateImage();
        return;
    }
    // The button may be gone before the main loop runs the update, so only a weak pointer travels
    // with it.
    std::weak_ptr<UIView> weak = weak_from_this();
    UIRunLoop::Main()->Post([weak] {
        if (std::shared_ptr<UIView> self = weak.lock()) static_cast<SNLoginButton*>(self.get())->UpdateImage();
    });
}

CGSize SNLoginButton::SizeThatFits(const CGSize& size) const {
    return lpImageView->Image() ? lpImageView->SizeThatFits(size) : size;
}

void SNLoginButton::LayoutSubviews() {
    lpImageView->SetFrame(Bounds());
}

std::string SNLoginButton::AccessibilityLabel() const {
    return lpSession && lpSession->IsConnected() ? kDisconnectLabel : kConnectLabel;
}

std::vector<std::string> SNLoginButton::AccessibilityTraits() const {
    return {kButtonTrait, kImageTrait};
}

void SNLoginButton::TouchUpInside() {
    if (!lpSession) return;
    // Neither branch touches the picture: it changes when SessionDidLogin or SessionDidLogout
    // arrives.
    if (lpSession->IsConnected()) {
        lpSession->Logout();
        return;
    }
    auto dialog = std::make_shared<SNLoginDialog>(lpSession);
    dialog->Show();
}

void SNLoginButton::SessionDidLogin(SNSession*, uint64_t) {
    UpdateLater();
}

void SNLoginButton::SessionDidLogout(SNSession*) {
    UpdateLater();
}
