#include <string>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/String.h>

#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSText.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXScriptPlace.h"

namespace {

// Texts shorter than this are copied without a look at the process's
// memory (a look reads the kernel's counts): the watchdog sees them between
// calls.
constexpr size_t kCountedUnits = size_t(1) << 20;

// Whether a text of n units may be copied; a refusal is logged.
bool TextFits(size_t n) {
    const char* why = nullptr;
    if (n > size_t(kZQXJSMostTextUnits)) {
        why = "more than a native reads";
    } else if (n >= kCountedUnits && ZQXMemBudget::HeldBytes() + int64_t(n + 1) * 2 > ZQXMemBudget::Limit()) {
        why = "its copy would take the process past the memory limit";
        // As every block refused for want of memory: the page is stopped.
        ZQXMemBudget::Refuse(int64_t(n + 1) * 2);
    }
    if (!why) return true;
    // Once for a read, and once for a run of the same refusal (a value
    // stored in an item and read again each frame).
    thread_local std::string tLast;
    const std::string place = ZQXScriptPlace::Suffix("");
    const std::string line = std::to_string(n) + why + place;
    if (ZQXNesting::FirstLine("a long text") && line != tLast)
        ZQX_DPF(ZQXMemBudget::kLogChannel, "A text of %lld characters (at most %d are read): %s; read as the empty text%s",
                static_cast<long long>(n), kZQXJSMostTextUnits, why, place.c_str());
    tLast = line;
    return false;
}

// The script string of v (the script's to-string conversion), or null:
// failed (the error pending), or an array refused by zqxJSTooLongText
// (nothing pending). A text is refused as it is copied.
JSString* ValueString(JSContext* cx, JS::HandleValue v) {
    if (v.isString()) return v.toString();
    if (zqxJSTooLongText(cx, v)) return nullptr;
    return JS::ToString(cx, v);
}

} // namespace

bool zqxJSTooLongText(JSContext* cx, JS::HandleValue v) {
    if (v.isString()) {
        // A number conversion copies nothing: only the length counts.
        const size_t n = JS_GetStringLength(v.toString());
        return n > size_t(kZQXJSMostTextUnits) && !TextFits(n);
    }
    if (!v.isObject()) return false;
    JS::RootedObject obj(cx, &v.toObject());
    bool isArray = false;
    uint32_t n = 0;
    if (!JS::IsArrayObject(cx, obj, &isArray)) {
        zqxJSReportPending(cx);
        return false;
    }
    if (isArray && !zqxJSListLength(cx, obj, n)) return false;
    return n > 0 && !TextFits(n - 1);
}

int zqxJSStringToText(JSContext* cx, JSString* str, ZQXString& out) {
    // The units go straight into the string's own storage: one copy.
    static_assert(sizeof(char16_t) == sizeof(unsigned short), "UTF-16 units");
    const size_t n = JS_GetStringLength(str);
    if (!TextFits(n)) return -1;
    // Admitted by TextFits when long; the allocator may still refuse it,
    // with the text's one line: the budget stops the page, no script
    // exception besides.
    unsigned short* units = ZQXString::NewUnits(int64_t(n) + 1);
    if (!units) return -1;
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(reinterpret_cast<char16_t*>(units), n), str)) {
        ZQXMem::Free(units);
        zqxJSReportPending(cx);
        return -1;
    }
    out.AdoptUnits(units, static_cast<int>(n + 1));
    return 0;
}

ZQXString zqxJSLeadingText(JSContext* cx, JS::HandleValue v, int most, int64_t& length) {
    length = 0;
    JS::RootedString str(cx, ValueString(cx, v));
    ZQXString out;
    if (!str) {
        zqxJSReportPending(cx);
        return out;
    }
    length = static_cast<int64_t>(JS_GetStringLength(str));
    if (length > most) {
        size_t keep = most;
        char16_t last = 0;
        if (keep && JS_GetStringCharAt(cx, str, keep - 1, &last) && last >= 0xD800 && last <= 0xDBFF) --keep;
        str = JS_NewDependentString(cx, str, 0, keep);
        if (!str) {
            zqxJSReportPending(cx);
            return out;
        }
    }
    if (zqxJSStringToText(cx, str, out) != 0) out.Empty();
    return out;
}

int zqxJSVAL2String(JSContext* cx, JS::HandleValue v, ZQXString& out) {
    // An object's conversion runs its script: not once the run was stopped.
    if (v.isObject() && zqxJSReadStopped(cx)) {
        out.Empty();
        return 0;
    }
    JSString* str = ValueString(cx, v);
    if (!str || zqxJSStringToText(cx, str, out) != 0) {
        zqxJSReportPending(cx);
        out.Empty();
    }
    return 0;
}

namespace {
// The shown start of a text of length units, and how long it was.
ZQXString CutShown(const ZQXString& start, int64_t length) {
    return start + ZQX_T("... (") + ZQXString(static_cast<int>(length), 1) + ZQX_T(" characters)");
}
} // namespace

ZQXString zqxJSShownText(const ZQXString& text, int most) {
    if (text.Len() <= most) return text;
    return CutShown(text.Left(most), text.Len());
}

ZQXString zqxJSShownText(JSContext* cx, JS::HandleValue v) {
    // Only what is shown is read: a page's text may be a gigabyte.
    int64_t length = 0;
    ZQXString shown = zqxJSLeadingText(cx, v, kZQXJSShownUnits, length);
    if (length > shown.Len()) shown = CutShown(shown, length);
    return v.isString() && shown.Trim().Len() == 0 ? ZQXString(ZQX_T("\"")) + shown + ZQX_T("\"") : shown;
}

// A text converts to 0 without a digit 0 only when it is blank.
bool zqxJSBlankNumberText(JSContext* cx, JS::HandleValue v, double d) {
    return v.isString() && d == 0 && zqxJSText(cx, v).IndexOf(ZQX_T("0")) < 0;
}

JSString* zqxJSNewString(JSContext* cx, const unsigned short* units, int n) {
    ZQXJSChars chars(units, n);
    JSString* s = JS_NewUCStringCopyN(cx, chars.Chars(), chars.Len());
    if (!s) zqxJSReportPending(cx);
    return s;
}

JSString* zqxJSNewString(JSContext* cx, const ZQXString& text) {
    return zqxJSNewString(cx, *text, text.Len());
}
