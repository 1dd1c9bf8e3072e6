#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"

ZQX3DTMAdjuster* ZQX3DNode::NewAdTM(const ZQXString& kind) {
    const ZQXString k = kind.ToLowerCase();
    if (k == ZQXString("tm")) return ZQX3DTMAdjuster::Create(lpEnv);
    if (k == ZQXString("move")) return ZQX3DTMMover::Create(lpEnv, ZQX3DTMMover::kMove);
    if (k == ZQXString("rotate")) return ZQX3DTMMover::Create(lpEnv, ZQX3DTMMover::kRotate);
    if (k == ZQXString("scale")) return ZQX3DTMMover::Create(lpEnv, ZQX3DTMMover::kScale);
    return nullptr;
}

// The chain keeps the creation reference of every adjuster linked here.
void ZQX3DNode::LinkAdTM(ZQX3DTMAdjuster* adj, ZQX3DTMAdjuster* before) {
    ZQX3DTMAdjuster* pre = before ? before->GetPre() : lpLastAdTM;
    adj->lpPre = pre;
    adj->lpNext = before;
    if (pre)
        pre->lpNext = adj;
    else
        lpFirstAdTM = adj;
    if (before)
        before->lpPre = adj;
    else
        lpLastAdTM = adj;
}

ZQX3DTMAdjuster* ZQX3DNode::AddAdTMFirst(const ZQXString& kind) {
    ZQX3DTMAdjuster* adj = NewAdTM(kind);
    if (!adj) return nullptr;
    LinkAdTM(adj, lpFirstAdTM);
    if (!lpNextAdTM) lpNextAdTM = adj;
    return adj;
}

ZQX3DTMAdjuster* ZQX3DNode::AddAdTMLast(const ZQXString& kind) {
    ZQX3DTMAdjuster* adj = NewAdTM(kind);
    if (!adj) return nullptr;
    LinkAdTM(adj, nullptr);
    return adj;
}

ZQX3DTMAdjuster* ZQX3DNode::InsertAdTM(const ZQXString& kind, ZQX3DTMAdjuster* after) {
    ZQX3DTMAdjuster* adj = NewAdTM(kind);
    if (!adj) return nullptr;
    // An adjuster of another chain counts as none: linking behind it would
    // join the two chains.
    if (after && after->GetPre() && HasAdTM(after)) {
        LinkAdTM(adj, after->GetNext());
    } else {
        LinkAdTM(adj, lpFirstAdTM);
        if (!lpNextAdTM) lpNextAdTM = adj;
    }
    return adj;
}

int ZQX3DNode::HasAdTM(ZQX3DTMAdjuster* adj) {
    for (ZQX3DTMAdjuster* a = lpFirstAdTM; a; a = a->GetNext())
        if (a == adj) return 1;
    return 0;
}

int ZQX3DNode::RemoveAdTM(ZQX3DTMAdjuster* adj) {
    if (!adj) return 0;
    if (!HasAdTM(adj)) return -1; // another owner's: its chain stays intact
    if (lpNextAdTM == adj) lpNextAdTM = adj->GetNext();
    if (lpPreAdTM == adj) lpPreAdTM = adj->GetPre();
    ZQX3DTMAdjuster* pre = adj->GetPre();
    ZQX3DTMAdjuster* next = adj->GetNext();
    if (pre)
        pre->lpNext = next;
    else
        lpFirstAdTM = next;
    if (next)
        next->lpPre = pre;
    else
        lpLastAdTM = pre;
    adj->lpPre = adj->lpNext = nullptr;
    adj->Release();
    return 0;
}
