/*
 * Exercises the script's System and AdSystem objects on the fixture's engine, from passwords and
 * cookies to downloads and contacts. Each check looks at a printed script result, at the calls the
 * fixture's application recorded, at the log, or at engine state and files read directly.
 * Passwords, script variables and recorded calls carry over from one Run to the next, so the steps
 * of a test depend on their order. Stopping and starting the engine drops what is in memory and
 * leaves the files of the save folder, which is how the tests tell saved state from live state.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformContacts.h"
#include "ServicesFixture.h"
#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXJSSystem.h"
#include "ZQXNesting.h"
#include "ZQXRunTime.h"
#include "ZQXSystem.h"

namespace {

using System = ServicesFixture;

// lstat reports on a link itself, not on its target. A missing path gives -1, which no permission
// value can equal.
int Mode(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// A failed lookup returns its code in parentheses, such as "(-1)", so a missing cookie differs
// from one that holds an empty text.
std::string Cookie(ZQXEngine* engine, const char* host, const char* name) {
    ZQXString out;
    int r = engine->GetDomain(ZQXString(host))->GetCookie(ZQXString(name), out);
    return r == 0 ? Utf8(out) : "(" + std::to_string(r) + ")";
}

TEST_F(System, GlobalsAndTheirAttributes) {
    EXPECT_EQ("true", Run("System === Security"));
    // Both objects exist as globals but are not enumerable, so a script that walks the global
    // object's keys does not meet them.
    EXPECT_EQ("true", Run("Object.keys(this).indexOf('System') < 0 && Object.keys(this).indexOf('AdSystem') < 0"));
    EXPECT_EQ("true", Run("Object.getPrototypeOf(System) === null && typeof AdSystem.show == 'function'"));
    EXPECT_EQ("[0, 1, 3, 4, 5]",
              Run("[System.BuyItem, System.UseItem, System.DiscardItem, System.ChangePassword, System.ChangeUserInfo]"));
    EXPECT_EQ("0", Run("System.BuyItem = 9; System.BuyItem"));
    // Unlike Dialogs, the Security name can be deleted. This comes last because the checks above
    // need it.
    EXPECT_EQ("true", Run("delete this.Security"));
    EXPECT_EQ("[0, 0, 0]", Run("[System.getTotalMemory(), System.getAvailMemory(), System.enumAccessPoints().length]"));
    EXPECT_EQ("undefined", Run("System.vibra()"));
}

TEST_F(System, PasswordsAndCodes) {
    EXPECT_EQ("false", Run("System.hasPassword()"));
    EXPECT_EQ("\"abc\"", Run("System.setPassword('abc'); System.getPassword()"));
    // setPasswordS stores an eight-digit hex digest of the text, where setPassword stores the text
    // as given.
    EXPECT_EQ("\"A9993E36\"", Run("System.setPasswordS('abc'); System.getPassword()"));
    // The inner call runs first, as an argument, and puts 'abc' back in place of the digest.
    // Security is accepted as this because it is the same object as System.
    EXPECT_EQ("\"abc\"", Run("System.getPassword.call(Security, System.setPassword.call(Security, 'abc'))"));
    // Arguments that are not text leave the password as it was: neither 42 nor null replaces
    // 'abc'.
    EXPECT_EQ("\"abc\"", Run("System.setPassword(42); System.setPasswordS(null); System.getPassword()"));
    EXPECT_EQ("true", Run("System.hasPassword()"));
    // The log-in code starts the numbering again each time.
    EXPECT_EQ("true", Run("var a = System.genLoginString('key'); a == System.genLoginString('key') && a.length > 0"));
    // Two codes were made, yet the number stands at 1 and not 2. That restart is what makes both
    // codes equal.
    EXPECT_EQ(1, engine->GetSystem()->GetSeq());
    EXPECT_EQ("undefined", Run("System.genLoginString(null)"));
    EXPECT_EQ("undefined", Run("System.genLoginString()"));
    EXPECT_FALSE(log.Has("abc"));
    EXPECT_FALSE(log.Has("A9993E36"));
}

TEST_F(System, SavedUserSurvivesARestartAndIsOwnerOnly) {
    Run("System.setDefaultUser('ann'); System.setPasswordS('secret'); System.savePassword()");
    // The digest is read while the engine is up, because the restart below empties the copy in
    // memory.
    const std::string digest = Utf8(engine->GetSystem()->GetPassword());
    // savePassword keeps the digest as the cookie "Password" of a domain called "Security", so the
    // file checked below is that domain's cookie file.
    EXPECT_EQ(Cookie(engine.get(), "Security", "Password"), digest);
    EXPECT_EQ(Mode(Save() + "/cookies"), 0700);
    EXPECT_EQ(Mode(Save() + "/cookies/Security"), 0600);
    StopEngine();
    StartEngine();
    // A restart does not log the user in: the id stays empty until loadDefaultUser reads the saved
    // one.
    EXPECT_EQ("\"\"", Run("System.getUserId()"));
    EXPECT_EQ("[\"ann\", \"" + digest + "\"]", Run("System.loadDefaultUser(); [System.getUserId(), System.getPassword()]"));
    // clearPassword keeps the id and the digest in memory.
    EXPECT_EQ("true", Run("System.clearPassword(); System.hasPassword()"));
    // The effect of clearPassword shows after a second restart: the id 'ann' was saved and
    // survives, while the saved password is now empty.
    StopEngine();
    StartEngine();
    EXPECT_EQ("[\"ann\", \"\"]", Run("System.loadDefaultUser(); [System.getUserId(), System.getPassword()]"));
    // A new default user empties the saved password but not the digest.
    Run("System.setPassword('d1'); System.savePassword(); System.setDefaultUser('bob')");
    // This read has to come before loadDefaultUser, which replaces the password in memory with the
    // saved, now empty, one.
    EXPECT_EQ("\"d1\"", Run("System.getPassword()"));
    EXPECT_EQ("[\"bob\", \"\"]", Run("System.loadDefaultUser(); [System.getUserId(), System.getPassword()]"));
    EXPECT_FALSE(log.Has(digest));
    EXPECT_FALSE(log.Has("secret"));
}

TEST_F(System, ForeignThisDoesNothing) {
    // A known password is set first, so a call that wrongly got through would show up as a changed
    // value at the end.
    Run("System.setPassword('mine')");
    const char* foreign[] = {
        "System.setPassword.call(AdSystem, 'x')",    "System.setPassword.call(new XMLHttpRequest(), 'x')",
        "System.setPasswordS.call(Dialogs, 'x')",     "System.setDefaultUser.call(AdSystem, 'eve')",
        "System.setPassword.call(WidgetUtil.getFile('/a'), 'x')",
    };
    for (const char* c : foreign)
        EXPECT_EQ("undefined", Run(c)) << c;
    // The refusals differ by method: getPassword answers undefined, hasPassword false and download
    // null.
    EXPECT_EQ("undefined", Run("System.getPassword.call(AdSystem)"));
    EXPECT_EQ("false", Run("System.hasPassword.call({})"));
    EXPECT_EQ("\"mine\"", Run("System.getPassword()"));
    EXPECT_EQ("\"\"", Run("System.getUserId()"));
    EXPECT_EQ("null", Run("System.download.call(AdSystem, ['http://a/x'])"));
    // The download call above carried a valid address list, so an empty record shows that it was
    // stopped before it reached the application.
    EXPECT_EQ("", calls.Joined());
}

TEST_F(System, CacheCountsAndNames) {
    // The count's rule is zqxJSArgTruncIntOr's (tests/script/ZQXJSArgsTest.cpp).
    EXPECT_EQ("undefined", Run("System.optimizeCache(); System.optimizeCache(NaN); System.optimizeAppCache('x')"));

    // A name is refused for a slash, a backslash, '@', ':', two dots in a row at either place
    // tried, or a length over 64. The four backslashes reach the script as two, which it reads as
    // one.
    const char* refused[] = {"'a/b'", "'a\\\\b'", "'a@b'", "'c:x'", "'..'", "'x..y'", "'x'.repeat(65)"};
    for (const char* name : refused)
        Run(std::string("System.setAppCache(") + name + ")");
    // One line for each of the seven names above. The second count of 7 further down shows that a
    // name of exactly 64 characters and a missing name add no refusal.
    EXPECT_EQ(7u, log.Count("setAppCache refused"));
    EXPECT_EQ(1u, log.Count("a name of 65 characters (at most 64)"));
    Run("System.setAppCache('game'); System.setAppCache('x'.repeat(64)); System.setAppCache(); "
        "System.closeAppCache(); System.clearAppCache('*')");
    EXPECT_EQ(7u, log.Count("setAppCache refused"));
}

TEST_F(System, PropertiesCookiesAndAccessPoint) {
    ZQXString* text = ZQXString::Create(ZQX_T("zqx"));
    engine->SetProperty(ZQXString("Name"), text);
    // The test gives up its own reference once the property is set; the text must still read back
    // below.
    text->Release();
    // A property that holds an object other than text reads as null, the same answer as for a
    // property that was never set.
    ZQXDate* notText = new ZQXDate(0);
    engine->SetProperty(ZQXString("Jar"), notText);
    notText->Release();
    EXPECT_EQ("[\"zqx\", null, null, null]",
              Run("[System.getProperty('Name'), System.getProperty('Jar'), System.getProperty('None'), "
                  "System.getProperty()]"));

    // Two domains hold a cookie of the same name with different values, so clearing one domain can
    // be told from clearing both.
    engine->GetDomain(ZQXString("a.com"))->SetCookie(ZQXString("k"), ZQXString("1"), ZQXDate(0), 0);
    engine->GetDomain(ZQXString("b.com"))->SetCookie(ZQXString("k"), ZQXString("2"), ZQXDate(0), 0);
    Run("System.clearCookies('a.com')");
    EXPECT_EQ(Cookie(engine.get(), "a.com", "k"), "(-1)");
    EXPECT_EQ(Cookie(engine.get(), "b.com", "k"), "2");
    // An empty domain name is not ignored: it clears b.com's cookies although that domain is not
    // named.
    Run("System.clearCookies('')");
    EXPECT_EQ(Cookie(engine.get(), "b.com", "k"), "(-1)");

    Run("System.setAccessPoint(12)");
    // The number itself is stored in the pointer slot, so 12 is compared as an address and never
    // followed. NaN turns into 0, a null pointer.
    EXPECT_EQ(reinterpret_cast<void*>(12), ZQXRunTime::Static()->GetPointer(0));
    Run("System.setAccessPoint(NaN)");
    EXPECT_EQ(nullptr, ZQXRunTime::Static()->GetPointer(0));
    Run("System.setProxy('proxy:1')");
}

TEST_F(System, FontsMirrorFadesAndSnapshots) {
    Run("System.loadFont(0, 'digits', 32, 'mono', 'bi', 'small')");
    // The width changes what a size name means: 'small' gave 14 before this line and 'Small' gives
    // 12 after it.
    UI()->iWidth = 240;
    Run("System.loadFont(1, 'f', 48, 'Prop', 'U', 'Small')");
    // In the record the last three numbers are face, style and size. The style adds up b = 1, i =
    // 2 and u = 4, so 'bi' is 3 and 'U' is 4. A size given as a number, such as 11, is used as it
    // is.
    Run("System.loadFont(2, 'f', 48, 'sys', '', 'tiny'); System.loadFont(3, 'f', 48, 'x', 'b', 'large');"
        "System.loadFont(4, 'f', 48, 'x', 'b', 'huge'); System.loadFont(4, 'g', 48, 'x', 'b', 11)");
    // Missing or mistyped arguments do nothing.
    Run("System.loadFont(0, 'n', 32, 'mono', 'b'); System.loadFont('0', 'n', 32, 'm', 'b', 1);"
        "System.loadFont(0, 'n', 32.5, 'm', 'b', 1); System.loadFont(0, 'n', 32, 'm', 'b', null)");
    EXPECT_EQ("font 0 digits 32 2 3 14;font 1 f 48 4 4 12;font 2 f 48 1 0 10;font 3 f 48 1 1 20;"
              "font 4 f 48 1 1 16;font 4 g 48 1 1 11",
              calls.Joined());
    // Slot 4 was loaded twice and answers with the later name, 'g'. The index must be a number:
    // the text '0' gives undefined although slot 0 is loaded.
    EXPECT_EQ("[\"digits\", \"g\", undefined, undefined, undefined]",
              Run("[System.getFontName(0), System.getFontName(4), System.getFontName(5), System.getFontName(-1), "
                  "System.getFontName('0')]"));
    // The font calls were compared above; emptying the record lets the last check of the test list
    // just the fades and the snapshot.
    calls.iCalls.clear();

    EXPECT_EQ("[0, 2, 0]", Run("var m = [System.getMirror()]; System.setMirror(2); m.push(System.getMirror());"
                               "System.setMirror(0); m.push(System.getMirror()); m"));
    // Left-out numbers count as 0, and a call without an image records nothing.
    Run("System.fadeImage('res://a.png', 2, 500); System.fadeImage('b'); System.fadeImage()");
    // The plain object still reaches the application, which records "snapshot none" and yields an
    // empty text. The null does not, so there is one entry for two calls.
    EXPECT_EQ("\"\"", Run("System.snapShotItem({})"));
    EXPECT_EQ("undefined", Run("System.snapShotItem(null)"));
    EXPECT_EQ("fade res://a.png 2 500;fade b 0 0;snapshot none", calls.Joined());
}

TEST_F(System, ResourcesClonesAndChannels) {
    // Each lock first loads the resource with its numbers. 2.5 is not a whole number and arrives
    // as 0, while its neighbours 1 and 3 pass unchanged. Unlocking a resource that was not locked,
    // or locking without a name, leaves no entry.
    Run("System.lockRes('res://a.png', 1, 2.5, 3); System.lockRes('res://b.png'); System.unlockRes('res://a.png');"
        "System.unlockRes('res://none'); System.lockRes(); System.cleanRes()");
    EXPECT_EQ("load res://a.png 1 0 3 0;lock res://a.png;load res://b.png 0 0 0 0;lock res://b.png;unlock res://a.png",
              calls.Joined());
    EXPECT_EQ("[5, null, undefined]", Run("[System.cloneObject(5), System.cloneObject(null), System.cloneObject()]"));
    // The object refers to itself. The copy's self must be the copy, neither the original nor an
    // endless descent.
    EXPECT_EQ("[false, 1, true]",
              Run("var o = {a: {b: 1}}; o.self = o; var c = System.cloneObject(o);"
                  "[c === o, c.a.b, c.self === c]"));
    EXPECT_EQ("true", Run("var ch = System.createDataChannel(); typeof ch == 'object' && ch !== null"));
}

// A nesting deeper than the nesting bound fails the clone with an error the
// script can catch (uncaught, one logged line) instead of overflowing the
// native stack; the page and a nesting at the bound go on.
TEST_F(System, CloneOfTooDeepANestingRaisesAnError) {
    // This capture hides the fixture's own log, so the counts below start from zero here.
    LogCapture log;
    const std::string levels = std::to_string(ZQXNesting::kMostLevels);
    EXPECT_EQ("\"cloneObject: nesting deeper than " + levels + " levels: not cloned\"",
              Run("var deep = {}; for (var i = 0; i < 1e5; ++i) deep = {a: deep, x: 1};"
                  "var m = 'no error'; try { System.cloneObject(deep); } catch (e) { m = e.message; } m"));
    // A caught error stays with the script and leaves no line in the log; the uncaught one in the
    // next Run adds exactly one.
    EXPECT_EQ(0u, log.Count("not cloned")) << log.Joined();
    EXPECT_EQ("<error>", Run("System.cloneObject(deep)"));
    EXPECT_EQ(1u, log.Count("nesting deeper than " + levels + " levels: not cloned")) << log.Joined();
    // The innermost empty object is a level too. With a bound of 3, two rounds build {a: {a: {}}},
    // which is three levels and two links, and n counts the links.
    const std::string below = std::to_string(ZQXNesting::kMostLevels - 1);
    EXPECT_EQ(below, Run("var d = {}; for (var i = 0; i < " + below + "; ++i) d = {a: d};"
                         "var c = System.cloneObject(d), n = 0; for (; c.a; c = c.a) ++n; n"));
}

TEST_F(System, DownloadsHandOverAndConfineTargets) {
    // A single text, an array without any text and a missing argument all answer null, and nothing
    // is handed to the application.
    EXPECT_EQ("null", Run("System.download('http://a/x', function() {})"));
    EXPECT_EQ("null", Run("System.download([1, null])"));
    EXPECT_EQ("null", Run("System.download()"));
    EXPECT_EQ("", calls.Joined());
    // The 3 among the addresses is dropped and the two texts go on as one batch.
    EXPECT_EQ("{}", Run("System.download(['http://a/x', 3, 'http://a/y'], function() {}, {})"));
    const std::string inside = Save() + "/x.bin";
    Run("System.download(['http://a/x'], 5, null, ['" + inside + "'])");
    // One target outside drops the good one beside it as well. The batch still goes out, and the
    // "null" after its arrow is the callback, not a target.
    Run("System.download(['http://a/x', 'http://a/y'], null, null, ['" + inside + "', '" + Save() +
        "/../../etc/x'])");
    Run("System.download(['http://a/x'], null, null, ['/etc/passwd'])");
    // Relative targets are confined once mapped to paths; the resource
    // folder is read-only.
    Run("System.download(['http://a/x', 'http://a/y'], null, null, ['" + Save() + "/r.bin', 'sub/s.bin'])");
    Run("System.download(['http://a/x'], null, null, ['res://r.bin'])");
    Run("System.download(['http://a/x'], null, null, ['res://../../etc/x'])");
    Run("System.download(['http://a/x'], null, null, ['ftp://h/x'])");
    // By its name 'out/x' lies in the save folder, but the link leads to /etc, so a check of the
    // text alone would let it pass.
    ASSERT_EQ(0, symlink("/etc", (Save() + "/out").c_str()));
    Run("System.download(['http://a/x'], null, null, ['out/x'])");
    EXPECT_EQ("download http://a/x http://a/y -> cb this;download http://a/x -> " + inside +
                  " other;download http://a/x http://a/y -> null;download http://a/x -> null;"
                  "download http://a/x http://a/y -> " + Save() + "/r.bin sub/s.bin null;download http://a/x -> null;"
                  "download http://a/x -> null;download http://a/x -> null;download http://a/x -> null",
              calls.Joined());
    EXPECT_EQ(6u, log.Count("target outside the writable folders refused"));
    EXPECT_EQ(1u, log.Count("target outside the writable folders refused: res://r.bin"));
}

TEST_F(System, ContactsOnlyFromAFixtureSource) {
    EXPECT_EQ("[]", Run("System.getContacts(0, 10)"));
    std::vector<PlatformContact> people = {{"Ann", "Lee", {"123", "456"}}, {"", "", {}}, {"Cy", "Ro", {"7"}}};
    // The list is handed over by address and ends with this test, so the source is taken back
    // before the end.
    PlatformContacts::UseFixtureForTests(&people);
    EXPECT_EQ("[]", Run("System.getContacts()"));
    // The start and the count are both needed; with either left out the list is empty.
    EXPECT_EQ("[]", Run("System.getContacts(1)"));
    EXPECT_EQ("[{givenName: \"\", familyName: \"\", phoneNumber: []}, {givenName: \"Cy\", familyName: \"Ro\", "
              "phoneNumber: [\"7\"]}]",
              Run("System.getContacts(1, 10)"));
    // A negative start counts as 0, so one contact from -5 is the first one, not an empty window.
    EXPECT_EQ("[{givenName: \"Ann\", familyName: \"Lee\", phoneNumber: [\"123\", \"456\"]}]",
              Run("System.getContacts(-5, 1)"));
    // The sum of start and count does not fit a 32-bit int. The answer must be an empty list, not
    // a wrapped range.
    EXPECT_EQ("[]", Run("System.getContacts(2147483647, 2147483647)"));
    PlatformContacts::UseFixtureForTests(nullptr);
    EXPECT_EQ("[]", Run("System.getContacts(0, 10)"));
}

TEST_F(System, AdSystem) {
    // The argument of show is reduced to its sign: 7 is recorded as 1, -1 stays -1, and a missing
    // one counts as 0. The 7 and the 5 in the result are the application's answers to init and
    // hide.
    EXPECT_EQ("[7, 5]", Run("var r = [AdSystem.init()]; AdSystem.show(); AdSystem.show(7); AdSystem.show(-1);"
                            "AdSystem.show(0); r.push(AdSystem.hide()); r"));
    EXPECT_EQ("ad.init;ad.show 0;ad.show 1;ad.show -1;ad.show 0;ad.hide", calls.Joined());
}

} // namespace
