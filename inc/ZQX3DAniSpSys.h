#pragma once

class ZQX3DEnv;

// The registry of animated-sprite types of one render environment, which
// owns it. It holds no types yet: sprite types come with the sprite meshes.
class ZQX3DAniSpSys {
public:
    explicit ZQX3DAniSpSys(ZQX3DEnv* env) : lpEnv(env) {}
    virtual ~ZQX3DAniSpSys() = default;
    ZQX3DAniSpSys(const ZQX3DAniSpSys&) = delete;
    ZQX3DAniSpSys& operator=(const ZQX3DAniSpSys&) = delete;

    ZQX3DEnv* lpEnv; // not owned
};
