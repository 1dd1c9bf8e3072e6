#pragma once
#include <cstdint>

#include "ZQXString.h"

// A colour a page writes as a word, as in CSS: one of the common colour
// names (the sixteen basic ones and a few more, letters of any case) or
// "#rgb" / "#rrggbb". The colour is 0xRRGGBB.
namespace ZQXColorName {

bool Read(const ZQXString& text, uint32_t& rgb);

} // namespace ZQXColorName
