#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIDiv.h"
#include "ZQXUISpriteDIV.h"

// The pool is a list linked both ways through its items, so an item leaves
// it in constant time: a division of many pooled items is taken down in
// time linear in its children.
void ZQXUIDiv::PoolPush(ZQXUISpriteDIV* sd) {
    sd->lpPrevFree = nullptr;
    sd->lpNextFree = lpSpritePool;
    if (lpSpritePool) lpSpritePool->lpPrevFree = sd;
    lpSpritePool = sd;
    sd->iPooled = 1;
}

void ZQXUIDiv::PoolUnlink(ZQXUISpriteDIV* sd) {
    if (!sd->iPooled) return;
    if (sd->lpPrevFree)
        sd->lpPrevFree->lpNextFree = sd->lpNextFree;
    else
        lpSpritePool = sd->lpNextFree;
    if (sd->lpNextFree) sd->lpNextFree->lpPrevFree = sd->lpPrevFree;
    sd->lpNextFree = sd->lpPrevFree = nullptr;
    sd->iPooled = 0;
}

int ZQXUIDiv::PreAddSprites(int n) {
    return FillPool(n, "sprite_buf");
}

int ZQXUIDiv::FillPool(int n, const char* key) {
    if (n <= 0) return 0;
    const int room = kMaxPoolSprites - iPoolMade;
    if (n > room) {
        if (room <= 0) { // logged once for a script adding in a loop
            ZQXMemBudget::Room(key, iPoolMade, kMaxPoolSprites);
            return -1;
        }
        if (ZQXNesting::FirstLine("sprite pool"))
            ZQX_DPF(ZQXMemBudget::kLogChannel,
                    "%s: a division's sprite pool holds at most %d items: %d of %d made%s", key, kMaxPoolSprites,
                    room, n, ZQXScriptPlace::Suffix("").c_str());
        n = room;
    }
    // The pool's items are items the call builds: they count against its total.
    n = ZQXNesting::TakeUpTo(key, n);
    if (n <= 0 || !ZQXMemBudget::Admit(key, n, sizeof(ZQXUISpriteDIV))) return -1;
    const int wasLocked = lpEnv->LockUITree();
    for (int i = 0; i < n; ++i) {
        ZQXUISpriteDIV* sd = ZQXUISpriteDIV::Create(lpEnv);
        sd->SetDisplay(0);
        if (AppendChild(sd) == 0) {
            sd->iPoolMade = 1;
            ++iPoolMade;
            PoolPush(sd);
        }
        sd->Release();
    }
    if (wasLocked) return 0;
    lpEnv->UnlockUITree();
    if (!iTreeMode && !iCurTreeMode) lpEnv->BuildQDList();
    return 0;
}

ZQXUISpriteDIV* ZQXUIDiv::AddSprite(ZQXUISprite* sprite, int x, int y, int reorder, ZQXUIItem* before) {
    if (!lpSpritePool) FillPool(8, "addSprite");
    ZQXUISpriteDIV* sd = lpSpritePool;
    if (!sd) return nullptr;
    PoolUnlink(sd);
    sd->iAutoW = sd->iAutoH = 1;
    sd->SetSprite(sprite);
    sd->SetPos(x, y);
    sd->SetDisplay(1);
    sd->ClearCallback();
    sd->dwFlags = 0;
    sd->iState = 0;
    if (reorder) {
        if (before)
            MoveChildBefore(sd, before);
        else
            MoveChildToLast(sd);
    }
    return sd;
}

int ZQXUIDiv::FreeSprite(ZQXUISpriteDIV* sd) {
    if (!sd || sd->lpFather != this || sd->iPooled)
        return 0; // pooled already: a second link would make a cycle
    sd->SetDisplay(0);
    sd->SetSprite(nullptr);
    sd->iAutoW = sd->iAutoH = 1;
    sd->ClearCallback();
    sd->dwFlags = 0;
    sd->iState = 0;
    PoolPush(sd);
    return 0;
}

int ZQXUIDiv::RemoveChild(ZQXUIItem* child) {
    auto* sd = child && child->lpFather == this ? dynamic_cast<ZQXUISpriteDIV*>(child) : nullptr;
    ZQXRef<ZQXUIItem> hold = zqxProtect(child); // looked at again after the removal's callbacks
    const int removed = ZQXUIItem::RemoveChild(child);
    // The removal's unfocus runs "onFocus", which may hand the item back to
    // the pool (freeSprite): once it left this division it leaves the pool.
    if (sd && sd->lpFather != this) {
        PoolUnlink(sd);
        if (sd->iPoolMade) {
            sd->iPoolMade = 0;
            --iPoolMade;
        }
    }
    return removed;
}
