#include "PlatformInfo.h"
#include "ZQXAppiPhone.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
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

bool IsLink(const ZQXString& path) {
    return PlatformInfo::IsLink(ZQXToUtf8(path));
}

// Every entry below folder, as paths relative to it, parents before their
// contents. Links are left out (logged): the bundle cannot make the walk
// loop through a folder that links back to itself, nor reach outside.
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
        if (IsLink(root + ZQX_T("/") + entry)) {
            ZQX_DPF(2, "First start: link %s not copied", entry);
            continue;
        }
        out.AddItem(entry);
        if (IsFolder(root + ZQX_T("/") + entry)) Walk(root, entry, out);
    }
}

// Copies the folders and files below from into to, one by one: files are
// replaced, a folder already there stays, and entries only in to survive.
void CopyTree(const ZQXString& from, const ZQXString& to) {
    ZQXStrings entries;
    Walk(from, ZQXString(), entries);
    for (int i = 0; i < entries.Num(); ++i) {
        ZQXString src = from + ZQX_T("/") + entries[i];
        ZQXString dst = to + ZQX_T("/") + entries[i];
        if (IsFolder(src)) {
            ZQXOSKit::MkDir(dst);
            continue;
        }
        if (Exists(dst) && !IsFolder(dst)) ZQXOSKit::DeleteFile(dst);
        ZQXOSKit::CopyFile(src, dst, 0);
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
    // The marker is made first under a passing name and put in place after
    // the copy: when it cannot be written, the cache is left as it is rather
    // than replaced at every start.
    const ZQXString pending = sAppPath + marker + ZQX_T(".new");
    ZQXStream* probe = ZQXStream::Create(pending, 1);
    if (!probe) {
        ZQX_DPF(2, "First start: version marker %s cannot be written: the cache is kept", marker);
        return 0;
    }
    probe->Close();

    ZQXString cacheFrom = sRootPath + ZQX_T("/cache");
    ZQXString cacheTo = sAppPath + ZQX_T("/Documents/cache");
    if (IsFolder(cacheFrom)) {
        ZQXOSKit::DeleteFile(cacheTo);
        ZQXOSKit::MkDir(cacheTo);
        CopyTree(cacheFrom, cacheTo);
    }

    ZQXString cookiesFrom = sRootPath + ZQX_T("/save/cookies");
    ZQXString save = sAppPath + ZQX_T("/Documents/save");
    ZQXString cookiesTo = save + ZQX_T("/cookies");
    ZQXOSKit::MkDir(save);
    ZQXOSKit::MkDir(cookiesTo);
    CopyTree(cookiesFrom, cookiesTo);

    ZQXOSKit::MoveFile(pending, sAppPath + marker);
    if (!Exists(sAppPath + marker)) {
        ZQXOSKit::DeleteFile(pending);
        ZQX_DPF(2, "First start: version marker %s not put in place", marker);
    }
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
