#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ZQXDebugDirective.h"
#include "ZQXText.h"

class ZQXString;

// One argument of a debug line, reduced to what the line's directives need.
struct ZQXDebugArg {
    enum Kind { kSigned, kUnsigned, kFloat, kText16, kText8, kPointer };
    Kind iKind;
    int iBytes;               // integer width, so "%x" of -1 shows its own width
    unsigned long long iBits; // integers, sign-extended for kSigned
    double iFloat;
    const void* lpData; // texts and pointers
};

// Compile-time classification of debug-line arguments.
namespace ZQXDebugCheck {

enum Kind { kInteger, kFloat, kText, kPointer, kRejected };

template <class T> constexpr Kind KindOf() {
    using D = std::remove_cv_t<std::decay_t<T>>;
    using Pointee = std::remove_cv_t<std::remove_pointer_t<D>>;
    if constexpr (std::is_same_v<D, ZQXString>)
        return kText;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return kInteger;
    else if constexpr (std::is_floating_point_v<D>)
        return kFloat;
    else if constexpr (std::is_pointer_v<D> &&
                       (std::is_same_v<Pointee, unsigned short> || std::is_same_v<Pointee, char>))
        return kText;
    // char16_t and wchar_t texts cannot be read as the engine's units.
    else if constexpr (std::is_pointer_v<D> &&
                       (std::is_same_v<Pointee, char16_t> || std::is_same_v<Pointee, wchar_t>))
        return kRejected;
    else if constexpr (std::is_pointer_v<D> || std::is_null_pointer_v<D>)
        return kPointer;
    else
        return kRejected;
}

template <Kind... K> struct Kinds {};

// Only named in decltype: the kinds of a call's arguments as one type.
template <class... A> Kinds<KindOf<A>()...> KindsOf(const A&...);

// True when every directive of a literal format gets one argument of its
// kind and no argument is left over. "%n" and unknown letters are refused.
template <class C, std::size_t N, Kind... K> constexpr bool Matches(const C (&format)[N], Kinds<K...>) {
    const Kind kinds[] = {K..., kRejected};
    const std::size_t count = sizeof...(K);
    std::size_t next = 0;
    std::size_t i = 0;
    auto take = [&](Kind want, Kind alternative) {
        if (next >= count || (kinds[next] != want && kinds[next] != alternative)) return false;
        ++next;
        return true;
    };
    while (i + 1 < N) {
        if (format[i++] != '%') continue;
        const ZQXDebugDirective::Parts d = ZQXDebugDirective::Read(format + i);
        i += d.length;
        if (d.widthStar && !take(kInteger, kInteger)) return false;
        if (d.precisionStar && !take(kInteger, kInteger)) return false;
        bool taken = true;
        switch (d.kind) {
        case ZQXDebugDirective::kPercent:
            break;
        case ZQXDebugDirective::kInteger:
            taken = take(kInteger, kInteger);
            break;
        case ZQXDebugDirective::kFloat:
            taken = take(kFloat, kFloat);
            break;
        case ZQXDebugDirective::kText:
            taken = take(kText, kText);
            break;
        case ZQXDebugDirective::kPointer:
            taken = take(kPointer, kText);
            break;
        default:
            return false;
        }
        if (!taken) return false;
    }
    return next == count;
}

} // namespace ZQXDebugCheck

// The engine's diagnostic log. Each call writes one line (time stamp,
// process, channel) to standard error, or to the capture hook a test set.
//
// The format is a zero-terminated UTF-16 text in the usual printf dialect
// ("%%", '-' pads on the right, '*' widths, length modifiers accepted and
// ignored), except that every argument is formatted by its C++ type, so a
// mismatch can never read the wrong bytes:
//   %s and %S  take a UTF-16 text (const unsigned short*, or a ZQXString) or
//              an 8-bit text (const char*, written as UTF-8) alike;
//   %d %i %u %x %X %o %c  take integers of any width (%c as one UTF-16 unit);
//   %f %e %g %a           take floating values;  %p takes a pointer;
//   %n writes nothing anywhere.
// An argument that does not suit its directive is printed as its own type
// would be; a missing one prints "(missing)"; extra ones are ignored.
//
// Arguments of other types (64-bit-wide or not, integers are fine; class
// objects other than ZQXString, char16_t or wchar_t texts) do not compile.
// ZQX_DPF below checks, at compile time, a literal format's directives
// against the arguments one by one; use it wherever the format is a literal.
class ZQXDebug {
public:
    template <class... Args> static void DPF(int channel, const unsigned short* format, const Args&... args) {
        static_assert(((ZQXDebugCheck::KindOf<Args>() != ZQXDebugCheck::kRejected) && ...),
                      "ZQXDebug::DPF: an argument has a type a debug line cannot show "
                      "(UTF-16 literals go through ZQX_T)");
        if (!IsOn(channel)) return;
        const ZQXDebugArg list[sizeof...(Args) + 1] = {ArgOf(args)..., ZQXDebugArg{}};
        Write(channel, format, list, static_cast<int>(sizeof...(Args)));
    }

