#pragma once
#include <string>

#include "SNValue.h"

// The old-style (text) property lists the ad client reads, above all the
// ".strings" files of its interface texts: quoted or bare strings,
// dictionaries { key = value; }, arrays ( a, b ), data < hex >, with C and
// C++ comments; a file of bare "key" = "value"; pairs is one dictionary.
// UTF-8 (with or without its byte-order mark) and UTF-16 with a byte-order
// mark are read. XML property lists are not read yet.
class AdNetPropertyList {
public:
    // The value of the whole text; false (out unchanged) when it does not
    // parse.
    static bool Parse(const std::string& bytes, SNValue& out);
};
