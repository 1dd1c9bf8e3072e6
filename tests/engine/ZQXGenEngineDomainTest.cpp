// Cookie domains, their owner-only files, and the cache and temp housekeeping.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "EngineFakes.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// Checks how the engine maps a host to a live cookie domain and to a file under save/cookies, and
// how it empties the temp and cache folders. Each test starts an engine on a fresh temporary
// folder, plants files or sets cookies, then compares the live answer with what is on disk. The
// recording factory's log tells a read of a file apart from an answer out of the live table.
// Starting the engine must come first, since it creates the cookies folder and writes the Runtime
// file there.
class ZQXGenEngineDomain : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, iEngine.Start(iDir.Path())); }

    std::string Cookies() const { return iDir.Path() + "/save/cookies"; }
    // Gives "(none)" both for a missing domain and for a missing cookie, so a test that must tell
    // them apart needs a further check. It goes through GetDomain, so asking for an unknown host
    // makes a live jar for it.
    std::string Cookie(const char* host, const char* name) {
        ZQXString value;
        ZQXDomain* domain = iEngine.GetDomain(Text(host));
        if (!domain || domain->GetCookie(Text(name), value) != 0) return "(none)";
        return Utf8(value);
    }
    // Counts the log entries for reads of this host's file; a lookup answered by the live table
    // adds none.
    int Loads(const std::string& host) { return iFactory.iLog.Count("domain.load " + host); }

    TempDir iDir;
    RecordingFactory iFactory;
    // Declared last so that it is destroyed first: its teardown still logs to the factory and may
    // still use the folder.
    TestEngine iEngine{&iFactory};
};

