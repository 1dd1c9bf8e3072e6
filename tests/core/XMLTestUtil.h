#pragma once
// A compact text form of an XML tree, to compare whole trees in one line.
//
// Dump form: an element is its name, its attributes sorted by name in
// brackets, and its children in braces: a[k=1]{b,T"x"}. Other nodes are a
// letter and their text: T text, C comment, P processing instruction,
// D CDATA. Units outside printable ASCII appear as \n, \r, \t or \uXXXX.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "XMLTestText.h"
#include "ZQXVector.h"
#include "ZQXXML.h"

// Attributes as (name, value) pairs sorted by name.
inline std::vector<std::pair<std::string, std::string>> Attribs(ZQXXMLNode* n) {
    std::vector<std::pair<std::string, std::string>> out;
    ZQXHashEnum* e = n->GetAttribEnum();
    if (!e) return out;
    for (; e->Key(); e->Next())
        out.emplace_back(U8(e->Key()->ToString()), U8(e->Object()->ToString()));
    e->Close();
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string DumpNode(ZQXXMLNode* n);

inline std::string DumpChildren(ZQXXMLNode* n) {
    std::string out;
    for (ZQXXMLNode* c = n->GetChild(); c; c = c->GetNextNode()) {
        if (!out.empty()) out += ",";
        out += DumpNode(c);
    }
    return out;
}

inline std::string DumpNode(ZQXXMLNode* n) {
    switch (n->iType) {
    case ZQXXML_TEXT:
        return "T\"" + Escaped(n->sName) + "\"";
    case ZQXXML_COMMENT:
        return "C\"" + Escaped(n->sName) + "\"";
    case ZQXXML_PI:
        return "P\"" + Escaped(n->sName) + "\"";
    case ZQXXML_CDATA:
        return "D\"" + Escaped(n->sName) + "\"";
    default:
        break;
    }
    std::string out = Escaped(n->sName);
    const auto attribs = Attribs(n);
    if (!attribs.empty()) {
        out += "[";
        for (size_t i = 0; i < attribs.size(); ++i) {
            if (i) out += ",";
            out += attribs[i].first + "=" + attribs[i].second;
        }
        out += "]";
    }
    if (n->GetChild()) out += "{" + DumpChildren(n) + "}";
    return out;
}

// A parsed document released when the holder goes.
class Doc {
public:
    Doc() : lpDoc(ZQXXMLDocument::Create()) {}
    explicit Doc(const std::string& utf8) : Doc() { lpDoc->ParseFmText(Z(utf8)); }
    ~Doc() { lpDoc->Release(); }
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    ZQXXMLDocument* operator->() const { return lpDoc; }
    ZQXXMLNode* Root() const { return lpDoc->GetRootNode(); }
    std::string Dump() const { return DumpChildren(Root()); }

private:
    ZQXXMLDocument* lpDoc;
};
