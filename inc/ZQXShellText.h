#pragma once
#include <string>

#include "ZQXString.h"

// Engine text to and from the UTF-8 of the platform's own strings.
std::string ZQXToUtf8(const ZQXString& text);
ZQXString ZQXFromUtf8(const std::string& text);
