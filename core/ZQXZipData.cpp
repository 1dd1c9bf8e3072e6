/*
 * Hands a zlib-format buffer to uncompress and returns its result code unchanged.
 */
#include "ZQXZip.h"

#include <zlib.h>

int ZQXZip::UnzipData(unsigned char* dst, unsigned long* dstLen, const unsigned char* src,
                      unsigned long srcLen) {
    return uncompress(dst, dstLen, src, srcLen);
}
