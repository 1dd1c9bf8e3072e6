#pragma once
// Small text helpers shared by the HTTP stub's files.
#include <cstdint>
#include <string>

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
// A URL as the HTTP client reads it: an "http://" or "https://" scheme (any
// case; without one the whole text is the rest), then the authority up to
// the first of / ? # ; \ and the target from there. The authority's user
// info ends at its last '@' and is dropped; the port follows the last ':'
// outside an IPv6 literal's brackets. The hub's worker sharing, the page
// rule and the request line all read a URL through this one.
struct URLParts {
    int web = 0;        // the scheme is http or https
    int tls = 0;        // https
    ZQXString host;     // as written (an IPv6 literal keeps its brackets)
    int hasPort = 0;    // a ':' names a port
    ZQXString port;     // its text, not yet checked
    ZQXString target;   // from the authority's end on ("" when nothing follows)
    // The host to look up: without an IPv6 literal's brackets.
    ZQXString Machine() const;
};
void SplitURL(const ZQXString& url, URLParts& parts);

// Reads s as a decimal number made of digits only, at most max; 0, or -1
// when it is empty, holds anything else or exceeds max.
int ParseDecimal(const ZQXString& s, int max, int& value);

// A refusal at a body bound, naming it: what + " of 64 MiB (HttpBodyLimit)".
std::string BoundRefusal(const char* what, int64_t bytes, const char* name);

} // namespace ZQXHttpText
