// Packages: entries become resources of their own under the package's
// folder; malformed packages stop at the bad entry and keep what came first.
#include "ResLibRig.h"

#include "ZQXEGLImage.h"
#include "ZQXMemBudget.h"

namespace {

// The library's fixture under this file's own suite name: each file's
// cases are a test of their own.
class ResPackageTest : public ResLibTest {};

TEST_F(ResPackageTest, PackageEntriesBecomeResourcesUnderThePackagesFolder) {
    WriteRes("ui/all.pkg", Package({{"a.png", PngBytes(3, 2)}, {"b.js", "var fromPkg = 'yes';"}}));
    Spy spy;
    ZQXGenResStub* pkg = Load("res://ui/all.pkg", &spy, 1, false);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "load:1");
    EXPECT_EQ(pkg->iState, ZQXResStub::STATE_LOADED);
    EXPECT_EQ(pkg->iResType, ZQXResStub::KIND_DATA);
    ASSERT_NE(pkg->lpRes, nullptr);
    EXPECT_EQ(Text8(pkg->lpRes->ToString()), "res://ui/all.pkg");

    ZQXGenResStub* a = Find("res://ui/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Text8(a->sPackage), "res://ui/all.pkg");
    // A picture entry is decoded off the engine thread.
    ASSERT_TRUE(PumpUntil([&] { return a->iState == ZQXResStub::STATE_LOADED; }));
    auto* image = dynamic_cast<ZQXEGLImage*>(a->lpRes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(Run("fromPkg"), "\"yes\"");
    EXPECT_TRUE(iLog.Has("Reading pkg: res://ui/all.pkg"));
    EXPECT_TRUE(iLog.Has("Pkg sub file: res://ui/a.png"));

    // Entries nobody locks go after 200 updates; a locked one stays.
    ZQXGenResStub* b = Find("res://ui/b.js");
    lib->LockRes(b);
    Frame(200);
    EXPECT_EQ(a->lpRes, nullptr);
    EXPECT_EQ(a->iState, ZQXResStub::STATE_CANCELLED);
    EXPECT_EQ(b->iState, ZQXResStub::STATE_LOADED);

    // Asking for a collected entry fetches its package again.
    Spy again;
    Load("res://ui/a.png", &again, 2);
    ASSERT_TRUE(PumpUntil([&] { return !again.Joined().empty(); }));
    EXPECT_EQ(again.Joined(), "load:2");
    EXPECT_NE(dynamic_cast<ZQXEGLImage*>(a->lpRes), nullptr);
    EXPECT_EQ(iLog.Count("LoadFile, url : res://ui/all.pkg"), 2u);
}

// A package handed in directly, as a package inside a package would be.
void AddPackage(ZQXGenResLib* lib, const char* name, const std::string& bytes) {
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ZQXStream* s = ZQXMemStream::Create(buf, 0);
    lib->AddSubRes(ZQXString(name), s, ZQXString("outer.pkg"));
    s->Close();
}

TEST_F(ResPackageTest, PackageWithoutFolderPutsEntriesAtTheRoot) {
    AddPackage(lib, "all.pkg", Package({{"a.dat", "x"}}));
    EXPECT_NE(Find("/a.dat"), nullptr);
    // A name whose only "/" is its first character takes the root too.
    AddPackage(lib, "/in.pkg", Package({{"b.dat", "y"}}));
    EXPECT_NE(Find("/b.dat"), nullptr);
    AddPackage(lib, "x/y/in.pkg", Package({{"c.dat", "z"}}));
    EXPECT_NE(Find("x/y/c.dat"), nullptr);
}

struct Malformed {
    const char* name;
    std::string bytes;
};

void PrintTo(const Malformed& m, std::ostream* os) {
    *os << m.name;
}

class MalformedPackage : public ResLibTest, public testing::WithParamInterface<Malformed> {};

// Whatever the bad field, the entries before it are kept, the package ends
// loaded as read, and the reason is logged.
TEST_P(MalformedPackage, StopsAtTheBadEntryAndKeepsTheOnesBefore) {
    const std::string good = Le32(5) + "a.dat" + Le32(2) + "ok";
    WriteRes("p/bad.pkg", good + GetParam().bytes);
    Spy spy;
    ZQXGenResStub* pkg = Load("res://p/bad.pkg", &spy, 1, false);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_EQ(spy.Joined(), "load:1");
    EXPECT_EQ(pkg->iState, ZQXResStub::STATE_LOADED);
    ZQXGenResStub* a = Find("res://p/a.dat");
    ASSERT_NE(a, nullptr);
    auto* data = dynamic_cast<ZQXDataBuf*>(a->lpRes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data->lpBuf), size_t(data->iBufSize)), "ok");
    EXPECT_EQ(Find("res://p/b.dat"), nullptr);
    EXPECT_TRUE(iLog.Has("Malformed pkg entry")) << iLog.Joined();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MalformedPackage,
    testing::Values(Malformed{"NameLongerThanTheRest", Le32(1000) + "b.dat"},
                    Malformed{"NegativeNameCount", Le32(-4) + "b.dat"},
                    Malformed{"HugeSize", Le32(5) + "b.dat" + Le32(0x7FFFFFFF) + "zz"},
                    Malformed{"NegativeSize", Le32(5) + "b.dat" + Le32(-1) + "zz"},
                    Malformed{"SizePastTheEnd", Le32(5) + "b.dat" + Le32(3) + "zz"},
                    Malformed{"CutInTheSize", Le32(5) + "b.dat" + std::string("\1\0", 2)},
                    Malformed{"CutAfterTheName", Le32(5) + "b.dat"},
                    Malformed{"NoEndMark", ""}),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

TEST_F(ResPackageTest, PackageInsideItselfStopsAtTheNestingLimit) {
    // An entry named like its package re-reads a smaller window of itself.
    std::string inner = Package({{"x.dat", "1"}});
    for (int i = 0; i < 20; ++i)
        inner = Package({{"self.pkg", inner}});
    WriteRes("self.pkg", inner);
    Spy spy;
    Load("res://self.pkg", &spy, 1, false);
    ASSERT_TRUE(PumpUntil([&] { return !spy.Joined().empty(); }));
    EXPECT_TRUE(iLog.Has("Pkg nested too deeply")) << iLog.Joined();
}

// The library's copy of an entry's bytes (data kept as it lies, a script's
// text) is sized by the package: one past the memory limit fails that
// resource for want of memory, with one line, and the refusal is counted
// (the page that asked is stopped); the entries beside it load. The copy
// was had past the limit, or ended the engine when the allocator refused
// it.
TEST_F(ResPackageTest, AnEntryPastTheMemoryLimitFailsForWantOfMemory) {
    // 40 MiB: past the C allocator's threshold for blocks mapped on their
    // own, so that the copy is a block of its own, counted as it is mapped.
    const std::string big(40 << 20, 'x');
    for (const char* name : {"big.dat", "big.js"}) {
        SCOPED_TRACE(name);
        const std::string pkg = Package({{name, big}, {"small.dat", "y"}});
        ZQXDataBuf buf;
        buf.PackData(pkg.data(), int(pkg.size()));
        ZQXStream* s = ZQXMemStream::Create(buf, 0);
        const int64_t was = ZQXMemBudget::Limit();
        // Held counted from now (the start taken again), with room for
        // small blocks, not for the entry's copy.
        ZQXMemBudget::SetLimit(was);
        ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + (int64_t(12) << 20));
        const unsigned refusals = ZQXMemBudget::Refusals();
        lib->AddSubRes(ZQXString((std::string("p/") + name + ".pkg").c_str()), s, ZQXString("outer.pkg"));
        ZQXMemBudget::SetLimit(was);
        s->Close();
        ZQXGenResStub* entry = Find(std::string("p/") + name);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(ZQXResStub::STATE_FAILED, entry->iState);
        EXPECT_EQ(nullptr, entry->lpRes);
        EXPECT_EQ(1u, iLog.Count(std::string("Resource p/") + name +
                                 " is not loaded for want of memory: its 40960 KiB do not fit the memory limit of "))
            << iLog.Joined();
        EXPECT_LE(refusals + 1, ZQXMemBudget::Refusals());
        ZQXGenResStub* small = Find("p/small.dat");
        ASSERT_NE(nullptr, small);
        EXPECT_EQ(ZQXResStub::STATE_LOADED, small->iState);
    }
}

} // namespace
