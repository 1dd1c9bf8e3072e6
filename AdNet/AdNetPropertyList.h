#pragma once
#include <string>

#include "SNValue.h"

// The old-style (text) property lists the ad client reads, above all the
// ".strings" files of its interface texts: quoted or bare strings,
// dictionaries { key = value; }, arrays ( a, b ), data < hex >, with C and
// C++ comments; a file of bare "key" = "value"; pairs is one dictionary.
// UTF-8 (with or without its byte-order mark) and UTF-16 with a byte-order
// mark are read. XML property lists (a text starting "<?xml", "<!DOCTYPE"
// or "<plist") are read and written too: dict (keys in order), array,
// string, integer, real, true, false, data (base64) and date (UTC, to the
// millisecond).
class AdNetPropertyList {
public:
    static const char* const kErrorDomain; // "AdNetPropertyListErrorDomain"
    enum {
        kErrorSyntax = -1,     // the text is not a property list
        kErrorUnwritable = -2, // the value has no property-list form
        kErrorWrite = -3,      // the file could not be written
    };

    // The value of the whole text, old-style or XML; false (out unchanged,
    // error set when given) when it does not parse.
    static bool Parse(const std::string& bytes, SNValue& out, SNError* error = nullptr);
    // An XML property list (UTF-8); false (out unchanged) with the reason.
    static bool ParseXML(const std::string& text, SNValue& out, SNError* error);
    // The XML text of value; false (out unchanged) for a null or raw JSON
    // value, a string XML cannot carry or one that is not UTF-8.
    static bool WriteXML(const SNValue& value, std::string& out, SNError* error);
    // Writes value's XML text as the whole file at path, which must lie
    // below folder; a value that cannot be written or a failed write leaves
    // any earlier file as it was.
    static bool WriteFile(const std::string& folder, const std::string& path, const SNValue& value,
                          SNError* error);
};
