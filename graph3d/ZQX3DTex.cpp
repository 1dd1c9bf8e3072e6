/*
 * Turns a decoded picture into a GL texture and then frees the pixels, while width, height and
 * format stay readable. LoadFmStream uploads at once; DecodeBytes stops at top-down pixels, and
 * UploadWithin can then send them over several calls, each within a byte budget. iTexID holds the
 * GL name, zero when there is none, and iUploadedRows tells how far an upload in strips has come.
 */
#include "ZQX3DTex.h"

#include <cstring>
#include <new>
#include <vector>

#include "ZQXGLBatch.h"
#include "ZQXString.h"

namespace {

struct UploadFormat {
    ZQXImage::PIXELFORMAT pixelFormat;
    // GL ES wants the internal format equal to the format, so each table row names it twice.
    GLenum internal, format, type;
};

const UploadFormat kFormats[] = {
    {ZQXImage::RGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {ZQXImage::RGBA4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {ZQXImage::RGBA8888, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
};

const UploadFormat* FormatOf(ZQXImage::PIXELFORMAT pixelFormat) {
    for (const UploadFormat& f : kFormats)
        if (f.pixelFormat == pixelFormat) return &f;
    return nullptr;
}

// A new texture of the picture's size bound, its texels pixels (rows
// 4-byte aligned, as GL unpacks them by default) or, null, left for
// uploads in strips; its name.
GLuint NewTexture(const UploadFormat* use, int w, int h, const void* pixels) {
    GLuint name = 0;
    ZQXGL::GenTextures(1, &name);
    ZQXGL::BindTexture(GL_TEXTURE_2D, name);
    ZQXGL::TexImage2D(GL_TEXTURE_2D, 0, GLint(use->internal), w, h, 0, use->format, use->type, pixels);
    // Only level 0 is filled, and GL's default minifying filter needs mipmaps: without this line
    // the texture would be incomplete.
    ZQXGL::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ZQXGL::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return name;
}

} // namespace

ZQX3DTex* ZQX3DTex::Create() {
    return new (std::nothrow) ZQX3DTex();
}

ZQX3DTex::~ZQX3DTex() {
    ZQX3DTex::Free();
}

void ZQX3DTex::Releasei() {
    delete this;
}

ZQXString ZQX3DTex::ToString() const {
    return ZQXString("ZQX3DTex");
}

int ZQX3DTex::InstanceOf(const ZQXString& name) const {
    return name == ZQX_T("ZQX3DTex") ? 1 : ZQXRawImage::InstanceOf(name);
}

void ZQX3DTex::Free() {
    // Zeroing the name lets Free run again, as it does in the destructor, without deleting a
    // texture twice.
    if (iTexID) {
        const GLuint name = iTexID;
        iTexID = 0;
        ZQXGL::DeleteTextures(1, &name);
    }
    iUploadedRows = 0;
    ZQXRawImage::Free();
}

int ZQX3DTex::LoadFmStream(ZQXStream* stream, PIXELFORMAT format) {
    // An undecodable picture leaves the raw image empty (no format), which
    // Upload turns into a texture without GL name.
    const int decoded = ZQXRawImage::LoadFmStream(stream, format);
    Upload();
    return decoded == 0 ? 0 : -1;
}

int ZQX3DTex::DecodeBytes(const unsigned char* data, size_t size, PIXELFORMAT format, ZQXImageDecoding* why) {
    const int decoded = ZQXRawImage::DecodeBytes(data, size, format, why);
    // UploadWithin sends strips only for a positive pitch, so the rows are put in order here.
    MakeTopDown();
    return decoded;
}

// Returns 1 when the picture is done and 0 when it needs another call. With a pitch of 4096, 1024
// rows and a fresh budget of 1048576 each time, a call sends 256 rows and the fourth returns 1.
int ZQX3DTex::UploadWithin(int64_t* budget) {
    const UploadFormat* use = FormatOf(iPixelFormat);
    const int64_t rowBytes = iPitch;
    // The whole picture goes at once only before the first strip; later that would make a second
    // texture. Without pixels there is nothing to send, which also counts as done.
    if (!use || !lpRow0 || rowBytes <= 0 || (iUploadedRows == 0 && rowBytes * iHeight <= *budget)) {
        *budget -= lpRow0 && rowBytes > 0 ? rowBytes * iHeight : 0;
        Upload();
        return 1;
    }
    if (*budget <= 0) return 0;
    if (!iTexID) {
        iTexID = NewTexture(use, iWidth, iHeight, nullptr);
    } else {
        ZQXGL::BindTexture(GL_TEXTURE_2D, iTexID);
    }
    int64_t rows = *budget / rowBytes;
    // One row goes even when the budget is smaller than a row, so each call with budget left makes
    // progress. The budget may then end below zero.
    if (rows < 1) rows = 1;
    if (rows > iHeight - iUploadedRows) rows = iHeight - iUploadedRows;
    ZQXGL::TexSubImage2D(GL_TEXTURE_2D, 0, 0, iUploadedRows, iWidth, GLsizei(rows), use->format, use->type,
                         lpRow0 + int64_t(iUploadedRows) * rowBytes);
    iUploadedRows += int(rows);
    *budget -= rows * rowBytes;
    if (iUploadedRows < iHeight) return 0;
    iMagFilter = GL_LINEAR;
    ZQXMem::Free(lpBuffer);
    lpBuffer = nullptr;
    lpRow0 = nullptr;
    iPitch = 0;
    return 1;
}

void ZQX3DTex::MakeTopDown() {
    if (!lpRow0 || iPitch >= 0) return;
    const size_t rowBytes = size_t(-iPitch);
    // With a negative pitch lpRow0 is the last row in memory. For 3 rows and a pitch of -8 it lies
    // at offset 16, and 16 + 2 * -8 gives offset 0. Rows 0 and 2 then change places and the middle
    // one stays.
    unsigned char* lowest = lpRow0 + ptrdiff_t(iHeight - 1) * iPitch;
    std::vector<unsigned char> swap(rowBytes);
    for (int i = 0; i < iHeight / 2; ++i) {
        unsigned char* a = lowest + ptrdiff_t(i) * ptrdiff_t(rowBytes);
        unsigned char* b = lowest + ptrdiff_t(iHeight - 1 - i) * ptrdiff_t(rowBytes);
        std::memcpy(swap.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, swap.data(), rowBytes);
    }
    lpRow0 = lowest;
    iPitch = -iPitch;
    dwFlag &= ~static_cast<unsigned int>(FLAG_BOTTOM_UP);
}

void ZQX3DTex::Upload() {
    MakeTopDown();
    const UploadFormat* use = FormatOf(iPixelFormat);
    if (use && lpRow0) iTexID = NewTexture(use, iWidth, iHeight, lpRow0);
    iMagFilter = GL_LINEAR;
    // Pixels live in GL memory only; the shape stays readable.
    ZQXMem::Free(lpBuffer);
    lpBuffer = nullptr;
    lpRow0 = nullptr;
    iPitch = 0;
}

// ZQXGLBatch::Flush calls this too; its bFlushing flag makes the nested FlushPending return at
// once.
int ZQX3DTex::SetFilter(int filter) {
    ZQXGLBatch::FlushPending(); // queued draws of this texture keep their filter
    if (filter != iMagFilter) {
        iMagFilter = filter;
        // GL sets this on the bound texture, so the caller must have bound this one.
        ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    return 0;
}
