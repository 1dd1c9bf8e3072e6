// XML documents: a root node, the prolog strings, and loading from files.
#include <new>
#include <string>

#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXNestingRuns.h"
#include "ZQXPageMem.h"
#include "ZQXScriptPlace.h"
#include "ZQXStream.h"
#include "ZQXXML.h"
#include "ZQXXMLStore.h"
#include "ZQXXMLText.h"

ZQXXMLDocument::ZQXXMLDocument() : lpRoot(ZQXXMLNode::Create()) {
    lpRoot->sName = "ROOT";
}

ZQXXMLDocument* ZQXXMLDocument::Create() {
    return new ZQXXMLDocument();
}

// The root goes with the document (and with it every node nobody else holds).
ZQXXMLDocument::~ZQXXMLDocument() {
    lpRoot->Release();
    if (lpStore) lpStore->Release();
}

void ZQXXMLDocument::Free() {
    while (ZQXXMLNode* child = lpRoot->GetChild())
        lpRoot->RemoveChild(child);
}

void ZQXXMLDocument::Releasei() {
    delete this;
}

int ZQXXMLDocument::ParseFmText(const ZQXString& text, int mostNodes) {
    // A large text is admitted for one copy of itself first (the prolog
    // rewritten, a tag or a text run decoded), so that a document that
    // cannot fit is refused before any of it is read.
    const int64_t copy = 2 * (int64_t(text.Len()) + 1);
    if (copy >= ZQXPageMem::kLookedBytes && !ZQXMemBudget::Fits(copy)) {
        ZQXMemBudget::Refuse(copy);
        Free();
        return -1;
    }
    const unsigned refusals = ZQXMemBudget::Refusals();
    try {
        ZQXXMLUnits storage;
        ZQXXMLCursor c = zqxXMLPrologUnits(text, storage, sDeclaration, sDocType);
        Free();
        // The old nodes are gone unless a caller still holds one: then they keep
        // the old store and the new tree gets its own.
        if (lpStore && lpStore->Shared()) {
            lpStore->Release();
            lpStore = nullptr;
        }
        if (c.AtEnd()) return 0;
        if (lpStore)
            lpStore->Reset();
        else
            lpStore = new ZQXXMLStore();
        ZQXXMLScratch scratch;
        scratch.lpStore = lpStore;
        scratch.iNodesLeft = mostNodes;
        lpRoot->ParseCursor(c, scratch);
        if (scratch.bRefused) {
            // Not a part of a document: nothing of it.
            Free();
            return -1;
        }
        return scratch.bCut ? 1 : 0;
    } catch (const std::bad_alloc&) {
        // A scratch block refused (ZQXXMLAllocator, counted there), or one of
        // the reader's small lists the allocator could not give: the
        // document is not read.
        if (ZQXMemBudget::Refusals() == refusals) ZQXMemBudget::Refuse(copy);
        Free();
        return -1;
    }
}

int ZQXXMLDocument::ParsePageText(const ZQXString& text, const char* what) {
    const int cut = ParseFmText(text, ZQXNesting::kMostItems);
    // Once for a loop of calls on one line, as the page is stopped at its next look.
    const std::string place = cut < 0 ? ZQXScriptPlace::Suffix("") : std::string();
    if (cut < 0 && ZQXNesting::FirstOfRun("xml memory", place))
        ZQX_DPF(ZQXMemBudget::kLogChannel,
                "%s: a document of %d characters is not read for want of memory: a block of %lld KiB for it does "
                "not fit the memory limit of %lld MiB%s",
                what, text.Len(), static_cast<long long>((ZQXMemBudget::LastRefusedHere() + 1023) >> 10),
                static_cast<long long>(ZQXMemBudget::Limit() >> 20), place.c_str());
    if (cut > 0 && ZQXNesting::FirstLine("xml nodes"))
        ZQX_DPF(ZQXMemBudget::kLogChannel, "%s: the text holds more than %d nodes: the first %d are read%s", what,
                ZQXNesting::kMostItems, ZQXNesting::kMostItems, ZQXScriptPlace::Suffix("").c_str());
    return cut;
}

int ZQXXMLDocument::ParseFmTextFile(const ZQXString& path) {
    ZQXStream* file = ZQXStream::Create(path, 0);
    if (!file) return -1;
    int size = -1;
    if (file->Seek(0, 2) == 0) size = file->Tell();
    char* buffer = size > 0 ? static_cast<char*>(ZQXMem::Alloc(size)) : nullptr;
    if (size < 0 || (size > 0 && !buffer)) {
        file->Close();
        return -1;
    }
    // Only the bytes actually read are decoded: a short read never brings
    // uninitialised memory into the tree.
    int got = 0;
    if (buffer && file->Seek(0, 0) == 0) got = file->Read(buffer, 1, size);
    file->Close();
    ZQXString text;
    text.FromText8(buffer, got);
    ZQXMem::Free(buffer);
    return ParseFmText(text);
}
