/*
 * Decodes a JPEG held in memory through libjpeg into opaque RGBA. libjpeg reports fatal errors
 * through ErrorExit, which jumps back to the setjmp in ReadJpeg and makes it return false.
 * DecodeJpeg keeps the JpegState in its own frame, so after success, an early return or a jump it
 * can release the decompressor and row buffer in one place.
 */
#include "PlatformImageDecoderFormats.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

namespace PlatformImageDecoder {
namespace {

// mgr must stay the first member: ErrorExit receives a pointer to it and casts that to the whole
// struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr c) {
    longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
}

// libjpeg pads a truncated stream with grey and only warns; a picture cut
// short is refused instead. Other warnings are not fatal.
void EmitMessage(j_common_ptr c, int level) {
    // Negative levels are warnings, the others trace messages. The jump abandons the decode just
    // as a fatal error does.
    if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) ErrorExit(c);
}

// Everything that must survive a longjmp lives here, outside ReadJpeg's frame.
struct JpegState {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    bool created = false;
    unsigned char* row = nullptr;
};

void StoreRow(const jpeg_decompress_struct& cinfo, const unsigned char* src, unsigned char* dst) {
    // Source pixels take 4 bytes for CMYK and 3 for RGB, matching the output space ReadJpeg picks.
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, dst += 4) {
        if (cinfo.out_color_space == JCS_CMYK) {
            // Adobe writes CMYK inverted; others store it plain.
            unsigned c = src[0], m = src[1], y = src[2], k = src[3];
            // After this the values are inverted, 255 meaning no ink, so colour times black gives
            // the light left. Plain C 55 and K 127 become 200 and 128, and red is 200 * 128 / 255
            // = 100.
            if (!cinfo.saw_Adobe_marker) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            dst[0] = static_cast<unsigned char>(c * k / 255);
            dst[1] = static_cast<unsigned char>(m * k / 255);
            dst[2] = static_cast<unsigned char>(y * k / 255);
            src += 4;
        } else {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            src += 3;
        }
        dst[3] = 255;
    }
}

bool ReadJpeg(JpegState* st, const unsigned char* data, size_t size, const Limits& limits, Picture& out,
              bool& tooLarge) {
    jpeg_decompress_struct& cinfo = st->cinfo;
    cinfo.err = jpeg_std_error(&st->err.mgr);
    st->err.mgr.error_exit = ErrorExit;
    st->err.mgr.emit_message = EmitMessage;
    // Has to be set before the first libjpeg call that can fail, as ErrorExit jumps through this
    // buffer.
    if (setjmp(st->err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    st->created = true;
    // Coefficient buffers of progressive pictures stay bounded too.
    cinfo.mem->max_memory_to_use = long(limits.maxBytes) * 2;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (!Fits(cinfo.image_width, cinfo.image_height, limits)) {
        tooLarge = true;
        return false;
    }
    // libjpeg turns YCCK into CMYK but not into RGB, so both four-channel kinds come out as CMYK
    // and StoreRow finishes the conversion. It must be chosen before decompression starts.
    cinfo.out_color_space =
        (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) ? JCS_CMYK : JCS_RGB;
    if (!AllocatePixels(int(cinfo.image_width), int(cinfo.image_height), limits, out, tooLarge)) return false;
    jpeg_start_decompress(&cinfo);
    // The rows are written into a buffer sized from the header, so the output size has to match it
    // exactly.
    if (cinfo.output_width != JDIMENSION(out.width) || cinfo.output_height != JDIMENSION(out.height))
        return false;
    st->row = static_cast<unsigned char*>(std::malloc(size_t(cinfo.output_width) * cinfo.output_components));
    if (!st->row) return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        JDIMENSION y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &st->row, 1) != 1) return false;
        StoreRow(cinfo, st->row, out.pixels + size_t(y) * out.width * 4);
    }
    out.hasAlpha = false;
    return true;
}

} // namespace

bool DecodeJpeg(const unsigned char* data, size_t size, const Limits& limits, Picture& out, bool& tooLarge) {
    JpegState st;
    bool ok = ReadJpeg(&st, data, size, limits, out, tooLarge);
    // Destroyed only once creation has returned; the row buffer is malloc'd apart from libjpeg's
    // pools and needs its own free.
    if (st.created) jpeg_destroy_decompress(&st.cinfo);
    std::free(st.row);
    if (!ok) out.Clear();
    return ok;
}

} // namespace PlatformImageDecoder
