#include "ZQXGenEngine.h"
#include "ZQXText.h"
#include "ZQXVector.h"
#include "ZQXXML.h"

int ZQXGenEngine::LoadConfig() {
    LoadConfigFile(sRootPath * ZQX_T("config.xml"));
    // Read second so that its values replace those of the same names.
    LoadConfigFile(sRootPath * ZQX_T("configex.xml"));
    return 0;
}

// Every attribute of "/ZQX/Property" becomes a property; the attribute's
// string object itself is stored (the table takes its own reference).
void ZQXGenEngine::LoadConfigFile(const ZQXString& path) {
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    if (doc->ParseFmTextFile(path) == 0) {
        ZQXXMLNode* node = doc->GetRootNode()->FindNode(ZQX_T("/ZQX/Property"));
        ZQXHashEnum* e = node ? node->GetAttribEnum() : nullptr;
        for (; e && e->Key(); e->Next()) {
            if (e->Object()) SetProperty(e->Key()->ToString(), e->Object());
        }
        if (e) e->Close();
    }
    doc->Release();
}
