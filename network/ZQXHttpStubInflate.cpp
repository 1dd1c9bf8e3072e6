#include <zlib.h>

#include "ZQXGenHttpHub.h"

namespace {

// Offset of the deflate data after a gzip member header, or -1 when the
// header is malformed or cut short.
int SkipGzipHeader(const unsigned char* p, int n) {
    if (n < 10 || p[0] != 31 || p[1] != 139 || p[2] != 8 || (p[3] & 0xE0) != 0) return -1;
    int flags = p[3];
    long long at = 10;
    if (flags & 4) {
        if (at + 2 > n) return -1;
        at += 2 + (p[at] | p[at + 1] << 8);
    }
    for (int bit : {8, 16}) {
        if (!(flags & bit)) continue;
        while (at < n && p[at] != 0)
            ++at;
        ++at; // the terminating zero
    }
    if (flags & 2) at += 2;
    return at <= n ? static_cast<int>(at) : -1;
}

// Inflates src into out until the end of the stream; 0, -1 when the data
// is broken or cut short, -3 when it grows beyond max.
int InflateAll(z_stream& z, const unsigned char* src, int n, ZQXDataBuf& out, int max) {
    unsigned char scratch[5120];
    z.next_in = const_cast<unsigned char*>(src);
    z.avail_in = static_cast<uInt>(n);
    for (;;) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        int rc = inflate(&z, Z_NO_FLUSH);
        int produced = static_cast<int>(sizeof scratch - z.avail_out);
        if (out.iBufSize + produced > max) return -3;
        out.PackData(scratch, produced);
        if (rc == Z_STREAM_END) return 0;
        if (rc != Z_OK) return rc == Z_DATA_ERROR ? -2 : -1;
    }
}

} // namespace

int ZQXGenHttpHubStub::CheckCompress() {
    ZQXString coding;
    if (GetResponseHeader(ZQX_T("Content-Encoding"), coding) != 0) return 0;
    coding = coding.ToLowerCase();
    // Nothing to undo: an empty body (a 204 or 304 carries the coding of the
    // resource, not of a body), an empty coding or the identity.
    if (iContent.iBufSize == 0 || coding.Len() == 0 || coding == ZQX_T("identity")) return 0;

    const unsigned char* src = iContent.lpBuf;
    int n = iContent.iBufSize;
    ZQXDataBuf out;
    z_stream z{};
    int rc;
    if (coding == ZQX_T("gzip")) {
        int at = SkipGzipHeader(src, n);
        if (at < 0 || inflateInit2(&z, -15) != Z_OK) return -1;
        rc = InflateAll(z, src + at, n - at, out, iMaxBody);
    } else {
        if (inflateInit(&z) != Z_OK) return -1;
        rc = InflateAll(z, src, n, out, iMaxBody);
        // "deflate" is often sent as bare deflate data without the zlib
        // wrapper: read it once more as such.
        if (rc == -2 && z.total_out == 0) {
            out.Reset();
            if (inflateReset2(&z, -15) != Z_OK) {
                inflateEnd(&z);
                return -1;
            }
            rc = InflateAll(z, src, n, out, iMaxBody);
        }
    }
    inflateEnd(&z);
    if (rc != 0) return rc == -3 ? -3 : -1;
    iContent.Reset();
    iContent.PackData(out.lpBuf, out.iBufSize);
    return 0;
}
