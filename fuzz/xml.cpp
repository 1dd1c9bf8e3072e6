// Feeds arbitrary bytes to the XML reader, then walks and queries the tree.
// Seeds: fuzz/corpus/xml.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZQXVector.h"
#include "ZQXString.h"
#include "ZQXXML.h"

namespace {

// Visits every node without recursion; enumerates attributes and looks up
// each element's name from its parent.
void Walk(ZQXXMLNode* root) {
    std::vector<ZQXXMLNode*> todo(1, root);
    while (!todo.empty()) {
        ZQXXMLNode* n = todo.back();
        todo.pop_back();
        if (ZQXHashEnum* e = n->GetAttribEnum()) {
            for (; e->Key(); e->Next()) {
                ZQXString v;
                n->GetAttrib(e->Key()->ToString(), v);
            }
            e->Close();
        }
        if (n->lpParent) n->lpParent->FindNode(n->sName);
        for (ZQXXMLNode* c = n->GetChild(); c; c = c->GetNextNode())
            todo.push_back(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    ZQXString text;
    text.FromText8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    doc->ParseFmText(text);
    Walk(doc->GetRootNode());
    doc->GetRootNode()->FindNode(text);
    // The same bytes as UTF-16 units, parsed into the same document.
    std::vector<unsigned short> raw(size / 2);
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * 2);
    ZQXString units;
    units.FromText16(raw.data(), static_cast<int>(raw.size()));
    doc->ParseFmText(units);
    Walk(doc->GetRootNode());
    doc->Release();
    return 0;
}
