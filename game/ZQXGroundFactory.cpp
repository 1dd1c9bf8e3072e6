/*
 * Turns a script description into a ground chosen by its "type". The star, cloud and sea makers
 * are held as function pointers, while a map is made directly from the environment. The new ground
 * first reads the description itself, then the description is merged into its script object.
 */
#include "ZQXGroundFactory.h"

#include <js/PropertyAndElement.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DQPatch.h"
#include "ZQXCloudGnd.h"
#include "ZQXGround.h"
#include "ZQXJSHelper.h"
#include "ZQXSeaGnd.h"
#include "ZQXUniversGnd.h"

namespace {

// The makers share one signature returning ZQXGround, since a pointer to a function returning a
// derived pointer would not convert.
ZQXGround* MakeStar(ZQX3DLayerHost* layer) {
    return ZQXUniversGnd::Create(layer);
}

ZQXGround* MakeCloud(ZQX3DLayerHost* layer) {
    return ZQXCloudGnd::Create(layer);
}

ZQXGround* MakeSea(ZQX3DLayerHost* layer) {
    return ZQXSeaGnd::Create(layer);
}

} // namespace

ZQXGroundFactory::ZQXGroundFactory() : lpMakeStar(&MakeStar), lpMakeCloud(&MakeCloud), lpMakeSea(&MakeSea) {}

int ZQXGroundFactory::Create(JSContext* cx, JS::HandleObject desc, ZQX3DEnv* env, ZQX3DLayerHost* layer,
                             ZQXGround*& out) const {
    // Null unless OK is returned; from then on the ground is the caller's.
    out = nullptr;
    ZQXString type;
    if (!desc || zqxGetStringProperty(cx, desc, ZQXString("type"), type) != 0 || type.Len() == 0) {
        if (desc) zqxJSReportLine(cx, ZQXJSLine::kRefusal, ZQXString(ZQX_T("the ground has no type; no ground made")));
        return NO_TYPE;
    }
    // "Cloud" and "CLOUD" both select the cloud ground.
    type = type.ToLowerCase();
    ZQXGround* ground = nullptr;
    if (type == ZQXString("star")) {
        if (lpMakeStar) ground = lpMakeStar(layer);
    } else if (type == ZQXString("map")) {
        ground = ZQX3DQPatch::Create(env);
    } else if (type == ZQXString("cloud")) {
        if (lpMakeCloud) ground = lpMakeCloud(layer);
    } else if (type == ZQXString("sea")) {
        if (lpMakeSea) ground = lpMakeSea(layer);
    }
    if (!ground) {
        // The world goes on without a ground; the author learns why.
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString(ZQX_T("unknown ground type \"")) + type + ZQX_T("\"; no ground made"));
        return UNKNOWN_TYPE;
    }
    out = ground;
    // The result is ignored: a ground that answers -1 is still kept.
    ground->ApplyFrom(cx, desc);
    if (zqx3DHasOwnKeys(cx, desc)) {
        JS::RootedObject jsObj(cx, ground->GetJSObject(1));
        // A ground with no script object skips the merge.
        if (jsObj) zqxMergeProperty(cx, jsObj, desc);
    }
    return OK;
}
