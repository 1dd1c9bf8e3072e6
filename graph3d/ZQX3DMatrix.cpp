/*
 * Moves rows and whole matrices in and out of a 4x4 array of 16.16 words. Row i starts at word 4 *
 * i, and SetRow leaves the row's fourth word alone.
 */
#include "ZQX3DMatrix.h"

#include <cstring>

void ZQX3DMatrix::Load(const int* words) {
    // Copies the whole array, so words must point to 16 ints.
    std::memcpy(iTM.m, words, sizeof iTM.m);
}

void ZQX3DMatrix::SetZero() {
    ZQX3DMath::ZeroMatrix(iTM);
}

void ZQX3DMatrix::SetIdentity() {
    ZQX3DMath::IdentityMatrix(iTM);
}

void ZQX3DMatrix::Copy(JSContext*, JS::HandleObject obj) {
    if (auto other = zqxJSNativeOf<ZQX3DMatrix>(obj.get())) iTM = other->iTM;
}

void ZQX3DMatrix::SetRow(int i, const ZQXFXVECTOR& v) {
    if (i < 0 || i > 3) return;
    iTM.m[4 * i] = v.x;
    iTM.m[4 * i + 1] = v.y;
    iTM.m[4 * i + 2] = v.z;
}

void ZQX3DMatrix::GetRow(int i, ZQXFXVECTOR& v) const {
    if (i < 0 || i > 3) return;
    v = {iTM.m[4 * i], iTM.m[4 * i + 1], iTM.m[4 * i + 2]};
}
