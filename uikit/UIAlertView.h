#pragma once
#include <functional>
#include <string>

#include "PlatformDialogs.h"

// The alerts of the main thread's layers (the ad client's questions): shown
// through the same presenter as the engine's dialogs (a dialog window, or
// the answer file in headless runs), without the engine thread's gate,
// because they are asked on the main thread itself. The engine's dialog
// layer hands its presenter here when the shell sets it.
class UIAlertView {
public:
    static void SetPresenter(PlatformDialogs* presenter);
    // Shows request; done runs on the main thread when it closes. Without a
    // presenter it closes at once without a button. Logged by title.
    static void Show(const PlatformDialogRequest& request, PlatformDialogs::Done done);
};
