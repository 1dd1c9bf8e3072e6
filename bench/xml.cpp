// XML parsing: the engine's reader against expat on the same text, plus
// inputs that would be quadratic or recursive in a naive reader, at several
// sizes, to show that the time grows in proportion to the input.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZQXString.h"
#include "ZQXXML.h"

namespace {

// A well-formed document of about `bytes` bytes: nested records with
// attributes, text with entities and character references, comments, CDATA.
std::string MakeDocument(size_t bytes) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n";
    for (int i = 0; s.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        s += "  <!-- record " + n + " -->\n";
        s += "  <record id=\"" + n + "\" kind='unit' price=\"" + std::to_string(i % 997) + ".50\">\n";
        s += "    <name>Unit &amp; part " + n + " caf&#xE9; &lt;b&gt;</name>\n";
        s += "    <tags><tag v=\"a\"/><tag v=\"b\"/><tag v=\"c&quot;\"/></tags>\n";
        s += "    <note><![CDATA[free <text> & more]]></note>\n";
        s += "    <desc>Lorem ipsum dolor sit amet, consectetur adipiscing elit \xE2\x82\xAC " + n +
             ".</desc>\n";
        s += "  </record>\n";
    }
    s += "</catalog>\n";
    return s;
}

ZQXString FromUtf8(const std::string& s) {
    ZQXString z;
    z.FromText8(s.data(), static_cast<int>(s.size()));
    return z;
}

// The engine's reader from UTF-8 bytes: decoding into UTF-16 and building
// the tree.
void ParseZqx(benchmark::State& state, const std::string& text) {
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    // One untimed parse first, so that the timed ones reuse heap pages the
    // process already has instead of measuring the first touch of fresh ones.
    doc->ParseFmText(FromUtf8(text));
    for (auto _ : state) {
        doc->ParseFmText(FromUtf8(text));
        benchmark::DoNotOptimize(doc->GetRootNode()->GetChild());
    }
    doc->Release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

struct ExpatCounts {
    long iElements = 0;
    long iAttributes = 0;
    long iTextUnits = 0;
};

void XMLCALL OnStart(void* user, const XML_Char*, const XML_Char** attrs) {
    auto* c = static_cast<ExpatCounts*>(user);
    ++c->iElements;
    for (; *attrs; attrs += 2)
        ++c->iAttributes;
}

void XMLCALL OnEnd(void*, const XML_Char*) {}

// One whole-text parse with the given callbacks; whether expat accepted it.
bool RunExpat(const std::string& text, void* user, XML_StartElementHandler start, XML_EndElementHandler end,
              XML_CharacterDataHandler chars, XML_CommentHandler comment) {
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, user);
    XML_SetElementHandler(p, start, end);
    XML_SetCharacterDataHandler(p, chars);
    if (comment) XML_SetCommentHandler(p, comment);
    const bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
}

void XMLCALL OnText(void* user, const XML_Char*, int len) {
    static_cast<ExpatCounts*>(user)->iTextUnits += len;
}

