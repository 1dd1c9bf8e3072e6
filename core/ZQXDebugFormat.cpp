// Renders a debug line: printf directives, each argument shown by its own
// C++ type so that no directive can misread an argument.
#include "ZQXDebugFormat.h"

#include <cstdio>
#include <cstring>

#include "ZQXDebugDirective.h"
#include "ZQXTextKit.h"

namespace {

using ZQXDebugDirective::kMaxField;
using DirectiveParts = ZQXDebugDirective::Parts;

void AppendUnits(std::string& out, const unsigned short* units, int n) {
    if (n <= 0) return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(units, n)));
    ZQXTextKit::Unicode2UTF8(units, n, &out[at], static_cast<int>(out.size() - at));
}

bool IsInteger(const ZQXDebugArg& a) {
    return a.iKind == ZQXDebugArg::kSigned || a.iKind == ZQXDebugArg::kUnsigned;
}

// The argument's bits read at its own width, as C would read them with a
// signed or an unsigned directive.
long long AsSigned(const ZQXDebugArg& a) {
    if (a.iBytes >= 8) return static_cast<long long>(a.iBits);
    int shift = 64 - 8 * a.iBytes;
    return static_cast<long long>(a.iBits << shift) >> shift;
}

unsigned long long AsUnsigned(const ZQXDebugArg& a) {
    if (a.iBytes >= 8) return a.iBits;
    return a.iBits & ((1ULL << (8 * a.iBytes)) - 1);
}

int Clamp(long long n) {
    return n > kMaxField ? kMaxField : static_cast<int>(n);
}

// The flags C defines for a conversion; the others would be undefined.
const char* FlagsFor(char conv) {
    switch (conv) {
    case 'd':
    case 'i':
        return "-+ 0";
    case 'u':
        return "-0";
    case 'x':
    case 'X':
    case 'o':
        return "-#0";
    case 'p':
        return "-";
    default:
        return "-+ #0";
    }
}

// snprintf of one directive rebuilt from its parsed parts, for numbers and pointers.
template <class T>
void AppendPrintf(std::string& out, const DirectiveParts& s, const char* length, char conv, T value) {
    char directive[32]; // '%', five flags, two numbers of at most four digits, "ll", the letter
    char* d = directive;
    *d++ = '%';
    const char* allowed = FlagsFor(conv);
    auto flag = [&](bool on, char c) {
        if (on && std::strchr(allowed, c)) *d++ = c;
    };
    flag(s.minus, '-');
    flag(s.plus, '+');
    flag(s.space, ' ');
    flag(s.alt, '#');
    flag(s.zero, '0');
    if (s.width > 0) d += std::snprintf(d, 6, "%d", s.width);
    if (s.precision >= 0) d += std::snprintf(d, 7, ".%d", s.precision);
    while (*length)
        *d++ = *length++;
    *d++ = conv;
    *d = 0;
    char small[128];
    int n = std::snprintf(small, sizeof small, directive, value);
    if (n <= 0) return;
    if (n < static_cast<int>(sizeof small)) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(&out[at], static_cast<size_t>(n) + 1, directive, value);
    out.resize(at + static_cast<size_t>(n));
}

// Text in its field: precision cuts it, width pads it with spaces on the
// left, or on the right with '-'. Counted in units, or bytes for 8-bit text.
void AppendText(std::string& out, const DirectiveParts& s, const ZQXDebugArg& a) {
    int n = 0;
    if (!a.lpData) {
        static const char kNull[] = "(null)";
        const ZQXDebugArg text{ZQXDebugArg::kText8, 0, 0, 0, kNull};
        AppendText(out, s, text);
        return;
    }
    if (a.iKind == ZQXDebugArg::kText16) {
        const unsigned short* units = static_cast<const unsigned short*>(a.lpData);
        while (units[n] && (s.precision < 0 || n < s.precision))
            ++n;
        if (!s.minus && n < s.width) out.append(static_cast<size_t>(s.width - n), ' ');
        AppendUnits(out, units, n);
    } else {
        const char* bytes = static_cast<const char*>(a.lpData);
        while (bytes[n] && (s.precision < 0 || n < s.precision))
            ++n;
        if (!s.minus && n < s.width) out.append(static_cast<size_t>(s.width - n), ' ');
        out.append(bytes, static_cast<size_t>(n));
    }
    if (s.minus && n < s.width) out.append(static_cast<size_t>(s.width - n), ' ');
}

