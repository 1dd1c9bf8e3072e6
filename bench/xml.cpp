// XML parsing: the engine's reader against expat on the same text, plus
// inputs that would be quadratic or recursive in a naive reader, at several
// sizes, to show that the time grows in proportion to the input.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZQXString.h"
#include "ZQXVector.h"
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
    // No line break after the root: the engine keeps text after the last tag
    // as a node, which expat, reading a document, never reports.
    s += "</catalog>";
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

// The tree peer: expat with callbacks that build a lean tree of their own,
// the same tree the engine's reader builds: UTF-16 names and texts, text
// runs trimmed of blanks at both ends and dropped when nothing is left,
// comments and CDATA sections as nodes, and each element's attributes in one
// block laid out as the engine keeps them (a count, the unit counts of each
// name and value, then their units). Every node and text lives in an arena
// whose blocks the next parse reuses.
class Arena {
public:
    void* Take(size_t bytes) {
        bytes = (bytes + 7) & ~size_t(7);
        if (iUsed + bytes > kBlock) {
            ++iBlock;
            iUsed = 0;
            if (iBlock == iBlocks.size()) iBlocks.emplace_back(new char[kBlock < bytes ? bytes : kBlock]);
        }
        void* p = iBlocks[iBlock].get() + iUsed;
        iUsed += bytes;
        return p;
    }
    unsigned short* Units(const unsigned short* from, size_t n) {
        auto* p = static_cast<unsigned short*>(Take(n * sizeof(unsigned short)));
        std::memcpy(p, from, n * sizeof(unsigned short));
        return p;
    }
    void Reset() {
        iBlock = 0;
        iUsed = 0;
        if (iBlocks.empty()) iBlocks.emplace_back(new char[kBlock]);
    }

private:
    static const size_t kBlock = 1 << 20;
    std::vector<std::unique_ptr<char[]>> iBlocks;
    size_t iBlock = 0, iUsed = 0;
};

struct LeanNode {
    int type; // as ZQXXMLNodeType
    int len;  // units of text
    const unsigned short* text;
    const int32_t* attributes; // the engine's block layout; null without
    LeanNode* child;
    LeanNode* last;
    LeanNode* next;
};

// UTF-8 (as expat hands it over, well-formed) appended as UTF-16 units.
void AppendUtf16(std::vector<unsigned short>& out, const char* s, size_t n) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    for (size_t i = 0; i < n;) {
        const unsigned c = u[i];
        if (c < 0x80) {
            out.push_back(static_cast<unsigned short>(c));
            ++i;
        } else if (c < 0xE0) {
            out.push_back(static_cast<unsigned short>((c & 0x1F) << 6 | (u[i + 1] & 0x3F)));
            i += 2;
        } else if (c < 0xF0) {
            out.push_back(static_cast<unsigned short>((c & 0x0F) << 12 | (u[i + 1] & 0x3F) << 6 | (u[i + 2] & 0x3F)));
            i += 3;
        } else {
            const unsigned cp = ((c & 0x07) << 18 | (u[i + 1] & 0x3F) << 12 | (u[i + 2] & 0x3F) << 6 | (u[i + 3] & 0x3F)) - 0x10000;
            out.push_back(static_cast<unsigned short>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<unsigned short>(0xDC00 + (cp & 0x3FF)));
            i += 4;
        }
    }
}

class LeanBuilder {
public:
    LeanNode* root = nullptr;

    void Start() {
        iArena.Reset();
        iOpen.clear();
        iText.clear();
        root = Node(ZQXXML_ELEMENT, nullptr, 0);
        iOpen.push_back(root);
        bCData = false;
    }

    static void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attrs) {
        auto* b = static_cast<LeanBuilder*>(user);
        b->Flush();
        std::vector<unsigned short>& u = b->iUnits;
        u.clear();
        AppendUtf16(u, name, std::strlen(name));
        LeanNode* n = b->Node(ZQXXML_ELEMENT, u.data(), u.size());
        if (*attrs) {
            std::vector<int32_t>& lens = b->iLens;
            lens.clear();
            u.clear();
            for (; *attrs; ++attrs) {
                const size_t at = u.size();
                AppendUtf16(u, *attrs, std::strlen(*attrs));
                lens.push_back(int32_t(u.size() - at));
            }
            const size_t bytes = sizeof(int32_t) * (1 + lens.size()) + sizeof(unsigned short) * u.size();
            auto* block = static_cast<int32_t*>(b->iArena.Take(bytes));
            block[0] = int32_t(lens.size() / 2);
            std::memcpy(block + 1, lens.data(), sizeof(int32_t) * lens.size());
            std::memcpy(block + 1 + lens.size(), u.data(), sizeof(unsigned short) * u.size());
            n->attributes = block;
        }
        b->iOpen.push_back(n);
    }

    static void XMLCALL OnEnd(void* user, const XML_Char*) {
        auto* b = static_cast<LeanBuilder*>(user);
        b->Flush();
        b->iOpen.pop_back();
    }

    // expat hands a run over in pieces: they gather until the next markup.
    static void XMLCALL OnText(void* user, const XML_Char* s, int len) {
        AppendUtf16(static_cast<LeanBuilder*>(user)->iText, s, size_t(len));
    }

    static void XMLCALL OnComment(void* user, const XML_Char* s) {
        auto* b = static_cast<LeanBuilder*>(user);
        b->Flush();
        std::vector<unsigned short>& u = b->iUnits;
        u.clear();
        AppendUtf16(u, s, std::strlen(s));
        b->Node(ZQXXML_COMMENT, u.data(), u.size());
    }

    static void XMLCALL OnCDataStart(void* user) {
        auto* b = static_cast<LeanBuilder*>(user);
        b->Flush();
        b->bCData = true;
    }

    static void XMLCALL OnCDataEnd(void* user) {
        auto* b = static_cast<LeanBuilder*>(user);
        b->Node(ZQXXML_CDATA, b->iText.data(), b->iText.size());
        b->iText.clear();
        b->bCData = false;
    }

