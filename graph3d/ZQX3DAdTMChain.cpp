/*
 * Makes transform adjusters from a kind name, in any letter case, and keeps them in a doubly
 * linked chain. Link splices one in and Remove unhooks it again.
 */
#include "ZQX3DTMAdjuster.h"

ZQX3DTMAdjuster* ZQX3DAdTMChain::New(ZQX3DEnv* env, const ZQXString& kind) {
    const ZQXString k = kind.ToLowerCase();
    if (k == ZQXString("tm")) return ZQX3DTMAdjuster::Create(env);
    if (k == ZQXString("move")) return ZQX3DTMMover::Create(env, ZQX3DTMMover::kMove);
    if (k == ZQXString("rotate")) return ZQX3DTMMover::Create(env, ZQX3DTMMover::kRotate);
    if (k == ZQXString("scale")) return ZQX3DTMMover::Create(env, ZQX3DTMMover::kScale);
    return nullptr;
}

// A null before appends; otherwise it must belong to this chain. No reference is added here
// although Remove releases one, so the caller's reference passes to the chain.
void ZQX3DAdTMChain::Link(ZQX3DTMAdjuster* adj, ZQX3DTMAdjuster* before) {
    ZQX3DTMAdjuster* pre = before ? before->GetPre() : lpLast;
    adj->lpPre = pre;
    adj->lpNext = before;
    if (pre)
        pre->lpNext = adj;
    else
        lpFirst = adj;
    if (before)
        before->lpPre = adj;
    else
        lpLast = adj;
}

int ZQX3DAdTMChain::Has(ZQX3DTMAdjuster* adj) const {
    for (ZQX3DTMAdjuster* a = lpFirst; a; a = a->GetNext())
        if (a == adj) return 1;
    return 0;
}

int ZQX3DAdTMChain::Remove(ZQX3DTMAdjuster* adj) {
    if (!adj || !Has(adj)) return -1; // another owner's: its chain stays intact
    // The chain's own lpNext and lpPre step off the leaving adjuster while its links are still
    // intact.
    if (lpNext == adj) lpNext = adj->GetNext();
    if (lpPre == adj) lpPre = adj->GetPre();
    ZQX3DTMAdjuster* pre = adj->GetPre();
    ZQX3DTMAdjuster* next = adj->GetNext();
    if (pre)
        pre->lpNext = next;
    else
        lpFirst = next;
    if (next)
        next->lpPre = pre;
    else
        lpLast = pre;
    adj->lpPre = adj->lpNext = nullptr;
    // Last, as it may delete the adjuster.
    adj->Release();
    return 0;
}
