#include "ZQXGameValueSource.h"

#include "ZQX3DHudItem.h"

ZQXGameValueSource::~ZQXGameValueSource() {
    // Items still bound would read this source on their next update.
    while (iBound.Num())
        UnbindFmHud(iBound[iBound.Num() - 1]);
}

void ZQXGameValueSource::Forget(ZQX3DHudItem* item) {
    for (int i = iBound.Num() - 1; i >= 0; --i)
        if (iBound[i] == item) iBound.Remove(i, 1);
}

int ZQXGameValueSource::BindToHud(ZQX3DHudItem* item, int index) {
    if (!item) return 0;
    ZQXGameValueSource* old = item->GetGameValueSource();
    if (old && old != this) old->Forget(item);
    item->BindToGameValue(this, index);
    Forget(item);
    // Items that keep no binding are not listed: nothing would unbind them.
    if (item->GetGameValueSource() == this) iBound.AddItem(item);
    return 0;
}

int ZQXGameValueSource::UnbindFmHud(ZQX3DHudItem* item) {
    if (!item || item->GetGameValueSource() != this) return 0;
    Forget(item);
    item->BindToGameValue(nullptr, 0);
    return 0;
}
