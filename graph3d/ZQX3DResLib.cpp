#include "ZQX3DResLib.h"

#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DTex.h"
#include "ZQXDebug.h"
#include "ZQXPictureDecoder.h"
#include "ZQXRef.h"
#include "ZQXResPicture.h"

ZQX3DResLib::ZQX3DResLib(ZQXEngine* engine, ZQX3DEnv* env, ZQXFileLoader* loader)
    : ZQXGenResLib(engine, loader), lpEnv(env) {}

ZQX3DResLib::~ZQX3DResLib() {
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
    ZQX3DEnv* env = Env();
    const bool model = type.IndexOf(ZQXString("application/j3d")) >= 0 || ext == ZQXString("j3d");
    ZQXResPicture::Kind picture = ZQXResPicture::Declared(type, ext);
    if (!picture && !model) picture = ZQXResPicture::Sniffed(data);
    if (picture == ZQXResPicture::kPNG || picture == ZQXResPicture::kJPEG) {
        const bool wide = picture == ZQXResPicture::kPNG && sName.GetFileNameNoExt().EndWith(ZQXString("_32"));
        iResType = KIND_TEXTURE;
        // Decoded off the engine thread; answered once uploaded.
        StartDecode(data, ZQX3DTex::Create(), wide ? ZQXImage::RGBA8888 : ZQXImage::PIXELFORMAT_AUTO);
        return 0;
    } else if (model) {
        ZQX3DNode* node = ZQX3DNode::Create(env);
        node->sName = sName; // a loaded root is named after its URL
        const int start = data->Tell(), size = data->Remaining(), version = data->ReadInt();
        data->Seek(start, 0);
        const int read = node->LoadFmStream(data);
        // Whoever asked still hears "onLoad", with what could be read: the
        // author learns here that it is not the model they made.
        if (size == 0)
            ZQX_DPF(1, "Model %S cannot be read: the file is empty%s", sName, sAskedBy.c_str());
        else if (version < 1 || version > 3)
            ZQX_DPF(1, "Model %S cannot be read: it is no model file (its version word is %d, not 1, 2 or 3)%s",
                    sName, version, sAskedBy.c_str());
        else if (read < 0)
            ZQX_DPF(1,
                    "Model %S cannot be read whole: a record is damaged (a count runs past the end of the file, "
                    "or its nodes nest deeper than %d); what came before it is kept%s",
                    sName, int(ZQX3DNode::kMaxModelDepth), sAskedBy.c_str());
        node->Transform(1);
        SetRes(node);
        iResType = KIND_MODEL;
    } else {
        if (picture) ZQX_DPF(1, "Texture %S refused: %s pictures are not textures", sName, ZQXResPicture::Name(picture));
        SetRes(nullptr);
        iResType = 0;
    }
    iState = STATE_LOADED;
    OnFinish(request);
    return 0;
}

ZQX3DEnv* ZQX3DResStub::Env() const {
    return lpResLib ? static_cast<ZQX3DResLib*>(lpResLib)->lpEnv : nullptr;
}

int ZQX3DResStub::StepDecode(int64_t* budget) {
    const int done = ZQXGenResStub::StepDecode(budget);
    if (ZQX3DEnv* env = Env()) env->MarkTextureUnknown();
    return done;
}

void ZQX3DResStub::PictureDecoded(ZQXImage* image, const ZQXPictureJob& job) {
    if (job.iResult != 0) ZQXResPicture::LogRefusal("Texture", sName, job.iWhy);
    if (ZQX3DEnv* env = Env()) env->MarkTextureUnknown();
    SetRes(image);
    iResType = KIND_TEXTURE;
    iState = STATE_LOADED;
    OnFinish(nullptr);
}

ZQX3DTex* ZQX3DResStub::TexOf(ZQXResStub* stub) {
    if (!stub || stub->iState != STATE_LOADED || stub->iResType != KIND_TEXTURE) return nullptr;
    return static_cast<ZQX3DTex*>(stub->lpRes);
}

ZQX3DNode* ZQX3DResStub::NodeOf(ZQXResStub* stub) {
    if (!stub || stub->iState != STATE_LOADED || stub->iResType != KIND_MODEL) return nullptr;
    return static_cast<ZQX3DNode*>(stub->lpRes);
}
