// The guide keeps up with the engine: every key a description reader of the
// 3D layer, the game world and the HUD takes (collected from their sources)
// is named in the guide's format pages (a ground's sheet keys where the
// guide names the sheets' array), and the build figures README.md and
// docs/building.md quote are the lines of the one script that measures them.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Named, not anonymous: the docs tests share one translation unit.
namespace doc_keys {

namespace fs = std::filesystem;

const fs::path kRoot = ZQX_SOURCE_DIR;

std::string Read(const fs::path& file) {
    return TempDir::Read(file.string());
}

// The keys the readers of one source file take, each with the file. A key
// ending in "_" or "*" is a family ("border_" for border_r ... border_a,
// "color_d*" for color_dr ... color_da).
void FileKeys(const fs::path& source, std::vector<std::pair<std::string, std::string>>& keys) {
    // The reading calls: the script helpers with a key of ZQXString or text,
    // and the readers' own helpers, which take the key as their text
    // argument.
    static const std::regex kCall(
        R"re((?:zqxGet\w+Property\(\s*cx,\s*\w+,\s*ZQXString\(|zqx\w*(?:Property|DeleteKey)\(\s*cx,\s*\w+,\s*|\b(?:get(?:Int|Fixed|Float|Text|Bool)|Read\w+|TextProperty|ColourKey)\((?:\s*cx,\s*\w+,)?\s*)"([A-Za-z][A-Za-z0-9_]*)")re");
    // Colour readers take the prefix of four keys.
    static const std::regex kColours(R"re(zqx\w*ReadARGB\(\s*cx,\s*\w+,\s*"([A-Za-z][A-Za-z0-9_]*)")re");
    const std::string text = Read(source), file = fs::relative(source, kRoot).string();
    for (std::sregex_iterator it(text.begin(), text.end(), kCall), end; it != end; ++it)
        keys.emplace_back((*it)[1].str(), file);
    for (std::sregex_iterator it(text.begin(), text.end(), kColours), end; it != end; ++it)
        keys.emplace_back((*it)[1].str() + "*", file);
}

// The keys the readers of folder's sources take.
std::vector<std::pair<std::string, std::string>> ReaderKeys(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / folder))
        if (e.path().extension() == ".cpp") FileKeys(e.path(), keys);
    return keys;
}

// Every word a text shows as code (between backticks).
void AddCodeWords(const std::string& text, std::set<std::string>& words) {
    static const std::regex kSpan("`([^`\n]+)`"), kWord("[A-Za-z_][A-Za-z0-9_]*");
    for (std::sregex_iterator s(text.begin(), text.end(), kSpan), end; s != end; ++s) {
        const std::string span = (*s)[1].str();
        for (std::sregex_iterator w(span.begin(), span.end(), kWord); w != end; ++w)
            words.insert(w->str());
    }
}

// Every word the pages show as code.
std::set<std::string> CodeWords(const std::vector<std::string>& pages) {
    std::set<std::string> words;
    for (const std::string& page : pages)
        AddCodeWords(Read(kRoot / "docs" / page), words);
    return words;
}

// The code words of the paragraphs (blocks between blank lines) of page
// that show `name`.
std::set<std::string> ParagraphWords(const std::string& page, const std::string& name) {
    const std::string text = Read(kRoot / "docs" / page), shown = "`" + name + "`";
    std::set<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\n\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(at, end - at);
        if (paragraph.find(shown) != std::string::npos) AddCodeWords(paragraph, words);
        at = end + 2;
    }
    return words;
}

bool Named(const std::set<std::string>& words, std::string key) {
    if (key.back() != '_' && key.back() != '*') return words.count(key) > 0;
    if (key.back() == '*') key.pop_back();
    const auto w = words.lower_bound(key);
    return w != words.end() && w->compare(0, key.size(), key) == 0;
}

// The lines of scripts/measure-build.sh's output a text quotes.
std::vector<std::string> MeasuredLines(const std::string& text) {
    static const std::regex kLine(R"re((configure|tools|full): \d+ s wall, \d+ s CPU, \d+ jobs, build/ [0-9.]+[KMG])re");
    std::vector<std::string> lines;
    for (std::sregex_iterator it(text.begin(), text.end(), kLine), end; it != end; ++it)
        lines.push_back(it->str());
    return lines;
}

TEST(DocKeys, EveryDescriptionKeyIsInTheGuide) {
    const std::set<std::string> words = CodeWords({"3d.md", "formats.md", "script-api.md"});
    int checked = 0;
    for (const char* folder : {"game", "graph3d", "ui"})
        for (const auto& [key, file] : ReaderKeys(folder)) {
            ++checked;
            EXPECT_TRUE(Named(words, key)) << "\"" << key << "\", read in " << file
                                           << ", is in none of docs/3d.md, docs/formats.md, docs/script-api.md";
        }
    // The collection itself works: the readers take hundreds of keys.
    EXPECT_GT(checked, 300);
}

