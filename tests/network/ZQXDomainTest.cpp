/*
 * Exercises the per-host cookie jar: lookup by expiry, the name=value pairs for a URI, the binary
 * file form and the size limits. Helpers build the file bytes by hand, so the jar's writer is
 * compared with an independent encoding and its reader can be fed cut or odd input. Most tests
 * work on a standalone jar in memory; those that need files or totals over several hosts go
 * through an engine with a temporary directory. Where the result depends on time, a scoped clock
 * fixes it, and a test moves it with the static SetFixedTime to make cookies expire or come back.
 */
#include "HttpTestEngine.h"
#include "ZQXCookie.h"
#include "ZQXCookieLedger.h"
#include "ZQXLogCapture.h"
#include "ZQXTestText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace zqx_domain_test {

// Holds the reference that Create returns and gives it back on leaving the scope, also when an
// ASSERT returns early. Tests reach fields of the concrete class by casting p to ZQXGenDomain.
struct Jar {
    ZQXDomain* p = ZQXDomain::Create();
    ~Jar() { p->Release(); }
    ZQXDomain* operator->() { return p; }
};

ZQXString S(const char* s) {
    return ZQXString(s);
}

// Gives the exact bytes the jar writes. They are copied with an explicit length, because the
// format is full of zero bytes, and before Close, after which the stream must not be touched.
std::string Saved(ZQXDomain* d) {
    ZQXDataBuf empty;
    ZQXMemStream* m = ZQXMemStream::Create(empty, 0);
    d->SaveToStream(m);
    std::string out(reinterpret_cast<char*>(m->iData.lpBuf), m->iData.iBufSize);
    m->Close();
    return out;
}

// Feeds bytes to the jar as if they were its file. The jar is not emptied first, which the merging
// test relies on.
void Load(ZQXDomain* d, const std::string& bytes) {
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), static_cast<int>(bytes.size()));
    ZQXMemStream* m = ZQXMemStream::Create(buf, 0);
    d->LoadFmStream(m);
    m->Close();
}

// Four bytes, lowest first: 7 becomes 07 00 00 00. The cast to unsigned keeps the shifts well
// defined for negative counts, so -4 becomes FC FF FF FF.
std::string Int32(int v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
    return s;
}

// One stored cookie: marker 1, counted name, counted value, expiry as low then high half, and the
// no-URI flag. An expiry of 0x123456789A is written as 0x3456789A and then 0x12. The 0 that ends a
// file is not part of it, so callers add it where they want it.
std::string Record(const std::string& name, const std::string& value, long long expiry, int noURI) {
    return Int32(1) + Int32(static_cast<int>(name.size())) + name + Int32(static_cast<int>(value.size())) + value +
           Int32(static_cast<int>(expiry & 0xFFFFFFFF)) + Int32(static_cast<int>(expiry >> 32)) + Int32(noURI);
}

// Zero and negative expiries never run out. Otherwise the expiry must lie after the clock: 1000001
// is still good at 1000000, while 1000000 itself is expired. The results tell expired (-2) from
// unknown (-1), and names are case-sensitive.
TEST(Domain, GetCookieByExpiry) {
    ZQXScopedClock clock(1000000);
    Jar jar;
    jar->SetCookie(S("forever"), S("a"), ZQXDate(0), 0);
    jar->SetCookie(S("negative"), S("b"), ZQXDate(-5), 0);
    jar->SetCookie(S("later"), S("c"), ZQXDate(1000001), 0);
    jar->SetCookie(S("now"), S("d"), ZQXDate(1000000), 0);
    jar->SetCookie(S("past"), S("e"), ZQXDate(1), 0);
    struct Case {
        const char* name;
        int result;
        const char16_t* value;
    } cases[] = {{"forever", 0, u"a"}, {"negative", 0, u"b"}, {"later", 0, u"c"},
                 {"now", -2, u""},     {"past", -2, u""},     {"missing", -1, u""},
                 {"Forever", -1, u""}};
    for (const Case& c : cases) {
        // Filled beforehand to show that a failed lookup empties the caller's string instead of
        // leaving the old text in it.
        ZQXString value(S("stale"));
        EXPECT_EQ(jar->GetCookie(S(c.name), value), c.result) << c.name;
        EXPECT_EQ(U16(value), c.value) << c.name;
    }
    // Expired cookies stay stored: moving the clock back revives them.
    ZQXDate::SetFixedTime(0);
    ZQXString value;
    EXPECT_EQ(jar->GetCookie(S("past"), value), 0);
}

