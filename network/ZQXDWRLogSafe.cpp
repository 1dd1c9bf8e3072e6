#include "ZQXGenDWREngine.h"
#include "ZQXTextKit.h"

namespace {

bool EndsValue(unsigned short c) {
    static const char kEnds[] = ";&#/?\r\n \t'\",)";
    for (const char* e = kEnds; *e; ++e)
        if (c == static_cast<unsigned short>(*e)) return true;
    return false;
}

} // namespace

ZQXString zqxDWRLogSafe(const ZQXString& text) {
    static const unsigned short kHidden[] = {0x2026, 0}; // "…"
    static const unsigned short* const kKeys[] = {ZQX_T("jsessionid="), ZQX_T("mid="),
                                                  ZQX_T("httpSessionId=")};
    ZQXString out = text;
    for (const unsigned short* key : kKeys) {
        const int keyLen = ZQXTextKit::Strlen(key);
        for (int from = 0;;) {
            const int at = out.IndexOf(key, from);
            if (at < 0) break;
            const int start = at + keyLen;
            int end = start;
            while (end < out.Len() && !EndsValue((*out)[end]))
                ++end;
            if (end > start) out = out.Left(start) + kHidden + out.Mid(end, 0x40000000);
            from = start + 1;
        }
    }
    return out;
}
