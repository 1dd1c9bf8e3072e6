// The argument readers of the binding layer, one row per rule and case:
// what each gives for a missing argument, for values of its rule, and for
// values outside it (logged or not, never an exception left behind).
#include <functional>
#include <string>

#include "ScriptTestContext.h"

namespace {

// The reader under test, run inside a native on its call's arguments.
std::function<std::string(JSContext*, const JS::CallArgs&)>& Reader() {
    // Shared by the test body, which sets it, and Probe, which calls it. The reference returned
    // lets the body assign a new reader for each case.
    static std::function<std::string(JSContext*, const JS::CallArgs&)> reader;
    return reader;
}
// The way back for the reader's text: Probe writes it and the test body compares it after the
// script has run.
std::string& Answer() {
    static std::string answer;
    return answer;
}

// A native is a plain function pointer and cannot capture the case's reader, so it takes the
// reader from Reader() and leaves the text in Answer(). It returns true whatever the reader met,
// so a reader has to clear an exception raised by a conversion itself.
bool Probe(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    Answer() = Reader()(cx, args);
    return true;
}

// On a refusal v is left out of the text, so these cases do not tell whether a refusing reader
// wrote to it.
std::string Hud(bool ok, int v) {
    return ok ? std::to_string(v) : "refused";
}

// One row of the table. The reader's result is turned into text so that readers of integers,
// strings, objects and points share one comparison.
struct ReaderCase {
    const char* name;
    // Pasted between the parentheses of the probe call, so it may be a whole expression. The name
    // bad stands for an object whose conversions throw.
    const char* args; // the probe's argument list, as script
    std::function<std::string(JSContext*, const JS::CallArgs&)> read;
    const char* result;
    // Compared in both directions: an unexpected line fails the case just as a missing one does.
    bool logged; // whether the reader wrote a log line
};

// Halves go up, not away from zero: 2.5 gives 3. NaN and a throwing conversion give 0 with a log
// line, while undefined gives 0 silently.
const auto kInt = [](JSContext* cx, const JS::CallArgs& a) { return std::to_string(zqxJSArgInt(cx, a, 0)); };
// The default of -1 tells a refusal from the 0 that kInt would give. Nothing is converted: '3' and
// 3.5 are both refused and logged.
const auto kExact = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgExactInt(cx, a, 0, -1));
};
// Narrower than an int32: 536870912 (2 to the 29th) is taken, but 2 to the 30th is refused, as are
// negative zero and text.
const auto kScript = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgScriptInt(cx, a, 0, -1));
};
// The result is 16.16 fixed point, so 1.5 gives 1.5 * 65536 = 98304. Values out of range saturate:
// -40000 * 65536 is -2621440000, below the smallest int, and gives -2147483648.
const auto kFixed = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgFixed(cx, a, 0));
};
// Stricter than kFixed: NaN and Infinity are refused and logged here, where kFixed turns them into
// 0 and the largest int.
const auto kHudFixed = [](JSContext* cx, const JS::CallArgs& a) {
    int v = 5;
    const bool ok = zqxJSArgHudFixed(cx, a, 0, v);
    return Hud(ok, v);
};
// Rounds as kInt does, but NaN is refused instead of becoming 0, so the caller can tell it from a
// real zero.
const auto kHudInt = [](JSContext* cx, const JS::CallArgs& a) {
    int v = 5;
    const bool ok = zqxJSArgHudInt(cx, a, 0, v);
    return Hud(ok, v);
};
// The optional readers: the value, or "absent" with out untouched.
const auto kIntIf = [](JSContext* cx, const JS::CallArgs& a) {
    // No case of this reader yields 5, so a v that is no longer 5 after a refusal shows that the
    // reader wrote to it.
    int v = 5;
    return zqxJSArgIntIf(cx, a, 0, v) ? std::to_string(v) : v == 5 ? "absent" : "changed";
};
// NaN and text that is no number count as present here and give 0. A missing, undefined or
// throwing argument is absent.
const auto kFixedIf = [](JSContext* cx, const JS::CallArgs& a) {
    int v = 5;
    return zqxJSArgFixedIf(cx, a, 0, v) ? std::to_string(v) : v == 5 ? "absent" : "changed";
};
// Differs from kFixedIf on NaN and on text that is no number: both are absent, and only the text
// is logged.
const auto kNumberFixedIf = [](JSContext* cx, const JS::CallArgs& a) {
    int v = 5;
    return zqxJSArgNumberFixedIf(cx, a, 0, v) ? std::to_string(v) : v == 5 ? "absent" : "changed";
};
const auto kText = [](JSContext* cx, const JS::CallArgs& a) {
    return ScriptTestContext::Utf8(zqxJSArgText(cx, a, 0));
};
// The reader gets no context, so it cannot convert: the text 'x' is refused, not wrapped in a
// String object. An array passes as an object.
const auto kObject = [](JSContext*, const JS::CallArgs& a) {
    return std::string(zqxJSArgObject(a, 0) ? "object" : "null");
};

