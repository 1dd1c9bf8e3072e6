// Every link of the README and of docs/ leads somewhere: a relative link
// names a file or folder of the project, and a link's #anchor names a
// heading of the Markdown file it points into. Web addresses are left alone
// (the tests run offline).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Broken() compares link targets with this path as text, so it and the paths built from it have to
// share one spelling.
const fs::path kRoot = ZQX_SOURCE_DIR;

// Binary mode keeps the bytes as stored. A file that can't be opened reads as empty text, which
// has no links and no anchors.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Link {
    int line;
    std::string target;
};

// The text of a line with its code spans blanked, so `[a](b)` in code is
// not taken for a link.
std::string WithoutCodeSpans(const std::string& line) {
    // Works on a copy of the same length: spans become spaces instead of being cut out, so the
    // text around them doesn't close up into a false link.
    std::string out = line;
    for (size_t at = 0; (at = out.find('`', at)) != std::string::npos;) {
        const size_t after = out.find_first_not_of('`', at);
        if (after == std::string::npos) break;
        // A span ends at the next run of as many backticks as opened it. For "`a` b" the run
        // starts at 0, ticks is 1 and end is 2, so positions 0 to 2 turn blank and the search goes
        // on at 3.
        const size_t ticks = after - at;
        const size_t end = out.find(std::string(ticks, '`'), at + ticks);
        // A run that nothing closes opens no span, so the rest of the line stays as it is.
        if (end == std::string::npos) break;
        for (size_t i = at; i < end + ticks; ++i) out[i] = ' ';
        at = end + ticks;
    }
    return out;
}

// Up to three leading spaces still make a fence; four would be indented code. Text may follow the
// backticks, as in a fence that names its language.
bool IsFence(const std::string& line) {
    const size_t lead = line.find_first_not_of(' ');
    return lead != std::string::npos && lead < 4 && line.compare(lead, 3, "```") == 0;
}

// Indentation opens code only after a blank line, because directly below text it continues the
// paragraph. rfind(x, 0) == 0 is a prefix test.
bool IsIndentedCode(const std::string& line, bool afterBlank) {
    return afterBlank && (line.rfind("    ", 0) == 0 || line.rfind("\t", 0) == 0);
}

// The inline links of a Markdown text, outside code blocks and code spans.
// A link may not span lines here; none of ours does.
std::vector<Link> Links(const std::string& text) {
    std::vector<Link> links;
    std::istringstream in(text);
    // prevBlank starts true so that an indented first line can open a code block.
    bool fenced = false, inCode = false, prevBlank = true, inList = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (IsFence(line)) {
            // The fence line flips the state and is itself skipped, whether it opens or closes.
            fenced = !fenced;
            continue;
        }
        const bool blank = line.find_first_not_of(" \t") == std::string::npos;
        if (fenced) continue;
        // Indented lines continue a list item rather than open code.
        if (!blank && line[0] != ' ') inList = line.rfind("- ", 0) == 0 || std::isdigit(static_cast<unsigned char>(line[0]));
        // A blank line neither opens nor ends indented code; the first non-blank line without four
        // spaces ends it. After "Text", a blank line and "    [x](x.md)", inCode turns true, lasts
        // over the next blank line and falls at "then [w](w.md)".
        inCode = blank ? inCode : (inCode ? line.rfind("    ", 0) == 0 : IsIndentedCode(line, prevBlank) && !inList);
        prevBlank = blank;
        if (inCode) continue;
        const std::string plain = WithoutCodeSpans(line);
        for (size_t at = 0; (at = plain.find("](", at)) != std::string::npos; at += 2) {
            const size_t end = plain.find(')', at + 2);
            if (end == std::string::npos) break;
            // The target is what stands between "](" and the next ")". In "See [a](a.md)" at is 6
            // and end is 12, so four characters from 8 on give "a.md".
            links.push_back({number, plain.substr(at + 2, end - at - 2)});
        }
    }
    return links;
}

// A heading's anchor as the Markdown renderers of code hosts make it:
// lower case, punctuation dropped, spaces turned into hyphens.
std::string Slug(const std::string& heading) {
    std::string slug;
    for (const char c : heading) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up belong to UTF-8 sequences and are kept, so headings with accented
        // letters keep them. The unsigned copy matters because isalnum and tolower are undefined
        // for negative values.
        if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80)
            slug += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            slug += '-';
    }
    return slug;
}

// The anchors a Markdown text offers; a repeated heading gets -1, -2 ...
std::set<std::string> Anchors(const std::string& text) {
    std::set<std::string> anchors;
    std::istringstream in(text);
    bool fenced = false;
    for (std::string line; std::getline(in, line);) {
        // No separate skip is needed for the closing fence: it starts with a backtick or a space,
        // so the next test drops it.
        if (IsFence(line)) fenced = !fenced;
        if (fenced || line.empty() || line[0] != '#') continue;
        const size_t start = line.find_first_not_of('#');
        // start equals the number of leading # signs, so one to six of them followed by a space
        // make a heading. "#nospace" fails because line[1] is 'n'.
        if (start == std::string::npos || start > 6 || line[start] != ' ') continue;
        std::string title = line.substr(start + 1);
        while (!title.empty() && (title.back() == '#' || title.back() == ' ')) title.pop_back();
        const std::string slug = Slug(title);
        std::string unique = slug;
        // For a second "Set-up" the plain slug is taken, so n = 1 gives "set-up-1", which is free
        // and ends the loop. A third one would get "set-up-2".
        for (int n = 1; anchors.count(unique); ++n) unique = slug + "-" + std::to_string(n);
        anchors.insert(unique);
    }
    return anchors;
}

