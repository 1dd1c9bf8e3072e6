/*
 * Answers dialogs from a prepared list instead of asking a person. Parse turns each line that is
 * neither blank nor a # comment into one entry, and Show uses up one entry per request, in the
 * order of the lines. A malformed line keeps its place in the queue, so the answers after it still
 * meet the dialogs they were written for. Load passes a file's text to Parse, or leaves the queue
 * empty when the file cannot be read.
 */
#include "PlatformDialogAnswers.h"

#include "PlatformText.h"

#include <climits>

int PlatformDialogAnswers::Parse(const std::string& text, const std::string& name) {
    name_ = name;
    entries_.clear();
    errors_.clear();
    next_ = 0;
    std::vector<std::string> lines = PlatformText::Lines(text);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        std::vector<std::string> words = PlatformText::Words(line);
        if (words.empty() || words[0][0] == '#') continue;

        Entry e;
        // Skipped lines count too, and counting starts at 1, so the number matches what an editor
        // shows.
        e.line = static_cast<int>(n + 1);
        std::string body = line.substr(line.find_first_not_of(" \t"));
        size_t space = body.find_first_of(" \t");
        std::string head = body.substr(0, space);
        int64_t button = 0;
        if (head == "dismiss" && words.size() == 1) {
            e.dismiss = true;
        } else if (PlatformText::ToInt(head, button) && button >= 0 && button <= INT_MAX) {
            e.button = static_cast<int>(button);
            // Only the first blank or tab after the number is dropped: with two blanks before Bob,
            // the text is " Bob". A separator with nothing after it gives an empty text, which
            // still replaces the default; a bare number keeps the default.
            e.hasText = space != std::string::npos;
            if (e.hasText) e.text = body.substr(space + 1);
        } else {
            e.bad = "expected a button number or \"dismiss\" at the start, got \"" + line + "\"";
            errors_.push_back(name + " line " + std::to_string(e.line) + ": " + e.bad);
        }
        entries_.push_back(e);
    }
    return errors_.empty() ? 0 : -1;
}

int PlatformDialogAnswers::Load(const std::string& path) {
    std::string text, error;
    if (PlatformText::ReadFile(path, text, &error) != 0) {
        // Clears the old answers and keeps the path for later notes. It has to come before the
        // push_back, because Parse empties errors_.
        Parse("", path);
        errors_.push_back(error);
        return -1;
    }
    return Parse(text, path);
}

PlatformDialogAnswer PlatformDialogAnswers::Show(const PlatformDialogRequest& request) {
    PlatformDialogAnswer answer;
    // Set before the entry is looked at, so a cancelled answer or one without text also carries
    // the default.
    if (request.kind == PlatformDialogRequest::TextInput) answer.text = request.defaultText;

    if (next_ >= entries_.size()) {
        answer.note = "no answer left" + (name_.empty() ? "" : " in " + name_) + "; cancelled";
        return answer;
    }
    const Entry& e = entries_[next_++];
    std::string where = name_ + " line " + std::to_string(e.line);
    if (!e.bad.empty()) {
        answer.note = where + " is malformed; cancelled";
    } else if (e.dismiss) {
        // Closed without a button, exactly as asked: no note.
    } else if (e.button >= static_cast<int>(request.buttons.size())) {
        // Buttons count from 0: with two of them, 2 is already out of range, and answer.button
        // keeps its initial value.
        answer.note = where + " presses button " + std::to_string(e.button) +
                      " but the dialog has " + std::to_string(request.buttons.size()) + "; cancelled";
    } else {
        answer.button = e.button;
        if (e.hasText && request.kind == PlatformDialogRequest::TextInput) answer.text = e.text;
        if (e.hasText && request.kind != PlatformDialogRequest::TextInput)
            answer.note = where + " gives text but the dialog has no text field; text ignored";
    }
    return answer;
}
