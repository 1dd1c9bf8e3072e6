/*
 * Sets up and tears down the UI environment of an engine, and creates its items from type names.
 * The constructor registers the environment with the engine; the destructor gives back what is
 * still held, such as images, fonts and the held item. Types are looked up in a built-in table
 * first, then offered to the optional 3D hook, which also supplies the 3D environment on first
 * demand.
 */
#include "ZQXGenUIEnv.h"
#include "ZQXUI3DHook.h"

#include "ZQXAppContext.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXFont.h"
#include "ZQXImage.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellText.h"
#include "ZQXUIAni.h"
#include "ZQXUIDiv.h"
#include "ZQXUIInput.h"
#include "ZQXUISpriteDIV.h"
#include "ZQXUIPage.h"
#include "ZQXUIText.h"
#include "ZQXUITileMap.h"

ZQXGenUIEnv::ZQXGenUIEnv(ZQXEngine* engine) : lpEngine(engine), iTimeouts(engine) {
    lpEngine->SetUIEnv(this);
    lpAni = new ZQXUIAni(this);
    iDownloads.Init(this);
}

// FreeApp has already dropped the application (pages, handlers, timers,
// cached system fonts) while its script runtime was alive.
ZQXGenUIEnv::~ZQXGenUIEnv() {
    Delete3DEnv();
    delete lpAni;
    // FreeAni and FreeColide check for null, so items released below may still call them.
    lpAni = nullptr;
    ReleaseQDList();
    for (int i = 0; i < iFadeImages.Num(); ++i)
        iFadeImages[i].Clear();
    iFadeImages.Free();
    iDownloadAni.Clear();
    // The application's fonts go before the screen's fonts they draw with.
    if (ZQXAppContext* context = lpEngine->GetAppContext()) context->ReleaseFonts();
    ReleaseFonts();
    if (lpHoldItem) lpHoldItem->Release();
    lpHoldItem = nullptr;
    iClickItems.Clear();
}

JSContext* ZQXGenUIEnv::GetJSCX() {
    return lpEngine->GetJSCX();
}

JSObject* ZQXGenUIEnv::GetJSGlobalObj() {
    return lpEngine->GetJSGlobalObj();
}

// The lock is a flag, not a count: after two locks one unlock opens the tree. The returned old
// state tells a caller whether it was already locked.
int ZQXGenUIEnv::LockUITree() {
    const int old = iTreeLocked;
    iTreeLocked = 1;
    return old;
}

int ZQXGenUIEnv::UnlockUITree() {
    const int old = iTreeLocked;
    iTreeLocked = 0;
    return old;
}

int ZQXGenUIEnv::AddReleaseItem(ZQXUIItem* item) {
    if (!item) return -1;
    // This is the list's own reference, given back by DrainReleaseItems; the caller still has to
    // release its own.
    ++item->iRefCount;
    iReleaseItems.AddItem(item);
    return 0;
}

// Kinds of item a description or "createItemByType" can name. Each kind
// joins this table when its item class exists.
namespace {
struct ItemKind {
    const char* name;
    ZQXUIItem* (*create)(ZQXGenUIEnv* env);
};
const ItemKind kItemKinds[] = {
    {"div", [](ZQXGenUIEnv* env) -> ZQXUIItem* { return ZQXUIDiv::Create(env); }},
    {"input", [](ZQXGenUIEnv* env) -> ZQXUIItem* { return ZQXUIInput::Create(env); }},
    {"text", [](ZQXGenUIEnv* env) -> ZQXUIItem* { return ZQXUIText::Create(env); }},
    {"page", [](ZQXGenUIEnv* env) -> ZQXUIItem* { return ZQXUIPage::Create(env); }},
    {"sprite", [](ZQXGenUIEnv* env) -> ZQXUIItem* { return ZQXUISpriteDIV::Create(env); }},
    {"map", [](ZQXGenUIEnv* env) -> ZQXUIItem* { return ZQXUITileMap::Create(env); }},
};
} // namespace

// The table match is exact, so "DIV" finds "div" only if lowered first, as CreateItemByTypeNative
// does.
ZQXUIItem* ZQXGenUIEnv::CreateItemByType(const ZQXString& type) {
    for (const ItemKind& kind : kItemKinds)
        if (type == ZQXString(kind.name)) return kind.create(this);
    return lp3DHook ? lp3DHook->CreateItem(this, type) : nullptr;
}

ZQX3DEnv* ZQXGenUIEnv::Get3DEnv() {
    if (!lp3DEnv && lp3DHook) lp3DEnv = lp3DHook->CreateEnv(this);
    return lp3DEnv;
}

void ZQXGenUIEnv::Delete3DEnv() {
    ZQX3DEnv* env = lp3DEnv;
    // Cleared before the deletion, so a nested or later call finds null and does not delete twice.
    lp3DEnv = nullptr;
    if (env) lp3DHook->DeleteEnv(env);
}

int ZQXGenUIEnv::Update3DResLib() {
    return lp3DEnv ? lp3DHook->UpdateResLib(lp3DEnv) : 0;
}

ZQXUIItem* ZQXGenUIEnv::CreatePageItem(const ZQXString& type) {
    ZQXUIItem* item = CreateItemByType(type);
    if (item) return item;
    // An unknown name is reported the first time only; later items of that type are left out
    // silently.
    for (int i = 0; i < iUnknownTypes.Num(); ++i)
        if (iUnknownTypes[i] == type) return nullptr;
    iUnknownTypes.AddItem(type);
    ZQX_DPF(5, "Unknown UIItem type \"%s\": such items are left out%s", type,
            ZQXScriptPlace::Suffix("type", ZQXToUtf8(type)).c_str());
    return nullptr;
}
