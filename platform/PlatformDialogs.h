#pragma once
#include <functional>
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

    // How logs and answer notes name the dialog: a message box by its
    // message (its title is the application's), a text field by its title
    // (the prompt).
    const std::string& Name() const { return kind == Alert && !message.empty() ? message : title; }
};

// How the dialog was closed.
struct PlatformDialogAnswer {
    int button = -1;  // index into the request's buttons; -1 closed without one
    std::string text; // TextInput: the field's text when closed, whatever the button
    std::string note; // empty when answered as asked; else why it was cancelled or changed
};

// Shows dialogs. Not thread-safe: the shell calls it from its main thread
// while the asking thread waits.
class PlatformDialogs {
public:
    using Done = std::function<void(const PlatformDialogAnswer&)>;

    virtual ~PlatformDialogs() = default;
    // Shows the dialog and returns when it has closed.
    virtual PlatformDialogAnswer Show(const PlatformDialogRequest& request) = 0;
    // Shows the dialog and returns; done runs on this thread when it
    // closes (before Open returns when the answer is at hand at once).
    virtual void Open(const PlatformDialogRequest& request, Done done) { done(Show(request)); }
};
