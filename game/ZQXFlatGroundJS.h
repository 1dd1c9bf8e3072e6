#pragma once
// The script classes of the flat grounds (star, cloud and sea): their
// native pointer is the ZQXGround, and the queries they share ("getZ",
// "getN", "getAttrib", "getGroundSize") accept a `this` of any of the three
// classes and of no other.
#include "ZQXGround.h"
#include "ZQXJSBinding.h"
#include "ZQXRef.h"

extern const JSClass kZQXStarGroundClass;
extern const JSClass kZQXCloudGroundClass;
extern const JSClass kZQXSeaGroundClass;

// The queries every flat ground answers.
extern const JSFunctionSpec kZQXFlatGroundFS[];

class ZQXFlatGroundJS {
    // The ground behind obj when it is an object of one of the three
    // classes, else null. Raw: only the binding traits call it; binding
    // code reads a page's value with zqxJSNativeOf, which holds the ground.
    template <class> friend struct ZQXJSTraits;
    static ZQXGround* GroundOf(JSObject* obj);
};
// A new script object of clasp for ground (its class registered first when
// needed); the native pointer is the ground's ZQXGround.
JSObject* zqxNewFlatGroundObject(JSContext* cx, const JSClass& clasp, ZQXGround* ground,
                                 JSObject* (*initClass)(JSContext*, JS::HandleObject));

// The ground stays for the call: an argument's conversion or an array
// element's getter may free the world, which lets go of its ground. Each
// flat ground's own methods find it through these traits.
ZQXJS_TRAITS(ZQXGround, ZQXJSOfTraits<ZQXGround, &ZQXFlatGroundJS::GroundOf, ZQXRef<ZQXGround>>);
