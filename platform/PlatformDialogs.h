#pragma once
#include <string>
#include <vector>

// One modal question to the user: a message with buttons, or a one-line
// text field with buttons.
struct PlatformDialogRequest {
    enum Kind { Alert, TextInput };
    Kind kind = Alert;
    std::string title;
    std::string message;
    std::vector<std::string> buttons; // left to right; answers name them by index
    std::string defaultText;          // TextInput: what the field holds at first
    bool password = false;            // TextInput: hide what is typed
};

// How the dialog was closed.
struct PlatformDialogAnswer {
    int button = -1;  // index into the request's buttons; -1 closed without one
    std::string text; // TextInput: the field's text when closed, whatever the button
    std::string note; // empty when answered as asked; else why it was cancelled or changed
};

// Shows dialogs and blocks until they close. Not thread-safe: the shell
// calls it from its main thread while the asking thread waits.
class PlatformDialogs {
public:
    virtual ~PlatformDialogs() = default;
    virtual PlatformDialogAnswer Show(const PlatformDialogRequest& request) = 0;
};