    // 1 when lines of this channel are written: 0 to 31 with its bit set in
    // the channel mask; other numbers have no bit and are never written.
    static int IsOn(int channel);

    // Step-by-step trace lines nobody needs unless hunting a fault (each
    // picture load, ...): off by default.
    static const int kTraceChannel = 30;
    // The channel mask: every channel but the trace channel, or what the
    // environment variable ZQX_LOG asks for ("all", or a comma-separated
    // list of channel numbers to add to the default, "-N" to remove one:
    // "30" adds the trace lines, "-1" hides channel 1).
    static void SetChannels(uint32_t mask);
    static uint32_t Channels();
    // Reads a ZQX_LOG text into a mask; false (mask unchanged) for a text
    // that is not "all" or such a list.
    static bool ParseChannels(const char* text, uint32_t& mask);

    // Receives each line's channel and UTF-8 text instead of standard error
    // while installed (null removes it). Runs under the log's lock: it must
    // not log itself.
    using Capture = void (*)(void* context, int channel, const char* text, size_t length);
    static void SetCapture(Capture fn, void* context);

private:
    static void Write(int channel, const unsigned short* format, const ZQXDebugArg* args, int count);

    template <class T> static ZQXDebugArg ArgOf(const T& value) {
        using D = std::remove_cv_t<std::decay_t<T>>;
        ZQXDebugArg a{};
        if constexpr (std::is_same_v<D, ZQXString>) {
            a.iKind = ZQXDebugArg::kText16;
            a.lpData = *value;
        } else if constexpr (std::is_same_v<D, bool>) {
            a.iKind = ZQXDebugArg::kSigned;
            a.iBytes = 4;
            a.iBits = value ? 1 : 0;
        } else if constexpr (std::is_enum_v<D>) {
            return ArgOf(static_cast<std::underlying_type_t<D>>(value));
        } else if constexpr (std::is_integral_v<D>) {
            a.iKind = std::is_signed_v<D> ? ZQXDebugArg::kSigned : ZQXDebugArg::kUnsigned;
            a.iBytes = static_cast<int>(sizeof(D));
            if constexpr (std::is_signed_v<D>)
                a.iBits = static_cast<unsigned long long>(static_cast<long long>(value));
            else
                a.iBits = static_cast<unsigned long long>(value);
        } else if constexpr (std::is_floating_point_v<D>) {
            a.iKind = ZQXDebugArg::kFloat;
            a.iFloat = static_cast<double>(value);
        } else if constexpr (std::is_null_pointer_v<D>) {
            a.iKind = ZQXDebugArg::kPointer;
        } else {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<D>>;
            a.iKind = std::is_same_v<Pointee, unsigned short> ? ZQXDebugArg::kText16
                      : std::is_same_v<Pointee, char>         ? ZQXDebugArg::kText8
                                                              : ZQXDebugArg::kPointer;
            if constexpr (std::is_function_v<Pointee>)
                a.lpData = reinterpret_cast<const void*>(value);
            else
                a.lpData = value;
        }
        return a;
    }
};

// Writes a debug line whose literal format ("..." or u"...") is checked
// against the arguments at compile time:
//   ZQX_DPF(4, "OnHttpDownload: %s", sURL);
// A directive without an argument of its kind, or an argument left over, is
// a compile error naming this check.
#define ZQX_DPF(channel, format, ...)                                                                        \
    do {                                                                                                     \
        static_assert(                                                                                       \
            ::ZQXDebugCheck::Matches(u"" format, decltype(::ZQXDebugCheck::KindsOf(__VA_ARGS__)){}),         \
            "ZQX_DPF: the arguments do not match the format's directives");                                  \
        ::ZQXDebug::DPF(channel, ZQX_T(format), ##__VA_ARGS__);                                              \
    } while (0)
