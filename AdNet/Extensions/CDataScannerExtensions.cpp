// Comment scanning on the data scanner; the JSON grammar does not use it.
#include "CDataScanner.h"

// The result is also the number of bytes to step over, which lets callers loop on it.
size_t CDataScanner::LineBreakAt(size_t at) const {
    if (at >= sData.size()) return 0;
    const char c = sData[at];
    if (c == '\n' || c == '\f' || c == '\r') return 1;
    // compare stops at the end of the data, so a lone 0xC2 as the last byte matches nothing.
    if (sData.compare(at, 2, "\xC2\x85") == 0) return 2;
    if (sData.compare(at, 3, "\xE2\x80\xA8") == 0 || sData.compare(at, 3, "\xE2\x80\xA9") == 0) return 3;
    return 0;
}

bool CDataScanner::ScanCPlusPlusStyleComment(std::string* out) {
    if (!ScanUTF8String("//")) return false;
    size_t at = iCurrent;
    while (at < sData.size() && LineBreakAt(at) == 0)
        ++at;
    if (out) *out = sData.substr(iCurrent, at - iCurrent);
    // A whole run of breaks goes at once: "// x", CR, LF, "y" gives " x" and leaves the cursor on
    // y.
    while (size_t n = LineBreakAt(at))
        at += n;
    iCurrent = at;
    return true;
}

int CDataScanner::ScanCStyleComment(std::string* out, std::string* error) {
    const size_t start = iCurrent;
    if (!ScanUTF8String("/*")) return 0;
    std::string text;
    const char* failure = nullptr;
    if (!ScanUpToString("*/", &text))
        failure = "Started to scan a C style comment but it wasn't terminated.";
    else if (text.find("/*") != std::string::npos)
        failure = "C style comments should not be nested.";
    else if (!ScanUTF8String("*/"))
        failure = "C style comment did not end correctly.";
    if (failure) {
        // Back on the opening slash, with out untouched.
        iCurrent = start;
        if (error) *error = failure;
        return -1;
    }
    if (out) *out = text;
    return 1;
}