// A ground's sheets are read from the elements of its array, not from the
// ground: the guide names each sheet key where it names the array, so a
// ground written from the guide draws.
TEST(DocKeys, EverySheetKeyIsNamedWithItsGroundsArray) {
    const struct {
        const char* array;
        std::vector<const char*> readers;
    } grounds[] = {
        {"layers", {"game/ZQXLayerGnd.cpp", "game/ZQXSeaGndLayer.cpp"}},
        {"clouds", {"game/ZQXLayerGnd.cpp", "game/ZQXCloudGnd.cpp"}},
    };
    for (const auto& g : grounds) {
        const std::set<std::string> words = ParagraphWords("3d.md", g.array);
        std::vector<std::pair<std::string, std::string>> keys;
        for (const char* reader : g.readers)
            FileKeys(kRoot / reader, keys);
        // The collection works: the sheets take a dozen keys and more.
        EXPECT_GT(keys.size(), 12u) << g.array;
        for (const auto& [key, file] : keys)
            EXPECT_TRUE(Named(words, key))
                << "\"" << key << "\", read in " << file
                << ", is not named in the paragraph of docs/3d.md that names `" << g.array << "`";
    }
}

// The keys a reader takes off its description, listed in its table
// "static const char* const kConsumed[] = {...}".
void TableKeys(const fs::path& source, std::set<std::string>& keys) {
    static const std::regex kTable(R"re(static const char\* const kConsumed\[\]\s*=\s*\{([^}]*)\})re");
    static const std::regex kName(R"re("([A-Za-z][A-Za-z0-9_]*)")re");
    const std::string text = Read(source);
    for (std::sregex_iterator t(text.begin(), text.end(), kTable), end; t != end; ++t) {
        const std::string list = (*t)[1].str();
        for (std::sregex_iterator n(list.begin(), list.end(), kName); n != end; ++n)
            keys.insert((*n)[1].str());
    }
}

// The script names of a class's methods.
void MethodNames(const fs::path& source, std::set<std::string>& names) {
    static const std::regex kMethod(R"re(ZQXJS_(?:FN|CALL|GET)\(\s*"([A-Za-z][A-Za-z0-9_]*)")re");
    const std::string text = Read(source);
    for (std::sregex_iterator m(text.begin(), text.end(), kMethod), end; m != end; ++m)
        names.insert((*m)[1].str());
}

// The clock and the list box are written from their paragraphs: each key
// their readers take and each method of their script class is named in the
// paragraph of docs/script-api.md that names the class (a list box without
// its cell keys draws nothing, a clock without its strip keys shows nothing).
TEST(DocKeys, EveryClockAndListBoxKeyAndMethodIsNamedInItsParagraph) {
    const struct {
        const char* cls;
        const char* reader;
        const char* script;
        std::vector<std::string> more; // keys read by the item it is built on that it cannot do without
        size_t least;
    } items[] = {
        {"ZQXHudTime", "graph3d/ZQX3DHudTimeText.cpp", "graph3d/ZQX3DHudTimeTextJS.cpp",
         {"tex", "tex_u", "tex_v", "tex_w", "tex_h"}, 25},
        {"ZQXHudListBox", "graph3d/ZQX3DHudListBox.cpp", "graph3d/ZQX3DHudListBoxJS.cpp", {}, 40},
    };
    for (const auto& item : items) {
        const std::set<std::string> words = ParagraphWords("script-api.md", item.cls);
        std::set<std::string> names(item.more.begin(), item.more.end());
        std::vector<std::pair<std::string, std::string>> calls;
        FileKeys(kRoot / item.reader, calls);
        for (const auto& call : calls)
            names.insert(call.first);
        TableKeys(kRoot / item.reader, names);
        MethodNames(kRoot / item.script, names);
        // The collection works: a dozen keys and more, and the methods.
        EXPECT_GE(names.size(), item.least) << item.cls;
        for (const std::string& name : names)
            EXPECT_TRUE(Named(words, name)) << "\"" << name << "\" of " << item.cls
                                            << " is not named in the paragraph of docs/script-api.md that names `"
                                            << item.cls << "`";
    }
}

TEST(DocKeys, BuildFiguresAreTheMeasuringScriptsLines) {
    const std::vector<std::string> readme = MeasuredLines(Read(kRoot / "README.md"));
    const std::vector<std::string> building = MeasuredLines(Read(kRoot / "docs/building.md"));
    ASSERT_FALSE(readme.empty()) << "README.md quotes no line of scripts/measure-build.sh";
    for (const std::string& line : readme)
        EXPECT_NE(std::find(building.begin(), building.end(), line), building.end())
            << "README.md quotes \"" << line << "\", docs/building.md does not";
    EXPECT_NE(Read(kRoot / "docs/building.md").find("scripts/measure-build.sh"), std::string::npos);
}

} // namespace doc_keys
