/*
 * Loads textures and models and answers those waiting once the result is ready. OnFileLoad sorts a
 * file by content type and extension or, failing both, by its data. Pictures are decoded and
 * answered in PictureDecoded; a model is read on another thread, its stub listed in iReading until
 * Update finds the read done and calls FinishModel. The resource, its kind and the loaded state
 * are set before OnFinish, because TexOf and NodeOf check them. A file of neither kind is still
 * answered, with no resource.
 */
#include "ZQX3DResLib.h"

#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DTex.h"
#include "ZQXDebug.h"
#include "ZQXMemBudget.h"
#include "ZQXPictureDecoder.h"
#include "ZQXRef.h"
#include "ZQXResPicture.h"

ZQX3DResLib::ZQX3DResLib(ZQXEngine* engine, ZQX3DEnv* env, ZQXFileLoader* loader)
    : ZQXGenResLib(engine, loader), lpEnv(env) {}

ZQX3DResLib::~ZQX3DResLib() {
    // Clear has to run here: once this destructor is over, the base class can no longer reach this
    // class's override or iReading.
    Clear();
}

ZQXGenResStub* ZQX3DResLib::NewStub() {
    return new ZQX3DResStub(this);
}

int ZQX3DResStub::OnFileLoad(ZQXFileLoaderStub* request, ZQXStream* data) {
    if (request != lpFileStub) return 0; // a late answer to a replaced request
    lpFileStub = nullptr;
    ZQXRef<ZQX3DResStub> hold = zqxProtect(this); // OnFinish's listeners may drop the stub's other holders
    const ZQXString ext = sName.GetFileExt().ToLowerCase();
    const ZQXString type = ZQXResPicture::ContentType(request);
    const bool model = type.IndexOf(ZQXString("application/j3d")) >= 0 || ext == ZQXString("j3d");
    ZQXResPicture::Kind picture = ZQXResPicture::Declared(type, ext);
    if (!picture && !model) picture = ZQXResPicture::Sniffed(data);
    if (picture == ZQXResPicture::kPNG || picture == ZQXResPicture::kJPEG) {
        // A PNG named like leaf_32.png asks for RGBA8888; a JPEG of such a name does not.
        const bool wide = picture == ZQXResPicture::kPNG && sName.GetFileNameNoExt().EndWith(ZQXString("_32"));
        iResType = KIND_TEXTURE;
        // Decoded off the engine thread; answered once uploaded.
        StartDecode(data, ZQX3DTex::Create(), wide ? ZQXImage::RGBA8888 : ZQXImage::PIXELFORMAT_AUTO);
        return 0;
    } else if (model) {
        // Read on the reader's thread; the library's update answers it.
        auto* lib = static_cast<ZQX3DResLib*>(lpResLib);
        // A read still held means the stub is in iReading already: the old read is dropped and the
        // stub is not listed twice. Should the new read fail to start, the entry stays until
        // Update removes it, as a null read counts as done there.
        const bool listed = pModelRead != nullptr;
        if (listed) pModelRead->Drop();
        pModelRead = lib ? ZQX3DModelRead::Start(data, sName) : nullptr;
        if (pModelRead) {
            if (!listed) lib->iReading.push_back(zqxProtect(this));
            iState = STATE_LOADING; // a package's entry too, until it is answered
            return 0;
        }
        SetRes(nullptr);
        iResType = 0;
    } else {
        if (picture) ZQX_DPF(1, "Texture %S refused: %s pictures are not textures", sName, ZQXResPicture::Name(picture));
        SetRes(nullptr);
        iResType = 0;
    }
    // Only refused files and models whose read did not start come this far. They count as loaded
    // with kind 0, so TexOf and NodeOf give null.
    iState = STATE_LOADED;
    OnFinish(request);
    return 0;
}

ZQX3DResStub::~ZQX3DResStub() {
    if (pModelRead) pModelRead->Drop();
}

