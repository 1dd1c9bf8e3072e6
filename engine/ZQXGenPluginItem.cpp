/*
 * Holds one plugin's description beside a library object that the item owns. Both constructors
 * create that object and the destructor releases it, so a list can copy and drop items without two
 * of them releasing the same one. Import fills the description from the plugin's XML file.
 */
#include "ZQXPlugin.h"
#include "ZQXText.h"
#include "ZQXTextKit.h"
#include "ZQXXML.h"

ZQXGenPlugin::GenPluginItem::GenPluginItem() : lpLib(PluginLib::Create()) {}

ZQXGenPlugin::GenPluginItem::GenPluginItem(const GenPluginItem& other)
    : PluginItem(other), lpLib(PluginLib::Create()), sName(other.sName), sDescription(other.sDescription),
      sDll(other.sDll), dwVersion(other.dwVersion), dwFlag(other.dwFlag), dwStatus(other.dwStatus) {}

// Copies the texts and numbers; each item keeps its own library object.
ZQXGenPlugin::GenPluginItem& ZQXGenPlugin::GenPluginItem::operator=(const GenPluginItem& other) {
    sName = other.sName;
    sDescription = other.sDescription;
    sDll = other.sDll;
    dwVersion = other.dwVersion;
    dwFlag = other.dwFlag;
    dwStatus = other.dwStatus;
    return *this;
}

// The library is released without being unloaded.
ZQXGenPlugin::GenPluginItem::~GenPluginItem() {
    if (lpLib) lpLib->Release();
}

// A file that does not parse, or has no Plugin root, changes nothing; the document is released
// either way.
void ZQXGenPlugin::GenPluginItem::Import(const ZQXString& path) {
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    ZQXXMLNode* node =
        doc->ParseFmTextFile(path) == 0 ? doc->GetRootNode()->FindNode(ZQX_T("/Plugin")) : nullptr;
    if (node) {
        // A missing attribute leaves its field as it was.
        ZQXString value;
        if (node->GetAttrib(ZQX_T("Name"), value) == 0) sName = value;
        if (node->GetAttrib(ZQX_T("Dll"), value) == 0) sDll = value;
        if (node->GetAttrib(ZQX_T("Description"), value) == 0) sDescription = value;
        // This is the number Refresh compares, so "12" counts as newer than "9", which a text
        // comparison would reverse.
        if (node->GetAttrib(ZQX_T("Version"), value) == 0) dwVersion = ZQXTextKit::Atou(*value);
        if (node->GetAttrib(ZQX_T("Flag"), value) == 0) dwFlag = ZQXTextKit::Atou(*value);
    }
    doc->Release();
}
