#pragma once
#include <cstdint>

// Stateless scalar math on 16.16 fixed point (65536 is 1.0): sine, cosine and
// tangent from fixed tables, vector angles, a seeded random generator and
// easing curves. No floating point at run time, so every device gets the
// same bits.
//
// Two angle units:
// - turn steps, 512 to a full turn (QSin, QCos, QTan, QATan2);
// - 16.16 radians, a full turn being 411774 (SinA, CosA, SinB, CosB, ATan2).
class ZQXMath {
public:
    // A full and a half turn in 16.16 radians (2 pi and pi).
    static constexpr int kFullTurn = 411774;
    static constexpr int kHalfTurn = 205887;

    // 513 entries each: entry i belongs to 2*pi*i/512, entry 512 repeats 0.
    static const int iSinTab[513];
    static const int iCosTab[513];
    static const int iTanTab[513];

    // 16.16 helpers shared by all fixed-point code. Arithmetic runs in 64 bits
    // and results keep their low 32 bits: overflow wraps, it never saturates
    // and never traps.
    static int FxWrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
    // (a * b) >> 16 with an arithmetic shift (rounds toward minus infinity).
    static int FxMul(int a, int b) { return FxWrap((static_cast<int64_t>(a) * b) >> 16); }
    // (a << 16) / b truncating toward zero. A zero divisor gives 0 instead of
    // a SIGFPE: points in the camera plane and zero vectors are common.
    static int FxDiv(int a, int b) { return b == 0 ? 0 : FxWrap(static_cast<int64_t>(a) * 65536 / b); }

    // Table entry at angle & 511 (turn steps).
    static int QSin(int angle) { return iSinTab[angle & 511]; }
    static int QCos(int angle) { return iCosTab[angle & 511]; }
    static int QTan(int angle) { return iTanTab[angle & 511]; }

    // 16.16 radians, nearest table entry.
    static int SinB(int angle);
    static int CosB(int angle);
    // 16.16 radians, linear interpolation between two entries.
    static int SinA(int angle);
    static int CosA(int angle);

    // Angle of the vector (x, y), x first. QATan2 answers in turn steps
    // (always odd, -255 to 255; x = 0 gives +-128), ATan2 in 16.16 radians.
    static int QATan2(int x, int y);
    static int ATan2(int x, int y);

    // Linear congruential generator on a seed the caller owns: 0 to 32767.
    static int Rand(int& seed);

    // Cosine ease-in-out and sine ease-out from a to b, t from 0 to 65535.
    static int GetInterValueCos(int a, int b, int t);
    static int GetInterValueCos2(int a, int b, int t);
    // cur moved toward target by at most step, landing on it exactly.
    static int GetASpeedValue(int cur, int target, int step);
};
