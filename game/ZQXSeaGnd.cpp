/*
 * Draws a flat ground made of square tiled layers, with marks on top. Render first copies the hot
 * node's position into the hot point in lpRData and draws the opaque layers. PostRender then draws
 * the layers with alpha below 255 and, after them, the marks. Both place each layer from that
 * shared hot point, so Render has to run first in a frame for PostRender to use the current
 * position.
 */
#include "ZQXSeaGnd.h"

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DNode.h"
#include "ZQXGL.h"
#include "ZQXRef.h"

ZQXSeaGnd* ZQXSeaGnd::Create(ZQX3DLayerHost* layer) {
    return new ZQXSeaGnd(layer);
}

ZQXSeaGnd::ZQXSeaGnd(ZQX3DLayerHost* layer) : ZQXLayerGnd(layer), lpRData(new ZQXSeaGndRenderData(this)) {
    // Every record can answer for itself in script, used or not.
    iMarks.lpEnv = lpEnv;
    iMarks.MakeMarks(kFirstMarks);
}

ZQXSeaGnd::~ZQXSeaGnd() {
    ZQXSeaGnd::Free();
    delete lpRData;
}

void ZQXSeaGnd::Free() {
    SetHotNode(nullptr);
    ZQXLayerGnd::Free();
    // Live marks go back to the pool before their kinds' lists go.
    for (int i = 0; i < iMarkTypes.Num(); ++i) {
        ZQXTLinkList<ZQXGroundMarkLink>& marks = iMarkTypes[i]->iMarks;
        // The loop ends only because RemoveMark takes the head off this list. RemoveMark also
        // looks the kind up in iMarkTypes, so the kind is deleted afterwards.
        while (!marks.IsEmpty())
            RemoveMark(marks.lpHead);
        delete iMarkTypes[i];
    }
    iMarkTypes.Free();
}

int ZQXSeaGnd::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    return ApplyLayers(cx, desc, "layers");
}

int ZQXSeaGnd::SetHotPos(const ZQXFXVECTOR& p) {
    lpRData->iHotX = p.x;
    lpRData->iHotY = p.y;
    return 0;
}

int ZQXSeaGnd::SetHotNode(ZQX3DNode* node) {
    // With null the hot point stays where it last was, since Render then skips its refresh.
    zqxRefAssign(lpHotNode, node);
    return 0;
}

int ZQXSeaGnd::Update(int) {
    for (int i = 0; i < iLayers.Num(); ++i)
        if (iLayers[i]) static_cast<ZQXSeaGndLayer*>(iLayers[i])->Update();
    return 0;
}

void ZQXSeaGnd::PlaceAndDraw(ZQXSeaGndLayer* layer) {
    if (layer->iTileSize <= 0) return; // the grid divides by the tile size
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(static_cast<GLfixed>(layer->Placed(lpRData->iHotX)),
                      static_cast<GLfixed>(layer->Placed(lpRData->iHotY)), iPos.z);
    layer->Render();
    ZQXGL::PopMatrix();
}

int ZQXSeaGnd::Render(void*) {
    // While a node is set, its position replaces any point given to SetHotPos.
    if (lpHotNode) {
        ZQXFXVECTOR p;
        lpHotNode->GetWorldPos(p);
        SetHotPos(p);
    }
    if (lpEnv) lpEnv->SetRenderStyle(0, 0);
    for (int i = 0; i < iLayers.Num(); ++i) {
        auto* layer = static_cast<ZQXSeaGndLayer*>(iLayers[i]);
        if (!layer) continue;
        // With alphas 255, 128, 255 the first layer is drawn here, the second in PostRender and
        // the third in neither.
        if (layer->Alpha() < 255) break; // the rest wait for PostRender or are not drawn
        PlaceAndDraw(layer);
    }
    return 0;
}

int ZQXSeaGnd::PostRender(void*) {
    if (lpEnv) lpEnv->SetRenderStyle(2, 0);
    for (int i = 0; i < iLayers.Num(); ++i) {
        auto* layer = static_cast<ZQXSeaGndLayer*>(iLayers[i]);
        if (layer && layer->Alpha() < 255) PlaceAndDraw(layer);
    }
    if (lpEnv) lpEnv->SetRenderStyle(2, 0);
    // GL_LEQUAL lets a mark pass where its depth equals what is already drawn; GL_LESS is put back
    // for later drawing.
    ZQXGL::DepthFunc(GL_LEQUAL);
    for (int i = 0; i < iMarkTypes.Num(); ++i)
        iMarkTypes[i]->Render();
    ZQXGL::DepthFunc(GL_LESS);
    return 0;
}

int ZQXSeaGnd::ColideTest(ZQColideChecker* chk) {
    return SurfaceColideTest(chk);
}