// Wraps modulo 2 to the 32nd instead of saturating: -1 gives 4294967295, and 0xFF112233 keeps its
// top bit as 4279312947.
const auto kUint = [](JSContext* cx, const JS::CallArgs& a) { return std::to_string(zqxJSArgUint(cx, a, 0)); };
// Drops the fraction where kInt rounds, so -2.7 gives -2, and saturates beyond the int range: 1e12
// gives 2147483647.
const auto kTruncInt = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgTruncInt(cx, a, 0));
};
// Scales in double precision and then cuts toward zero: 0.1 * 65536 = 6553.6 gives 6553, and
// -1.00001 * 65536, about -65536.66, gives -65536.
const auto kTruncFixed = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgTruncFixed(cx, a, 0));
};
// Having a length is not enough: ({length: 4}) is refused, and without a log line.
const auto kArray = [](JSContext* cx, const JS::CallArgs& a) {
    return std::string(zqxJSArgArray(cx, a, 0) ? "array" : "null");
};

// How many elements of a listed array a native reads.
const auto kListed = [](JSContext* cx, const JS::CallArgs& a) {
    // Rooted because reading elements may collect. The callback counts and returns true to go on,
    // so the count shows the bound: 65536 elements are read whole, while a length of 4e9 is cut to
    // 65536 with a log line.
    JS::RootedObject array(cx, zqxJSArgArray(cx, a, 0));
    uint32_t read = 0;
    if (array) zqxJSEachElement(cx, array, {"list"}, [&](uint32_t, JS::HandleValue) { return ++read, true; });
    return array ? std::to_string(read) : "null";
};