TEST(Domain, SetCookieReplacesByName) {
    Jar jar;
    jar->SetCookie(S("a"), S("1"), ZQXDate(0), 0);
    // The second call replaces both value and flag. An empty value is still a stored cookie, so
    // the lookup gives 0 and not -1.
    jar->SetCookie(S("a"), S(""), ZQXDate(0), 1);
    ZQXString value;
    EXPECT_EQ(jar->GetCookie(S("a"), value), 0);
    EXPECT_EQ(U16(value), u"");
    EXPECT_EQ(static_cast<ZQXGenDomain*>(jar.p)->iCookies.iItemNum, 1);
    jar->ClearCookies();
    EXPECT_EQ(jar->GetCookie(S("a"), value), -1);
}

TEST(Domain, CookieURIPairsSkipEmptyExpiredAndNoURICookies) {
    ZQXScopedClock clock(5000);
    Jar jar;
    jar->SetCookie(S("empty"), S(""), ZQXDate(0), 0);
    jar->SetCookie(S("hidden"), S("h"), ZQXDate(0), 1);
    EXPECT_EQ(U16(jar->GetCookieURI(S("&"))), u"");
    // Expires exactly at the fixed clock, so it is left out, while "b" at 6000 is kept.
    jar->SetCookie(S("gone"), S("g"), ZQXDate(5000), 0);
    jar->SetCookie(S("a"), S("1"), ZQXDate(0), 0);
    jar->SetCookie(S("b"), S("x y"), ZQXDate(6000), 0);
    std::u16string uri = U16(jar->GetCookieURI(S("&")));
    // The pairs come in the hash table's order, which is not promised, so both orders pass.
    EXPECT_TRUE(uri == u"a=1&b=x%20y" || uri == u"b=x%20y&a=1") << std::string(uri.begin(), uri.end());
    jar->ClearCookies();
    // A single cookie makes the order certain. Name and value are escaped as UTF-8 bytes in
    // lowercase hex, so an "=" inside the name becomes %3d and only the separating one stays bare.
    jar->SetCookie(S("k=&"), S("\xe4\xb8\xad/"), ZQXDate(0), 0);
    EXPECT_EQ(U16(jar->GetCookieURI(S(";"))), u"k%3d%26=%e4%b8%ad%2f");
}

TEST(Domain, FileFormatRoundTripKeepsExpiredCookies) {
    ZQXScopedClock clock(10000);
    Jar jar;
    EXPECT_EQ(Saved(jar.p), Int32(0)); // no cookies: the final 0 alone
    jar->SetCookie(S("sid"), S("v\xc3\xa9"), ZQXDate(0x123456789ALL), 0);
    // The value's count is in UTF-8 bytes: "v\xc3\xa9" is two characters but counts 3. The expiry
    // needs more than 32 bits, so both halves are checked.
    EXPECT_EQ(Saved(jar.p), Record("sid", "v\xc3\xa9", 0x123456789ALL, 0) + Int32(0));
    jar->SetCookie(S("old"), S("x"), ZQXDate(5), 1);
    jar->SetCookie(S("empty"), S(""), ZQXDate(-1), 0);

    Jar back;
    back->sSession = S("in memory only");
    Load(back.p, Saved(jar.p));
    // Compared in the tables, cookie by cookie, since GetCookie would refuse the expired "old" and
    // does not show the flag.
    ZQXHashTable& table = static_cast<ZQXGenDomain*>(back.p)->iCookies;
    EXPECT_EQ(table.iItemNum, 3);
    for (const char* name : {"sid", "old", "empty"}) {
        auto* a = static_cast<ZQXCookie*>(static_cast<ZQXGenDomain*>(jar.p)->iCookies.Get(S(name)));
        auto* b = static_cast<ZQXCookie*>(table.Get(S(name)));
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(U16(b->sValue), U16(a->sValue)) << name;
        EXPECT_EQ(b->iExpiry.GetTimer(), a->iExpiry.GetTimer()) << name;
        EXPECT_EQ(b->iNoURI, a->iNoURI) << name;
    }
    EXPECT_EQ(Saved(back.p).find("in memory only"), std::string::npos);
}

TEST(Domain, LoadingMergesAndDamagedFilesKeepEveryCompleteRecord) {
    std::string good = Record("a", "1", 0, 0) + Record("b", "2", 0, 0);
    struct Case {
        const char* why;
        std::string bytes;
        int count;
    } cases[] = {
        {"empty file", "", 0},
        {"ends without the final 0", good, 2},
        {"other marker ends reading", good + Int32(7) + Record("c", "3", 0, 0), 2},
        {"record cut inside its value", good + Record("c", "3333", 0, 0).substr(0, 17), 2},
        {"record cut inside its expiry", good + Record("c", "3", 0, 0).substr(0, 20), 2},
        {"name count beyond the file", good + Int32(1) + Int32(1 << 30) + "xy", 2},
        {"negative name count", good + Int32(1) + Int32(-4) + "xy", 2},
        {"later record replaces an earlier one", good + Record("a", "new", 0, 0) + Int32(0), 2},
    };
    // The expected number is one above the case's count because "kept", set before loading, must
    // survive whatever the file holds.
    for (const Case& c : cases) {
        Jar jar;
        jar->SetCookie(S("kept"), S("k"), ZQXDate(0), 0);
        Load(jar.p, c.bytes);
        EXPECT_EQ(static_cast<ZQXGenDomain*>(jar.p)->iCookies.iItemNum, c.count + 1) << c.why;
        ZQXString value;
        EXPECT_EQ(jar->GetCookie(S("kept"), value), 0) << c.why;
    }
    // The loop only counts cookies, so this checks that the later record's value is the one that
    // wins.
    Jar replaced;
    Load(replaced.p, good + Record("a", "new", 0, 0));
    ZQXString value;
    replaced->GetCookie(S("a"), value);
    EXPECT_EQ(U16(value), u"new");
}

