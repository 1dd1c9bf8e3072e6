/*
 * Converts between ZQXString and UTF-8 held in a std::string.
 */
#include "ZQXShellText.h"

#include "ZQXTextKit.h"

std::string ZQXToUtf8(const ZQXString& text) {
    int n = ZQXTextKit::GetUnicode2UTF8Num(*text, text.Len());
    // ToText8 gets one byte beyond the counted length, which the resize cuts off.
    std::string out(size_t(n) + 1, '\0');
    text.ToText8(&out[0], 1);
    out.resize(size_t(n));
    return out;
}

ZQXString ZQXFromUtf8(const std::string& text) {
    ZQXString s;
    s.FromText8(text.c_str(), static_cast<int>(text.size()));
    return s;
}
