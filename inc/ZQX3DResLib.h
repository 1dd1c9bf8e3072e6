#pragma once
#include <memory>
#include <vector>

#include "ZQX3DModelRead.h"
#include "ZQXGenResLib.h"
#include "ZQXRef.h"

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

    // A model read on the reader's thread (ZQX3DModelRead): null when none
    // is under way.
    std::shared_ptr<ZQX3DModelRead> pModelRead;
    // Engine thread, once the reading is done: the tree joins the
    // environment and the stub is answered, as a model read at once would
    // be; a stub no longer loading (cancelled, cut loose) drops the tree.
    void FinishModel();

protected:
    ~ZQX3DResStub() override;
    void PictureDecoded(ZQXImage* image, const ZQXPictureJob& job) override;

private:
    ZQX3DEnv* Env() const;
};

// The 3D resource library of one render environment: the engine's resource
// library whose stubs decode into textures and model nodes. Models are
// created in lpEnv; model files are read off the engine thread and
// answered in the first update after their reading ends.
class ZQX3DResLib : public ZQXGenResLib {
public:
    ZQX3DEnv* lpEnv; // not owned
    std::vector<ZQXRef<ZQX3DResStub>> iReading; // stubs whose model is being read

    ZQX3DResLib(ZQXEngine* engine, ZQX3DEnv* env, ZQXFileLoader* loader);
    ~ZQX3DResLib() override;

    ZQXGenResStub* NewStub() override;
    // Answers the models whose reading ended, then the library's update.
    int Update() override;
    // Stops the readings under way (waiting for the reader to let go) and
    // drops what they read, then clears the library.
    int Clear() override;
};
