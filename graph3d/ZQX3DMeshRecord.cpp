// Reading the mesh record of a model file.
#include <cstring>
#include <vector>

#include "ZQX3DMesh.h"
#include "ZQX3DModelIn.h"
#include "ZQXFxOps.h"
#include "ZQXStream.h"

namespace {

using zqx3d_model::Fits;

// Reads count × size bytes into a scratch block (the counts were checked).
std::vector<signed char> ReadBlock(ZQXStream* s, int count, int size) {
    std::vector<signed char> buf(static_cast<size_t>(count) * size);
    if (!buf.empty()) s->Read(buf.data(), size, count);
    return buf;
}

int Trunc(float f) {
    return static_cast<int>(f);
}

ZQXFXVECTOR ReadVector(ZQXStream* s) {
    ZQXFXVECTOR v;
    v.x = s->ReadInt();
    v.y = s->ReadInt();
    v.z = s->ReadInt();
    return v;
}

} // namespace

int ZQX3DMesh::LoadFmStream(ZQXStream* stream) {
    const int flags = stream->ReadInt();
    if (flags < 0) return kRejected;
    iBoxMin = ReadVector(stream);
    iBoxMax = ReadVector(stream);
    if (ReadCmpVertex(stream, flags & 1) < 0 || ReadCmpTexUV(stream) < 0 || ReadCmpNormal(stream) < 0)
        return kDamaged;

    const int colors = stream->ReadInt();
    if (!Fits(stream, colors, 2)) return kDamaged;
    SetColorNum(colors);
    if (colors > 0) stream->Read(iColors.Data(), 2, colors);

    const int faces = stream->ReadInt();
    if (!Fits(stream, int64_t(faces) * 3, 2)) return kDamaged;
    SetFaceNum(faces);
    if (faces > 0) {
        stream->Read(iIndices.Data(), 2, 3 * faces);
        for (int i = 0; i < iIndices.Num(); ++i) // the file is little-endian
            iIndices[i] = static_cast<unsigned short>(reinterpret_cast<unsigned char*>(&iIndices[i])[0] |
                                                      reinterpret_cast<unsigned char*>(&iIndices[i])[1] << 8);
        UpdateMaxIndex();
    }

    iExtVector = ReadVector(stream);
    iExtParam1 = stream->ReadInt();
    iExtParam2 = stream->ReadInt();
    stream->ReadInt(); // reserved
    return 0;
}

int ZQX3DMesh::ReadCmpVertex(ZQXStream* stream, int wide) {
    const int n = stream->ReadInt();
    const int size = wide ? 6 : 3;
    if (!Fits(stream, n, size)) return -1;
    std::vector<signed char> buf = ReadBlock(stream, n, size);
    SetVertexNum(n);
    const int lo[3] = {iBoxMin.x, iBoxMin.y, iBoxMin.z};
    const int hi[3] = {iBoxMax.x, iBoxMax.y, iBoxMax.z};
    for (int i = 0; i < n; ++i) {
        int out[3];
        for (int k = 0; k < 3; ++k) {
            int t;
            if (wide) {
                const unsigned char* p = reinterpret_cast<unsigned char*>(&buf[size_t(i) * 6 + k * 2]);
                const int s = static_cast<int16_t>(p[0] | p[1] << 8);
                t = Trunc(float(s + 32767) / 65534.0f * 65536.0f);
            } else {
                t = Trunc(float(buf[size_t(i) * 3 + k] + 127) / 254.0f * 65536.0f);
            }
            out[k] = ZQXFx::Sum(lo[k], (int64_t(t) * (int64_t(hi[k]) - lo[k])) >> 16);
        }
        iVertices[i] = {out[0], out[1], out[2]};
    }
    return 0;
}

int ZQX3DMesh::ReadCmpTexUV(ZQXStream* stream) {
    const int n = stream->ReadInt();
    if (n < 0) {
        // The raw form: a count of pairs taken as they stand.
        const int m = stream->ReadInt();
        if (!Fits(stream, m, 8)) return -1;
        SetTexNum(m);
        for (int i = 0; i < m; ++i) {
            const int u = stream->ReadInt();
            iTexUVs[i] = {u, stream->ReadInt()};
        }
        return 0;
    }
    if (!Fits(stream, n, 2)) return -1;
    std::vector<signed char> buf = ReadBlock(stream, n, 2);
    SetTexNum(n);
    for (int i = 0; i < n; ++i)
        iTexUVs[i] = {Trunc(float(buf[size_t(i) * 2] + 128) / 255.0f * 65536.0f),
                      Trunc(float(buf[size_t(i) * 2 + 1] + 128) / 255.0f * 65536.0f)};
    return 0;
}

int ZQX3DMesh::ReadCmpNormal(ZQXStream* stream) {
    const int n = stream->ReadInt();
    if (!Fits(stream, n, 3)) return -1;
    std::vector<signed char> buf = ReadBlock(stream, n, 3);
    SetNormalNum(n);
    for (int i = 0; i < n; ++i) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = Trunc(float(buf[size_t(i) * 3 + k]) / 127.0f * 65536.0f);
        iNormals[i] = {c[0], c[1], c[2]};
    }
    return 0;
}
