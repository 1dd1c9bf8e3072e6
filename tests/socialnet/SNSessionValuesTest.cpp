/*
 * Checks the ranges a login's values must keep on both ways into a session: as the text of an
 * answer, through FromAnswer, and as saved values, through Resume. Answer rows either come back
 * unchanged or give a reason, which is compared by its beginning. Saved rows are written to a
 * defaults file first, and a refused one must leave exactly one line in the log. Both ways measure
 * expiry against kNowMs.
 */
#include "SNDefaults.h"
#include "SNSession.h"
#include "SNSessionValues.h"
#include "TempDir.h"
#include "ZQXDate.h"
#include "ZQXLogCapture.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Milliseconds, while an answer gives its expiry in seconds: 1700000000 is exactly now and already
// expired, 1700000001 is one second ahead.
const int64_t kNowMs = 1700000000000;

struct AnswerValues {
    const char* name;
    // Strings rather than char pointers, since one secret holds a zero byte that would end a C
    // string early.
    std::string uid, key, secret, expires;
    const char* refusal; // "" when the values hold
};

// Limits are tested from both sides: uid 9223372036854775807 holds and one more is refused, and
// expiry 253402300799, the last second of the year 9999, holds while the next is refused. A uid of
// 2^64 + 1 would wrap round to 1 in 64 bits, so it must be caught as text. The secret may be
// empty, the key may not.
const AnswerValues kAnswerValues[] = {
    {"plain", "42", "SK1", "SS1", "0", ""},
    {"largest uid and latest expiry", "9223372036854775807", "2.ab-CD_9", "", "253402300799", ""},
    {"expiry ahead", "42", "SK1", "SS1", "1700000001", ""},
    {"negative uid", "-5", "SK1", "SS1", "0", "the uid is not a whole number"},
    {"uid 0", "0", "SK1", "SS1", "0", "the uid is not a whole number"},
    {"uid past 2^63 - 1", "9223372036854775808", "SK1", "SS1", "0", "the uid is not a whole number"},
    {"uid of 2^64 + 1", "18446744073709551617", "SK1", "SS1", "0", "the uid is not a whole number"},
    {"uid with letters", "42abc", "SK1", "SS1", "0", "the uid is not a whole number"},
    {"uid with a sign", "+42", "SK1", "SS1", "0", "the uid is not a whole number"},
    {"no uid", "", "SK1", "SS1", "0", "the uid is not a whole number"},
    {"expiry 1e308", "42", "SK1", "SS1", "1e308", "the expiry is not a whole number"},
    {"negative expiry", "42", "SK1", "SS1", "-1", "the expiry is not a whole number"},
    {"expiry after the year 9999", "42", "SK1", "SS1", "253402300800", "the expiry is not a whole number"},
    {"expiry now", "42", "SK1", "SS1", "1700000000", "the session has already expired"},
    {"no key", "42", "", "SS1", "0", "the session key is empty"},
    {"key of 200,000 characters", "42", std::string(200000, 'k'), "SS1", "0",
     "the session key is empty, longer"},
    {"key of 1025 bytes", "42", std::string(1025, 'k'), "SS1", "0", "the session key is empty, longer"},
    {"key with a line break", "42", "SK\n1", "SS1", "0", "the session key is empty, longer"},
    {"secret of 1025 bytes", "42", "SK1", std::string(1025, 's'), "0", "the session secret is longer"},
    {"secret with a zero byte", "42", "SK1", std::string("S\0S", 3), "0", "the session secret is longer"},
};

class SessionAnswerValues : public ::testing::TestWithParam<AnswerValues> {};

} // namespace

TEST_P(SessionAnswerValues, AreTakenOnlyInTheirRanges) {
    const AnswerValues& c = GetParam();
    SNSessionValues values;
    const std::string refused = values.FromAnswer(c.uid, c.key, c.secret, c.expires, kNowMs);
    if (!*c.refusal) {
        EXPECT_EQ(refused, "");
        EXPECT_EQ(std::to_string(values.uid), c.uid);
        EXPECT_EQ(values.sessionKey, c.key);
        EXPECT_EQ(values.sessionSecret, c.secret);
        // Seconds become milliseconds: 1700000001 gives 1700000001000, and 0 stays 0 for no
        // expiry.
        EXPECT_EQ(values.expiresMs, std::stoll(c.expires) * 1000);
    } else {
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(refused.rfind(c.refusal, 0), 0u) << refused;
        // The reason names the value, never its text.
        if (c.key.size() > 3) {
            // Short keys are left out because an empty one would be found at position 0 of any
            // reason.
            EXPECT_EQ(refused.find(c.key), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SessionAnswerValues, ::testing::ValuesIn(kAnswerValues),
                         [](const ::testing::TestParamInfo<AnswerValues>& info) {
                             std::string name;
                             // Test names may not hold spaces or signs, so "uid past 2^63 - 1"
                             // becomes "uidpast2631". Rows must still differ once these are
                             // dropped, as names in a suite have to be unique.
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// A defaults file written by hand (or by an older engine) with values out
// of range is not resumed, with a line; in range it is.
TEST(SessionSavedValues, OutOfRangeAreNotResumed) {
    ZQXScopedClock clock{kNowMs};
    struct Saved {
        const char* name;
        int64_t uid;
        std::string key;
        int64_t expiresMs;
        bool resumes;
    } cases[] = {
        {"in range", 42, "SK1", 0, true},
        {"negative uid", -5, "SK1", 0, false},
        {"key of 200,000 characters", 42, std::string(200000, 'k'), 0, false},
        {"no key", 42, "", 0, false},
        {"expiry after the year 9999", 42, "SK1", 253402300800000, false},
    };
    for (const Saved& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "SocialNet.defaults";
        {
            SNDefaults defaults(path);
            defaults.SetInt64("SNUserId", c.uid);
            // An empty key or a zero expiry is not written at all, so "no key" tests a missing
            // entry, not an empty one.
            if (!c.key.empty()) defaults.SetString("SNSessionKey", c.key);
            // Saved expiries are in milliseconds: 253402300800000 is the same moment as the
            // 253402300800 seconds refused above.
            if (c.expiresMs) defaults.SetDate("SNSessionExpires", c.expiresMs);
            defaults.Synchronize();
        }
        // Starts after the file is written, so the lines counted come from the session's own
        // reading.
        LogCapture log;
        auto session = std::make_shared<SNSession>("K1", "APPSECRET", "");
        session->SetDefaultsPath(path);
        EXPECT_EQ(session->Resume(), c.resumes);
        EXPECT_EQ(session->IsConnected(), c.resumes);
        EXPECT_EQ(log.Count("the saved session was refused"), c.resumes ? 0u : 1u);
    }
}
