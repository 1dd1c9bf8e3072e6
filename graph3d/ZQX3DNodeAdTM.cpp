/*
 * Keeps a node's chain of adjusters. Each operation wraps the node's four chain pointers in a
 * short-lived ZQX3DAdTMChain that does the linking, so the lasting state is the node's. The adding
 * methods make the adjuster first and return null, with the chain untouched, when none is made.
 */
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"

ZQX3DTMAdjuster* ZQX3DNode::NewAdTM(const ZQXString& kind) {
    return ZQX3DAdTMChain::New(lpEnv, kind);
}

void ZQX3DNode::LinkAdTM(ZQX3DTMAdjuster* adj, ZQX3DTMAdjuster* before) {
    ZQX3DAdTMChain(lpFirstAdTM, lpLastAdTM, lpNextAdTM, lpPreAdTM).Link(adj, before);
}

ZQX3DTMAdjuster* ZQX3DNode::AddAdTMFirst(const ZQXString& kind) {
    ZQX3DTMAdjuster* adj = NewAdTM(kind);
    if (!adj) return nullptr;
    // Linking before the first puts adj in front; on an empty chain that is null, the same place
    // AddAdTMLast passes.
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
    // join the two chains. Membership first: nothing of an adjuster outside
    // the chain is read.
    if (after && HasAdTM(after) && after->GetPre()) {
        LinkAdTM(adj, after->GetNext());
    } else {
        LinkAdTM(adj, lpFirstAdTM);
        if (!lpNextAdTM) lpNextAdTM = adj;
    }
    return adj;
}

int ZQX3DNode::HasAdTM(ZQX3DTMAdjuster* adj) {
    return ZQX3DAdTMChain(lpFirstAdTM, lpLastAdTM, lpNextAdTM, lpPreAdTM).Has(adj);
}

int ZQX3DNode::RemoveAdTM(ZQX3DTMAdjuster* adj) {
    if (!adj) return 0;
    return ZQX3DAdTMChain(lpFirstAdTM, lpLastAdTM, lpNextAdTM, lpPreAdTM).Remove(adj);
}
