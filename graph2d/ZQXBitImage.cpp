/*
 * Stores an image of one bit per pixel, with rows padded to four bytes and the leftmost pixel in a
 * byte's lowest bit. Reset must succeed before there are bits; until then LockData gives null,
 * GetBit 0 and SetBit -1.
 */
#include "ZQXImage.h"
#include "ZQXString.h"

#include <new>

ZQXBitImage* ZQXBitImage::Create() {
    return new (std::nothrow) ZQXBitImage();
}

ZQXBitImage::~ZQXBitImage() {
    ZQXMem::Free(lpBits);
}

void ZQXBitImage::Free() {
    ZQXMem::Free(lpBits);
    lpBits = nullptr;
    iStride = 0;
    iWidth = 0;
    iHeight = 0;
    iBPP = 0;
    dwFlag = 3;
}

void ZQXBitImage::Releasei() {
    delete this;
}

ZQXString ZQXBitImage::ToString() const {
    return ZQXString("ZQXBitImage");
}

int ZQXBitImage::InstanceOf(const ZQXString& name) const {
    return name == ZQX_T("ZQXBitImage") ? 1 : ZQXImage::InstanceOf(name);
}

void* ZQXBitImage::LockData(int x, int y, int* pitch) {
    if (pitch) *pitch = iStride;
    if (!lpBits) return nullptr;
    // Points at the byte that holds x; the caller picks the bit and keeps x and y in range.
    return lpBits + ptrdiff_t(y) * iStride + x / 8;
}

int ZQXBitImage::Reset(int w, int h, PIXELFORMAT fmt, unsigned long flag) {
    // The old picture goes first, so a failed Reset leaves the image empty.
    Free();
    if (fmt != BITMAP || w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) return -1;
    // Width 33 needs 5 bytes, rounded up to 8.
    int stride = ((w + 7) / 8 + 3) & ~3;
    auto* bits = static_cast<unsigned char*>(ZQXMem::Alloc(stride * h));
    if (!bits) return -1;
    ZQXMem::Zero(bits, stride * h);
    lpBits = bits;
    iStride = stride;
    iWidth = w;
    iHeight = h;
    iBPP = 1;
    iPixelFormat = BITMAP;
    dwFlag |= static_cast<unsigned int>(flag);
    return 0;
}

int ZQXBitImage::GetBit(int x, int y) const {
    if (!lpBits || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return 0;
    // For x = 10 this reads bit 2 of byte 1.
    return (lpBits[ptrdiff_t(y) * iStride + x / 8] >> (x % 8)) & 1;
}

int ZQXBitImage::SetBit(int x, int y, int on) {
    if (!lpBits || x < 0 || y < 0 || x >= iWidth || y >= iHeight) return -1;
    unsigned char& byte = lpBits[ptrdiff_t(y) * iStride + x / 8];
    byte = static_cast<unsigned char>(on ? byte | (1 << (x % 8)) : byte & ~(1 << (x % 8)));
    return 0;
}
