#pragma once
#include <cstdint>
#include <string>

#include "SNValue.h"

// A byte cursor over a copy of some data, with the scanning steps the JSON
// grammar is made of. Every step checks the end of the data: at the end
// CurrentCharacter answers -1 and nothing matches.
class CDataScanner {
public:
    // The characters a number may hold.
    static const char* const kDoubleCharacters;

    CDataScanner() = default;
    explicit CDataScanner(const std::string& data) { CDataScanner::SetData(data); }
    virtual ~CDataScanner() = default;

    virtual void SetData(const std::string& data);
    const std::string& Data() const { return sData; }

    size_t ScanLocation() const { return iCurrent; }
    void SetScanLocation(size_t n) { iCurrent = n < sData.size() ? n : sData.size(); }
    size_t Length() const { return sData.size(); }
    bool IsAtEnd() const { return iCurrent >= sData.size(); }

    // The byte at the cursor (0..255), or -1 at the end.
    int CurrentCharacter() const { return IsAtEnd() ? -1 : static_cast<unsigned char>(sData[iCurrent]); }
    // The byte at the cursor, advancing past it; -1 at the end.
    int ScanCharacter();
    // Advances past the byte only when it is c.
    bool ScanCharacter(char c);

    // Matches text's bytes exactly and advances past them (out, when given,
    // receives them); fails without moving when they are not there.
    bool ScanUTF8String(const std::string& text, std::string* out = nullptr);
    // Advances over bytes that are (From) or are not (UpTo) in set, each
    // byte tested as one character; fails at the end or when nothing was
    // consumed. out receives the consumed bytes.
    bool ScanCharactersFromSet(const std::string& set, std::string* out = nullptr);
    bool ScanUpToCharactersFromSet(const std::string& set, std::string* out = nullptr);
    // Stops at the next occurrence of text (out receives the bytes before
    // it); fails without moving when text does not occur.
    bool ScanUpToString(const std::string& text, std::string* out = nullptr);
    // The run of number characters read as a double, in the C locale
    // whatever the process's locale (its leading valid part; the rest of
    // the run is passed over). Fails when the run is empty.
    bool ScanNumber(SNValue& out);
    // Passes over space, tab, line feed, vertical tab, form feed and CR.
    void SkipWhitespace();
    std::string RemainingString() const { return sData.substr(iCurrent); }

    // ---- Comments and line breaks ----
    // The line breaks: LF, FF, CR, and the UTF-8 forms of U+0085, U+2028
    // and U+2029. The length of the break at the cursor, or 0.
    size_t LineBreakAt(size_t at) const;
    // "//" and the text up to the next line break (out), then the run of
    // line breaks.
    bool ScanCPlusPlusStyleComment(std::string* out);
    // "/*", the text up to "*/" (out), and "*/". -1 with a message in
    // error for a comment that never ends or holds "/*"; 0 when there is
    // no comment at the cursor; 1 when one was scanned.
    int ScanCStyleComment(std::string* out, std::string* error);

protected:
    std::string sData;
    size_t iCurrent = 0;
};
