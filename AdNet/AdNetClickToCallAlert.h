#pragma once
#include <memory>
#include <optional>
#include <string>

class AdNetDelegateWrapper;
class AdNetOpener;
struct PlatformDialogAnswer;

// The question before a phone call an ad asks for: "Call <number>?" with
// "Cancel" and "Call" (through the ad localizer), shown through the
// engine's dialogs from the main thread (a dialog window, or the answer
// file in headless runs). "Call" fires the acquisition URL and hands the
// "tel:" URL to a new opener, whose allow-list lets it leave the
// application. Without prompting the call starts at once.
class AdNetClickToCallAlert : public std::enable_shared_from_this<AdNetClickToCallAlert> {
public:
    static constexpr int kCancelButton = 0;

    // Null, with a log line, when the URL is missing or holds no number.
    static std::shared_ptr<AdNetClickToCallAlert> Create(const std::optional<std::string>& phoneNumberURL, bool prompt,
                                                         const std::optional<std::string>& acquisitionURL,
                                                         AdNetDelegateWrapper* wrapper);
    ~AdNetClickToCallAlert();
    AdNetClickToCallAlert(const AdNetClickToCallAlert&) = delete;
    AdNetClickToCallAlert& operator=(const AdNetClickToCallAlert&) = delete;

    const std::string& Title() const { return sTitle; }
    const std::string& CancelButton() const { return sCancel; }
    const std::string& CallButton() const { return sCall; }
    bool Prompt() const { return iPrompt; }
    const std::shared_ptr<AdNetOpener>& Opener() const { return lpOpener; }

    // Asks, or calls at once without prompting; the alert keeps itself
    // alive until it is answered.
    void Show();
    // Any button but Cancel calls; closing without a button does not.
    void ClickedButtonAtIndex(int index);
    void StartClickToCall();

private:
    AdNetClickToCallAlert() = default;

    std::string sPhoneNumberURL;
    std::optional<std::string> iAcquisitionURL;
    bool iPrompt = false;
    std::shared_ptr<AdNetOpener> lpOpener;
    AdNetDelegateWrapper* lpWrapper = nullptr;
    std::string sTitle, sCancel, sCall;
};