// Cuts toward zero, so 7.9 gives 7 and -2.5 gives -2. NaN gives the default of 3 silently, and
// text that is no number gives it with a log line.
const auto kCount = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgTruncIntOr(cx, a, 0, 3));
};
// The text set beforehand shows whether the reader wrote: the number 12 is not converted, so
// "kept" must remain.
const auto kStringIf = [](JSContext* cx, const JS::CallArgs& a) {
    ZQXString s(ZQX_T("kept"));
    zqxJSArgStringIf(cx, a, 0, s);
    return ScriptTestContext::Utf8(s);
};
// The default is true because a missing argument converted as undefined would be false, so the two
// outcomes can be told apart.
const auto kTruth = [](JSContext*, const JS::CallArgs& a) {
    return std::string(zqxJSArgTruth(a, 0, true) ? "true" : "false");
};
// The rule of kScript with a separate answer for absence: 1.5 is logged and leaves v alone,
// undefined does so silently.
const auto kScriptIf = [](JSContext* cx, const JS::CallArgs& a) {
    int v = 5;
    return zqxJSArgScriptIntIf(cx, a, 0, v) ? std::to_string(v) : v == 5 ? "absent" : "changed";
};
// NaN counts as a present number, so it is returned and not reported as absent. std::to_string
// prints six decimals, hence 0.500000 for '0.5'.
const auto kNumberIf = [](JSContext* cx, const JS::CallArgs& a) {
    double d = 5;
    return zqxJSArgNumberIf(cx, a, 0, d) ? std::to_string(d) : d == 5 ? "absent" : "changed";
};
// Takes real booleans only, so 'yes' is logged and absent. The returned flag, not b, tells a
// passed false from no value.
const auto kBoolIf = [](JSContext* cx, const JS::CallArgs& a) {
    bool b = false;
    return zqxJSArgBoolIf(cx, a, 0, b) ? std::string(b ? "true" : "false") : "absent";
};
// Rounds as kInt does, but NaN gives the default of 4 without a log line.
const auto kIntOr = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgIntOr(cx, a, 0, 4));
};
// The default covers a missing argument, not a bad one: text that is no number comes through as
// NaN, with a log line.
const auto kNumber = [](JSContext* cx, const JS::CallArgs& a) {
    return std::to_string(zqxJSArgNumber(cx, a, 0, 2.0));
};
const auto kFunction = [](JSContext*, const JS::CallArgs& a) {
    return std::string(zqxJSArgFunction(a, 0) ? "function" : "null");
};
// Only undefined reads as no value; null is passed on as it stands.
const auto kValue = [](JSContext*, const JS::CallArgs& a) {
    return std::string(zqxJSArgValue(a, 0).isUndefined() ? "undefined" : "value");
};
// A point read, then written back into its array one 16.16 unit larger:
// the array's text.
const auto kVector = [](JSContext* cx, const JS::CallArgs& a) {
    // The sevens show whether a refused argument changed v. A plain object with keys 0 to 2 is
    // refused, since a point has to be an array.
    ZQXFXVECTOR v{7, 7, 7};
    JS::RootedObject arr(cx);
    if (!zqxJSArgVector(cx, a, 0, v, &arr)) return std::string(v.x == 7 ? "none" : "changed");
    // One unit is 1/65536 = 0.0000152587890625, so 1 comes back as 1.0000152587890625 and -3 as
    // -2.9999847412109375. Showing arr afterwards proves that the caller's own array was written.
    zqxJSSetVector(cx, arr, {v.x + 1, v.y + 1, v.z + 1});
    JS::RootedValue shown(cx, JS::ObjectValue(*arr));
    return ScriptTestContext::Utf8(zqxJSText(cx, shown));
};
// Elements are converted one by one, so [1, 0.5, '2'] gives 65536 32768 131072. An argument that
// is not an array gives three zeros.
const auto kPoint = [](JSContext* cx, const JS::CallArgs& a) {
    const ZQXFXVECTOR p = zqxJSArgPoint(cx, a, 0);
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
};

