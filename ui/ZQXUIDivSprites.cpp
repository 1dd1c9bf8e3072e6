#include "ZQXGenUIEnv.h"
#include "ZQXUIDiv.h"
#include "ZQXUISpriteDIV.h"

int ZQXUIDiv::PreAddSprites(int n) {
    const int wasLocked = lpEnv->LockUITree();
    for (int i = 0; i < n; ++i) {
        ZQXUISpriteDIV* sd = ZQXUISpriteDIV::Create(lpEnv);
        sd->SetDisplay(0);
        if (AppendChild(sd) == 0) {
            sd->lpNextFree = lpSpritePool;
            lpSpritePool = sd;
        }
        sd->Release();
    }
    if (wasLocked) return 0;
    lpEnv->UnlockUITree();
    if (!iTreeMode && !iCurTreeMode) lpEnv->BuildQDList();
    return 0;
}

ZQXUISpriteDIV* ZQXUIDiv::AddSprite(ZQXUISprite* sprite, int x, int y, int reorder, ZQXUIItem* before) {
    if (!lpSpritePool) PreAddSprites(8);
    ZQXUISpriteDIV* sd = lpSpritePool;
    if (!sd) return nullptr;
    lpSpritePool = sd->lpNextFree;
    sd->lpNextFree = nullptr;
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
    if (!sd || sd->lpFather != this) return 0;
    for (ZQXUISpriteDIV* p = lpSpritePool; p; p = p->lpNextFree)
        if (p == sd) return 0; // pooled already: a second link would make a cycle
    sd->SetDisplay(0);
    sd->SetSprite(nullptr);
    sd->iAutoW = sd->iAutoH = 1;
    sd->ClearCallback();
    sd->dwFlags = 0;
    sd->iState = 0;
    sd->lpNextFree = lpSpritePool;
    lpSpritePool = sd;
    return 0;
}

int ZQXUIDiv::RemoveChild(ZQXUIItem* child) {
    for (ZQXUISpriteDIV** link = &lpSpritePool; *link; link = &(*link)->lpNextFree)
        if (*link == child) {
            *link = (*link)->lpNextFree;
            static_cast<ZQXUISpriteDIV*>(child)->lpNextFree = nullptr;
            break;
        }
    return ZQXUIItem::RemoveChild(child);
}
