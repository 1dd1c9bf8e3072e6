#pragma once
// Small text helpers shared by the HTTP stub's files.
#include "ZQXStream.h"
#include "ZQXString.h"

namespace ZQXHttpText {

// Appends the UTF-8 form of s at buf's cursor.
void PackUTF8(ZQXDataBuf& buf, const ZQXString& s);
// 1 for a non-empty HTTP token (letters, digits and !#$%&'*+-.^_`|~).
int IsToken(const ZQXString& s);
// 1 when s holds CR, LF or NUL anywhere (a NUL inside the text included).
int HasLineBreak(const ZQXString& s);
// 1 when s holds any control unit (below 0x20, or 0x7F).
int HasControl(const ZQXString& s);
// Reads s as a decimal number made of digits only, at most max; 0, or -1
// when it is empty, holds anything else or exceeds max.
int ParseDecimal(const ZQXString& s, int max, int& value);

} // namespace ZQXHttpText
