#pragma once
#include <cstddef>
#include <cstdint>

// Whole-row forms of the 32-bit per-pixel rules (ZQXBlitRules.h), eight
// pixels at a time with AVX2 when the processor has it; the pixels left over
// and processors without it take the per-pixel rule. Results are the rule's
// to the byte: the vector code computes the same integer formula per channel.
namespace ZQXBlit {

// Over8888 over n pixels: d[i] = Over8888(s[i], d[i]).
void OverRow8888(const unsigned char* s, unsigned char* d, int n);
// Blend8888 over n pixels with global alpha g (16.16, below 65536).
void BlendRow8888(const unsigned char* s, unsigned char* d, int n, int g);
// MaskOver8888 over n pixels: d[i] = MaskOver8888(m[i], d[i], colour).
void MaskRow8888(const unsigned char* m, unsigned char* d, int n, uint32_t colour);
// n copies of the 32-bit value v from d on.
void FillRow32(unsigned char* d, int n, uint32_t v);
// n bytes from s to d, blocks apart. Blocks larger than the last-level
// cache holds are written around the cache (a plain copy first reads every
// target line it is about to overwrite); smaller ones are a plain copy.
void CopyBlock(unsigned char* d, const unsigned char* s, size_t n);
// Nearest-pixel row: d[i] = s[(i * step) >> 16] for 16.16 steps.
void ScaleRow32(const unsigned char* s, unsigned char* d, int n, int64_t step);

} // namespace ZQXBlit