private:
    LeanNode* Node(int type, const unsigned short* text, size_t len) {
        auto* n = static_cast<LeanNode*>(iArena.Take(sizeof(LeanNode)));
        *n = LeanNode{type, int(len), len ? iArena.Units(text, len) : nullptr, nullptr, nullptr, nullptr, nullptr};
        if (!iOpen.empty()) {
            LeanNode* parent = iOpen.back();
            (parent->last ? parent->last->next : parent->child) = n;
            parent->last = n;
        }
        return n;
    }

    // The text gathered since the last markup, trimmed; nothing when blank.
    void Flush() {
        size_t from = 0, to = iText.size();
        while (from < to && zqxXMLIsBlankUnit(iText[from]))
            ++from;
        while (to > from && zqxXMLIsBlankUnit(iText[to - 1]))
            --to;
        if (to > from) Node(ZQXXML_TEXT, iText.data() + from, to - from);
        iText.clear();
    }

    static bool zqxXMLIsBlankUnit(unsigned short u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }

    Arena iArena;
    std::vector<LeanNode*> iOpen;
    std::vector<unsigned short> iText, iUnits;
    std::vector<int32_t> iLens;
    bool bCData = false;
};

bool RunLean(XML_Parser p, LeanBuilder& b, const std::string& text) {
    XML_ParserReset(p, nullptr);
    XML_SetUserData(p, &b);
    XML_SetElementHandler(p, LeanBuilder::OnStart, LeanBuilder::OnEnd);
    XML_SetCharacterDataHandler(p, LeanBuilder::OnText);
    XML_SetCommentHandler(p, LeanBuilder::OnComment);
    XML_SetCdataSectionHandler(p, LeanBuilder::OnCDataStart, LeanBuilder::OnCDataEnd);
    b.Start();
    return XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
}

// What a tree holds, for the check that both sides built the same one:
// nodes by kind, attributes, and the units of every text, name and value.
struct TreeSum {
    int64_t nodes[6] = {};
    int64_t attributes = 0;
    uint64_t units = 0;          // node texts, in order
    uint64_t attributeUnits = 0; // names and values, in any order
    bool operator==(const TreeSum& o) const {
        return std::equal(nodes, nodes + 6, o.nodes) && attributes == o.attributes && units == o.units &&
               attributeUnits == o.attributeUnits;
    }
    void Text(const unsigned short* u, int n) {
        for (int i = 0; i < n; ++i)
            units = units * 31 + u[i];
        units = units * 31 + 0xFFFF;
    }
    void Attribute(const unsigned short* u, int n) {
        uint64_t h = 0;
        for (int i = 0; i < n; ++i)
            h = h * 31 + u[i];
        attributeUnits += h * 31 + 0xFFFF;
    }
};

void Sum(const LeanNode* n, TreeSum& sum) {
    for (; n; n = n->next) {
        ++sum.nodes[n->type];
        sum.Text(n->text, n->len);
        if (const int32_t* a = n->attributes) {
            sum.attributes += a[0];
            const auto* u = reinterpret_cast<const unsigned short*>(a + 1 + 2 * a[0]);
            for (int i = 0; i < 2 * a[0]; ++i) {
                sum.Attribute(u, a[1 + i]);
                u += a[1 + i];
            }
        }
        Sum(n->child, sum);
    }
}

void Sum(ZQXXMLNode* n, TreeSum& sum) {
    for (; n; n = n->GetNextNode()) {
        ++sum.nodes[n->iType];
        sum.Text(*n->sName, n->sName.Len());
        if (ZQXHashEnum* e = n->GetAttribEnum()) {
            for (; e->Key(); e->Next()) {
                ++sum.attributes;
                for (ZQXObject* o : {e->Key(), e->Object()}) {
                    const ZQXString t = o->ToString();
                    sum.Attribute(*t, t.Len());
                }
            }
            e->Close();
        }
        Sum(n->GetChild(), sum);
    }
}

void ParseExpatTree(benchmark::State& state, const std::string& text) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    LeanBuilder b;
    for (auto _ : state) {
        if (!RunLean(p, b, text)) state.SkipWithError("expat rejected the document");
        benchmark::DoNotOptimize(b.root->child);
    }
    XML_ParserFree(p);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

const std::string& Document(int64_t bytes) {
    static std::string cache;
    if (cache.size() < static_cast<size_t>(bytes) || cache.size() > static_cast<size_t>(bytes) * 2) {
        cache = MakeDocument(static_cast<size_t>(bytes));
    }
    return cache;
}

// Once per run: the engine and the lean expat tree hold the same nodes,
// texts and attributes.
bool SameTrees(const std::string& text) {
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    doc->ParseFmText(FromUtf8(text));
    TreeSum engine, peer;
    Sum(doc->GetRootNode()->GetChild(), engine);
    doc->Release();
    XML_Parser p = XML_ParserCreate("UTF-8");
    LeanBuilder b;
    const bool ok = RunLean(p, b, text);
    XML_ParserFree(p);
    Sum(b.root->child, peer);
    return ok && engine == peer && engine.nodes[ZQXXML_TEXT] > 0;
}

void BM_ZqxParse(benchmark::State& state) {
    if (!SameTrees(Document(state.range(0)))) state.SkipWithError("the engine and expat built different trees");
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