void AppendUnit(std::string& out, const DirectiveParts& s, unsigned short unit) {
    const unsigned short text[2] = {unit, 0}; // a 0 unit shows as nothing
    DirectiveParts plain = s;
    plain.precision = -1;
    AppendText(out, plain, ZQXDebugArg{ZQXDebugArg::kText16, 0, 0, 0, text});
}

// An argument that does not suit its directive, shown as its own type.
void AppendByType(std::string& out, const ZQXDebugArg& a) {
    DirectiveParts plain;
    switch (a.iKind) {
    case ZQXDebugArg::kSigned:
        AppendPrintf(out, plain, "ll", 'd', AsSigned(a));
        break;
    case ZQXDebugArg::kUnsigned:
        AppendPrintf(out, plain, "ll", 'u', AsUnsigned(a));
        break;
    case ZQXDebugArg::kFloat:
        AppendPrintf(out, plain, "", 'g', a.iFloat);
        break;
    case ZQXDebugArg::kText16:
    case ZQXDebugArg::kText8:
        AppendText(out, plain, a);
        break;
    case ZQXDebugArg::kPointer:
        AppendPrintf(out, plain, "", 'p', a.lpData);
        break;
    }
}

} // namespace

void ZQXDebugFormat(std::string& out, const unsigned short* format, const ZQXDebugArg* args, int count) {
    if (!format) return;
    int next = 0;
    auto take = [&]() -> const ZQXDebugArg* { return next < count ? &args[next++] : nullptr; };
    const unsigned short* p = format;
    while (*p) {
        const unsigned short* run = p;
        while (*p && *p != '%')
            ++p;
        AppendUnits(out, run, static_cast<int>(p - run));
        if (!*p) break;
        const unsigned short* start = p++;
        DirectiveParts s = ZQXDebugDirective::Read(p);
        p += s.length;
        if (s.widthStar) {
            const ZQXDebugArg* a = take();
            long long w = a && IsInteger(*a) ? AsSigned(*a) : 0;
            if (w < 0) {
                s.minus = true;
                w = w < -kMaxField ? kMaxField : -w;
            }
            s.width = Clamp(w);
        }
        if (s.precisionStar) {
            const ZQXDebugArg* a = take();
            long long given = a && IsInteger(*a) ? AsSigned(*a) : 0;
            s.precision = given < 0 ? -1 : Clamp(given);
        }
        if (s.kind == ZQXDebugDirective::kCut) { // the format ends inside a directive: show it as written
            AppendUnits(out, start, static_cast<int>(p - start));
            break;
        }
        if (s.kind == ZQXDebugDirective::kPercent) {
            out += '%';
            continue;
        }
        if (s.kind == ZQXDebugDirective::kUnknown) { // printed as written, takes no argument
            AppendUnits(out, start, static_cast<int>(p - start));
            continue;
        }
        const unsigned short conv = static_cast<unsigned short>(s.conv);
        const ZQXDebugArg* a = take();
        if (conv == 'n') continue; // never writes through the argument
        if (!a) {
            out += "(missing)";
            continue;
        }
        switch (conv) {
        case 'd':
        case 'i':
            if (IsInteger(*a))
                AppendPrintf(out, s, "ll", 'd', AsSigned(*a));
            else
                AppendByType(out, *a);
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (IsInteger(*a))
                AppendPrintf(out, s, "ll", static_cast<char>(conv), AsUnsigned(*a));
            else
                AppendByType(out, *a);
            break;
        case 'c':
        case 'C':
            if (IsInteger(*a))
                AppendUnit(out, s, static_cast<unsigned short>(a->iBits));
            else
                AppendByType(out, *a);
            break;
        case 's':
        case 'S':
            if (a->iKind == ZQXDebugArg::kText16 || a->iKind == ZQXDebugArg::kText8)
                AppendText(out, s, *a);
            else
                AppendByType(out, *a);
            break;
        case 'p':
            if (IsInteger(*a) || a->iKind == ZQXDebugArg::kFloat)
                AppendByType(out, *a);
            else
                AppendPrintf(out, s, "", 'p', a->lpData);
            break;
        default: // the floating letters
            if (a->iKind == ZQXDebugArg::kFloat)
                AppendPrintf(out, s, "", static_cast<char>(conv), a->iFloat);
            else
                AppendByType(out, *a);
            break;
        }
    }
}
