#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "ZQXPeerBudget.h"

struct JSContext;
class JSString;

// A peer's text (an answer's body, a value in it) made ready for the
// script library by the thread that received or read it, so the engine
// thread hands it to a page without converting, copying or first touching
// tens of MiB: ASCII as its Latin-1 bytes (a block from malloc the string
// takes over), other text as UTF-16 units the string shares. Its bytes
// count in the peers' budget while they are held for the peer; any thread
// may drop the last share.
struct ZQXAnswerText {
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char[], Free> latin1; // count bytes and a 0
    std::unique_ptr<char16_t[]> units;             // or count units
    size_t count = 0;
    ZQXPeerHold hold;

    // n bytes of UTF-8 as the engine reads text (ZQXTextKit); null when the
    // budget has no room for them. Any thread.
    static std::shared_ptr<ZQXAnswerText> Make(const char* utf8, int n);
    // The same, taking over a block from malloc holding n bytes and room
    // for one more, and its count (hold): ASCII stays where it is, other
    // text is decoded and the block freed (hold then counts nothing).
    static std::shared_ptr<ZQXAnswerText> Make(unsigned char* block, int n, ZQXPeerHold& hold);
    // The same for a block known to be all ASCII: it is the text as it is.
    static std::shared_ptr<ZQXAnswerText> MakeAscii(unsigned char* block, int n, ZQXPeerHold& hold);
    // It still holds its text (Latin-1 bytes go with the first string).
    bool Ready() const { return latin1 || units; }
    // 1 when n bytes of UTF-8 are all ASCII (then they are their text).
    static bool Ascii(const char* utf8, int n);

    // The script string of the text: Latin-1 bytes handed over (once:
    // later calls answer ""; they leave the budget, the page's now), units
    // shared. Null on failure (reported).
    static JSString* NewString(JSContext* cx, const std::shared_ptr<ZQXAnswerText>& text);
    // The script string of n bytes of UTF-8 made here and now, in one pass.
    static JSString* NewString(JSContext* cx, const char* utf8, int n);
};