TEST_F(ZQXGenEngineDomain, FileNamesReplaceSeparatorsAndDots) {
    // Each separator, colon or dot becomes one underscore. The six characters of "../../" turn
    // into six underscores, so the result is a single name inside the cookies folder and cannot
    // climb out of it.
    struct {
        const char* host;
        const char* file;
    } cases[] = {
        {"www.example.com", "www_example_com"},   {"host:8080", "host_8080"}, {"a/b\\c", "a_b_c"},
        {"../../etc/passwd", "______etc_passwd"}, {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(Cookies() + "/" + c.file, Utf8(iEngine.GetDomainFilePath(Text(c.host))));
    }
}

TEST_F(ZQXGenEngineDomain, GetDomainReadsTheFileOnceWhileLive) {
    iDir.Write("save/cookies/example_org", "sid=42\n");
    ZQXDomain* first = iEngine.GetDomain(Text("example.org"));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("example.org", Utf8(first->sName));
    // The same pointer must come back: a second object for the host would split its cookies
    // between two jars.
    EXPECT_EQ(first, iEngine.GetDomain(Text("example.org")));
    EXPECT_EQ("42", Cookie("example.org", "sid"));
    EXPECT_EQ(1, Loads("example.org"));

    // Edits since the last save are lost with the live table; the file is
    // read again.
    first->SetCookie(Text("sid"), Text("43"), ZQXDate(0), 0);
    EXPECT_EQ(0, iEngine.ClearAllLiveDomain());
    EXPECT_EQ("42", Cookie("example.org", "sid"));
    EXPECT_EQ(2, Loads("example.org"));
}

TEST_F(ZQXGenEngineDomain, MissingFileGivesAnEmptyDomain) {
    EXPECT_EQ("(none)", Cookie("nowhere.test", "a"));
    // The helper's "(none)" fits several causes; a count of zero adds that nothing was loaded for
    // this host.
    EXPECT_EQ(0, Loads("nowhere.test"));
}

// Looking a host up without making its jar: the live one, or the one its
// file holds; otherwise nothing, and no file after the jars are saved.
TEST_F(ZQXGenEngineDomain, FindDomainMakesNoJarForAnUnknownHost) {
    iDir.Write("save/cookies/example_org", "sid=42\n");
    ZQXDomain* filed = iEngine.FindDomain(Text("example.org"));
    ASSERT_NE(nullptr, filed);
    // FindDomain has put the filed jar into the live table, so GetDomain returns that same object
    // and the load count stays at one.
    EXPECT_EQ(filed, iEngine.GetDomain(Text("example.org")));
    EXPECT_EQ("42", Cookie("example.org", "sid"));
    EXPECT_EQ(1, Loads("example.org"));

    // GetDomain makes a jar even for a host with no file and no cookies, and the save below then
    // writes a file for it.
    ZQXDomain* live = iEngine.GetDomain(Text("live.test"));
    EXPECT_EQ(live, iEngine.FindDomain(Text("live.test")));

    EXPECT_EQ(nullptr, iEngine.FindDomain(Text("nowhere.test")));
    // Asked twice because a first lookup that left an entry behind would be found by the second
    // one.
    EXPECT_EQ(nullptr, iEngine.FindDomain(Text("nowhere.test")));
    EXPECT_EQ(0, iEngine.SaveAllLiveDomain());
    EXPECT_FALSE(fs::exists(Cookies() + "/nowhere_test"));
    EXPECT_TRUE(fs::exists(Cookies() + "/live_test"));
}

TEST_F(ZQXGenEngineDomain, HostsThatShareAFileStayTwoLiveDomains) {
    // Both hosts map to the file a_b, but the live table goes by the host itself, so they are two
    // objects.
    ZQXDomain* dotted = iEngine.GetDomain(Text("a.b"));
    ZQXDomain* coloned = iEngine.GetDomain(Text("a:b"));
    EXPECT_NE(dotted, coloned);
    dotted->SetCookie(Text("k"), Text("dot"), ZQXDate(0), 0);
    iEngine.SaveDomain(dotted);
    coloned->SetCookie(Text("k"), Text("colon"), ZQXDate(0), 0);
    iEngine.SaveDomain(coloned);
    // A save replaces the whole file, so the later one wins: "k=dot" is gone and not merged with
    // "k=colon".
    EXPECT_EQ("k=colon\n", TempDir::Read(Cookies() + "/a_b"));
}

TEST_F(ZQXGenEngineDomain, SaveAllLiveDomainWritesEveryJar) {
    iEngine.GetDomain(Text("one.test"))->SetCookie(Text("a"), Text("1"), ZQXDate(0), 0);
    iEngine.GetDomain(Text("two.test"))->SetCookie(Text("b"), Text("2"), ZQXDate(0), 0);
    EXPECT_EQ(0, iEngine.SaveAllLiveDomain());
    EXPECT_EQ("a=1\n", TempDir::Read(Cookies() + "/one_test"));
    EXPECT_EQ("b=2\n", TempDir::Read(Cookies() + "/two_test"));
}

TEST_F(ZQXGenEngineDomain, ClearDomainCookiesEmptiesAndRewritesTheFile) {
    iDir.Write("save/cookies/shop_test", "cart=3\n");
    EXPECT_EQ(0, iEngine.ClearDomainCookies(Text("shop.test")));
    EXPECT_EQ("(none)", Cookie("shop.test", "cart"));
    EXPECT_EQ("", TempDir::Read(Cookies() + "/shop_test"));
    // The file must stay in place, empty; this check tells an emptied file from a deleted one.
    EXPECT_TRUE(fs::exists(Cookies() + "/shop_test"));
}

TEST_F(ZQXGenEngineDomain, RuntimeCookiesAreEmptyAfterEveryInitEngine) {
    iDir.Write("save/cookies/Runtime", "session=abc\n");
    // SetUp has already started the engine once, so the planted file is met by this second start,
    // which must drop its contents.
    ASSERT_EQ(0, iEngine.Start(iDir.Path()));
    EXPECT_EQ("(none)", Cookie("Runtime", "session"));
    EXPECT_EQ("", TempDir::Read(Cookies() + "/Runtime"));

    // The second half covers a cookie the engine set and saved itself, where both the live jar and
    // the file hold a value before the restart.
    iEngine.GetDomain(Text("Runtime"))->SetCookie(Text("session"), Text("def"), ZQXDate(0), 0);
    iEngine.SaveDomain(iEngine.GetDomain(Text("Runtime")));
    ASSERT_EQ(0, iEngine.Start(iDir.Path()));
    EXPECT_EQ("(none)", Cookie("Runtime", "session"));
    EXPECT_EQ("", TempDir::Read(Cookies() + "/Runtime"));
}

TEST_F(ZQXGenEngineDomain, ClearDomainsDeletesEveryFileAndTheLiveJars) {
    iDir.Write("save/cookies/a_test", "x=1\n");
    iDir.Write("save/cookies/b", "y=2\n");
    iDir.Write("save/cookies/sub/keep", "z\n");
    ZQXDomain* live = iEngine.GetDomain(Text("a.test"));
    // The live value differs from the one on disk: a jar left alive would answer 9 and a file left
    // behind would answer 1, so "(none)" at the end needs both to be gone.
    live->SetCookie(Text("x"), Text("9"), ZQXDate(0), 0);

    EXPECT_EQ(0, iEngine.ClearDomains());
    EXPECT_FALSE(fs::exists(Cookies() + "/a_test"));
    EXPECT_FALSE(fs::exists(Cookies() + "/b"));
    EXPECT_FALSE(fs::exists(Cookies() + "/Runtime"));
    EXPECT_TRUE(fs::exists(Cookies() + "/sub/keep")); // folders are not entered
    EXPECT_EQ("(none)", Cookie("a.test", "x"));
}

// Saved credentials live in these files: only their owner may read them.
TEST_F(ZQXGenEngineDomain, CookiesFolderAndFilesAreOwnerOnly) {
    // The mask leaves just the read, write and execute bits, so a set-id or sticky bit on the
    // folder cannot upset the comparison.
    EXPECT_EQ(fs::perms::owner_all, fs::status(Cookies()).permissions() & fs::perms::all);

    // Even a file another program left readable is restricted on save.
    iDir.Write("save/cookies/Security", "UserId=u\n");
    // Opens the file to everyone (0777), so the owner read and write bits (0600) expected below
    // must come from the save and not from how the file was created.
    fs::permissions(Cookies() + "/Security", fs::perms::all);
    ZQXDomain* security = iEngine.GetDomain(Text("Security"));
    security->SetCookie(Text("Password"), Text("E5E9FA1B"), ZQXDate(0), 1);
    iEngine.SaveDomain(security);
    const auto rw = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(rw, fs::status(Cookies() + "/Security").permissions() & fs::perms::all);
    EXPECT_EQ(rw, fs::status(Cookies() + "/Runtime").permissions() & fs::perms::all);
    // The save keeps the UserId that was loaded from the file beside the new Password, which is
    // written first although it was set later.
    EXPECT_EQ("Password=E5E9FA1B\nUserId=u\n", TempDir::Read(Cookies() + "/Security"));
}

TEST_F(ZQXGenEngineDomain, SaveRefusesALinkPlantedAtTheFileName) {
    const std::string outside = iDir.Write("outside.txt", "untouched");
    fs::create_symlink(outside, Cookies() + "/evil_test");
    ZQXDomain* domain = iEngine.GetDomain(Text("evil.test"));
    domain->SetCookie(Text("k"), Text("v"), ZQXDate(0), 0);
    // The result is 0 even though the link's target is not written, so the proof is the unchanged
    // text of the file outside.
    EXPECT_EQ(0, iEngine.SaveDomain(domain));
    EXPECT_EQ("untouched", TempDir::Read(outside));
}

TEST_F(ZQXGenEngineDomain, UnwritableFileIsSkippedSilently) {
    // A folder of that name makes opening the file for writing fail. The save still returns 0, so
    // a caller cannot learn from the result that nothing was stored.
    fs::create_directory(Cookies() + "/folder_test"); // a folder where the file would go
    ZQXDomain* domain = iEngine.GetDomain(Text("folder.test"));
    domain->SetCookie(Text("k"), Text("v"), ZQXDate(0), 0);
    EXPECT_EQ(0, iEngine.SaveDomain(domain));
    EXPECT_TRUE(fs::is_directory(Cookies() + "/folder_test"));
    // A null domain is accepted too, so callers may pass on a failed lookup unchecked.
    EXPECT_EQ(0, iEngine.SaveDomain(nullptr));
}

TEST_F(ZQXGenEngineDomain, ClearTempKeepsTempDatAndSubFolders) {
    iDir.Write("temp/a.jpg", "1");
    iDir.Write("temp/noext", "2");
    iDir.Write("temp/TEMP.DAT", "3");
    iDir.Write("temp/sub/inner.txt", "4");
    iDir.Write("temp/c:x", "5"); // never read as an absolute path
    EXPECT_EQ(0, iEngine.ClearTemp());
    std::set<std::string> left;
    // A directory is listed in no fixed order, so the names are gathered in a set before they are
    // compared.
    for (const auto& e : fs::directory_iterator(iDir.Path() + "/temp"))
        left.insert(e.path().filename().string());
    EXPECT_EQ((std::set<std::string>{"TEMP.DAT", "sub"}), left);
    EXPECT_TRUE(fs::exists(iDir.Path() + "/temp/sub/inner.txt"));
}

TEST_F(ZQXGenEngineDomain, TempDatKeptInAnyCase) {
    for (const char* name : {"temp.dat", "Temp.Dat", "tEmP.dAt"}) {
        SCOPED_TRACE(name);
        iDir.Write(std::string("temp/") + name, "x");
        // A second file shows that the clearing really ran; without it, a ClearTemp that did
        // nothing would pass.
        iDir.Write("temp/other", "y");
        iEngine.ClearTemp();
        EXPECT_TRUE(fs::exists(iDir.Path() + "/temp/" + name));
        EXPECT_FALSE(fs::exists(iDir.Path() + "/temp/other"));
        // Removed before the next round, since on a file system that ignores case the three
        // spellings are one file.
        fs::remove(iDir.Path() + "/temp/" + name);
    }
}

TEST_F(ZQXGenEngineDomain, CacheCallsPassTheirArgumentThroughThenClearTemp) {
    iDir.Write("temp/old", "x");
    EXPECT_EQ(0, iEngine.ClearCache(Text("http://example.org/*")));
    EXPECT_FALSE(fs::exists(iDir.Path() + "/temp/old"));
    iDir.Write("temp/old", "x");
    EXPECT_EQ(0, iEngine.OptimizeCache(7));
    EXPECT_FALSE(fs::exists(iDir.Path() + "/temp/old"));
    std::vector<std::string> calls;
    // The log also holds the calls made at start, so only entries that begin with these two names
    // are kept. With 0 as its second argument rfind looks at the start of the text alone.
    for (const std::string& c : iFactory.iLog.iCalls)
        if (c.rfind("loader.clearcache", 0) == 0 || c.rfind("loader.shrinkcache", 0) == 0) calls.push_back(c);
    EXPECT_EQ((std::vector<std::string>{"loader.clearcache http://example.org/*", "loader.shrinkcache 7"}),
              calls);
}

TEST_F(ZQXGenEngineDomain, MissingTempFolderIsNoError) {
    // The folder goes after the engine has started, so ClearTemp itself meets the gap and must
    // treat it as nothing to delete.
    fs::remove_all(iDir.Path() + "/temp");
    EXPECT_EQ(0, iEngine.ClearTemp());
}

} // namespace
