/*
 * Turns a login's values into a checked set, refusing it with a message that names the bad value.
 * FromAnswer parses the server's texts and then runs Check, which also serves values already held
 * as numbers, so both ways share the same ranges.
 */
#include "SNSessionValues.h"

#include <cstdint>
#include <limits>

namespace {

// A decimal number of digits only, at most max; false otherwise.
bool ReadDecimal(const std::string& text, uint64_t max, uint64_t& out) {
    // The largest 64-bit number has 20 digits; leading zeros count towards that limit.
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests value * 10 + digit > max without overflowing; max must be at least 9. For max 2^63
        // - 1, after 922337203685477580 a 7 still fits and an 8 is refused.
        if (value > (max - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

bool HasControl(const std::string& text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count
    // as controls.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

} // namespace

std::string SNSessionValues::FromAnswer(const std::string& uidText, const std::string& key,
                                        const std::string& secret, const std::string& expiresText,
                                        int64_t nowMs) {
    uint64_t number = 0;
    if (!ReadDecimal(uidText, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()), number))
        return "the uid is not a whole number from 1 to 2^63 - 1";
    // Members are filled along the way, so after a refusal they may hold part of the answer. A uid
    // of 0 gets this far and is refused by Check.
    uid = number;
    if (!ReadDecimal(expiresText, static_cast<uint64_t>(kMaxExpiresSeconds), number))
        return "the expiry is not a whole number of seconds from 0 to the end of the year 9999";
    expiresMs = static_cast<int64_t>(number) * 1000;
    sessionKey = key;
    sessionSecret = secret;
    return Check(nowMs);
}

std::string SNSessionValues::Check(int64_t nowMs) const {
    if (uid == 0 || uid > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return "the uid is not a whole number from 1 to 2^63 - 1";
    if (sessionKey.empty() || sessionKey.size() > kMaxTextBytes || HasControl(sessionKey))
        return "the session key is empty, longer than 1024 bytes or holds control characters";
    if (sessionSecret.size() > kMaxTextBytes || HasControl(sessionSecret))
        return "the session secret is longer than 1024 bytes or holds control characters";
    if (expiresMs != 0 && (expiresMs < 0 || expiresMs > kMaxExpiresSeconds * 1000))
        return "the expiry is not a whole number of seconds from 0 to the end of the year 9999";
    if (expiresMs != 0 && expiresMs <= nowMs) return "the session has already expired";
    return "";
}
