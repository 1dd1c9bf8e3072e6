#pragma once
#include "ZQXGenResLib.h"

class ZQX3DEnv;
class ZQX3DNode;
class ZQX3DTex;

// A stub of the 3D resource library: decodes its file into a texture (PNG,
// JPEG) or a model node (j3d).
class ZQX3DResStub : public ZQXGenResStub {
public:
    enum { KIND_MODEL = 4, KIND_TEXTURE = 6 };

    explicit ZQX3DResStub(ZQXGenResLib* lib) : ZQXGenResStub(lib) {}

    // Decodes by content type or extension; ignores an answer to a request
    // other than the pending one. A file of any other type completes with
    // no object.
    int OnFileLoad(ZQXFileLoaderStub* request, ZQXStream* data) override;
    // Uploads leave their texture bound behind the environment's cache.
    int StepDecode(int64_t* budget) override;

    // The loaded texture of a stub of the texture kind, else null: a stub
    // shared by URL may hold a model where a texture is wanted.
    static ZQX3DTex* TexOf(ZQXResStub* stub);
    // The loaded master node of a stub of the model kind, else null.
    static ZQX3DNode* NodeOf(ZQXResStub* stub);

protected:
    ~ZQX3DResStub() override = default;
    void PictureDecoded(ZQXImage* image, const ZQXPictureJob& job) override;

private:
    ZQX3DEnv* Env() const;
};

// The 3D resource library of one render environment: the engine's resource
// library whose stubs decode into textures and model nodes. Models are
// created in lpEnv.
class ZQX3DResLib : public ZQXGenResLib {
public:
    ZQX3DEnv* lpEnv; // not owned

    ZQX3DResLib(ZQXEngine* engine, ZQX3DEnv* env, ZQXFileLoader* loader);
    ~ZQX3DResLib() override;

    ZQXGenResStub* NewStub() override;
};
