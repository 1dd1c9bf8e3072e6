#pragma once
#include "SNValue.h"
#include "UIGeometry.h"

// Rich ads built from the ad server's markup. The markup's views are not
// built yet (an answer with markup fails); the size rule that other sizes
// of ads share is here.
namespace AdNetFlexAd {

// [width, height] as numbers (or numeric texts); fallback for anything
// else, and for a negative or non-finite member.
CGSize SizeWithValue(const SNValue* value, const CGSize& fallback);

} // namespace AdNetFlexAd
