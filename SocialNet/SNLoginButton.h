#pragma once
#include <memory>
#include <string>
#include <vector>

#include "SNSession.h"
#include "UIControl.h"

class UIImage;
class UIImageView;

// The connect / disconnect button: shows the log-in or log-out picture for
// its session's state, opens the log-in dialog when pressed while logged
// out and logs out when pressed while logged in. It follows its session as
// one of its delegates. Its dialogs have no delegate: links followed in
// them open in the browser (through the URL opener's allow-list).
class SNLoginButton : public UIControl, public SNSessionDelegate {
public:
    enum Style { kNormal = 0, kWide = 1 };
    static const char* const kConnectLabel;    // "Connect to SocialNet"
    static const char* const kDisconnectLabel; // "Disconnect from SocialNet"
    static const char* const kButtonTrait;     // "UIAccessibilityTraitButton"
    static const char* const kImageTrait;      // "UIAccessibilityTraitImage"

    // Style 0 with the shared session, sized to its picture.
    explicit SNLoginButton(const CGRect& frame = CGRect());
    ~SNLoginButton() override;

    const std::shared_ptr<SNSession>& Session() const { return lpSession; }
    void SetSession(const std::shared_ptr<SNSession>& session);
    int Style() const { return iStyle; }
    void SetStyle(int style);
    void SetHighlighted(bool on) override;
    // The name of the picture for the state; "" for none.
    std::string ImageName() const;
    UIImageView* ImageView() const { return lpImageView.get(); }

    CGSize SizeThatFits(const CGSize& size) const override;
    void LayoutSubviews() override;

    // Accessibility.
    bool IsAccessibilityElement() const { return true; }
    std::string AccessibilityLabel() const;
    std::vector<std::string> AccessibilityTraits() const;

    // SNSessionDelegate: from any thread; the picture changes on the main
    // thread.
    void SessionDidLogin(SNSession*, uint64_t) override;
    void SessionDidLogout(SNSession*) override;

private:
    void TouchUpInside();
    void UpdateImage();
    void UpdateLater();

    int iStyle = kNormal;
    std::shared_ptr<SNSession> lpSession;
    std::shared_ptr<UIImageView> lpImageView;
};