TEST(Domain, EngineKeepsJarsInOwnerOnlyFilesAndReadsThemBack) {
    HttpTestRig rig;
    ZQXDomain* d = rig.lpEngine->GetDomain(S("example.com:8080"));
    ASSERT_NE(d, nullptr);
    d->SetCookie(S("user"), S("me"), ZQXDate(0), 1);
    rig.lpEngine->SaveDomain(d);
    // The dots and the colon of the host name become underscores in the file name.
    std::string path = rig.iDir.Path() + "/save/cookies/example_com_8080";
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TempDir::Read(path), Record("user", "me", 0, 1) + Int32(0));

    // Drops the jars in memory, so the next GetDomain has to read the file. The pointer d is not
    // used after this.
    rig.lpEngine->ClearAllLiveDomain();
    ZQXDomain* again = rig.lpEngine->GetDomain(S("example.com:8080"));
    ZQXString value;
    EXPECT_EQ(again->GetCookie(S("user"), value), 0);
    EXPECT_EQ(U16(value), u"me");
}

ZQXString Text(const std::string& s) {
    return ZQXString(s.c_str());
}

// The limits browsers keep: a cookie of more than 4096 bytes (name and
// value) and a host's 51st cookie are refused, each with one line naming
// the host, the cookie and the reason; replacing a kept cookie is fine, and
// a full jar makes room by dropping its expired cookies first.
TEST(DomainLimits, ACookieOver4096BytesAndAHostsFiftyFirstAreRefusedWithALine) {
    ZQXScopedClock clock(1000000);
    LogCapture log;
    Jar jar;
    // The log lines name the host from this field, which a standalone jar does not get from an
    // engine.
    jar->sName = S("games.example");
    // Name and value count together: 1 + 4095 is exactly 4096 and fits, one byte more does not.
    EXPECT_EQ(jar->SetCookie(S("n"), Text(std::string(4095, 'v')), ZQXDate(0), 0), 0);
    EXPECT_EQ(jar->SetCookie(S("n"), Text(std::string(4096, 'v')), ZQXDate(0), 0), -1);
    EXPECT_EQ(jar->SetCookie(S("big"), Text(std::string(10 << 20, 'v')), ZQXDate(0), 0), -1);
    EXPECT_EQ(log.Count("Cookie refused: host games.example, cookie big: its name and value take more than 4096 bytes"),
              1u) << log.Joined();
    ZQXString value;
    EXPECT_EQ(jar->GetCookie(S("n"), value), 0);
    EXPECT_EQ(value.Len(), 4095); // the refused one left the kept one as it was

    // 48 cookies, which with "n" make 49 and leave one place for "old".
    for (int i = 1; i < 49; ++i)
        EXPECT_EQ(jar->SetCookie(Text("c" + std::to_string(i)), S("1"), ZQXDate(0), 0), 0) << i;
    EXPECT_EQ(jar->SetCookie(S("old"), S("1"), ZQXDate(1000001), 0), 0); // the fiftieth, expiring soon
    EXPECT_EQ(jar->SetCookie(S("c51"), S("1"), ZQXDate(0), 0), -1);
    EXPECT_EQ(log.Count("cookie c51: the host keeps 50 cookies already"), 1u) << log.Joined();
    EXPECT_EQ(jar->SetCookie(S("c1"), S("replaced"), ZQXDate(0), 0), 0);
    ZQXDate::SetFixedTime(1000002);
    EXPECT_EQ(jar->SetCookie(S("c51"), S("1"), ZQXDate(0), 0), 0); // "old" expired and made room
    // -1 and not -2: the expired cookie was really removed, not just hidden.
    EXPECT_EQ(jar->GetCookie(S("old"), value), -1);
    EXPECT_EQ(static_cast<ZQXGenDomain*>(jar.p)->Count(), 50);
}

