/*
 * Expands a compressed matrix animation into two tables. The stream holds a key count, 32-byte
 * keys, a program length and a byte program; BuildData runs the program, adding matrices to
 * iFrameTMs and, for each frame, the index of its matrix to iFrames. Keys and program serve only
 * the load and are dropped after it, so Clone copies just the range and the tables. Lookups take a
 * 16.16 frame number.
 */
#include <vector>

#include "ZQX3DModelIn.h"
#include "ZQXTMAniCtrl.h"

namespace {

const int kKeyRecordSize = 32;
// A 16.16 frame number reaches table entry 32767 at most: a program that
// builds more frames or matrices than that is refused there, so that a few
// bytes of program cannot claim gigabytes.
const int kMaxFrames = 32768;

// (a * b) >> 16 in 64 bits, the low 32 bits kept.
int Scale(int a, int b) {
    // For 1.5 times 0.5 this is 98304 * 32768 >> 16 = 49152, or 0.75.
    return static_cast<int>(static_cast<uint32_t>((int64_t(a) * b) >> 16));
}

} // namespace

int ZQXCmpedMatrix::LoadFmStream(ZQXStream* s) {
    // Zeroed, so that a short read leaves zeros in the key instead of stray bytes.
    unsigned char b[kKeyRecordSize] = {};
    const int got = s->Read(b, kKeyRecordSize, 1);
    // The cast to int16_t brings back the sign: bytes 0xFF 0xFF give -1, not 65535.
    auto q = [&](int at) { return zqx3d_model::Unpack(static_cast<int16_t>(b[at] | b[at + 1] << 8)); };
    auto word = [&](int at) {
        return static_cast<int>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                uint32_t(b[at + 3]) << 24);
    };
    iRotation = {q(0), q(2), q(4), q(6)};
    iMove = {word(8), word(12), word(16)};
    iScale = {word(20), word(24), word(28)};
    return got == 1 ? 0 : -1;
}

ZQXFXMATRIX ZQXCmpedMatrix::Matrix() const {
    ZQXFXMATRIX m;
    ZQX3DMath::MatrixFromQuatn(m, iRotation);
    // Each axis scales a whole row of the rotation. With the move in elements 12 to 14, points are
    // row vectors, so the scale acts before the rotation.
    const int scale[3] = {iScale.x, iScale.y, iScale.z};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            m.m[row * 4 + k] = Scale(scale[row], m.m[row * 4 + k]);
    m.m[12] = iMove.x;
    m.m[13] = iMove.y;
    m.m[14] = iMove.z;
    return m;
}

ZQXCmpedMatrix ZQXCmpedMatrix::Blend(const ZQXCmpedMatrix& a, const ZQXCmpedMatrix& b, int t) {
    // t is 16.16, with 65536 giving the second key: from 100 to 200 at 32768 gives 150. The 64-bit
    // difference and the unsigned sum avoid signed overflow.
    auto mix = [t](int from, int to) {
        return static_cast<int>(uint32_t(from) + uint32_t((int64_t(to) - from) * t >> 16));
    };
    ZQXCmpedMatrix out;
    ZQX3DMath::InterQuatn(a.iRotation, b.iRotation, t, out.iRotation);
    out.iScale = {mix(a.iScale.x, b.iScale.x), mix(a.iScale.y, b.iScale.y), mix(a.iScale.z, b.iScale.z)};
    out.iMove = {mix(a.iMove.x, b.iMove.x), mix(a.iMove.y, b.iMove.y), mix(a.iMove.z, b.iMove.z)};
    return out;
}

void ZQXCmpAniCtrl::Free() {
    iRange = 0;
    iFrameTMs.Free();
    iFrames.Free();
}

int ZQXCmpAniCtrl::LoadFmStream(ZQXStream* s) {
    const int keys = s->ReadInt();
    if (!zqx3d_model::Fits(s, keys, kKeyRecordSize)) return zqx3d_model::Damaged(s);
    iKeys.Free();
    for (int i = 0; i < keys; ++i) {
        ZQXCmpedMatrix key;
        key.LoadFmStream(s);
        iKeys.AddItem(key);
    }
    const int length = s->ReadInt();
    int result = 0;
    if (!zqx3d_model::Fits(s, length, 1)) {
        result = zqx3d_model::Damaged(s);
    } else {
        // The extra byte keeps the vector from being empty, so data() is a real pointer even for a
        // program of length 0.
        std::vector<unsigned char> program(size_t(length) + 1, 0);
        if (length > 0) s->Read(program.data(), 1, length);
        lpCommands = program.data();
        iCmdLength = length;
        result = BuildData();
        // The program belongs to the local vector, so the pointer must not outlive this block.
        lpCommands = nullptr;
        iCmdLength = 0;
    }
    iKeys.Free();
    return result;
}

