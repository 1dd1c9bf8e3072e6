/*
 * Holds the cloud layers of a ground, scrolls them on Update and queues them for drawing on
 * Render. Render only adds a node for each layer to the render list; the quad is drawn when the
 * list calls RenderCallback with that layer. The layers and their ground must therefore outlive
 * the queued nodes.
 */
#include "ZQXCloudGnd.h"

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DRenderList.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"

namespace {

// The nearest view depth the render list accepts for a cloud: -8.0.
const int kNearLimit = -524288;

} // namespace

ZQXCloudGndLayer::ZQXCloudGndLayer(ZQXCloudGnd* ground) : ZQXGndLayer(ground) {}

void ZQXCloudGndLayer::ApplyOwn(JSContext* cx, JS::HandleObject obj) {
    zqxGetFixedProperty(cx, obj, ZQXString("w"), iW);
    zqxGetFixedProperty(cx, obj, ZQXString("h"), iH);
}

int ZQXCloudGndLayer::Render() {
    if (!lpTex) return 0;
    // Centred on the offset, which the translation counts once more.
    DrawQuad(lpTex, int64_t(iOffset.x) - (iW >> 1), int64_t(iOffset.y) - (iH >> 1), iW, iH, iTexW, iTexH);
    return 0;
}

ZQX3DCloudeMarkType::ZQX3DCloudeMarkType(ZQX3DEnv* env, const ZQXString& url, int a, int b, int c, int d)
    : ZQXGndMarkTex(env, url), iValues{a, b, c, d} {}

ZQXCloudGnd* ZQXCloudGnd::Create(ZQX3DLayerHost* layer) {
    return new ZQXCloudGnd(layer);
}

ZQXCloudGnd::~ZQXCloudGnd() {
    ZQXCloudGnd::Free();
}

// Also run by the destructor, so it must bear a second call: the array is emptied once its mark
// types are deleted.
void ZQXCloudGnd::Free() {
    ZQXLayerGnd::Free();
    for (int i = 0; i < iMarkTypes.Num(); ++i)
        delete iMarkTypes[i];
    iMarkTypes.Free();
}

int ZQXCloudGnd::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    return ApplyLayers(cx, desc, "clouds");
}

int ZQXCloudGnd::Update(int) {
    for (int i = 0; i < iLayers.Num(); ++i)
        if (iLayers[i]) iLayers[i]->Scroll();
    return 0;
}

int ZQXCloudGnd::Render(void*) {
    ZQX3DRenderList* list = lpLayer ? lpLayer->GetRenderList() : nullptr;
    if (!list) return 0;
    for (int i = 0; i < iLayers.Num(); ++i) {
        ZQXGndLayer* layer = iLayers[i];
        if (!layer) continue;
        // The node's position adds the ground's to the layer's: offset z 3.0 on a ground at 2.0 is
        // queued at 5.0.
        ZQXFXVECTOR pos = {layer->iOffset.x + iPos.x, layer->iOffset.y + iPos.y, layer->iOffset.z + iPos.z};
        list->AddNode(pos, &ZQXCloudGnd::RenderCallback, layer, 0, kNearLimit);
    }
    return 0;
}

void ZQXCloudGnd::RenderCallback(ZQXFXVECTOR&, void* user, void*) {
    // Every layer queued by Render has to be a ZQXCloudGndLayer, since the type is lost on the way
    // through the list.
    auto* layer = static_cast<ZQXCloudGndLayer*>(user);
    ZQXLayerGnd* ground = layer->lpGround;
    if (ground->lpEnv) ground->lpEnv->SetRenderStyle(2, 0);
    // The push and pop keep the ground's translation from reaching whatever is drawn next.
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(ground->iPos.x, ground->iPos.y, ground->iPos.z);
    layer->Render();
    ZQXGL::PopMatrix();
}

int ZQXCloudGnd::AddMarkType(const ZQXString& url, int a, int b, int c, int d) {
    // The ground owns the new type until Free.
    iMarkTypes.AddItem(new ZQX3DCloudeMarkType(lpEnv, url, a, b, c, d));
    return 0;
}
