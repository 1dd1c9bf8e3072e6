#include "ZQXAudioItem.h"
#include "ZQXImage.h"
#include "ZQXEngine.h"
#include "ZQXGenFileLoader.h"
#include "ZQXGenResLib.h"
#include "ZQXJSBinding.h"

namespace {

// The loader's type text of the answer (lower-cased), empty when unknown.
ZQXString ContentType(ZQXFileLoaderStub* request) {
    auto* item = request ? dynamic_cast<ZQXGenFileStubItem*>(request) : nullptr;
    return item ? item->sType.ToLowerCase() : ZQXString();
}

int Has(const ZQXString& text, const char* part) {
    return text.IndexOf(ZQXString(part)) >= 0 ? 1 : 0;
}

} // namespace

void ZQXGenResStub::SetRes(ZQXObject* res) {
    ZQXObject* old = lpRes;
    lpRes = res;
    if (old) old->Release();
}

ZQXDataBuf* ZQXGenResStub::ReadAll(ZQXStream* data) {
    if (!data) return nullptr;
    data->Seek(0, 2);
    const int size = data->Tell();
    data->Seek(0, 0);
    ZQXDataBuf* buf = ZQXDataBuf::Create();
    if (size > 0) {
        buf->ReallocTo(size);
        const int got = data->Read(buf->lpBuf, 1, size);
        buf->iBufSize = got > 0 ? got : 0;
    }
    return buf;
}

void ZQXGenResStub::DecodePicture(ZQXStream* data, unsigned long pixelFormat) {
    ZQXImage* image = ZQXImage::Create();
    // An undecodable picture still counts as loaded: its holders see the
    // empty picture the decoder leaves.
    if (image) image->LoadFmStream(data, ZQXImage::PIXELFORMAT(pixelFormat));
    SetRes(image);
}

void ZQXGenResStub::RunScript(ZQXStream* data) {
    ZQXDataBuf* text = ReadAll(data);
    SetRes(text);
    ZQXEngine* engine = lpResLib ? lpResLib->lpEngine : nullptr;
    JSContext* cx = engine ? engine->GetJSCX() : nullptr;
    if (!cx || !text) return;
    JS::RootedObject global(cx, engine->GetJSGlobalObj());
    if (!global) return;
    ZQXString source;
    source.FromText8(reinterpret_cast<const char*>(text->lpBuf), text->iBufSize);
    JS::RootedValue ignored(cx);
    zqxJSEvaluate(cx, global, source, "ResLib-Script", 1, &ignored);
}

int ZQXGenResStub::OnFileLoad(ZQXFileLoaderStub* request, ZQXStream* data) {
    if (request != lpFileStub) return 0; // a late or foreign answer
    lpFileStub = nullptr;
    ++iRefCount; // scripts and listeners may drop the stub's other holders
    const ZQXString ext = sName.GetFileExt().ToLowerCase();
    const ZQXString mime = ContentType(request);
    // Pictures, sounds and data are decoded only for a holder (or from a
    // package); scripts and packages always.
    const int mayDecode = iGCMark == GC_LOCKED || sPackage.Len() > 0;
    int made = 0;
    if (Has(mime, "image/png") || ext == ZQXString("png") || Has(mime, "image/gif") || ext == ZQXString("gif")) {
        iResType = KIND_IMAGE;
        if (mayDecode) DecodePicture(data, dwPixelFormat), made = 1;
    } else if (Has(mime, "image/jpeg") || ext == ZQXString("jpg")) {
        iResType = KIND_IMAGE;
        if (mayDecode) DecodePicture(data, ZQXImage::RGB565), made = 1;
    } else if (ext == ZQXString("pkg")) {
        ReadPackage(data);
        made = 1;
    } else if (ext == ZQXString("js")) {
        RunScript(data);
        made = 1;
    } else if (ext == ZQXString("wav")) {
        iResType = KIND_SOUND;
        if (mayDecode) {
            ZQXWavAudioItem* sound = ZQXWavAudioItem::Create();
            sound->LoadFmStream(data);
            SetRes(sound);
            made = 1;
        }
    } else if (mayDecode) {
        SetRes(ReadAll(data));
        made = 1;
    }
    if (!made) {
        // Nobody holds it: like a cancelled stub, the next request or lock
        // fetches it again.
        iState = STATE_CANCELLED;
    } else {
        iState = STATE_LOADED;
        OnFinish(request);
    }
    Release();
    return 0;
}
