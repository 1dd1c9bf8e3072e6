#pragma once
#include <cstddef>

// One printf directive of a debug line's format. The compile-time check of a
// log call's arguments and the formatter read directives through this one
// reader, so a format the check accepts takes its arguments exactly as the
// line is printed.
namespace ZQXDebugDirective {

// kCut: the format ends inside the directive; kCount is "%n", which takes an
// argument and never writes through it; kUnknown letters take none.
enum Kind { kPercent, kInteger, kFloat, kText, kPointer, kCount, kUnknown, kCut };

// Widths and precisions beyond this are taken as this: a log line has no use
// for more, and the bound keeps one line's size in check.
constexpr int kMaxField = 1024;

struct Parts {
    bool minus = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    bool widthStar = false;     // '*': the width is the next argument
    int width = 0;
    bool precisionStar = false; // ".*": the precision is the next argument
    int precision = -1;         // -1: not given
    unsigned conv = 0;
    Kind kind = kCut;
    std::size_t length = 0;     // units read after the '%'
};

constexpr bool IsDigit(unsigned c) {
    return c >= '0' && c <= '9';
}

constexpr Kind KindOf(unsigned conv) {
    switch (conv) {
    case '%':
        return kPercent;
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
    case 'C':
        return kInteger;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return kFloat;
    case 's':
    case 'S':
        return kText;
    case 'p':
        return kPointer;
    case 'n':
        return kCount;
    case 0:
        return kCut;
    default:
        return kUnknown;
    }
}

template <class C> constexpr int ReadNumber(const C* p, std::size_t& i) {
    long long n = 0;
    while (IsDigit(static_cast<unsigned>(p[i]))) {
        if (n <= kMaxField) n = n * 10 + (p[i] - '0');
        ++i;
    }
    return n > kMaxField ? kMaxField : static_cast<int>(n);
}

// Reads the directive whose text starts at p, just after its '%'. Length
// modifiers are skipped: sizes come from each argument's type.
template <class C> constexpr Parts Read(const C* p) {
    Parts s;
    std::size_t i = 0;
    for (;; ++i) {
        const unsigned c = static_cast<unsigned>(p[i]);
        if (c == '-')
            s.minus = true;
        else if (c == '+')
            s.plus = true;
        else if (c == ' ')
            s.space = true;
        else if (c == '#')
            s.alt = true;
        else if (c == '0')
            s.zero = true;
        else if (c != '\'')
            break; // grouping depends on the locale: read and left out
    }
    if (p[i] == '*') {
        s.widthStar = true;
        ++i;
    } else {
        s.width = ReadNumber(p, i);
    }
    if (p[i] == '.') {
        ++i;
        if (p[i] == '*') {
            s.precisionStar = true;
            ++i;
        } else {
            s.precision = ReadNumber(p, i);
        }
    }
    while (p[i] == 'h' || p[i] == 'l' || p[i] == 'q' || p[i] == 'L' || p[i] == 'z' || p[i] == 'j' ||
           p[i] == 't')
        ++i;
    s.conv = static_cast<unsigned>(p[i]);
    s.kind = KindOf(s.conv);
    if (s.kind != kCut) ++i;
    s.length = i;
    return s;
}

} // namespace ZQXDebugDirective