// A jar written before the limits still loads: what lies past them (a
// 10 MB value, cookies beyond the fiftieth) is left out, with one line, and
// every other cookie is kept.
TEST(DomainLimits, AnOldJarLoadsWithWhatIsPastTheLimitsLeftOut) {
    LogCapture log;
    std::string file = Record("first", "1", 0, 0) + Record("huge", std::string(10 << 20, 'x'), 0, 0);
    for (int i = 0; i < 60; ++i)
        file += Record("c" + std::to_string(i), "v", 0, 0);
    Jar jar;
    jar->sName = S("old.example");
    Load(jar.p, file + Int32(0));
    // "first" and c0 to c48 make 50. Left out are "huge" and the 11 from c49 to c59, the 12 in the
    // log line.
    EXPECT_EQ(static_cast<ZQXGenDomain*>(jar.p)->Count(), 50);
    ZQXString value;
    EXPECT_EQ(jar->GetCookie(S("first"), value), 0);
    EXPECT_EQ(jar->GetCookie(S("huge"), value), -1);
    EXPECT_EQ(jar->GetCookie(S("c48"), value), 0);
    EXPECT_EQ(jar->GetCookie(S("c49"), value), -1);
    EXPECT_EQ(log.Count("Cookie jar of old.example: 12 cookies past the limits"), 1u) << log.Joined();
}

// The engine's jars together: every jar file together stays within 2 MiB,
// counting the files already on disk after a restart, and at most 200 hosts
// hold cookies; a host may still replace its cookies with smaller ones.
TEST(DomainLimits, TheEnginesJarsKeepATotalAndAHostCountAcrossRestarts) {
    LogCapture log;
    HttpTestRig rig;
    ZQXEngine* engine = rig.lpEngine;
    const std::string cookies = rig.iDir.Path() + "/save/cookies";
    const std::string kilobytes(4000, 'k');
    int refused = 0;
    // 1000 values of 4000 bytes are offered, but at most 524 fit into 2 MiB, so at least 476 must
    // be refused. Each cookie stays below 4096 bytes and each host at 50, so the total is the only
    // limit met, and the log count must equal the refusals.
    for (int host = 0; host < 20; ++host) {
        ZQXDomain* jar = engine->GetDomain(Text("h" + std::to_string(host) + ".example"));
        for (int i = 0; i < 50; ++i)
            refused += jar->SetCookie(Text("c" + std::to_string(i)), Text(kilobytes), ZQXDate(0), 0) != 0;
        engine->SaveDomain(jar);
    }
    EXPECT_GT(refused, 400);
    EXPECT_EQ(log.Count("the cookie jars hold 2 MiB already"), static_cast<size_t>(refused));
    auto onDisk = [&] {
        int64_t total = 0;
        for (const auto& file : std::filesystem::directory_iterator(cookies))
            total += static_cast<int64_t>(file.file_size());
        return total;
    };
    // The upper bound allows each of the 20 files its empty-jar bytes on top. The lower one leaves
    // a gap of a little more than one record (about 4027 bytes), so cookies were not refused while
    // there was clearly room.
    EXPECT_LE(onDisk(), ZQXCookieLimits::kMaxTotalBytes + 20 * ZQXCookieLimits::kEmptyJarBytes);
    EXPECT_GT(onDisk(), ZQXCookieLimits::kMaxTotalBytes - 5000);

    // A restart counts the files on disk.
    ZQXString root(rig.iDir.Path().c_str());
    engine->InitEngine(root, root * ZQX_T("res"), root * ZQX_T("save"), root * ZQX_T("cache"), root * ZQX_T("temp"),
                       ZQXString());
    EXPECT_EQ(engine->GetDomain(S("fresh.example"))->SetCookie(S("c"), Text(kilobytes), ZQXDate(0), 0), -1);
    // Replacing 4000 bytes with 7 lowers the total, so it is accepted although the jars are full.
    EXPECT_EQ(engine->GetDomain(S("h0.example"))->SetCookie(S("c0"), S("smaller"), ZQXDate(0), 0), 0);

    // The 20 earlier hosts must go first, or they would use up places among the 200.
    engine->ClearDomains();
    for (int host = 0; host < 200; ++host)
        EXPECT_EQ(engine->GetDomain(Text("n" + std::to_string(host)))->SetCookie(S("a"), S("1"), ZQXDate(0), 0), 0);
    // Getting a jar takes no place; only a host that holds cookies counts.
    ZQXDomain* extra = engine->GetDomain(S("one.more"));
    EXPECT_EQ(extra->SetCookie(S("a"), S("1"), ZQXDate(0), 0), -1);
    EXPECT_EQ(log.Count("Cookie refused: host one.more, cookie a: the cookies of 200 hosts are kept already"), 1u);
    engine->GetDomain(S("n0"))->ClearCookies(); // a host that gives its cookies up makes room
    EXPECT_EQ(extra->SetCookie(S("a"), S("1"), ZQXDate(0), 0), 0);
}

} // namespace zqx_domain_test
