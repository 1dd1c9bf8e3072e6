#pragma once
#include "ZQXJSBinding.h"

class ZQX3DEnv;
class ZQX3DLayerHost;
class ZQXGround;

// Makes the ground a level description asks for by its "type" and
// configures it. The terrain ("map") is made with the render environment;
// the star, cloud and sea grounds with the game's 3D layer through the
// makers set here, which start as the engine's own grounds (a type whose
// maker is unset makes no ground).
class ZQXGroundFactory {
public:
    enum Result {
        OK = 0,
        UNKNOWN_TYPE = -1, // no ground of that type (or its maker is unset)
        NO_TYPE = -2,      // "type" missing or empty
    };
    // A new ground with one reference, for the game's 3D layer.
    typedef ZQXGround* (*LayerMaker)(ZQX3DLayerHost* layer);

    ZQXGroundFactory();

    LayerMaker lpMakeStar;
    LayerMaker lpMakeCloud;
    LayerMaker lpMakeSea;

    // Reads "type" (compared in lower case with "star", "map", "cloud",
    // "sea"), makes the ground into out (one reference, the caller's),
    // applies desc to it once (its result ignored) and merges the keys it
    // left on desc into its script object without overwriting. out stays
    // null on a failure.
    int Create(JSContext* cx, JS::HandleObject desc, ZQX3DEnv* env, ZQX3DLayerHost* layer,
               ZQXGround*& out) const;
};