// expat as a streaming parser with element and text callbacks, building
// nothing (the second line: the parser's own speed).
void ParseExpat(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        ExpatCounts counts;
        if (!RunExpat(text, &counts, OnStart, OnEnd, OnText, nullptr))
            state.SkipWithError("expat rejected the document");
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The tree peer: expat with callbacks that build a plain node tree of their
// own (elements with their attributes, text runs, comments), the work the
// engine's reader does when it builds its document tree.
struct PeerNode {
    int type = 0;     // 0 element, 2 comment, 3 text
    std::string text; // element name, or the comment's or text run's text
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<PeerNode>> children;
};

struct PeerBuilder {
    std::unique_ptr<PeerNode> root = std::make_unique<PeerNode>();
    std::vector<PeerNode*> open{root.get()};
};

PeerNode* AddChild(PeerBuilder* b, int type) {
    b->open.back()->children.push_back(std::make_unique<PeerNode>());
    PeerNode* n = b->open.back()->children.back().get();
    n->type = type;
    return n;
}

void XMLCALL PeerStart(void* user, const XML_Char* name, const XML_Char** attrs) {
    auto* b = static_cast<PeerBuilder*>(user);
    PeerNode* n = AddChild(b, 0);
    n->text = name;
    for (; *attrs; attrs += 2)
        n->attributes.emplace_back(attrs[0], attrs[1]);
    b->open.push_back(n);
}

void XMLCALL PeerEnd(void* user, const XML_Char*) {
    static_cast<PeerBuilder*>(user)->open.pop_back();
}

void XMLCALL PeerText(void* user, const XML_Char* s, int len) {
    auto* b = static_cast<PeerBuilder*>(user);
    auto& siblings = b->open.back()->children;
    // expat hands a run over in pieces: they join into one text node.
    PeerNode* n = !siblings.empty() && siblings.back()->type == 3 ? siblings.back().get() : AddChild(b, 3);
    n->text.append(s, static_cast<size_t>(len));
}

void XMLCALL PeerComment(void* user, const XML_Char* s) {
    AddChild(static_cast<PeerBuilder*>(user), 2)->text = s;
}

void ParseExpatTree(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        PeerBuilder b;
        if (!RunExpat(text, &b, PeerStart, PeerEnd, PeerText, PeerComment))
            state.SkipWithError("expat rejected the document");
        benchmark::DoNotOptimize(b.root->children.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

const std::string& Document(int64_t bytes) {
    static std::string cache;
    if (cache.size() < static_cast<size_t>(bytes) || cache.size() > static_cast<size_t>(bytes) * 2) {
        cache = MakeDocument(static_cast<size_t>(bytes));
    }
    return cache;
}

void BM_ZqxParse(benchmark::State& state) {
    ParseZqx(state, Document(state.range(0)));
}
void BM_ExpatParse(benchmark::State& state) {
    ParseExpat(state, Document(state.range(0)));
}
void BM_ExpatTree(benchmark::State& state) {
    ParseExpatTree(state, Document(state.range(0)));
}
BENCHMARK(BM_ZqxParse)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatTree)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatParse)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

std::string Repeat(const std::string& s, int64_t n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// One text run holding many distinct character references.
void BM_ZqxManyReferences(benchmark::State& state) {
    std::string s = "<a>";
    for (int64_t i = 0; i < state.range(0); ++i)
        s += "&#" + std::to_string(1000 + i % 60000) + ";";
    s += "</a>";
    ParseZqx(state, s);
}
BENCHMARK(BM_ZqxManyReferences)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Deep nesting, and stray closing tags that nest the same way.
void BM_ZqxDeepNesting(benchmark::State& state) {
    ParseZqx(state, Repeat("<a>", state.range(0)) + Repeat("</a>", state.range(0)));
}
BENCHMARK(BM_ZqxDeepNesting)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ZqxStrayClosingTags(benchmark::State& state) {
    ParseZqx(state, Repeat("</a>", state.range(0)));
}
BENCHMARK(BM_ZqxStrayClosingTags)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Many siblings under one element (appending stays constant time).
void BM_ZqxManySiblings(benchmark::State& state) {
    ParseZqx(state, "<a>" + Repeat("<b/>", state.range(0)) + "</a>");
}
BENCHMARK(BM_ZqxManySiblings)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Quoted values standing before their "=", and one quote kind that appears
// only at the end of a long tag.
void BM_ZqxQuotesBeforeEquals(benchmark::State& state) {
    ParseZqx(state, "<a " + Repeat("'v' ", state.range(0)) + "k=\"x\"/>");
}
BENCHMARK(BM_ZqxQuotesBeforeEquals)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Many distinct attributes on one element: every name is looked up in the
// element's 4-bucket attribute table before it is stored.
void BM_ZqxManyAttributes(benchmark::State& state) {
    std::string s = "<a";
    for (int64_t i = 0; i < state.range(0); ++i)
        s += " k" + std::to_string(i) + "=\"v\"";
    ParseZqx(state, s + "/>");
}
BENCHMARK(BM_ZqxManyAttributes)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
