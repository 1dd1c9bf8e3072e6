/*
 * Derives the codes for a login and the numbered requests after it, and looks up the notice text
 * for a catalog action. SetLoginInfo comes first, then GenLoginString, which stores the key and
 * starts the count that GenUSPCode uses up.
 */
#include "ZQXApp.h"
#include "ZQXEngine.h"
#include "ZQXSystem.h"
#include "ZQXText.h"

ZQXSystem* ZQXSystem::Create(ZQXEngine* engine) {
    return new ZQXGenSystem(engine);
}

ZQXGenSystem::ZQXGenSystem(ZQXEngine* engine) : lpEngine(engine) {}

ZQXGenSystem::~ZQXGenSystem() {
    WipeText(sPassword);
}

// From here on sPassword holds the ShortCode of the password, not the password itself.
void ZQXGenSystem::SetLoginInfo(const ZQXString& userId, const ZQXString& password) {
    sUserId = userId;
    WipeText(sPassword);
    sPassword = ShortCode(password);
}

// Key "K" hashes "K-0-" followed by sPassword; number 0 belongs to the login, so requests start at
// 1.
ZQXString ZQXGenSystem::GenLoginString(const ZQXString& key) {
    sLoginKey = key;
    iSeq = 0;
    ZQXString s = key + ZQX_T("-0-") + sPassword;
    ZQXString code = ShortCode(s);
    WipeText(s);
    iSeq = 1;
    return code;
}

// Empty until GenLoginString has run. Each code uses up one number, so the same text gives
// different input every time.
ZQXString ZQXGenSystem::GenUSPCode(const ZQXString& text) {
    if (iSeq <= 0) return ZQXString();
    ZQXString s = sLoginKey + ZQX_T("-") + ZQXString(iSeq, 1) + ZQX_T("-") + text + ZQX_T("-") + sPassword;
    ZQXString code = ShortCode(s);
    WipeText(s);
    ++iSeq;
    return code;
}

// Reading the request also clears it, so one request is reported once.
int ZQXGenSystem::CheckGC() {
    int request = iGCRequest;
    iGCRequest = 0;
    return request;
}

namespace {

struct CatalogText {
    const unsigned short* lpKeyword;
    unsigned long dwTextId; // the application's message number
};

} // namespace

ZQXString ZQXGenSystem::GetCatalogNotify(const ZQXString& name, const ZQXString& catalog) {
    static const CatalogText kTexts[] = {
        {ZQX_T("buy"), 0},       {ZQX_T("sell"), 1},          {ZQX_T("modify_userinfo"), 2},
        {ZQX_T("delete"), 3},    {ZQX_T("modify_system"), 4}, {ZQX_T("buy_and_use"), 5},
        {ZQX_T("subscribe"), 6},
    };
    ZQXApp* app = lpEngine ? lpEngine->GetApp() : nullptr;
    if (!app) return ZQXString();
    for (const CatalogText& t : kTexts) {
        if (catalog != t.lpKeyword) continue;
        ZQXString format = app->GetString(t.dwTextId);
        ZQXString text;
        text.Format(*format, *name, *catalog);
        return text;
    }
    return ZQXString();
}
