/*
 * Checks a picture's size, opens the file and lets libjpeg write it row by row. libjpeg reports
 * fatal errors through a callback that must not return, so OnError jumps back into Encode, which
 * frees the encoder and returns false. Write owns the file and removes it when encoding or closing
 * fails.
 */
#include "PlatformJpegWriter.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <unistd.h>

namespace {

// mgr has to stay the first member: OnError gets a pointer to it and casts that back to the whole
// trap.
struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    // The message is formatted before the jump, while the encoder still exists; Write reads it
    // from the trap afterwards.
    ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// The encoding alone: no object with a destructor or a string lives in the
// frame the error jumps back to, so the jump can clobber nothing of it.
bool Encode(FILE* file, int w, int h, const std::vector<uint8_t>& rgb, int quality, ErrorTrap& trap) {
    jpeg_compress_struct info{};
    info.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = OnError;
    // Set before the encoder is created, since creation can fail too. info starts zeroed, so
    // destroying it is valid even then.
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantization tables within the 8-bit range baseline JPEG needs.
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which ends the loop. At width 4, row 2
        // starts at byte 2 * 4 * 3 = 24.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(info.next_scanline) * size_t(w) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

namespace PlatformJpegWriter {

int Write(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int quality,
          std::string* error) {
    // Encode indexes rgb without checks and relies on this test: a 4 x 2 picture must bring
    // exactly 24 bytes.
    if (w <= 0 || h <= 0 || rgb.size() != size_t(w) * size_t(h) * 3) {
        if (error) *error = "picture size does not match its pixels";
        return -1;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot write " + path;
        return -1;
    }
    ErrorTrap trap{};
    if (!Encode(file, w, h, rgb, quality, trap)) {
        std::fclose(file);
        unlink(path.c_str());
        if (error) *error = std::string("JPEG encoding failed: ") + trap.message;
        return -1;
    }
    // Closing can still report a failed write, so success is not known before it.
    if (std::fclose(file) != 0) {
        unlink(path.c_str());
        if (error) *error = "cannot finish " + path;
        return -1;
    }
    return 0;
}

} // namespace PlatformJpegWriter
