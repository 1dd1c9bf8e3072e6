#pragma once
#include "PlatformDialogs.h"

class PlatformWindow;

// Dialogs on a desktop: message boxes through SDL. SDL has no text field
// of its own, so text input is answered by the given answer file when there
// is one, and cancelled with a note otherwise.
class PlatformDialogsSdl : public PlatformDialogs {
public:
    // Both may be null: the boxes then have no parent window, and text input
    // is always cancelled.
    PlatformDialogsSdl(PlatformWindow* parent, PlatformDialogs* textAnswers)
        : parent_(parent), textAnswers_(textAnswers) {}

    PlatformDialogAnswer Show(const PlatformDialogRequest& request) override;

private:
    PlatformWindow* parent_;
    PlatformDialogs* textAnswers_;
};
