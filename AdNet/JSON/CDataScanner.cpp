/*
 * Moves a byte cursor over its own copy of the data, one scanning step at a time. The matching
 * steps look ahead from iCurrent and store the new position only once they have matched, so a
 * false answer leaves the cursor where it was. They rely on iCurrent staying within sData, which
 * is why SetData starts again at zero.
 */
#include "CDataScanner.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

const char* const CDataScanner::kDoubleCharacters = "0123456789eE-.";

namespace {

// The C locale, made once: number text must not read differently because
// the machine's locale writes "1,5".
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool InSet(const std::string& set, char c) {
    return set.find(c) != std::string::npos;
}

} // namespace

void CDataScanner::SetData(const std::string& data) {
    sData = data;
    iCurrent = 0;
}

int CDataScanner::ScanCharacter() {
    int c = CurrentCharacter();
    if (c >= 0) ++iCurrent;
    return c;
}

bool CDataScanner::ScanCharacter(char c) {
    // CurrentCharacter answers 0..255 while a plain char may be negative, so without the cast
    // bytes above 0x7F would not match.
    if (CurrentCharacter() != static_cast<unsigned char>(c)) return false;
    ++iCurrent;
    return true;
}

bool CDataScanner::ScanUTF8String(const std::string& text, std::string* out) {
    if (sData.size() - iCurrent < text.size() || sData.compare(iCurrent, text.size(), text) != 0) return false;
    iCurrent += text.size();
    if (out) *out = text;
    return true;
}

bool CDataScanner::ScanCharactersFromSet(const std::string& set, std::string* out) {
    size_t at = iCurrent;
    while (at < sData.size() && InSet(set, sData[at]))
        ++at;
    if (at == iCurrent) return false;
    if (out) *out = sData.substr(iCurrent, at - iCurrent);
    iCurrent = at;
    return true;
}

bool CDataScanner::ScanUpToCharactersFromSet(const std::string& set, std::string* out) {
    size_t at = iCurrent;
    while (at < sData.size() && !InSet(set, sData[at]))
        ++at;
    if (at == iCurrent) return false;
    if (out) *out = sData.substr(iCurrent, at - iCurrent);
    iCurrent = at;
    return true;
}

bool CDataScanner::ScanUpToString(const std::string& text, std::string* out) {
    size_t at = sData.find(text, iCurrent);
    if (at == std::string::npos) return false;
    if (out) *out = sData.substr(iCurrent, at - iCurrent);
    iCurrent = at;
    return true;
}

bool CDataScanner::ScanNumber(SNValue& out) {
    std::string run;
    // The set has no plus sign: "1e+5" yields the run "1e", which reads as 1, and the cursor stops
    // on the plus.
    if (!ScanCharactersFromSet(kDoubleCharacters, &run)) return false;
    out = SNValue::Double(strtod_l(run.c_str(), nullptr, CLocale()));
    return true;
}

void CDataScanner::SkipWhitespace() {
    while (!IsAtEnd() && InSet(" \t\n\v\f\r", sData[iCurrent]))
        ++iCurrent;
}