// The first field also becomes part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores. A new reader needs its lambda above this table and a row
// for each rule it keeps.
const ReaderCase kCases[] = {
    {"IntMissingIsZero", "", kInt, "0", false},
    {"IntUndefinedIsZeroUnlogged", "undefined", kInt, "0", false},
    {"IntRoundsHalfUp", "2.5", kInt, "3", false},
    {"IntConvertsText", "'7'", kInt, "7", false},
    {"IntNaNIsZeroLogged", "NaN", kInt, "0", true},
    {"IntThrowingConversionIsZeroLogged", "bad", kInt, "0", true},
    {"ExactMissingIsTheDefault", "", kExact, "-1", false},
    {"ExactTakesAnInt32", "3", kExact, "3", false},
    {"ExactUndefinedIsTheDefaultUnlogged", "undefined", kExact, "-1", false},
    {"ExactRefusesAFractionLogged", "3.5", kExact, "-1", true},
    {"ExactRefusesTextLogged", "'3'", kExact, "-1", true},
    {"ScriptIntTakesAWholeNumber", "536870912", kScript, "536870912", false},
    {"ScriptIntRefusesThirtyOneBitsLogged", "Math.pow(2, 30)", kScript, "-1", true},
    {"ScriptIntRefusesNegativeZeroLogged", "-0", kScript, "-1", true},
    {"ScriptIntRefusesTextLogged", "'many'", kScript, "-1", true},
    {"ScriptIntUndefinedIsTheDefaultUnlogged", "undefined", kScript, "-1", false},
    {"ScriptIntMissingIsTheDefault", "", kScript, "-1", false},
    {"FixedMissingIsZero", "", kFixed, "0", false},
    {"FixedThroughSinglePrecision", "1.5", kFixed, "98304", false},
    {"FixedConvertsText", "'1.5'", kFixed, "98304", false},
    {"FixedNaNIsZero", "NaN", kFixed, "0", false},
    {"FixedTextThatIsNoNumberIsZeroLogged", "'wide'", kFixed, "0", true},
    {"FixedObjectIsZeroLogged", "({})", kFixed, "0", true},
    // The largest single-precision value below 2^31 stays itself.
    {"FixedKeepsTheLastValueBelowTheTop", "2147483520 / 65536", kFixed, "2147483520", false},
    {"FixedSaturatesAtTheTop", "Infinity", kFixed, "2147483647", false},
    {"FixedSaturatesAtTheBottom", "-40000", kFixed, "-2147483648", false},
    {"FixedThrowingConversionIsZeroLogged", "bad", kFixed, "0", true},
    {"HudFixedMissingIsRefusedUnlogged", "", kHudFixed, "refused", false},
    {"HudFixedUndefinedIsRefusedUnlogged", "undefined", kHudFixed, "refused", false},
    {"HudFixedTextThatIsNoNumberIsRefusedLogged", "'half'", kHudFixed, "refused", true},
    {"HudFixedNaNIsRefusedLogged", "NaN", kHudFixed, "refused", true},
    {"HudFixedInfinityIsRefusedLogged", "Infinity", kHudFixed, "refused", true},
    {"HudFixedTakesAFiniteNumber", "'1.5'", kHudFixed, "98304", false},
    {"HudIntMissingIsRefusedUnlogged", "", kHudInt, "refused", false},
    {"HudIntNaNIsRefusedLogged", "NaN", kHudInt, "refused", true},
    {"HudIntRoundsHalfUp", "2.5", kHudInt, "3", false},
    {"IntIfMissingIsAbsent", "", kIntIf, "absent", false},
    {"IntIfUndefinedIsAbsentUnlogged", "undefined", kIntIf, "absent", false},
    {"IntIfRoundsHalfUp", "-2.5", kIntIf, "-2", false},
    {"IntIfNaNIsAbsentLogged", "'x'", kIntIf, "absent", true},
    {"IntIfThrowingConversionIsAbsentLogged", "bad", kIntIf, "absent", true},
    {"FixedIfMissingIsAbsent", "", kFixedIf, "absent", false},
    {"FixedIfUndefinedIsAbsent", "undefined", kFixedIf, "absent", false},
    {"FixedIfNaNIsZero", "NaN", kFixedIf, "0", false},
    {"FixedIfTextThatIsNoNumberIsZeroLogged", "'fast'", kFixedIf, "0", true},
    {"NumberFixedIfMissingIsAbsent", "", kNumberFixedIf, "absent", false},
    {"NumberFixedIfNaNIsAbsentUnlogged", "NaN", kNumberFixedIf, "absent", false},
    {"NumberFixedIfTextThatIsNoNumberIsAbsentLogged", "'fast'", kNumberFixedIf, "absent", true},
    {"NumberFixedIfConvertsText", "'1.5'", kNumberFixedIf, "98304", false},
    {"FixedIfThroughSinglePrecision", "'1.5'", kFixedIf, "98304", false},
    {"FixedIfSaturates", "-Infinity", kFixedIf, "-2147483648", false},
    {"FixedIfThrowingConversionIsAbsentLogged", "bad", kFixedIf, "absent", true},
    {"TextMissingIsEmpty", "", kText, "", false},
    {"TextConvertsNumbers", "12", kText, "12", false},
    {"ObjectMissingIsNull", "", kObject, "null", false},
    {"ObjectRefusesText", "'x'", kObject, "null", false},
    {"ObjectTakesArrays", "[1]", kObject, "object", false},
    {"UintMissingIsZero", "", kUint, "0", false},
    {"UintTakesColoursAboveTheSignBit", "0xFF112233", kUint, "4279312947", false},
    {"UintWrapsNegatives", "-1", kUint, "4294967295", false},
    {"UintNaNIsZero", "NaN", kUint, "0", false},
    {"UintColourNameIsZeroLogged", "'red'", kUint, "0", true},
    {"UintUndefinedIsZeroUnlogged", "undefined", kUint, "0", false},
    {"UintThrowingConversionIsZeroLogged", "bad", kUint, "0", true},
    {"TruncIntTruncatesTowardZero", "-2.7", kTruncInt, "-2", false},
    {"TruncIntSaturatesAtTheTop", "1e12", kTruncInt, "2147483647", false},
    {"TruncIntMissingIsZero", "", kTruncInt, "0", false},
    {"TruncIntTextIsZeroLogged", "'far'", kTruncInt, "0", true},
    {"TruncFixedInDoublePrecision", "0.1", kTruncFixed, "6553", false},
    {"TruncFixedTruncatesTowardZero", "-1.00001", kTruncFixed, "-65536", false},
    {"TruncFixedSaturatesAtTheBottom", "-40000", kTruncFixed, "-2147483648", false},
    {"TruncFixedNaNIsZero", "NaN", kTruncFixed, "0", false},
    {"TruncFixedTextIsZeroLogged", "'fast'", kTruncFixed, "0", true},
    {"TruncFixedThrowingConversionIsZeroLogged", "bad", kTruncFixed, "0", true},
    {"ArrayTakesArrays", "[1]", kArray, "array", false},
    {"ArrayRefusesPlainObjects", "({length: 4})", kArray, "null", false},
    {"ArrayMissingIsNull", "", kArray, "null", false},
    {"ListedArrayIsReadWhole", "[1, 2, 3]", kListed, "3", false},
    {"ListedArrayAtTheBoundIsReadWhole", "[].concat(new Array(65536))", kListed, "65536", false},
    {"ListedArrayPastTheBoundIsCutWithALine", "(function () { var a = []; a.length = 4e9; return a; })()",
     kListed, "65536", true},
    {"CountTruncatesTowardZero", "7.9", kCount, "7", false},
    {"CountTruncatesNegatives", "-2.5", kCount, "-2", false},
    {"CountNaNIsTheDefault", "NaN", kCount, "3", false},
    {"CountTextIsTheDefaultLogged", "'abc'", kCount, "3", true},
    {"CountUndefinedIsTheDefault", "undefined", kCount, "3", false},
    {"CountMissingIsTheDefault", "", kCount, "3", false},
    {"CountClampsAtTheTop", "1e30", kCount, "2147483647", false},
    {"CountThrowingConversionIsTheDefaultLogged", "bad", kCount, "3", true},
    {"StringIfTakesAString", "'a'", kStringIf, "a", false},
    {"StringIfRefusesNumbers", "12", kStringIf, "kept", false},
    {"StringIfMissingKeepsItsText", "", kStringIf, "kept", false},
    {"TruthConverts", "0", kTruth, "false", false},
    {"TruthOfAnObject", "({})", kTruth, "true", false},
    {"TruthMissingIsTheDefault", "", kTruth, "true", false},
    {"ScriptIntIfTakesAWholeNumber", "12", kScriptIf, "12", false},
    {"ScriptIntIfRefusesAFractionLogged", "1.5", kScriptIf, "absent", true},
    {"ScriptIntIfUndefinedIsAbsentUnlogged", "undefined", kScriptIf, "absent", false},
    {"ScriptIntIfMissingIsAbsent", "", kScriptIf, "absent", false},
    {"NumberIfConvertsText", "'0.5'", kNumberIf, "0.500000", false},
    {"NumberIfMissingIsAbsent", "", kNumberIf, "absent", false},
    {"NumberIfThrowingConversionIsAbsentLogged", "bad", kNumberIf, "absent", true},
    {"NumberIfTextThatIsNoNumberIsNaNLogged", "'fast'", kNumberIf, "nan", true},
    {"NumberIfNaNIsNaNUnlogged", "NaN", kNumberIf, "nan", false},
    {"NumberTextThatIsNoNumberIsNaNLogged", "'fast'", kNumber, "nan", true},
    {"NumberMissingIsTheDefault", "", kNumber, "2.000000", false},
    {"BoolIfTakesABoolean", "false", kBoolIf, "false", false},
    {"BoolIfMissingIsAbsentUnlogged", "", kBoolIf, "absent", false},
    {"BoolIfTextIsAbsentLogged", "'yes'", kBoolIf, "absent", true},
    {"IntOrRoundsHalfUp", "2.5", kIntOr, "3", false},
    {"IntOrMissingIsTheDefault", "", kIntOr, "4", false},
    {"IntOrNaNIsTheDefaultUnlogged", "NaN", kIntOr, "4", false},
    {"IntOrTextIsTheDefaultLogged", "'fast'", kIntOr, "4", true},
    {"IntOrThrowingConversionIsTheDefaultLogged", "bad", kIntOr, "4", true},
    {"FunctionTakesAFunction", "function () {}", kFunction, "function", false},
    {"FunctionRefusesAnObject", "({})", kFunction, "null", false},
    {"ValueMissingIsUndefined", "", kValue, "undefined", false},
    {"ValueAsItStands", "null", kValue, "value", false},
    // A point is an array; written back in single precision.
    {"VectorReadsAndWritesAnArray", "[1, 2.5, -3]", kVector,
     "1.0000152587890625,2.5000152587890625,-2.9999847412109375", false},
    // 1024 + 2^-16 needs 27 bits: single precision gives 1024 back.
    {"VectorWritesInSinglePrecision", "[1024, 0, 0]", kVector, "1024,0.0000152587890625,0.0000152587890625",
     false},
    {"VectorRefusesAPlainObject", "({0: 1, 1: 2, 2: 3})", kVector, "none", false},
    {"VectorMissingIsNone", "", kVector, "none", false},
    {"PointReadsAsFixed", "[1, 0.5, '2']", kPoint, "65536 32768 131072", false},
    {"PointOfNoArrayIsZero", "({0: 1})", kPoint, "0 0 0", false},
};