// Opcode 0 shows a key for count frames, 1 holds the last matrix, 2 blends two named keys, and 3
// blends from the previous key. The bytes 0 0 2 3 1 3 make matrix 0 from key 0 for two frames,
// then matrices 1 to 3 at t 0, 32768 and 65536 towards key 1, so iFrames is 0 0 1 2 3. On -1 the
// entries made so far stay.
int ZQXCmpAniCtrl::BuildData() {
    const int keys = iKeys.Num();
    int previous = -1; // no key yet
    int last = -1;     // no matrix yet
    int at = 0;
    // Operands are taken only when the whole command is there.
    auto operands = [&](int n) { return at + n <= iCmdLength; };
    auto room = [&](int matrices, int frames) {
        return iFrameTMs.Num() + matrices <= kMaxFrames && iFrames.Num() + frames <= kMaxFrames;
    };
    auto appendFrames = [&](int index, int count) {
        for (int i = 0; i < count; ++i)
            iFrames.AddItem(index);
    };
    while (at < iCmdLength) {
        const int op = lpCommands[at++];
        if (op == 0) {
            if (!operands(2)) return -1;
            const int k = lpCommands[at], count = lpCommands[at + 1];
            at += 2;
            if (k >= keys || !room(1, count)) return -1;
            last = iFrameTMs.AddItem(iKeys[k].Matrix());
            appendFrames(last, count);
            previous = k;
        } else if (op == 1) {
            if (!operands(1)) return -1;
            const int count = lpCommands[at++];
            if (!room(0, count)) return -1;
            if (last >= 0) appendFrames(last, count); // nothing to hold before a key
        } else if (op == 2 || op == 3) {
            const int n = op == 2 ? 3 : 2;
            if (!operands(n)) return -1;
            const int a = op == 2 ? lpCommands[at] : previous;
            const int b = lpCommands[at + n - 2], count = lpCommands[at + n - 1];
            at += n;
            if (b >= keys || (op == 2 && a >= keys) || !room(count, count)) return -1;
            if (a < 0) continue; // a blend from the previous key before there is one
            // count is one byte, so i * 65536 stays below 2^24 and cannot overflow.
            for (int i = 0; i < count; ++i) {
                // A blend of one frame is the first key.
                const int t = count > 1 ? (i * 65536) / (count - 1) : 0;
                last = iFrameTMs.AddItem(ZQXCmpedMatrix::Blend(iKeys[a], iKeys[b], t).Matrix());
                iFrames.AddItem(last);
            }
            // This holds for a count of 0 too: such a blend adds no frame but sets the key from
            // which opcode 3 starts.
            previous = b;
        }
        // Any other opcode is skipped alone.
    }
    return 0;
}

int ZQXCmpAniCtrl::FrameIndex(int frame) const {
    const int count = iFrames.Num();
    if (count == 0) return -1;
    // Rounds to the nearest frame: 98304 (1.5) plus 32768 gives 2. The sum is 64-bit, so a frame
    // number near the int limit does not wrap; the result is then clamped to the first or last
    // entry.
    int i = static_cast<int>((int64_t(frame) + 32768) >> 16);
    if (i <= 0) i = 0;
    else if (i > count - 1) i = count - 1;
    return i;
}

// Combines the frame's matrix with what tm already holds, where GetFrameTM overwrites it. Without
// frames both set tm to identity and return -1, so the earlier content is lost.
int ZQXCmpAniCtrl::MultFrameTM(int frame, ZQXFXMATRIX& tm) {
    const int i = FrameIndex(frame);
    if (i < 0) {
        ZQX3DMath::IdentityMatrix(tm);
        return -1;
    }
    ZQX3DMath::MatrixMultS(iFrameTMs[iFrames[i]], tm, tm);
    return 0;
}

int ZQXCmpAniCtrl::GetFrameTM(int frame, ZQXFXMATRIX& tm) {
    const int i = FrameIndex(frame);
    if (i < 0) {
        ZQX3DMath::IdentityMatrix(tm);
        return -1;
    }
    tm = iFrameTMs[iFrames[i]];
    return 0;
}

ZQXTMAniCtrlBase* ZQXCmpAniCtrl::Clone() {
    ZQXCmpAniCtrl* c = Create();
    c->iRange = iRange;
    c->iFrameTMs = iFrameTMs;
    c->iFrames = iFrames;
    return c;
}
