/*
 * Passes an alert to the presenter set last and logs how it closed before telling the caller.
 */
#include "UIAlertView.h"

#include <atomic>

#include "ZQXDebug.h"

namespace {

std::atomic<PlatformDialogs*> gPresenter{nullptr};

} // namespace

void UIAlertView::SetPresenter(PlatformDialogs* presenter) {
    gPresenter.store(presenter);
}

void UIAlertView::Show(const PlatformDialogRequest& request, PlatformDialogs::Done done) {
    const std::string name = request.Name();
    ZQX_DPF(2, "alert (\"%s\") shown", name.c_str());
    auto closed = [name, done](const PlatformDialogAnswer& answer) {
        if (answer.button < 0)
            ZQX_DPF(2, "alert (\"%s\") closed without an answer: %s", name.c_str(),
                    answer.note.empty() ? "closed" : answer.note.c_str());
        else
            ZQX_DPF(2, "alert (\"%s\") answered with button %d", name.c_str(), answer.button);
        done(answer);
    };
    // The pointer is loaded once, so the test and the call use the same presenter. Without one,
    // done runs before Show returns, so callers must be ready for that.
    if (PlatformDialogs* presenter = gPresenter.load()) {
        presenter->Open(request, closed);
        return;
    }
    PlatformDialogAnswer answer;
    answer.note = "no dialog presenter";
    closed(answer);
}
