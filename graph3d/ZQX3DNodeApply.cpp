/*
 * Builds a node and its subtree from a script object. ApplyFrom applies the CSS, lets _ApplyFrom
 * use up the keys it knows, and merges what is left into the node's script object. Used keys are
 * deleted, so the description is changed by the call. Children in "items" go through ApplyFrom in
 * turn.
 */
#include <js/Array.h>

#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DSpMesh.h"
#include "ZQX3DUINode.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"

namespace {

// The array held in obj's property name, or null.
bool ArrayProperty(JSContext* cx, JS::HandleObject obj, const char* name, JS::MutableHandleObject out,
                   uint32_t& length) {
    JS::RootedValue v(cx);
    bool isArray = false;
    if (!JS_GetProperty(cx, obj, name, &v) || (v.isObject() && !JS::IsArrayObject(cx, v, &isArray))) {
        zqxJSReportPending(cx);
        return false;
    }
    if (!isArray) return false;
    out.set(&v.toObject());
    return zqxJSListLength(cx, out, length);
}

} // namespace

int ZQX3DNode::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    if (!cx || !obj) return -1;
    ZQXNesting::Read read; // the node's items are built in the same call
    zqxApplyCSS(cx, obj);
    _ApplyFrom(cx, obj);
    if (zqx3DHasOwnKeys(cx, obj)) {
        // Asked for only when keys are left over, so a fully used description does not call for a
        // script object here.
        JS::RootedObject self(cx, GetJSObject(1));
        if (self) zqxMergeProperty(cx, self, obj);
    }
    return 0;
}

int ZQX3DNode::_ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    // On -1 the key stays in the description and is merged with the leftovers.
    if (zqxGetInt32Property(cx, obj, ZQXString("id"), iID) != -1) zqx3DDeleteKey(cx, obj, "id");
    if (zqxGetInt32Property(cx, obj, ZQXString("flags"), iFlags) != -1) zqx3DDeleteKey(cx, obj, "flags");

    // "sprite": the mesh becomes an animated sprite made from it.
    JS::RootedValue sprite(cx);
    if (!JS_GetProperty(cx, obj, "sprite", &sprite)) zqxJSReportPending(cx);
    if (sprite.isObject()) {
        JS::RootedObject desc(cx, &sprite.toObject());
        ZQX3DSpMesh* mesh = ZQX3DSpMesh::Create(lpEnv);
        mesh->ApplyFrom(cx, desc);
        SetMesh(mesh);
        // The node holds its own reference by now; this gives up the one from Create.
        mesh->Release();
        zqx3DDeleteKey(cx, obj, "sprite");
    }

    JS::RootedObject array(cx);
    uint32_t length = 0;
    if (ArrayProperty(cx, obj, "offsetTM", &array, length)) {
        // A shorter array changes only its leading entries: three values set m[0] to m[2]. Entries
        // past 16 are ignored.
        for (uint32_t i = 0; i < length && i < 16; ++i)
            iObjTM.m[i] = zqxGetFixedArrayItem(cx, array, int(i), ZQXString("offsetTM"));
        zqx3DDeleteKey(cx, obj, "offsetTM");
    }

    if (ArrayProperty(cx, obj, "items", &array, length)) {
        JS::RootedObject desc(cx);
        zqxJSEachElement(cx, array, {"items", ZQXNesting::kMostItems}, [&](uint32_t, JS::HandleValue element) {
            // An entry that is not an object is skipped; a refused level or count ends the list,
            // and children appended before it stay.
            if (!element.isObject()) return true;
            ZQXNesting::Level level("items"); // the child's description may hold items in turn
            if (level.Refused() || !ZQXNesting::Take("items")) return false;
            desc = &element.toObject();
            // An entry naming a "url" is a model loaded from it.
            ZQXString url;
            const bool loaded = zqxGetStringProperty(cx, desc, ZQXString("url"), url) == 0;
            ZQX3DNode* child = loaded ? ZQX3DUINode::Create(lpEnv, nullptr) : Create(lpEnv);
            // Must come before AppendChild: the child's "offsetTM" fills the iObjTM that is passed
            // there as its placement.
            child->ApplyFrom(cx, desc);
            AppendChild(child, child->iObjTM);
            child->Release();
            return true;
        });
        zqx3DDeleteKey(cx, obj, "items");
    }
    return 0;
}
