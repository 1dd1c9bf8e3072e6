/*
 * Shows a simple mail page and turns its message into a "mailto:" URL for the application to open.
 * The setters fill iMessage and Refresh copies it to the labels once they exist. A button or a key
 * leads to Send or Cancel, and both end in Finish, which tells the delegate. The outbox is shared
 * by all composers and has its own lock.
 */
#include "MFMailComposeViewController.h"

#include <mutex>

#include "UIApplication.h"
#include "UILabel.h"
#include "UIToolbar.h"

namespace {

const int kEnter = 13, kEscape = 27;
const double kBarHeight = 44, kRowHeight = 32;

std::mutex gOutboxLock;
std::vector<MFMailComposeViewController::Message> gOutbox;
bool gCanSendMail = true;

// Percent-encoded byte by byte: only letters, digits and "-_.~" stay.
std::string Encode(const std::string& text) {
    // The bytes are read as unsigned so that those above 0x7F give valid table indexes: the UTF-8
    // bytes C3 A9 become "%C3%A9".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out += char(c);
        else
            out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return out;
}

std::string Joined(const std::vector<std::string>& list, const char* separator, bool encode) {
    std::string out;
    for (const std::string& item : list) {
        if (!out.empty()) out += separator;
        out += encode ? Encode(item) : item;
    }
    return out;
}

// The composer's page: Escape cancels, Enter sends.
class ComposerView : public UIView {
public:
    ComposerView(const CGRect& frame, MFMailComposeViewController* owner) : UIView(frame), lpOwner(owner) {}
    // The composer goes: its page leaves the screen with it.
    void Detach() { lpOwner = nullptr; }
    bool KeyDown(int key) override {
        if (!lpOwner) return UIView::KeyDown(key);
        // The delegate may drop the composer during this call, so lpOwner must not be used after
        // it.
        if (key == kEscape) lpOwner->Cancel();
        else if (key == kEnter) lpOwner->Send();
        else return UIView::KeyDown(key);
        return true;
    }

private:
    MFMailComposeViewController* lpOwner;
};

} // namespace

bool MFMailComposeViewController::CanSendMail() {
    return gCanSendMail && UIApplication::SharedApplication()->CanOpenURL("mailto:");
}

void MFMailComposeViewController::SetCanSendMail(bool on) {
    gCanSendMail = on;
}

std::vector<MFMailComposeViewController::Message> MFMailComposeViewController::Outbox() {
    std::lock_guard<std::mutex> hold(gOutboxLock);
    // The copy is made while the lock is held, so the caller can walk it freely while other
    // messages are added.
    return gOutbox;
}

void MFMailComposeViewController::ClearOutbox() {
    std::lock_guard<std::mutex> hold(gOutboxLock);
    gOutbox.clear();
}

std::string MFMailComposeViewController::MailtoURL(const Message& m) {
    std::string url = "mailto:" + Joined(m.to, ",", true), query;
    const std::pair<const char*, std::string> fields[] = {{"cc", Joined(m.cc, ",", true)},
                                                          {"bcc", Joined(m.bcc, ",", true)},
                                                          {"subject", Encode(m.subject)},
                                                          {"body", Encode(m.body)}};
    for (const auto& f : fields)
        if (!f.second.empty()) query += std::string(query.empty() ? "?" : "&") + f.first + "=" + f.second;
    return url + query;
}

MFMailComposeViewController::MFMailComposeViewController() = default;
MFMailComposeViewController::~MFMailComposeViewController() {
    if (!IsViewLoaded()) return;
    const std::shared_ptr<UIView>& view = View();
    // The page has shared owners and may outlive the composer, so its raw back pointer is cleared
    // before the page leaves its superview.
    if (auto* page = dynamic_cast<ComposerView*>(view.get())) page->Detach();
    if (lpBar) lpBar->SetItems({}); // their actions name this composer
    view->RemoveFromSuperview();
}

void MFMailComposeViewController::SetToRecipients(const std::vector<std::string>& to) {
    iMessage.to = to;
    Refresh();
}

void MFMailComposeViewController::SetSubject(const std::string& subject) {
    iMessage.subject = subject;
    Refresh();
}

void MFMailComposeViewController::SetMessageBody(const std::string& body, bool isHTML) {
    iMessage.body = body;
    iMessage.html = isHTML;
    Refresh();
}

void MFMailComposeViewController::LoadView() {
    const CGRect screen = UIApplication::SharedApplication()->ScreenBounds();
    auto view = std::make_shared<ComposerView>(screen, this);
    view->SetBackgroundColor(0xFFFFFFFFu);
    const double w = screen.size.width;
    lpBar = std::make_shared<UIToolbar>(CGRectMake(0, 0, w, kBarHeight));
    lpBar->SetAutoresizingMask(UIView::kFlexibleWidth);
    UIBarButtonItem cancel, send;
    cancel.title = "Cancel";
    // The action holds a bare this; the destructor empties the bar so that it cannot run later.
    cancel.action = [this] { Cancel(); };
    send.title = "Send";
    send.action = [this] { Send(); };
    lpBar->SetItems({cancel, UIBarButtonItem::SystemItem(UIBarButtonItem::kFlexibleSpace), send});
    view->AddSubview(lpBar);
    // The rows follow the bar without gaps: they start at 44, 76 and 108, each 32 high.
    lpTo = std::make_shared<UILabel>(CGRectMake(8, kBarHeight, w - 16, kRowHeight));
    lpSubject = std::make_shared<UILabel>(CGRectMake(8, kBarHeight + kRowHeight, w - 16, kRowHeight));
    lpBody = std::make_shared<UILabel>(CGRectMake(8, kBarHeight + 2 * kRowHeight, w - 16, kRowHeight));
    for (const auto& label : {lpTo, lpSubject, lpBody}) {
        label->SetAutoresizingMask(UIView::kFlexibleWidth);
        view->AddSubview(label);
    }
    SetView(view);
    // Shows what the setters stored before the view was loaded.
    Refresh();
}

void MFMailComposeViewController::Refresh() {
    // LoadView makes the three labels together, so testing one is enough; until then the setters
    // only store.
    if (!lpTo) return;
    lpTo->SetText("To: " + Joined(iMessage.to, ", ", false));
    lpSubject->SetText("Subject: " + iMessage.subject);
    lpBody->SetText(iMessage.body);
}

void MFMailComposeViewController::Send() {
    if (iFinished) return;
    {
        // The lock ends with this block, before the URL is opened and the delegate called. The
        // mutex is not recursive, so a delegate that reads Outbox would otherwise deadlock. The
        // message is recorded first and stays in the outbox even when opening fails.
        std::lock_guard<std::mutex> hold(gOutboxLock);
        gOutbox.push_back(iMessage);
    }
    // The desktop's mail program sends it; without one the message fails.
    Finish(UIApplication::SharedApplication()->OpenURL(MailtoURL(iMessage))
               ? MFMailComposeViewControllerDelegate::kSent
               : MFMailComposeViewControllerDelegate::kFailed);
}

void MFMailComposeViewController::Cancel() {
    if (iFinished) return;
    Finish(MFMailComposeViewControllerDelegate::kCancelled);
}

void MFMailComposeViewController::Finish(int result) {
    // Set before the delegate is called, so a Send or Cancel made from inside the callback returns
    // at once. It is not reset, so a composer reports one result at most.
    iFinished = true;
    // The delegate dismisses the composer: nothing of it is touched after.
    if (lpDelegate) lpDelegate->MailComposeControllerDidFinish(this, result);
}
