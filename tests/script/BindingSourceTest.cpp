// Every script class goes through the one binding layer: its row is written
// with the layer's row macros, classes scripts construct and singletons are
// registered by the layer's helpers, and no file keeps a binding macro of
// its own. Read from the product's sources, so that a class written past the
// layer fails here before any page reaches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = ZQX_SOURCE_DIR;

// Folders that hold no product code (tests, tools' fixtures, benches).
const std::set<std::string> kNotProduct = {"tests", "bench", "fuzz", "build", "docs", "scripts", "cmake", ".git"};

struct Source {
    std::string path; // relative to the root
    std::string text;
};

const std::vector<Source>& ProductSources() {
    static const std::vector<Source> sources = [] {
        std::vector<Source> all;
        for (const fs::directory_entry& top : fs::directory_iterator(kRoot)) {
            if (!top.is_directory() || kNotProduct.count(top.path().filename().string())) continue;
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
                const std::string ext = e.path().extension().string();
                if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".mm")) continue;
                std::ifstream in(e.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                all.push_back({fs::relative(e.path(), kRoot).string(), text.str()});
            }
        }
        return all;
    }();
    return sources;
}

// The places (file:line) where pattern matches a line of a product file
// other than the layer's own files.
std::vector<std::string> Uses(const std::regex& pattern, const std::set<std::string>& layer) {
    std::vector<std::string> found;
    for (const Source& s : ProductSources()) {
        if (layer.count(s.path)) continue;
        std::istringstream lines(s.text);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n)
            if (std::regex_search(line, pattern)) found.push_back(s.path + ":" + std::to_string(n) + ": " + line);
    }
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

TEST(BindingSource, TheProductIsFound) {
    // The scan below means nothing over an empty tree.
    EXPECT_GT(ProductSources().size(), 500u);
}

TEST(BindingSource, EveryRowIsWrittenWithTheLayersMacros) {
    const std::vector<std::string> hand =
        Uses(std::regex(R"(\bzqxJSAddBoundClass\s*\()"), {"inc/ZQXJSBinding.h", "js/ZQXJSArgs.cpp"});
    EXPECT_TRUE(hand.empty()) << "rows written by hand:\n" << Joined(hand);
}

TEST(BindingSource, ClassesAreRegisteredByTheLayer) {
    const std::vector<std::string> direct = Uses(std::regex(R"(\bJS_InitClass\s*\()"), {"js/ZQXJSClass.cpp"});
    EXPECT_TRUE(direct.empty()) << "classes registered past the layer:\n" << Joined(direct);
}

TEST(BindingSource, NoFileKeepsABindingMacroOfItsOwn) {
    // A macro that writes rows or natives belongs in a header shared by its
    // family (the layer, the HUD items', the armed units'), not in one file.
    std::vector<std::string> local;
    const std::regex define(R"(^\s*#\s*define\s+\w+)");
    const std::regex binding(R"(\b(JS_FN|JS_FS|zqxJSWith|ZQXJS_\w+)\b)");
    for (const Source& s : ProductSources()) {
        if (fs::path(s.path).extension() != ".cpp") continue;
        std::istringstream lines(s.text);
        std::string line, macro;
        int start = 0;
        for (int n = 1; std::getline(lines, line); ++n) {
            if (macro.empty() && std::regex_search(line, define)) start = n;
            if (start) macro += line + "\n";
            if (start && (line.empty() || line.back() != '\\')) {
                if (std::regex_search(macro, binding)) local.push_back(s.path + ":" + std::to_string(start));
                macro.clear();
                start = 0;
            }
        }
    }
    EXPECT_TRUE(local.empty()) << "file-local binding macros:\n" << Joined(local);
}

