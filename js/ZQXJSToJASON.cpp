#include <js/Array.h>
#include <js/Conversions.h>
#include <js/GCVector.h>

#include <cstdint>
#include <vector>

#include "ZQXNesting.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

// Deeper structures are written as null rather than risking the C stack.
const size_t kToJASONMaxDepth = ZQXNesting::kMostLevels;
static_assert(kToJASONMaxDepth == 128, "the log line below quotes it");

void AppendEscaped(ZQXString& out, const ZQXString& text) {
    const unsigned short* p = *text;
    int n = text.Len();
    std::vector<unsigned short> buf;
    buf.reserve(static_cast<size_t>(n) + 8);
    buf.push_back('"');
    for (int i = 0; i < n; ++i) {
        unsigned short c = p[i];
        unsigned short escaped = c == '\\'   ? '\\'
                                 : c == '"'  ? '"'
                                 : c == '\'' ? '\''
                                 : c == '\n' ? 'n'
                                 : c == '\t' ? 't'
                                             : 0;
        if (escaped) {
            buf.push_back('\\');
            c = escaped;
        }
        buf.push_back(c);
    }
    buf.push_back('"');
    ZQXString piece;
    piece.FromText16(buf.data(), static_cast<int>(buf.size()));
    out += piece;
}

bool IsFunction(const JS::Value& v) {
    return v.isObject() && JS_ObjectIsFunction(&v.toObject());
}

// Writes a value's literal text. Each element or pair is one step of the
// walk; a list writes its separator before every element but the first, so
// the text is only ever appended to (taking the last separator off again
// copied the whole text at every list's end).
class Writer {
public:
    explicit Writer(JSContext* cx, int64_t most = kZQXJSMostTextUnits) : lpCX(cx), iPath(cx), iMost(most) {}

    bool Stopped() const { return zqxJSRunEnded(lpCX); }
    // The text would pass its bound (kZQXJSMostTextUnits): the walk ended there.
    bool Full() const { return iFull; }

    int Write(JS::HandleValue v, ZQXString& out) {
        if (v.isUndefined() || v.isNull()) {
            out += ZQX_T("null");
        } else if (v.isBoolean()) {
            out += v.toBoolean() ? ZQX_T("1") : ZQX_T("0");
        } else if (v.isNumber()) {
            ZQXString text;
            zqxJSVAL2String(lpCX, v, text);
            out += text;
        } else if (v.isString()) {
            ZQXString text;
            zqxJSVAL2String(lpCX, v, text);
            // Escaping at most doubles a text.
            if (!Room(out, 2 * int64_t(text.Len()) + 2)) return 0;
            AppendEscaped(out, text);
        } else if (v.isObject()) {
            if (IsFunction(v)) return -1;
            JS::RootedObject obj(lpCX, &v.toObject());
            WriteObject(obj, out);
        } else {
            // Symbols and big integers have no literal form here.
            ZQXString text;
            zqxJSVAL2String(lpCX, v, text);
            out += text;
        }
        return 0;
    }

private:
    JSContext* lpCX;
    JS::RootedVector<JSObject*> iPath; // objects being written, outermost first
    bool iCut = false;                  // the depth cut was logged
    bool iFull = false;
    int64_t iMost;

    // Whether out may grow by more units and stay within the bound on a
    // native's text; once it may not, the walk ends (a hollow array of
    // length 4e9 writes "null" for each element, in 10 s gigabytes).
    bool Room(const ZQXString& out, int64_t more) {
        if (!iFull && int64_t(out.Len()) + more > iMost) iFull = true;
        return !iFull;
    }

    bool OnPath(JSObject* obj) const {
        for (size_t i = 0; i < iPath.length(); ++i)
            if (iPath[i] == obj) return true;
        return false;
    }

    void WriteObject(JS::HandleObject obj, ZQXString& out) {
        if (iPath.length() > kToJASONMaxDepth && !iCut) {
            // Once per call: every deeper branch is cut the same way.
            iCut = true;
            zqxJSReportLine(lpCX, ZQXJSLine::kWarning,
                            ZQXString(ZQX_T("toJSON: nesting deeper than 128 levels: "
                                            "the deeper values written as null")));
        }
        if (OnPath(obj) || iPath.length() > kToJASONMaxDepth || !iPath.append(obj)) {
            out += ZQX_T("null");
            return;
        }
        bool isArray = false;
        if (!JS::IsArrayObject(lpCX, obj, &isArray)) zqxJSReportPending(lpCX);
        if (isArray)
            WriteArray(obj, out);
        else
            WritePairs(obj, out);
        iPath.popBack();
    }

    void WriteArray(JS::HandleObject array, ZQXString& out) {
        out += ZQX_T("[");
        bool first = true;
        // The text's bound (Room) ends a long list, not a count of elements;
        // an element that cannot be read is reported and left out.
        zqxJSEachElement(lpCX, array, {"toJSON", UINT32_MAX}, [&](uint32_t, JS::HandleValue v) {
            if (!Room(out, 8)) return false;
            if (v.isNull() || IsFunction(v)) return true; // left out entirely
            if (!first) out += ZQX_T(", ");
            first = false;
            Write(v, out);
            return true;
        });
        out += ZQX_T("]");
    }

    void WritePairs(JS::HandleObject obj, ZQXString& out) {
        out += ZQX_T("{");
        JS::Rooted<JS::IdVector> ids(lpCX, JS::IdVector(lpCX));
        if (!JS_Enumerate(lpCX, obj, &ids)) {
            if (Stopped()) return;
            zqxJSReportPending(lpCX);
        }
        JS::RootedValue v(lpCX), key(lpCX);
        bool first = true;
        for (size_t i = 0; i < ids.length() && !zqxJSReadStopped(lpCX) && Room(out, 8); ++i) {
            JS::HandleId id = ids[i];
            if (!id.isString()) continue;
            if (!JS_GetPropertyById(lpCX, obj, id, &v)) {
                if (Stopped()) break;
                zqxJSReportPending(lpCX);
                continue;
            }
            if (v.isNull() || IsFunction(v)) continue;
            if (!first) out += ZQX_T(", ");
            first = false;
            key.setString(id.toString());
            ZQXString name;
            zqxJSVAL2String(lpCX, key, name);
            if (!Room(out, int64_t(name.Len()) + 2)) break;
            out += name; // bare, as it is
            out += ZQX_T(": ");
            Write(v, out);
        }
        out += ZQX_T("}");
    }
};

} // namespace

int zqxToJASON(JSContext* cx, JS::HandleValue v, ZQXString& out) {
    const int before = out.Len();
    Writer w(cx);
    const int written = w.Write(v, out);
    if (!w.Stopped() && !w.Full()) return written;
    out = out.Left(before); // nothing of a stopped or cut walk is kept
    return w.Stopped() ? -2 : -3;
}

int zqxToJASONStart(JSContext* cx, JS::HandleValue v, ZQXString& out, int units) {
    const int before = out.Len();
    Writer w(cx, int64_t(before) + (units > 0 ? units : 0));
    const int written = w.Write(v, out);
    if (!w.Stopped()) return w.Full() ? 0 : written;
    out = out.Left(before);
    return -2;
}
