#include "PlatformInfo.h"
#include "ZQXAppiPhone.h"
#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXEngineiPhone.h"
#include "ZQXOSKit.h"
#include "ZQXShellText.h"
#include "ZQXStream.h"
#include "ZQXVector.h"
#include "ZQXXML.h"

namespace {

bool IsFolder(const ZQXString& path) {
    return PlatformInfo::IsFolder(ZQXToUtf8(path));
}

bool Exists(const ZQXString& path) {
    ZQXStream* s = ZQXStream::Create(path, 0);
    if (s) s->Close();
    return s != nullptr || IsFolder(path);
}

// The version mark names a file in the documents folder: a mark that could
// name another folder is not used.
bool UsableMark(const ZQXString& mark) {
    return mark.Len() > 0 && mark.IndexOf(ZQX_T("/")) < 0 && mark.IndexOf(ZQX_T("@")) < 0 &&
           mark != ZQX_T(".") && mark != ZQX_T("..");
}

// Every entry below folder, as paths relative to it, parents before their
// contents.
void Walk(const ZQXString& root, const ZQXString& rel, ZQXStrings& out) {
    ZQXString folder = rel.Len() ? root + ZQX_T("/") + rel : root;
    ZQXFindFile* find = ZQXOSKit::FindFirst(folder + ZQX_T("/*"), 3);
    if (!find) return;
    ZQXStrings names;
    do {
        ZQXString name = find->Name();
        if (name != ZQX_T(".") && name != ZQX_T("..")) names.AddItem(name);
    } while (find->FindNext() == 0);
    find->Close();
    for (int i = 0; i < names.Num(); ++i) {
        ZQXString entry = rel.Len() ? rel + ZQX_T("/") + names[i] : names[i];
        out.AddItem(entry);
        if (IsFolder(root + ZQX_T("/") + entry)) Walk(root, entry, out);
    }
}

ZQXString ReadMark(const ZQXString& configPath) {
    ZQXString mark;
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    if (doc->ParseFmTextFile(configPath) == 0) {
        if (ZQXXMLNode* node = doc->GetRootNode()->FindNode(ZQXString("/ZQX/Property")))
            node->GetAttrib(ZQXString("dktmark"), mark);
    }
    doc->Release();
    return mark;
}

} // namespace

int ZQXAppiPhone::CopyCache() {
    ZQXString mark = ReadMark(sRootPath * ZQX_T("config.xml"));
    ZQXString marker =
        UsableMark(mark) ? ZQXString("/Documents/") + mark + ZQX_T(".ver") : ZQXString("/Documents/3688.ver");
    ZQXStream* seen = ZQXStream::Create(sAppPath + marker, 0);
    if (seen) {
        seen->Close();
        return 0; // this version's data was copied before
    }

    ZQXString cacheFrom = sRootPath + ZQX_T("/cache");
    ZQXString cacheTo = sAppPath + ZQX_T("/Documents/cache");
    if (IsFolder(cacheFrom)) {
        ZQXOSKit::DeleteFile(cacheTo);
        ZQXOSKit::CopyFile(cacheFrom, cacheTo, 0);
    }

    ZQXString cookiesFrom = sRootPath + ZQX_T("/save/cookies");
    ZQXString save = sAppPath + ZQX_T("/Documents/save");
    ZQXString cookiesTo = save + ZQX_T("/cookies");
    ZQXOSKit::MkDir(save);
    ZQXOSKit::MkDir(cookiesTo);
    ZQXStrings entries;
    Walk(cookiesFrom, ZQXString(), entries);
    for (int i = 0; i < entries.Num(); ++i) {
        ZQXString from = cookiesFrom + ZQX_T("/") + entries[i];
        ZQXString to = cookiesTo + ZQX_T("/") + entries[i];
        // Files are replaced one by one; a folder already there stays, and
        // files only in the documents folder survive.
        if (Exists(to) && !IsFolder(to)) ZQXOSKit::DeleteFile(to);
        ZQXOSKit::CopyFile(from, to, 0);
    }

    ZQXStream* written = ZQXStream::Create(sAppPath + marker, 1);
    if (written) written->Close();
    return 1;
}

void ZQXAppiPhone::Set1stCookies() {
    ZQXEngineiPhone* engine = Engine();
    if (!engine) return;
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    if (doc->ParseFmTextFile(sRootPath * ZQX_T("config.xml")) != 0) {
        doc->Release();
        return;
    }
    ZQXDate expiry;
    expiry.SetTimer(0); // never expires
    ZQXXMLNode* cookies = doc->GetRootNode()->FindNode(ZQXString("/ZQX/Cookies"));
    for (ZQXXMLNode* child = cookies ? cookies->GetChild() : nullptr; child; child = child->GetNextNode()) {
        if (child->iType != ZQXXML_ELEMENT) continue;
        ZQXDomain* domain = engine->GetDomain(child->sName);
        if (!domain) continue;
        ZQXHashEnum* e = child->GetAttribEnum();
        for (; e && e->Key(); e->Next())
            if (e->Object()) domain->SetCookie(e->Key()->ToString(), e->Object()->ToString(), expiry, 0);
        if (e) e->Close();
        engine->SaveDomain(domain);
    }
    doc->Release();
}
