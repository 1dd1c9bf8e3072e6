/*
 * Holds the bundle and home folders behind one lock and looks up facts about the installed app and
 * the system. SetFolders has to run first, since the Info.xml lookup and the device id file build
 * their paths from the stored strings.
 */
#include "ZQXBundleInfo.h"

#include <mutex>

#include "PlatformInfo.h"
#include "ZQXShellText.h"
#include "ZQXXML.h"

namespace {

std::mutex gLock;
ZQXString gBundle;
ZQXString gHome;

// Parses the file anew on each call. A failed parse or an absent Info node leaves value as it was
// constructed.
ZQXString InfoAttribute(const char* name) {
    ZQXString value;
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    if (doc->ParseFmTextFile(ZQXBundleInfo::BundlePath() * ZQX_T("Info.xml")) == 0) {
        if (ZQXXMLNode* node = doc->GetRootNode()->FindNode(ZQXString("Info")))
            node->GetAttrib(ZQXString(name), value);
    }
    doc->Release();
    return value;
}

} // namespace

void ZQXBundleInfo::SetFolders(const ZQXString& bundle, const ZQXString& home) {
    std::lock_guard<std::mutex> hold(gLock);
    gBundle = bundle;
    gHome = home;
}

ZQXString ZQXBundleInfo::BundlePath() {
    // The returned copy is made before the lock is released, so SetFolders cannot change the
    // string halfway through.
    std::lock_guard<std::mutex> hold(gLock);
    return gBundle;
}

ZQXString ZQXBundleInfo::HomePath() {
    std::lock_guard<std::mutex> hold(gLock);
    return gHome;
}

ZQXString ZQXBundleInfo::Identifier() {
    return InfoAttribute("CFBundleIdentifier");
}

ZQXString ZQXBundleInfo::Version() {
    return InfoAttribute("CFBundleVersion");
}

ZQXString ZQXBundleInfo::DeviceId() {
    return ZQXFromUtf8(PlatformInfo::InstallId(ZQXToUtf8(HomePath()) + "/.device-id"));
}

ZQXString ZQXBundleInfo::SystemVersion() {
    return ZQXFromUtf8(PlatformInfo::SystemVersion());
}
