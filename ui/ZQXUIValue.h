#pragma once
// How UI attributes and script methods read script values.
#include <jsapi.h>
#include <js/Conversions.h>

#include "ZQXJSConvert.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"

// The value as an integer (1.7 rules); false (logged) when it has none.
inline bool zqxUIInt(JSContext* cx, JS::HandleValue v, int& out) {
    return zqxJSToInt32(cx, v, out) == 0;
}

// Whether an attribute's key is word.
inline bool zqxUIKeyIs(const ZQXString& key, const char* word) {
    return key == ZQXString(word);
}

inline ZQXString zqxUIText(JSContext* cx, JS::HandleValue v) {
    return zqxJSText(cx, v);
}

// "n%": true with n read from the text before the sign.
inline bool zqxUIPercent(const ZQXString& s, int& n) {
    if (!s.EndWith(ZQX_T("%"))) return false;
    ZQXString digits = s.Left(s.Len() - 1);
    n = ZQXTextKit::Atoi(*digits);
    return true;
}

// A colour key's value: a number (ECMA ToUint32), or a text that is a
// colour name, "#rrggbb" (ZQXColorName) or a number. Anything else is named
// with the key, the page and the line, and false (the colour stays).
bool zqxUIColor(JSContext* cx, JS::HandleValue v, const ZQXString& key, uint32_t& out);

// The value as an unsigned 32-bit word (ECMA ToUint32); 0 when conversion throws.
inline uint32_t zqxUIUint(JSContext* cx, JS::HandleValue v) {
    double d = 0;
    return zqxJSToNumber(cx, v, d) == 0 ? JS::ToUint32(d) : 0;
}