TEST(BindingSource, NativesReadArgumentsThroughTheReaders) {
    // Script-facing files (those naming JS::) read a call's arguments with
    // the layer's zqxJSArg* readers only: one rule per kind of value, one
    // answer for a missing one. The layer itself (js/ and its two headers)
    // is where the readers index the arguments.
    std::vector<std::string> direct;
    const std::regex read(R"(\bargs\s*(\[|\.get\s*\())");
    for (const Source& s : ProductSources()) {
        if (s.path.rfind("js/", 0) == 0 || s.path == "inc/ZQXJSConvert.h" || s.path == "inc/ZQXJSBinding.h")
            continue;
        if (s.text.find("JS::") == std::string::npos) continue;
        std::istringstream lines(s.text);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n)
            if (std::regex_search(line, read))
                direct.push_back(s.path + ":" + std::to_string(n) + ": " + line);
    }
    EXPECT_TRUE(direct.empty()) << "arguments read past the readers:\n" << Joined(direct);
}

TEST(BindingSource, RowsTakeTheirArgumentCountFromTheLayer) {
    // A row declaring no arguments is ZQXJS_FN / ZQXJS_FN_ATTRS (the count
    // kept in one place); JS_FN is for the functions that state a count.
    const std::vector<std::string> hand =
        Uses(std::regex(R"(\bJS_FN\s*\([^;]*?,\s*0\s*,\s*[\w| ]+\))"), {"inc/ZQXJSBinding.h"});
    EXPECT_TRUE(hand.empty()) << "rows typing a count of 0:\n" << Joined(hand);
}

TEST(BindingSource, EveryRecordHasARow) {
    // Each record of the layer (`kRecord = ZQXJS_CLASS("Name")`) is named by
    // a row (ZQXJS_BOUND_...) or by its family's shared macro, in any file.
    std::string rows;
    const std::regex row(R"(\b(ZQXJS_BOUND_\w+|\w+_CLASS_FUNCTIONS)\s*\()");
    for (const Source& s : ProductSources()) {
        if (s.path == "inc/ZQXJSBinding.h") continue;
        std::istringstream lines(s.text);
        std::string line;
        while (std::getline(lines, line))
            if (std::regex_search(line, row)) rows += line + "\n";
    }
    std::vector<std::string> missing;
    const std::regex record(R"re((\w+)\s*=\s*ZQXJS_CLASS\(\s*"(\w+)"\s*\))re");
    for (const Source& s : ProductSources()) {
        if (s.path == "inc/ZQXJSBinding.h") continue;
        for (std::sregex_iterator it(s.text.begin(), s.text.end(), record), end; it != end; ++it)
            if (!std::regex_search(rows, std::regex("\\b" + (*it)[1].str() + "\\b")))
                missing.push_back(s.path + ": " + (*it)[2].str());
    }
    EXPECT_TRUE(missing.empty()) << "records without a row:\n" << Joined(missing);
    // The engine's singletons have theirs.
    for (const char* name : {"System", "AdSystem", "Payment", "DWRGlobal"})
        EXPECT_NE(std::string::npos, rows.find(std::string("ZQXJS_BOUND_SINGLETON(") + name + ","))
            << name << " has no row";
}

TEST(BindingSource, EveryClassGoesUnheldOnlyWithAReason) {
    // A class's call holds its native (ZQXRef, an owner hold); one that
    // holds nothing says why with ZQXJS_NO_HOLD, whose reason the compiler
    // asks for. The bare no-hold type stays inside the layer.
    const std::vector<std::string> bare = Uses(std::regex(R"(\bZQXJSNoHold\b)"), {"inc/ZQXJSBinding.h"});
    EXPECT_TRUE(bare.empty()) << "holds spelled without a reason:\n" << Joined(bare);
    // The reasons, for the reader of this test's output.
    const std::vector<std::string> unheld = Uses(std::regex(R"(\bZQXJS_NO_HOLD\s*\()"), {"inc/ZQXJSBinding.h"});
    EXPECT_FALSE(unheld.empty());
    for (const std::string& line : unheld)
        EXPECT_NE(line.find('"'), std::string::npos) << "the reason stands on the line:\n" << line;
}

} // namespace
