#pragma once
#include <cstdint>
#include <string>

// The values a session is made of, checked against their ranges before a
// session takes them: from the server's getSession answer (texts) or from
// the defaults file (saved numbers). A value out of range refuses the whole
// session.
struct SNSessionValues {
    // A session key or secret longer than this is refused.
    static const size_t kMaxTextBytes = 1024;
    // The latest expiry: the end of the year 9999, in seconds since 1970.
    static const int64_t kMaxExpiresSeconds = 253402300799;

    uint64_t uid = 0;
    std::string sessionKey;
    std::string sessionSecret;
    int64_t expiresMs = 0; // ms since 1970; 0 when the session does not expire

    // Takes the answer's texts: uid a decimal number from 1 to 2^63 - 1, a
    // session key of 1 to kMaxTextBytes bytes and a secret of at most that
    // many, neither holding control characters, and expires a decimal
    // number of seconds since 1970 (0: no expiry) after nowMs and at most
    // kMaxExpiresSeconds. "" when they hold, else what did not (naming the
    // value, never its text).
    std::string FromAnswer(const std::string& uidText, const std::string& key, const std::string& secret,
                           const std::string& expiresText, int64_t nowMs);
    // The same ranges for values read back as numbers (a saved session).
    std::string Check(int64_t nowMs) const;
};
