#pragma once
#include <memory>
#include <string>
#include <vector>

#include "UIViewController.h"

class MFMailComposeViewController;
class UILabel;
class UIToolbar;

// What a mail composer reports when it ends.
class MFMailComposeViewControllerDelegate {
public:
    enum Result { kCancelled = 0, kSaved = 1, kSent = 2, kFailed = 3 };
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void MailComposeControllerDidFinish(MFMailComposeViewController* controller, int result) = 0;
};

// The mail composer: a page presented modally with the message's
// recipients, subject and body, a Cancel and a Send button (Escape and
// Enter do the same). Send records the message in the outbox and hands it
// to the desktop's mail program as a "mailto:" URL through the URL opener
// (recorded only in headless runs); the delegate hears the result and
// dismisses the composer. Main thread only.
class MFMailComposeViewController : public UIViewController {
public:
    struct Message {
        std::vector<std::string> to, cc, bcc;
        std::string subject, body;
        bool html = false;
    };

    // Whether mail can be sent: the URL opener lets "mailto:" out. Tests
    // may turn it off to reach the callers' fallbacks.
    static bool CanSendMail();
    static void SetCanSendMail(bool on);
    // The messages sent, oldest first; ClearOutbox empties it (tests).
    static std::vector<Message> Outbox();
    static void ClearOutbox();
    // The "mailto:" URL of a message (percent-encoded parts).
    static std::string MailtoURL(const Message& message);

    MFMailComposeViewController();
    ~MFMailComposeViewController() override;

    void SetMailComposeDelegate(MFMailComposeViewControllerDelegate* delegate) { lpDelegate = delegate; }
    void SetToRecipients(const std::vector<std::string>& to);
    void SetCcRecipients(const std::vector<std::string>& cc) { iMessage.cc = cc; }
    void SetBccRecipients(const std::vector<std::string>& bcc) { iMessage.bcc = bcc; }
    void SetSubject(const std::string& subject);
    void SetMessageBody(const std::string& body, bool isHTML);
    const Message& GetMessage() const { return iMessage; }

    // The buttons' actions.
    void Send();
    void Cancel();
    UIToolbar* Bar() const { return lpBar.get(); }

    void LoadView() override;
    bool ShouldAutorotateToInterfaceOrientation(int) override { return true; }

private:
    void Finish(int result);
    void Refresh();

    MFMailComposeViewControllerDelegate* lpDelegate = nullptr;
    Message iMessage;
    bool iFinished = false;
    std::shared_ptr<UIToolbar> lpBar;
    std::shared_ptr<UILabel> lpTo, lpSubject, lpBody;
};