// Without this generator GoogleTest would number the cases, and a failure would not say which rule
// broke.
std::string CaseName(const ::testing::TestParamInfo<ReaderCase>& info) {
    return info.param.name;
}

// Members are built in order and destroyed in reverse, so the context exists before the log
// capture starts and outlives it. Each case gets a fresh pair, and nothing set by one script
// reaches the next.
class ScriptArgReaders : public ::testing::TestWithParam<ReaderCase> {
protected:
    ScriptTestContext t;
    LogCapture log;
};

TEST_P(ScriptArgReaders, ReadByItsRule) {
    // The first 0 is only the function's declared length; a call still hands over every argument
    // it was given.
    ASSERT_TRUE(JS_DefineFunction(t.cx, t.Global(), "probe", Probe, 0, 0));
    Reader() = GetParam().read;
    // Answer() outlives a case, so it is reset here. If the script stops before the call, this
    // text stays and the comparison fails instead of meeting the answer of an earlier case.
    Answer() = "<not called>";
    // Both methods of bad throw because a conversion to a number tries valueOf first and one to a
    // string tries toString first. Passing bad converts nothing, so the error is raised inside the
    // reader and not in the call expression.
    t.Eval("var bad = {valueOf: function () { throw new Error('no'); }, toString: function () { throw new "
           "Error('no'); }};"
           "probe(" +
           std::string(GetParam().args) + ")");
    EXPECT_EQ(GetParam().result, Answer());
    EXPECT_FALSE(JS_IsExceptionPending(t.cx));
    // Only the presence of a line is compared, not its wording; the captured text is printed when
    // the case fails.
    EXPECT_EQ(GetParam().logged, !log.Lines().empty()) << log.Joined();
}

// The names join into, for example, EveryRule/ScriptArgReaders.ReadByItsRule/IntRoundsHalfUp,
// which can be given to the test filter to run one row.
INSTANTIATE_TEST_SUITE_P(EveryRule, ScriptArgReaders, ::testing::ValuesIn(kCases), CaseName);

} // namespace
