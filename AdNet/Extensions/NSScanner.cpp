/*
 * Builds the UTF-16 cursor from UTF-8 text and supplies its two string steps, exact match and
 * search. Both move the position only on success and hand the passed text to out.
 */
#include "NSScanner.h"

#include "ZQXTextKit.h"

NSScanner NSScanner::WithUtf8(const std::string& text) {
    const int n = int(text.size());
    std::u16string wide(size_t(ZQXTextKit::GetUTF82UnicodeNum(text.data(), n)), u'\0');
    ZQXTextKit::UTF82Unicode(text.data(), n, reinterpret_cast<unsigned short*>(&wide[0]), int(wide.size()));
    return NSScanner(std::move(wide));
}

bool NSScanner::ScanString(const std::u16string& text, std::u16string* out) {
    // Empty text is refused, so a loop of matches cannot succeed without moving.
    if (text.empty() || sText.compare(iLocation, text.size(), text) != 0) return false;
    iLocation += text.size();
    if (out) *out = text;
    return true;
}

bool NSScanner::ScanUpToString(const std::u16string& text, std::u16string* out) {
    size_t at = text.empty() ? std::u16string::npos : sText.find(text, iLocation);
    if (at == std::u16string::npos) at = sText.size();
    if (at == iLocation) return false;
    if (out) *out = sText.substr(iLocation, at - iLocation);
    iLocation = at;
    return true;
}
