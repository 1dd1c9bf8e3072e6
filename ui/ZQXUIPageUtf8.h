#pragma once
// UTF-8 of engine text, for script names and post bodies.
#include <string>

#include "ZQXString.h"
#include "ZQXShellText.h"

inline std::string zqxPageUtf8(const ZQXString& text) {
    return ZQXToUtf8(text);
}
