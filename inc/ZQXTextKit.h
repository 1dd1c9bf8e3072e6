#pragma once

class ZQXString;

// Routines over zero-terminated UTF-16 texts (`unsigned short` units). None
// allocates except ContactURLPath; destination sizes are the caller's duty.
class ZQXTextKit {
public:
    // Zero-terminated text
    static int Strlen(const unsigned short* s);
    static void Strcpy(unsigned short* dst, const unsigned short* src);
    // Copies at most n units, padding with 0 units when src ends earlier; no
    // terminator is added when src has n units or more.
    static unsigned short* Strncpy(unsigned short* dst, const unsigned short* src, int n);
    // First occurrence of needle, or null; an empty needle gives text.
    static const unsigned short* Strstr(const unsigned short* text, const unsigned short* needle);
    static unsigned short* Strstr(unsigned short* text, const unsigned short* needle);
    // -1, 0 or 1, comparing units as unsigned values; null sorts first.
    static int Strcmp(const unsigned short* a, const unsigned short* b);
    static int ToUpper(int c); // ASCII letters only
    static int ToLower(int c);
    static int IsWhiteSpace(int c); // 9-13, 28-32
    // ASCII classes of a unit or byte (a negative char, widened, is none).
    static bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }
    static bool IsLetter(unsigned c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    // The value of a hexadecimal digit (either case), or -1.
    static int HexValue(unsigned c) {
        if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
        return -1;
    }

    // ASCII numbers; values wrap as 32-bit integers, nothing is reported.
    static int Atoi(const unsigned short* s);      // spaces, optional sign, digits
    static unsigned Atou(const unsigned short* s); // spaces, digits (no sign)
    static unsigned Xtou(const unsigned short* s); // spaces, hex digits (no "0x")
    // Decimal text of value (radix is ignored); buf holds at least 12 units.
    static void StrFromInt(unsigned short* buf, int value, int radix);

    // UTF-8. Writing: 1 to 3 bytes per unit, a surrogate pair as two
    // 3-byte sequences. Reading: a well-formed 4-byte sequence gives its
    // surrogate pair; 2- and 3-byte sequences are taken with any
    // continuation bytes (overlong forms and encoded surrogates included),
    // so what the engine wrote reads back unchanged; any other byte, or a
    // sequence broken off by a byte that does not fit or by the end of the
    // input, gives U+FFFD for the bytes read, and the byte that broke it
    // off starts the next sequence. No terminators are written; size the
    // output with the counting routines (the dst sizes are not used): a
    // text never decodes to more units than it has bytes.
    static int Unicode2UTF8(const unsigned short* src, int n, char* dst, int dstSize);
    static int GetUnicode2UTF8Num(const unsigned short* src, int n);
    static int UTF82Unicode(const char* src, int n, unsigned short* dst, int dstSize);
    static int GetUTF82UnicodeNum(const char* src, int n);
    // UTF82Unicode into the script library's units (text handed to it
    // whole, without a copy).
    static int UTF82Char16(const char* src, int n, char16_t* dst);
    // The same, in pieces: the sequences that start from byte at and before
    // stop (the last may run on past stop). at moves past them, to n once
    // nothing is left; the pieces' units are the whole text's.
    static int UTF82Char16Part(const char* src, int n, int& at, int stop, char16_t* dst);
    // 1 when n bytes are well-formed UTF-8 (no overlong forms, no encoded
    // surrogates, nothing past U+10FFFF): the only text these routines and
    // strict decoders (the script library's) read alike.
    static int IsStrictUTF8(const char* src, int n);

    // rel seen from base: rel itself when it holds "://" after its first
    // unit, otherwise base + "/" + rel with no "../" resolution.
    static ZQXString ContactURLPath(const ZQXString& base, const ZQXString& rel);
    // 1 when a line may break before unit i (0 <= i <= Len()).
    static int IsBreakableChar(const ZQXString& text, int i);
    // First break point in [from, to), to when none, from when from >= to.
    static int BreakalbeString(const ZQXString& text, int from, int to);
    // The same, remembering the scan in scan: a later call on the same text
    // and end whose start lies inside the stretch the last one crossed has
    // the same answer without scanning again, so a layout walking forward
    // scans each unit once however long its words are.
    struct BreakScan {
        const unsigned short* lpUnits = nullptr;
        int iFrom = 0, iTo = 0, iFound = -1;
    };
    static int BreakalbeString(const ZQXString& text, int from, int to, BreakScan& scan);
};
