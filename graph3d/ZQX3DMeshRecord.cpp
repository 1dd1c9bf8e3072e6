// Reading the mesh record of a model file.
#include <cstring>
#include <memory>

#include "ZQX3DMesh.h"
#include "ZQX3DModelIn.h"
#include "ZQXFxOps.h"
#include "ZQXStream.h"

namespace {

using zqx3d_model::Fits;

// Pairs ZQXMem::ReallocOrRefuse with ZQXMem::Free, so a scratch block is released on each return
// path.
struct FreeBlock {
    void operator()(signed char* p) const { ZQXMem::Free(p); }
};
using Block = std::unique_ptr<signed char[], FreeBlock>;

// Reads count × size bytes into a scratch block (the counts were checked);
// null when there are none, or when the memory budget refuses the block.
Block ReadBlock(ZQXStream* s, int count, int size) {
    // The product is formed in 64 bits, as count times size may not fit an int.
    const int64_t bytes = int64_t(count) * size;
    Block buf(static_cast<signed char*>(bytes > 0 ? ZQXMem::ReallocOrRefuse(nullptr, bytes) : nullptr));
    if (buf) s->Read(buf.get(), size, count);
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

// Takes the parts in file order: flags, box, vertices, texture coordinates, normals, colours,
// faces, then the extra fields. Nothing seeks back, so each part must consume exactly its bytes.
// On failure the parts already read stay in the mesh, so the caller must not use it as a whole
// one.
int ZQX3DMesh::LoadFmStream(ZQXStream* stream) {
    const int flags = stream->ReadInt();
    if (flags < 0) return kRejected;
    // The box has to be known before the vertices, which are stored as fractions of it.
    iBoxMin = ReadVector(stream);
    iBoxMax = ReadVector(stream);
    int read = ReadCmpVertex(stream, flags & 1);
    // read stays 0 while the parts succeed, so the first failure skips the rest. The readers
    // answer kNoMemory for a refused block and -1 for a bad count, which becomes kDamaged below.
    if (read == 0) read = ReadCmpTexUV(stream);
    if (read == 0) read = ReadCmpNormal(stream);
    if (read < 0) return read == kNoMemory ? kNoMemory : kDamaged;

    const int colors = stream->ReadInt();
    if (!Fits(stream, colors, 2)) return kDamaged;
    if (SetColorNum(colors) < 0) return kNoMemory;
    if (colors > 0) stream->Read(iColors.Data(), 2, colors);

    const int faces = stream->ReadInt();
    // Multiplying in 64 bits keeps a huge face count from wrapping round to a small one that seems
    // to fit.
    if (!Fits(stream, int64_t(faces) * 3, 2)) return kDamaged;
    if (SetFaceNum(faces) < 0) return kNoMemory;
    if (faces > 0) {
        stream->Read(iIndices.Data(), 2, 3 * faces);
        // Both bytes are read before the element is overwritten: 0x34, 0x12 gives 0x1234 whatever
        // the machine's byte order.
        for (int i = 0; i < iIndices.Num(); ++i) // the file is little-endian
            iIndices[i] = static_cast<unsigned short>(reinterpret_cast<unsigned char*>(&iIndices[i])[0] |
                                                      reinterpret_cast<unsigned char*>(&iIndices[i])[1] << 8);
        // The indices were written straight into the array, past SetFace, so the largest one has
        // to be found by a scan.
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
    Block buf = ReadBlock(stream, n, size);
    // A null block is a failure only when there was something to read; an empty list is valid.
    if ((n > 0 && !buf) || SetVertexNum(n) < 0) return kNoMemory;
    const int lo[3] = {iBoxMin.x, iBoxMin.y, iBoxMin.z};
    const int hi[3] = {iBoxMax.x, iBoxMax.y, iBoxMax.z};
    for (int i = 0; i < n; ++i) {
        int out[3];
        for (int k = 0; k < 3; ++k) {
            int t;
            if (wide) {
                const unsigned char* p = reinterpret_cast<unsigned char*>(&buf[size_t(i) * 6 + k * 2]);
                const int s = static_cast<int16_t>(p[0] | p[1] << 8);
                // Maps -32767 .. 32767 to 0 .. 65536, a 16.16 fraction of the box side: s = 0
                // gives 32767 / 65534, or 32768, the middle.
                t = Trunc(float(s + 32767) / 65534.0f * 65536.0f);
            } else {
                // The same mapping for one signed byte: -127 gives 0, 0 gives 32768 and 127 gives
                // 65536.
                t = Trunc(float(buf[size_t(i) * 3 + k] + 127) / 254.0f * 65536.0f);
            }
            // Goes the fraction t of the way from lo to hi. With lo 0, hi 131072 (2.0) and t 32768
            // the result is 65536 (1.0). The product needs 64 bits, being 2^32 even here.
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
        if (SetTexNum(m) < 0) return kNoMemory;
        for (int i = 0; i < m; ++i) {
            // u is read in a statement of its own, so it leaves the stream before v.
            const int u = stream->ReadInt();
            iTexUVs[i] = {u, stream->ReadInt()};
        }
        return 0;
    }
    if (!Fits(stream, n, 2)) return -1;
    Block buf = ReadBlock(stream, n, 2);
    if ((n > 0 && !buf) || SetTexNum(n) < 0) return kNoMemory;
    // Signed bytes -128 .. 127 spread over 0 .. 65536, so -128 is 0.0 and 127 is exactly 1.0.
    for (int i = 0; i < n; ++i)
        iTexUVs[i] = {Trunc(float(buf[size_t(i) * 2] + 128) / 255.0f * 65536.0f),
                      Trunc(float(buf[size_t(i) * 2 + 1] + 128) / 255.0f * 65536.0f)};
    return 0;
}

int ZQX3DMesh::ReadCmpNormal(ZQXStream* stream) {
    const int n = stream->ReadInt();
    if (!Fits(stream, n, 3)) return -1;
    Block buf = ReadBlock(stream, n, 3);
    if ((n > 0 && !buf) || SetNormalNum(n) < 0) return kNoMemory;
    for (int i = 0; i < n; ++i) {
        int c[3];
        // Dividing by 127 makes 127 exactly 65536 (1.0) and -127 its negative; zero stays zero, so
        // no offset is added as for vertices.
        for (int k = 0; k < 3; ++k)
            c[k] = Trunc(float(buf[size_t(i) * 3 + k]) / 127.0f * 65536.0f);
        iNormals[i] = {c[0], c[1], c[2]};
    }
    return 0;
}
