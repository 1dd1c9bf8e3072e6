#pragma once
#include <cstddef>
#include <string>

// The platform's string scanner as the ad client has it: a cursor over
// UTF-16 text whose positions count characters (16-bit units), not bytes.
// No characters are skipped between steps. Beside the plain steps it has
// the data scanner's vocabulary (comments, line breaks, single characters)
// and a step back; where the platform raises an exception, these steps
// answer false with the exception's text in error.
class NSScanner {
public:
    explicit NSScanner(std::u16string text) : sText(std::move(text)) {}
    // The scanner over UTF-8 text.
    static NSScanner WithUtf8(const std::string& text);

    const std::u16string& String() const { return sText; }
    size_t ScanLocation() const { return iLocation; }
    void SetScanLocation(size_t n) { iLocation = n < sText.size() ? n : sText.size(); }
    bool IsAtEnd() const { return iLocation >= sText.size(); }

    // Matches text exactly and advances past it (out, when given, receives
    // it); fails without moving when it is not there.
    bool ScanString(const std::u16string& text, std::u16string* out = nullptr);
    // Stops at the next occurrence of text (out receives what lies before
    // it); at the end of the text when it does not occur. Fails when
    // nothing was passed over.
    bool ScanUpToString(const std::u16string& text, std::u16string* out = nullptr);

    // ---- The data scanner's vocabulary (NSScannerExtensions.cpp) ----
    // The character at the position, or -1 at the end.
    int CurrentCharacter() const { return IsAtEnd() ? -1 : int(sText[iLocation]); }
    // The character at the position, advancing past it; -1 at the end.
    int ScanCharacter();
    // Advances past the character only when it is c.
    bool ScanCharacter(char16_t c);
    std::u16string RemainingString() const { return sText.substr(iLocation); }
    // Moves the position count characters back; "Backtracked too far."
    // (and no move) when that would pass the start.
    bool Backtrack(size_t count, std::string* error);
    // U+000A, U+000C, U+000D, U+0085, U+2028 and U+2029.
    static bool IsLineBreak(int c);
    // "//" and the text up to the next line break (out), then the run of
    // line breaks.
    bool ScanCPlusPlusStyleComment(std::u16string* out);
    // "/*", the text up to "*/" (out), and "*/". -1 with the message in
    // error (and no move) for a comment that never ends or holds "/*"; 0
    // when there is no comment here; 1 when one was scanned.
    int ScanCStyleComment(std::u16string* out, std::string* error);

private:
    std::u16string sText;
    size_t iLocation = 0;
};
