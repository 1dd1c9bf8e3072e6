#pragma once

class ZQXUIEnv;

// The render environment shared by every 3D layer of one UI environment.
// It does not own the UI environment.
class ZQX3DEnv {
public:
    explicit ZQX3DEnv(ZQXUIEnv* uiEnv) : lpUIEnv(uiEnv) {}
    virtual ~ZQX3DEnv() = default;
    ZQX3DEnv(const ZQX3DEnv&) = delete;
    ZQX3DEnv& operator=(const ZQX3DEnv&) = delete;

    ZQXUIEnv* lpUIEnv;          // its script context and frame counter serve the scene graph
    int iDefLODDist = 10 << 16; // LOD distance every new node copies (16.16)
};
