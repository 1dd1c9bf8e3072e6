/*
 * Edits a line of UTF-8 text by whole characters while counting positions in bytes. Prev and Next
 * find the character borders that Apply moves to or erases between, and Insert is the filtered way
 * in for typed text.
 */
#include "PlatformTextEdit.h"

namespace {

bool Continuation(unsigned char c) {
    // Bytes of the form 10xxxxxx continue a character: in "é" (C3 A9), C3 starts it and A9
    // continues it.
    return (c & 0xC0) == 0x80;
}

} // namespace

void PlatformTextEdit::Set(const std::string& text) {
    text_.clear();
    cursor_ = 0;
    Insert(text);
}

size_t PlatformTextEdit::CursorChars() const {
    size_t n = 0;
    for (size_t i = 0; i < cursor_; ++i)
        if (!Continuation(static_cast<unsigned char>(text_[i]))) ++n;
    return n;
}

size_t PlatformTextEdit::Prev(size_t at) const {
    if (at == 0) return 0;
    --at;
    // Steps back over continuation bytes to the character's first byte: in "aé", from 3 past A9 at
    // 2 to C3 at 1.
    while (at > 0 && Continuation(static_cast<unsigned char>(text_[at])))
        --at;
    return at;
}

size_t PlatformTextEdit::Next(size_t at) const {
    if (at >= text_.size()) return text_.size();
    ++at;
    while (at < text_.size() && Continuation(static_cast<unsigned char>(text_[at])))
        ++at;
    return at;
}

bool PlatformTextEdit::Insert(const std::string& typed) {
    std::string clean;
    clean.reserve(typed.size());
    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed,
    // and would be dropped as control characters.
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
    if (clean.empty()) return false;
    text_.insert(cursor_, clean);
    cursor_ += clean.size();
    return true;
}

bool PlatformTextEdit::Apply(Key key) {
    switch (key) {
    case kBackspace: {
        if (cursor_ == 0) return false;
        size_t from = Prev(cursor_);
        text_.erase(from, cursor_ - from);
        cursor_ = from;
        return true;
    }
    case kDelete: {
        if (cursor_ >= text_.size()) return false;
        text_.erase(cursor_, Next(cursor_) - cursor_);
        return true;
    }
    case kLeft:
        cursor_ = Prev(cursor_);
        return false;
    case kRight:
        cursor_ = Next(cursor_);
        return false;
    case kHome:
        cursor_ = 0;
        return false;
    case kEnd:
        cursor_ = text_.size();
        return false;
    }
    return false;
}

std::string PlatformTextEdit::Masked(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!Continuation(static_cast<unsigned char>(c))) out += '*';
    return out;
}
