/*
 * Builds the message, confirm and text dialogs and stores their answers for the caller. Each
 * builder fills a request and hands it to Present; the reply arrives in Answered, and both of its
 * branches end in _closeDialog, which releases a thread waiting in _endDialog.
 */
#include "Dialogios.h"
#include "PlatformDialogs.h"

namespace {

const char kAppTitle[] = "Skerrow 3D";

} // namespace

void Dialogios::alertdlg() {
    PlatformDialogRequest request;
    request.title = kAppTitle;
    request.message = lpText;
    request.buttons = {"OK"};
    ++iDlgCount;
    Present(request, [this](const PlatformDialogAnswer& answer) { Answered(answer); });
}

void Dialogios::promptdlg() {
    PlatformDialogRequest request;
    request.title = kAppTitle;
    request.message = lpText;
    // The position is the exit code: Cancel gives 0 and OK gives 1. A dialog closed without an
    // answer also sets 0, so it reads as Cancel.
    request.buttons = {"Cancel", "OK"};
    ++iDlgCount;
    Present(request, [this](const PlatformDialogAnswer& answer) { Answered(answer); });
}

void Dialogios::inputdlg() {
    PlatformDialogRequest request;
    request.kind = PlatformDialogRequest::TextInput;
    request.title = lpTitle;
    request.buttons = {"Cancel", "OK"};
    request.defaultText = lpText;
    request.password = iState == kPassword;
    ++iDlgCount;
    Present(request, [this](const PlatformDialogAnswer& answer) { Answered(answer); });
}

void Dialogios::passworddlg() {
    inputdlg();
}

void Dialogios::Answered(const PlatformDialogAnswer& answer) {
    if (answer.button >= 0)
        alertViewDidDismiss(answer.button, answer.text);
    else
        alertViewCancel();
}

void Dialogios::alertViewDidDismiss(int buttonIndex, const std::string& fieldText) {
    iExitCode = buttonIndex;
    if (iState == kText || iState == kPassword) {
        // Kept whatever the button: the caller decides by the exit code.
        lpReturnText = fieldText;
        iHasReturnText = true;
        // Ties the text to the request that Run counted last.
        iReturnAsked = iAsked;
        iReturnIsPassword = iState == kPassword;
    }
    iState = kNone;
    lpTitle.clear();
    // Comes last because it wakes the waiting thread, which may read the results at once.
    _closeDialog();
}

void Dialogios::alertViewCancel() {
    iExitCode = 0;
    iState = kNone;
    _closeDialog();
}