void ZQX3DResStub::FinishModel() {
    // Moving the read out leaves the member null, so one read is answered at most once.
    const std::shared_ptr<ZQX3DModelRead> read = std::move(pModelRead);
    if (!read) return;
    auto* lib = static_cast<ZQX3DResLib*>(lpResLib);
    if (iState != STATE_LOADING || !lib) {
        read->Drop();
        return;
    }
    ZQXRef<ZQX3DResStub> hold = zqxProtect(this); // OnFinish's listeners may drop the stub's other holders
    ZQX3DNode* node = read->Take();
    const int size = read->Size(), version = read->Version(), result = read->Read();
    // Whoever asked still hears "onLoad", with what could be read: the
    // author learns here that it is not the model they made. A model the
    // memory budget refused keeps nothing: it is what made memory scarce.
    if (result == ZQX3DNode::kNoMemory) {
        if (node) node->Free();
        // From 1 MiB up the size is told in MiB, rounded down, and below that in KiB: 1572864
        // bytes give 1 MiB, 524288 give 512 KiB.
        const int64_t block = read->Refused();
        ZQX_DPF(1,
                "Model %S is not loaded for want of memory: a block of %lld %s for it does not fit "
                "the memory limit of %lld MiB%s",
                sName, static_cast<long long>(block >= (1 << 20) ? block >> 20 : block >> 10),
                block >= (1 << 20) ? "MiB" : "KiB", static_cast<long long>(ZQXMemBudget::Limit() >> 20),
                sAskedBy.c_str());
    } else if (size == 0)
        ZQX_DPF(1, "Model %S cannot be read: the file is empty%s", sName, sAskedBy.c_str());
    else if (version < 1 || version > 3)
        ZQX_DPF(1, "Model %S cannot be read: it is no model file (its version word is %d, not 1, 2 or 3)%s", sName,
                version, sAskedBy.c_str());
    else if (result < 0)
        ZQX_DPF(1,
                "Model %S cannot be read whole: a record is damaged (a count runs past the end of the file, "
                "its nodes nest deeper than %d, or it holds more than %d nodes); what came before it is kept%s",
                sName, int(ZQX3DNode::kMaxModelDepth), int(ZQX3DNode::kMaxModelNodes), sAskedBy.c_str());
    if (node) {
        node->AttachEnv(lib->lpEnv);
        node->Transform(1);
    }
    SetRes(node);
    iResType = KIND_MODEL;
    iState = STATE_LOADED;
    OnFinish(nullptr);
}

ZQX3DEnv* ZQX3DResStub::Env() const {
    return lpResLib ? static_cast<ZQX3DResLib*>(lpResLib)->lpEnv : nullptr;
}

int ZQX3DResStub::StepDecode(int64_t* budget) {
    const int done = ZQXGenResStub::StepDecode(budget);
    // The step may upload a picture and so change the bound texture without the environment
    // knowing.
    if (ZQX3DEnv* env = Env()) env->MarkTextureUnknown();
    return done;
}

void ZQX3DResStub::PictureDecoded(ZQXImage* image, const ZQXPictureJob& job) {
    // A refused decode is logged and then answered like any other, so listeners are not left
    // waiting.
    if (job.iResult != 0) ZQXResPicture::LogRefusal("Texture", sName, job.iWhy);
    if (ZQX3DEnv* env = Env()) env->MarkTextureUnknown();
    SetRes(image);
    iResType = KIND_TEXTURE;
    iState = STATE_LOADED;
    OnFinish(nullptr);
}

int ZQX3DResLib::Update() {
    // Finished stubs are gathered first and answered afterwards, because an answer may run code
    // that changes iReading. After an erase i stays, as the next entry has moved into its place.
    std::vector<ZQXRef<ZQX3DResStub>> done;
    for (size_t i = 0; i < iReading.size();) {
        const std::shared_ptr<ZQX3DModelRead>& read = iReading[i]->pModelRead;
        if (read && !read->Done()) {
            ++i;
            continue;
        }
        done.push_back(std::move(iReading[i]));
        iReading.erase(iReading.begin() + i);
    }
    // An answer's callback may clear the library: the rest are then dropped
    // with their stubs.
    const uint32_t clears = dwClears;
    for (size_t i = 0; i < done.size() && clears == dwClears; ++i)
        done[i]->FinishModel();
    return ZQXGenResLib::Update();
}

int ZQX3DResLib::Clear() {
    std::vector<ZQXRef<ZQX3DResStub>> reading;
    // The local list holds the stubs until the base Clear is done; with their reads moved out,
    // FinishModel finds nothing to answer.
    reading.swap(iReading);
    for (const ZQXRef<ZQX3DResStub>& stub : reading)
        if (const std::shared_ptr<ZQX3DModelRead> read = std::move(stub->pModelRead)) read->Drop();
    return ZQXGenResLib::Clear();
}

ZQX3DTex* ZQX3DResStub::TexOf(ZQXResStub* stub) {
    // The kind is what makes the cast right, since lpRes may also hold a model.
    if (!stub || stub->iState != STATE_LOADED || stub->iResType != KIND_TEXTURE) return nullptr;
    return static_cast<ZQX3DTex*>(stub->lpRes);
}

ZQX3DNode* ZQX3DResStub::NodeOf(ZQXResStub* stub) {
    if (!stub || stub->iState != STATE_LOADED || stub->iResType != KIND_MODEL) return nullptr;
    return static_cast<ZQX3DNode*>(stub->lpRes);
}
