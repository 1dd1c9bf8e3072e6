#include "ZQXAnswerText.h"

#include <jsapi.h>
#include <js/GCAPI.h>
#include <js/String.h>

#include <cstdint>
#include <cstring>

#include "ZQXJSBinding.h"
#include "ZQXTextKit.h"

namespace {

// The callbacks of a string sharing a text's units: they stay counted in
// the peers' budget until the collector drops the string (on whatever
// thread it finalizes it).
class SharedUnits final : public JSExternalStringCallbacks {
public:
    explicit SharedUnits(std::shared_ptr<ZQXAnswerText> text) : lpText(std::move(text)) {}
    void finalize(char16_t*) const override { delete this; }
    size_t sizeOfBuffer(const char16_t*, mozilla::MallocSizeOf) const override {
        return (lpText->count + 1) * sizeof(char16_t);
    }
    const ZQXAnswerText& Text() const { return *lpText; }

private:
    std::shared_ptr<ZQXAnswerText> lpText;
};

// n bytes of UTF-8 that decode to units units, made text.
std::shared_ptr<ZQXAnswerText> MakeCounted(const char* utf8, int n, int units) {
    auto text = std::make_shared<ZQXAnswerText>();
    if (ZQXAnswerText::Ascii(utf8, n)) {
        if (!text->hold.Set(int64_t(n) + 1)) return nullptr;
        text->latin1.reset(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n) + 1)));
        if (!text->latin1) return nullptr;
        if (n) std::memcpy(text->latin1.get(), utf8, static_cast<size_t>(n));
        text->latin1[n] = 0;
        text->count = static_cast<size_t>(n);
        return text;
    }
    if (!text->hold.Set((int64_t(units) + 1) * int64_t(sizeof(char16_t)))) return nullptr;
    text->units.reset(new char16_t[static_cast<size_t>(units) + 1]);
    text->count = static_cast<size_t>(ZQXTextKit::UTF82Char16(utf8, n, text->units.get()));
    return text;
}

} // namespace

// A broken byte decodes to one unit as an ASCII one does: the unit count
// does not tell them apart.
bool ZQXAnswerText::Ascii(const char* utf8, int n) {
    int i = 0;
    for (uint64_t w; i + 8 <= n; i += 8) { // a word at a time: replies run to MiBs
        std::memcpy(&w, utf8 + i, 8);
        if (w & 0x8080808080808080ull) return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) return false;
    return true;
}

std::shared_ptr<ZQXAnswerText> ZQXAnswerText::Make(const char* utf8, int n) {
    if (n < 0) n = 0;
    return MakeCounted(utf8, n, ZQXTextKit::GetUTF82UnicodeNum(utf8, n));
}

std::shared_ptr<ZQXAnswerText> ZQXAnswerText::Make(unsigned char* block, int n, ZQXPeerHold& hold) {
    std::unique_ptr<unsigned char[], Free> bytes(block);
    const char* utf8 = reinterpret_cast<const char*>(block);
    if (!Ascii(utf8, n)) {
        std::shared_ptr<ZQXAnswerText> text = MakeCounted(utf8, n, ZQXTextKit::GetUTF82UnicodeNum(utf8, n));
        bytes.reset();
        hold.Set(0);
        return text;
    }
    return MakeAscii(bytes.release(), n, hold);
}

std::shared_ptr<ZQXAnswerText> ZQXAnswerText::MakeAscii(unsigned char* block, int n, ZQXPeerHold& hold) {
    auto text = std::make_shared<ZQXAnswerText>();
    text->hold.Merge(hold);
    block[n] = 0;
    text->latin1.reset(block);
    text->count = static_cast<size_t>(n);
    return text;
}

JSString* ZQXAnswerText::NewString(JSContext* cx, const std::shared_ptr<ZQXAnswerText>& text) {
    JSString* s = nullptr;
    if (!text || text->count == 0 || (!text->latin1 && !text->units)) {
        s = JS_GetEmptyString(cx);
    } else if (text->latin1) {
        // The script library frees the block with free() as well.
        s = JS_NewLatin1String(cx, js::UniquePtr<JS::Latin1Char[], JS::FreePolicy>(text->latin1.release()),
                               text->count);
        text->hold.Set(0);
    } else {
        auto* shared = new SharedUnits(text);
        s = JS_NewExternalString(cx, text->units.get(), text->count, shared);
        if (!s) delete shared;
    }
    if (!s) zqxJSReportPending(cx);
    return s;
}

JSString* ZQXAnswerText::NewString(JSContext* cx, const char* utf8, int n) {
    if (n <= 0) return JS_GetEmptyString(cx);
    if (Ascii(utf8, n)) {
        JSString* s = JS_NewStringCopyN(cx, utf8, static_cast<size_t>(n));
        if (!s) zqxJSReportPending(cx);
        return s;
    }
    std::shared_ptr<ZQXAnswerText> text = Make(utf8, n);
    if (!text) {
        JS_ReportOutOfMemory(cx);
        zqxJSReportPending(cx);
        return nullptr;
    }
    return NewString(cx, text);
}
