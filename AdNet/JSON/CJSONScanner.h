#pragma once
#include <optional>
#include <string>

#include "CDataScanner.h"

// The JSON grammar over the data scanner, lenient where the ad servers are:
// a comma before a closing bracket is accepted, a dictionary value that is
// an unknown word drops its key, single-quoted strings and "1e+5" are not
// JSON. Every failure leaves the cursor where the failing construct began
// and reports an error of domain kErrorDomain.
class CJSONScanner : public CDataScanner {
public:
    static const char* const kErrorDomain; // "CJSONScannerErrorDomain"
    // Containers nested deeper than this fail, so hostile input cannot run
    // the reader out of stack.
    static const int kMaxDepth = 512;

    CJSONScanner() = default;
    explicit CJSONScanner(const std::string& data) { CJSONScanner::SetData(data); }

    // Input of four bytes or more that starts like UTF-16 or UTF-32 (either
    // byte order) is converted to UTF-8 first.
    void SetData(const std::string& data) override;

    // Any value. Success with an empty out is "nothing there": an unknown
    // word, or the end of the input.
    bool ScanJSONObject(std::optional<SNValue>& out, SNError* error);
    bool ScanJSONDictionary(SNValue& out, SNError* error);
    bool ScanJSONArray(SNValue& out, SNError* error);
    bool ScanJSONStringConstant(std::string& out, SNError* error);
    bool ScanJSONNumberConstant(SNValue& out, SNError* error);
    // The longest non-empty run of bytes that are neither '"' nor '\'.
    bool ScanNotQuoteCharactersIntoString(std::string& out);

    // UTF-16 (unitBytes 2) or UTF-32 (4) text to UTF-8; units that name no
    // character become U+FFFD.
    static std::string WideToUtf8(const std::string& data, int unitBytes, bool bigEndian);
    // The scanner error of a code (its message included).
    static SNError Error(int code);

private:
    bool Fail(size_t start, int code, SNError* error);
    bool ScanHex4(unsigned& unit);
    int iDepth = 0;
};
