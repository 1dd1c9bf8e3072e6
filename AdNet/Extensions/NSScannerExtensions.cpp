// The data scanner's extensions on the string scanner: positions count
// characters.
#include "NSScanner.h"

int NSScanner::ScanCharacter() {
    // -1 lies outside the 16-bit range, so a U+0000 in the text still advances and is not taken
    // for the end.
    const int c = CurrentCharacter();
    if (c >= 0) ++iLocation;
    return c;
}

bool NSScanner::ScanCharacter(char16_t c) {
    if (CurrentCharacter() != int(c)) return false;
    ++iLocation;
    return true;
}

bool NSScanner::Backtrack(size_t count, std::string* error) {
    // Compared before subtracting: the position is unsigned, and 3 minus 5 would wrap to a huge
    // value.
    if (count > iLocation) {
        if (error) *error = "Backtracked too far.";
        return false;
    }
    iLocation -= count;
    return true;
}

bool NSScanner::IsLineBreak(int c) {
    return c == 0x0A || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool NSScanner::ScanCPlusPlusStyleComment(std::u16string* out) {
    if (!ScanString(u"//")) return false;
    size_t at = iLocation;
    while (at < sText.size() && !IsLineBreak(sText[at]))
        ++at;
    // Copied while iLocation still marks the start of the text; the breaks passed over next stay
    // out of it.
    if (out) *out = sText.substr(iLocation, at - iLocation);
    while (at < sText.size() && IsLineBreak(sText[at]))
        ++at;
    iLocation = at;
    return true;
}

int NSScanner::ScanCStyleComment(std::u16string* out, std::string* error) {
    const size_t start = iLocation;
    if (!ScanString(u"/*")) return 0;
    const size_t end = sText.find(u"*/", iLocation);
    const char* failure = nullptr;
    std::u16string text;
    if (end == std::u16string::npos)
        failure = "Started to scan a C style comment but it wasn't terminated.";
    else if ((text = sText.substr(iLocation, end - iLocation)).find(u"/*") != std::u16string::npos)
        failure = "C style comments should not be nested.";
    if (failure) {
        iLocation = start;
        if (error) *error = failure;
        return -1;
    }
    iLocation = end + 2;
    if (out) *out = text;
    return 1;
}
