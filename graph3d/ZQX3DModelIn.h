#pragma once
// Reading the records of model files, which arrive over the network: every
// count is checked against the bytes left before anything is allocated,
// and a damaged record moves the stream to its end, so that every later
// count and type reads as 0 and the readers above stop, keeping what they
// had read.
#include <cstdint>

#include "ZQX3DMath.h"
#include "ZQXStream.h"

namespace zqx3d_model {

// A stream that cannot tell its length still may not make us allocate
// without bound.
const int64_t kUnknownLengthLimit = 16 << 20;

// True when count elements of size bytes are there to read.
inline bool Fits(ZQXStream* s, int64_t count, int size) {
    if (count < 0) return false;
    const int left = s->Remaining();
    const int64_t limit = left >= 0 ? left : kUnknownLengthLimit;
    return count * size <= limit;
}

// Ends the record: the stream goes to its end. Always -1.
inline int Damaged(ZQXStream* s) {
    s->Seek(0, 2);
    return -1;
}

// A little-endian int16; 0 past the end.
inline int ReadShort(ZQXStream* s) {
    unsigned char b[2] = {0, 0};
    s->Read(b, 2, 1);
    return static_cast<int16_t>(b[0] | b[1] << 8);
}

// A compressed component: c / 32767 in 16.16, in single precision,
// truncated toward zero.
inline int Unpack(int c) {
    return static_cast<int>(static_cast<float>(c) / 32767.0f * 65536.0f);
}

// Rows 0 to 2 of m from nine compressed components, then row 3 from three
// raw 16.16 words; the rest of m as identity.
inline void ReadPlacement(ZQXStream* s, ZQXFXMATRIX& m) {
    ZQX3DMath::IdentityMatrix(m);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            m.m[row * 4 + k] = Unpack(ReadShort(s));
    for (int k = 0; k < 3; ++k)
        m.m[12 + k] = s->ReadInt();
}

} // namespace zqx3d_model
