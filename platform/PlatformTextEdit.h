#pragma once
#include <string>

// One line of text being edited: UTF-8 text and a cursor between two
// characters. Typed text goes in at the cursor; the editing keys move the
// cursor or remove the character before or after it.
class PlatformTextEdit {
public:
    enum Key { kBackspace, kDelete, kLeft, kRight, kHome, kEnd };

    // New text; the cursor goes to its end.
    void Set(const std::string& text);
    // The same, keeping the text as a program gave it (control characters
    // too).
    void SetAsGiven(const std::string& text) {
        text_ = text;
        cursor_ = text_.size();
    }
    const std::string& Text() const { return text_; }
    // The cursor as a byte offset into Text(), always on a character start.
    size_t Cursor() const { return cursor_; }
    // Characters (not bytes) before the cursor.
    size_t CursorChars() const;

    // Inserts text at the cursor, without its control characters (a line
    // has no breaks); true when the text changed.
    bool Insert(const std::string& typed);
    // True when the text changed (the cursor keys never change it).
    bool Apply(Key key);

    // The text as a password field shows it: one mask per character.
    static std::string Masked(const std::string& text);

private:
    size_t Prev(size_t at) const;
    size_t Next(size_t at) const;

    std::string text_;
    size_t cursor_ = 0;
};
