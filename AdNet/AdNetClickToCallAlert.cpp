/*
 * Turns an ad's phone URL into a question for the user and, on "Call" or when no prompt is wanted,
 * starts the call through an opener. Create checks the URL and fixes all texts up front, so Show
 * has nothing left to validate. Both ways through Show that lead to a call meet in
 * StartClickToCall.
 */
#include "AdNetClickToCallAlert.h"

#include "AdNetLocalizer.h"
#include "AdNetOpener.h"
#include "UIAlertView.h"
#include "ZQXDebug.h"

namespace {

// The search starts over after each cut, so a match formed by the cut goes too: "tetel:l:" becomes
// "tel:" and then nothing. An empty part would match for ever.
void RemoveAll(std::string& text, const std::string& part) {
    for (size_t at; (at = text.find(part)) != std::string::npos;)
        text.erase(at, part.size());
}

} // namespace

std::shared_ptr<AdNetClickToCallAlert> AdNetClickToCallAlert::Create(const std::optional<std::string>& phoneNumberURL,
                                                                     bool prompt,
                                                                     const std::optional<std::string>& acquisitionURL,
                                                                     AdNetDelegateWrapper* wrapper) {
    if (!phoneNumberURL) {
        ZQX_DPF(2, "<AdNet> No phone number in click response.");
        return nullptr;
    }
    std::string number = *phoneNumberURL;
    RemoveAll(number, "tel:");
    RemoveAll(number, "//");
    if (number.empty()) {
        ZQX_DPF(2, "<AdNet> Empty phone number in click response.");
        return nullptr;
    }
    std::shared_ptr<AdNetClickToCallAlert> alert(new AdNetClickToCallAlert);
    alert->sPhoneNumberURL = *phoneNumberURL;
    alert->iAcquisitionURL = acquisitionURL;
    alert->iPrompt = prompt;
    alert->lpWrapper = wrapper;
    AdNetLocalizer& words = AdNetLocalizer::SharedLocalizer();
    // The number goes in as text: a server's number is never a format.
    std::string title = words.LocalizedStringForKey("Call %@?");
    // A translation without "%@" is shown as it is, without the number.
    const size_t slot = title.find("%@");
    if (slot != std::string::npos) title.replace(slot, 2, number);
    alert->sTitle = title;
    alert->sCancel = words.LocalizedStringForKey("Cancel");
    alert->sCall = words.LocalizedStringForKey("Call");
    return alert;
}

AdNetClickToCallAlert::~AdNetClickToCallAlert() {
    lpWrapper = nullptr;
    // An opener held elsewhere can outlive the alert, so it is cut off from the publisher's
    // delegate here.
    if (lpOpener) lpOpener->SetPublisherDelegate(nullptr);
}

void AdNetClickToCallAlert::Show() {
    if (!iPrompt) {
        StartClickToCall();
        return;
    }
    PlatformDialogRequest request;
    request.title = sTitle;
    request.buttons = {sCancel, sCall};
    std::shared_ptr<AdNetClickToCallAlert> self = shared_from_this();
    UIAlertView::Show(request, [self](const PlatformDialogAnswer& answer) {
        self->ClickedButtonAtIndex(answer.button);
    });
}

void AdNetClickToCallAlert::ClickedButtonAtIndex(int index) {
    if (index >= 0 && index != kCancelButton) StartClickToCall();
}

void AdNetClickToCallAlert::StartClickToCall() {
    // The acquisition URL goes out first, since the launch may leave the application.
    if (iAcquisitionURL) AdNetOpener::FireAccountingURL(iAcquisitionURL);
    lpOpener = AdNetOpener::Create();
    lpOpener->LaunchNewApplication(sPhoneNumberURL, lpWrapper);
}
