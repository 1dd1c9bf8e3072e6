#pragma once
#include "PlatformDialogs.h"

#include <string>
#include <vector>

// Dialogs answered from a text file, for headless runs and tests: one line
// per dialog in the order they appear; '#' lines and blank lines are skipped.
//
//   <button>            press button <button> (0 is the first); a text field
//                       keeps its default text
//   <button> <text>     type <text> (the rest of the line after one space or
//                       tab, verbatim; nothing after it is the empty text)
//                       into the field, then press <button>
//   dismiss             close without pressing a button
//
// A dialog with no line left, a button the dialog does not have, or a
// malformed line is cancelled (button -1) with a note saying why.
class PlatformDialogAnswers : public PlatformDialogs {
public:
    // Every line is kept in order, bad ones as cancellations; each bad line
    // is reported in Errors(). 0 when all lines were good.
    int Parse(const std::string& text, const std::string& name);
    // -1 when the file cannot be read (then every dialog is cancelled).
    int Load(const std::string& path);
    const std::vector<std::string>& Errors() const { return errors_; }
    // Whether a line is left for the next dialog.
    bool HasAnswer() const { return next_ < entries_.size(); }

    PlatformDialogAnswer Show(const PlatformDialogRequest& request) override;

private:
    struct Entry {
        int line = 0;
        bool dismiss = false;
        int button = -1;
        bool hasText = false;
        std::string text;
        std::string bad; // why the line could not be read
    };

    std::string name_;
    std::vector<Entry> entries_;
    std::vector<std::string> errors_;
    size_t next_ = 0;
};
