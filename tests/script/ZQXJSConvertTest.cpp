#include "AddressSpaceRoom.h"

#include <cmath>
#include <cstdio>

#include "ScriptTestContext.h"
#include "ZQXJSHelper.h"
#include "ZQXMemBudget.h"

namespace {

struct Int32Case {
    double in;
    int ok;
    int out;
};

TEST(ScriptInt32, RoundsHalfUpAndFailsOutsideTheRange) {
    const Int32Case cases[] = {
        {2.5, 0, 3},
        {-2.5, 0, -2},
        {2.4999, 0, 2},
        {-0.5, 0, 0},
        {-0.6, 0, -1},
        {2147483647.0, 0, 2147483647},
        {2147483647.4, 0, 2147483647},
        {2147483647.5, -1, 0},
        {-2147483648.0, 0, -2147483647 - 1},
        {-2147483648.5, 0, -2147483647 - 1},
        {-2147483648.6, -1, 0},
        {NAN, -1, 0},
        {INFINITY, -1, 0},
        {-INFINITY, -1, 0},
    };
    for (const Int32Case& c : cases) {
        int out = 12345;
        EXPECT_EQ(c.ok, zqxJSInt32FromDouble(c.in, out)) << c.in;
        EXPECT_EQ(c.ok == 0 ? c.out : 12345, out) << c.in;
    }
}

TEST(ScriptFixed, NarrowsThroughFloatAndSaturates) {
    const struct {
        double in;
        int out;
    } cases[] = {
        {1.5, 98304},
        {-0.5, -32768},
        {256.99999, 16842752},
        {40000, 2147483647},
        {-40000, -2147483647 - 1},
        {NAN, 0},
        {INFINITY, 2147483647},
        {-INFINITY, -2147483647 - 1},
        {1.0 / 65536, 1},
        {-1.0 / 65536, -1},
        {0.99999 / 65536, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, zqxJSFixedFromDouble(c.in)) << c.in;
}

TEST(ScriptClamp, NaNGivesTheDefaultAndRangeIsClamped) {
    EXPECT_EQ(3, zqxJSClampInt32(NAN, 3));
    EXPECT_EQ(2147483647, zqxJSClampInt32(1e300, 3));
    EXPECT_EQ(-2147483647 - 1, zqxJSClampInt32(-INFINITY, 3));
    EXPECT_EQ(3, zqxJSClampInt32(2.5, 0));
}

TEST(ScriptIntValue, OnlyWholeNumbersOfThirtyOneBits) {
    const struct {
        JS::Value v;
        int is;
    } cases[] = {
        {JS::Int32Value(0), 1},
        {JS::DoubleValue(1073741823.0), 1},
        {JS::DoubleValue(1073741824.0), 0},
        {JS::DoubleValue(-1073741824.0), 1},
        {JS::DoubleValue(-1073741825.0), 0},
        {JS::DoubleValue(3.5), 0},
        {JS::DoubleValue(-0.0), 0},
        {JS::DoubleValue(2147483648.0), 0},
        {JS::UndefinedValue(), 0},
        {JS::BooleanValue(true), 0},
        {JS::DoubleValue(NAN), 0},
    };
    for (const auto& c : cases) {
        int out = -7;
        EXPECT_EQ(c.is, zqxJSIsScriptInt(c.v, out));
    }
}

class ScriptReaders : public ::testing::Test {
protected:
    ScriptTestContext t;
    LogCapture log;
    JS::PersistentRootedObject obj{t.cx};
    void SetUp() override {
        obj = t.EvalObject(
            "{half: 2.5, mhalf: -2.5, word: 'abc', nan: NaN, big: 1e10, n: null, one5: 1.5,"
            " mhalf2: -0.5, two: '2', arr: [1.5, 2.5, 'x'], notarr: {length: 2}, s: 'text',"
            " bad: {toString() { throw new Error('nope'); }, valueOf() { throw new Error('nope'); }}}");
    }
};

TEST_F(ScriptReaders, Int32PropertyCodes) {
    int out = 99;
    EXPECT_EQ(0, zqxGetInt32Property(t.cx, obj, ZQXString("half"), out));
    EXPECT_EQ(3, out);
    EXPECT_EQ(0, zqxGetInt32Property(t.cx, obj, ZQXString("mhalf"), out));
    EXPECT_EQ(-2, out);
    out = 99;
    EXPECT_EQ(-1, zqxGetInt32Property(t.cx, obj, ZQXString("missing"), out));
    EXPECT_EQ(-3, zqxGetInt32Property(t.cx, obj, ZQXString("word"), out));
    EXPECT_EQ(-3, zqxGetInt32Property(t.cx, obj, ZQXString("nan"), out));
    EXPECT_EQ(-3, zqxGetInt32Property(t.cx, obj, ZQXString("big"), out));
    EXPECT_EQ(-3, zqxGetInt32Property(t.cx, obj, ZQXString("bad"), out));
    EXPECT_EQ(99, out);
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
    // Each failed conversion left one line: a warning for each value that is
    // no integer (ignored), an error for the conversion that threw.
    EXPECT_EQ(3u, log.Count("Javascript warning: can't convert ")) << log.Joined();
    EXPECT_EQ(1u, log.Count("Javascript error: Error: nope")) << log.Joined();
    EXPECT_EQ(4u, log.Count("Javascript ")) << log.Joined();
    EXPECT_EQ(1u, log.Count("can't convert abc to an integer"));
}

// Complaints quote a page's value cut short, with its length, and a message
// quoting a megabyte long name stays a short line.
TEST_F(ScriptReaders, ComplaintsQuoteLongValuesCutShort) {
    JS::RootedObject holder(t.cx, t.EvalObject("{long: 'y'.repeat(100000)}"));
    int out = 99;
    EXPECT_EQ(-3, zqxGetInt32Property(t.cx, holder, ZQXString("long"), out));
    JS::RootedValue v(t.cx);
    EXPECT_FALSE(t.Eval(std::string(200000, 'z'), &v)); // "zzz... is not defined"
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("can't convert " + std::string(kZQXJSShownUnits, 'y') +
                            "... (100000 characters) to an integer"),
              std::string::npos)
        << lines[0].substr(0, 300);
    EXPECT_NE(lines[1].find("... ("), std::string::npos) << lines[1].substr(0, 300);
    for (const std::string& line : lines)
        EXPECT_LT(line.size(), 1000u) << line.substr(0, 300);
}

TEST_F(ScriptReaders, FixedFloatAndStringProperties) {
    int out = 99;
    EXPECT_EQ(0, zqxGetFixedProperty(t.cx, obj, ZQXString("one5"), out));
    EXPECT_EQ(98304, out);
    EXPECT_EQ(0, zqxGetFixedProperty(t.cx, obj, ZQXString("mhalf2"), out));
    EXPECT_EQ(-32768, out);
    EXPECT_EQ(0, zqxGetFixedProperty(t.cx, obj, ZQXString("two"), out));
    EXPECT_EQ(131072, out);
    EXPECT_EQ(0, zqxGetFixedProperty(t.cx, obj, ZQXString("n"), out));
    EXPECT_EQ(0, out);
    out = 5;
    EXPECT_EQ(-1, zqxGetFixedProperty(t.cx, obj, ZQXString("missing"), out));
    EXPECT_EQ(5, out);
    EXPECT_EQ(-3, zqxGetFixedProperty(t.cx, obj, ZQXString("bad"), out));
    float f = 0;
    EXPECT_EQ(0, zqxGetFloatProperty(t.cx, obj, ZQXString("one5"), f));
    EXPECT_FLOAT_EQ(1.5f, f);
    ZQXString s;
    EXPECT_EQ(0, zqxGetStringProperty(t.cx, obj, ZQXString("n"), s));
    EXPECT_EQ("null", ScriptTestContext::Utf8(s));
    EXPECT_EQ(0, zqxGetStringProperty(t.cx, obj, ZQXString("half"), s));
    EXPECT_EQ("2.5", ScriptTestContext::Utf8(s));
    EXPECT_EQ(-1, zqxGetStringProperty(t.cx, obj, ZQXString("missing"), s));
    // A to-string conversion that throws gives the empty text.
    EXPECT_EQ(0, zqxGetStringProperty(t.cx, obj, ZQXString("bad"), s));
    EXPECT_EQ("", ScriptTestContext::Utf8(s));
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

TEST_F(ScriptReaders, ReadFailureIsMinusTwo) {
    JS::RootedObject thrower(t.cx, t.EvalObject("{get x() { throw 1; }}"));
    int out = 0;
    EXPECT_EQ(-2, zqxGetInt32Property(t.cx, thrower, ZQXString("x"), out));
    EXPECT_EQ(-2, zqxGetInt32ArrayProperty(t.cx, thrower, ZQXString("x"), 0, out));
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

TEST_F(ScriptReaders, ArrayPropertiesAndItems) {
    int out = 99;
    EXPECT_EQ(0, zqxGetInt32ArrayProperty(t.cx, obj, ZQXString("arr"), 1, out));
    EXPECT_EQ(3, out);
    EXPECT_EQ(0, zqxGetFixedArrayProperty(t.cx, obj, ZQXString("arr"), 0, out));
    EXPECT_EQ(98304, out);
    // A missing or unconvertible element reads as 0.
    EXPECT_EQ(0, zqxGetInt32ArrayProperty(t.cx, obj, ZQXString("arr"), 7, out));
    EXPECT_EQ(0, out);
    out = 99;
    EXPECT_EQ(-1, zqxGetInt32ArrayProperty(t.cx, obj, ZQXString("n"), 0, out));
    EXPECT_EQ(-1, zqxGetInt32ArrayProperty(t.cx, obj, ZQXString("missing"), 0, out));
    EXPECT_EQ(-3, zqxGetInt32ArrayProperty(t.cx, obj, ZQXString("s"), 0, out));
    EXPECT_EQ(-3, zqxGetInt32ArrayProperty(t.cx, obj, ZQXString("notarr"), 0, out));
    EXPECT_EQ(99, out);

    JS::RootedObject arr(t.cx, t.EvalObject("[1.5, 2.5, 'x', -0.5]"));
    EXPECT_EQ(2, zqxGetIntArrayItem(t.cx, arr, 0));
    EXPECT_EQ(0, zqxGetIntArrayItem(t.cx, arr, 2));
    EXPECT_EQ(-32768, zqxGetFixedArrayItem(t.cx, arr, 3));
    EXPECT_EQ("x", ScriptTestContext::Utf8(zqxGetStringArrayItem(t.cx, arr, 2)));
    EXPECT_EQ("undefined", ScriptTestContext::Utf8(zqxGetStringArrayItem(t.cx, arr, 9)));
    int items[4] = {7, 7, 7, 7};
    EXPECT_EQ(0, zqxGetIntArrayItems(t.cx, arr, 1, 2, items));
    EXPECT_EQ(3, items[0]);
    EXPECT_EQ(0, items[1]);
    EXPECT_EQ(7, items[2]);
    EXPECT_EQ(0, zqxGetFixedArrayItems(t.cx, arr, 0, 0, items + 3));
    EXPECT_EQ(7, items[3]);
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
}

TEST(ScriptText, RoundTripsUnitsAndConvertsOtherValues) {
    ScriptTestContext t;
    const unsigned short units[] = {'a', 0xE9, 0x2028, 0xD83D, 0xDE00, 0};
    ZQXString text(units);
    JS::RootedValue v(t.cx, JS::StringValue(zqxJSNewString(t.cx, text)));
    ZQXString back;
    EXPECT_EQ(0, zqxJSVAL2String(t.cx, v, back));
    EXPECT_TRUE(back == text);
    v = t.Eval("({toString() { return 'obj'; }})");
    EXPECT_EQ("obj", t.Text(v));
    v.setUndefined();
    EXPECT_EQ("undefined", t.Text(v));
    v.setDouble(1e21);
    EXPECT_EQ("1e+21", t.Text(v));
}

// A page's text whose copy would pass the memory limit is read as the empty
// text with one line, and counted as a refusal so that the page is stopped
// as for any other block refused for want of memory (it was only logged).
TEST(ScriptText, ACopyPastTheMemoryLimitIsRefusedAndCounted) {
    ScriptTestContext t;
    const int units = 20 << 20;
    JS::RootedValue v(t.cx, t.Eval("'x'.repeat(" + std::to_string(units) + ")"));
    const int64_t was = ZQXMemBudget::Limit();
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + (int64_t(16) << 20)); // not the copy's 40 MiB
    LogCapture log;
    const unsigned refusals = ZQXMemBudget::Refusals();
    ZQXString out(ZQX_T("old"));
    EXPECT_EQ(0, zqxJSVAL2String(t.cx, v, out));
    const unsigned counted = ZQXMemBudget::Refusals() - refusals;
    ZQXMemBudget::SetLimit(was);
    EXPECT_EQ(0, out.Len());
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
    EXPECT_EQ(1u, counted);
    EXPECT_EQ(1u, log.Count("A text of " + std::to_string(units) + " characters (at most " +
                            std::to_string(kZQXJSMostTextUnits) +
                            " are read): its copy would take the process past the memory limit"))
        << log.Joined();
}

// A page's text whose copy the allocator itself cannot give (the budget let
// it through) is refused with the text's one line, and no script exception
// besides: the budget stops the page once, with its own line. The refusal
// threw "out of memory" too, reported as an uncaught exception before the
// budget's line. Run in a process of its own: blocks other tests freed
// would be had again under the address space limit that makes the
// allocator refuse.
int CopyUnderAnAddressSpaceLimit() {
    ScriptTestContext t;
    JS::RootedValue v(t.cx, t.Eval("'x'.repeat(" + std::to_string(kZQXJSMostTextUnits) + ")"));
    ZQXMemBudget::SetLimit(INT64_MAX); // only the allocator refuses
    LogCapture log;
    ZQXString out(ZQX_T("old"));
    int rc;
    {
        // Room for small blocks, not for the copy's 64 MiB.
        AddressSpaceRoom room(size_t(16) << 20);
        if (!room.Held()) return 10;
        rc = zqxJSVAL2String(t.cx, v, out);
    }
    if (rc != 0 || out.Len() != 0) return 1;
    if (JS_IsExceptionPending(t.cx)) return 2;
    const std::string line =
        "A text of " + std::to_string(kZQXJSMostTextUnits) + " characters is not built for want of memory";
    if (log.Count(line) != 1 || log.Size() != 1) {
        std::fprintf(stderr, "%s\n", log.Joined().c_str());
        return 3;
    }
    return 0;
}

TEST(ScriptText, ACopyTheAllocatorRefusesIsOneLineAndNoException) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not live under an address space limit";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the binary run anew for this test alone
    EXPECT_EXIT(std::_Exit(CopyUnderAnAddressSpaceLimit()), ::testing::ExitedWithCode(0), "");
}

} // namespace