// Why a link of `from` does not resolve, or "" when it does.
std::string Broken(const fs::path& from, const std::string& target) {
    if (target.empty()) return "empty link";
    if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) return "";
    const size_t hash = target.find('#');
    // Without a # the hash is npos and substr takes the whole target.
    const std::string file = target.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? "" : target.substr(hash + 1);
    if (!file.empty() && file[0] == '/') return "absolute path";
    // A bare "#set-up" has no file part and points into the file that holds the link. Other
    // targets are relative to that file's folder, not to the project root.
    const fs::path to = file.empty() ? from : (from.parent_path() / file).lexically_normal();
    const std::string rel = to.lexically_relative(kRoot).generic_string();
    // Tested before the disk is asked, so "../outside.md" gets this reason whether or not such a
    // file exists.
    if (rel.empty() || rel.rfind("..", 0) == 0) return "leads out of the project";
    if (!fs::exists(to)) return "no such file " + rel;
    if (hash == std::string::npos) return "";
    // Anchors() only understands Markdown headings, so an anchor into another kind of file can't
    // be checked and counts as broken.
    if (to.extension() != ".md") return "an anchor into a file that is not Markdown";
    if (!Anchors(Read(to)).count(anchor)) return "no heading #" + anchor + " in " + rel;
    return "";
}

std::vector<fs::path> MarkdownFiles() {
    std::vector<fs::path> files{kRoot / "README.md"};
    // A missing docs folder makes the iterator throw, which fails the test instead of passing with
    // fewer files.
    for (const auto& e : fs::recursive_directory_iterator(kRoot / "docs"))
        if (e.is_regular_file() && e.path().extension() == ".md") files.push_back(e.path());
    return files;
}

} // namespace

TEST(DocLinks, ReaderFindsLinksOutsideCodeOnly) {
    const struct {
        const char* text;
        std::vector<std::string> targets;
    } cases[] = {
        {"See [a](a.md) and [b](b.md#c).\n", {"a.md", "b.md#c"}},
        {"Code `[x](x.md)` is no link, [y](y.md) is.\n", {"y.md"}},
        {"```\n[x](x.md)\n```\n[z](z.md)\n", {"z.md"}},
        {"Text\n\n    [x](x.md)   # an indented code block\n\nthen [w](w.md)\n", {"w.md"}},
        {"- item with\n\n  a second paragraph and [v](v.md)\n", {"v.md"}},
        {"| cell | [t](t.md) |\n", {"t.md"}},
        {"[web](https://example.org/a) stays a link\n", {"https://example.org/a"}},
        {"no link [here] (x) or here\n", {}},
        {"ends in a fence ```", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const Link& l : Links(c.text)) got.push_back(l.target);
        EXPECT_EQ(got, c.targets) << c.text;
    }
}

// The single "Set-up" case shows that the number is added only when a heading repeats.
TEST(DocLinks, AnchorsFollowTheHeadingRules) {
    const struct {
        const char* text;
        const char* anchor;
        bool present;
    } cases[] = {
        {"## Two-player demo on one machine\n", "two-player-demo-on-one-machine", true},
        {"# Typing, dialogs and navigation\n", "typing-dialogs-and-navigation", true},
        {"## The `zqx` command line\n", "the-zqx-command-line", true},
        {"## Set-up\n## Set-up\n", "set-up-1", true},
        {"## Set-up\n", "set-up-1", false},
        {"```\n# not a heading\n```\n", "not-a-heading", false},
        {"#nospace\n", "nospace", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Anchors(c.text).count(c.anchor) == 1, c.present) << c.text;
}

// These cases use the project's real files: renaming docs/building.md, or the "Set-up" heading
// there or in the README, fails this test too.
TEST(DocLinks, BrokenTargetsAreNamed) {
    const fs::path readme = kRoot / "README.md";
    const struct {
        const char* target;
        const char* reason;
    } cases[] = {
        {"docs/README.md", ""},
        {"docs/building.md#set-up", ""},
        {"#set-up", ""},
        {"docs/", ""},
        {"docs/missing.md", "no such file docs/missing.md"},
        {"docs/building.md#nowhere", "no heading #nowhere in docs/building.md"},
        {"../outside.md", "leads out of the project"},
        {"/etc/passwd", "absolute path"},
        {"", "empty link"},
    };
    for (const auto& c : cases) EXPECT_EQ(Broken(readme, c.target), c.reason) << c.target;
}

TEST(DocLinks, EveryLinkOfTheReadmeAndTheDocsResolves) {
    // Counts links so that the test can't pass just because the reader found none.
    int checked = 0;
    for (const fs::path& file : MarkdownFiles()) {
        for (const Link& link : Links(Read(file))) {
            ++checked;
            // EXPECT goes on after a failure, so one run lists all the broken links.
            EXPECT_EQ(Broken(file, link.target), "")
                << file.lexically_relative(kRoot).generic_string() << ":" << link.line << ": " << link.target;
        }
    }
    // The README's table of documents alone holds eight.
    EXPECT_GT(checked, 20);
}
