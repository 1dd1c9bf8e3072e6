#include "ZQXAudioItem.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenFileLoader.h"
#include "ZQXGenResLib.h"
#include "ZQXImage.h"
#include "ZQXJSBinding.h"
#include "ZQXMemBudget.h"
#include "ZQXPictureDecoder.h"
#include "ZQXRef.h"
#include "ZQXResPicture.h"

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
        // The size is the file's, which a page names: a block past the
        // memory limit fails the resource, not the engine.
        if (!buf->TryReserve(size)) {
            buf->Release();
            ZQX_DPF(1, "Resource %S is not loaded for want of memory: its %lld KiB do not fit the memory limit of %lld MiB",
                    sName, static_cast<long long>(size >> 10), static_cast<long long>(ZQXMemBudget::Limit() >> 20));
            return nullptr;
        }
        const int got = data->Read(buf->lpBuf, 1, size);
        buf->iBufSize = got > 0 ? got : 0;
    }
    return buf;
}

void ZQXGenResStub::StartDecode(ZQXStream* data, ZQXImage* image, unsigned long pixelFormat) {
    StopDecode();
    // Only a library steps its stubs' pictures: one let go has none.
    if (!lpResLib) {
        if (image) image->Release();
        iState = STATE_CANCELLED;
        return;
    }
    lpDecode = std::make_shared<ZQXPictureJob>(image, data, ZQXImage::PIXELFORMAT(pixelFormat));
    ZQXPictureDecoder::Static()->Add(lpDecode);
    iState = STATE_LOADING;
    dwDecodeUpdate = lpResLib->dwUpdates;
    lpResLib->iLoadingList.Add(this);
    lpResLib->iDecoding.push_back(zqxProtect(this));
}

void ZQXGenResStub::StopDecode() {
    if (lpDecode) lpDecode->Cancel();
    lpDecode.reset();
    if (ZQXImage* image = lpUploading) {
        lpUploading = nullptr;
        image->Release();
    }
}

int ZQXGenResStub::StepDecode(int64_t* budget) {
    if (!lpDecode) return 1;
    if (!lpUploading) {
        // Never in the library update it was handed over in: however fast
        // the worker, a picture comes an update after its file at the
        // soonest, the same frame on every run of a stepped clock.
        if (!lpResLib || lpResLib->dwUpdates == dwDecodeUpdate || !lpDecode->Done()) return 0;
        lpUploading = lpDecode->TakeImage();
    }
    if (lpUploading && !lpUploading->UploadWithin(budget)) return 0;
    const std::shared_ptr<ZQXPictureJob> job = std::move(lpDecode);
    ZQXImage* image = lpUploading;
    lpUploading = nullptr;
    PictureDecoded(image, *job);
    return 1;
}

void ZQXGenResStub::PictureDecoded(ZQXImage* image, const ZQXPictureJob& job) {
    // An undecodable picture still counts as loaded: its holders see the
    // empty picture the decoder leaves.
    if (job.iResult != 0) ZQXResPicture::LogRefusal("Picture", sName, job.iWhy);
    SetRes(image);
    iState = STATE_LOADED;
    OnFinish(nullptr);
}

bool ZQXGenResStub::RunScript(ZQXStream* data) {
    ZQXDataBuf* text = ReadAll(data);
    if (data && !text) return false;
    SetRes(text);
    ZQXEngine* engine = lpResLib ? lpResLib->lpEngine : nullptr;
    JSContext* cx = engine ? engine->GetJSCX() : nullptr;
    if (!cx || !text) return true;
    JS::RootedObject global(cx, engine->GetJSGlobalObj());
    if (!global) return true;
    ZQXString source;
    source.FromText8(reinterpret_cast<const char*>(text->lpBuf), text->iBufSize);
    JS::RootedValue ignored(cx);
    zqxJSEvaluate(cx, global, source, "ResLib-Script", 1, &ignored);
    return true;
}

int ZQXGenResStub::OnFileLoad(ZQXFileLoaderStub* request, ZQXStream* data) {
    if (request != lpFileStub) return 0; // a late or foreign answer
    lpFileStub = nullptr;
    ZQXRef<ZQXGenResStub> hold = zqxProtect(this); // scripts and listeners may drop the stub's other holders
    const ZQXString ext = sName.GetFileExt().ToLowerCase();
    const int known = ext == ZQXString("pkg") || ext == ZQXString("js") || ext == ZQXString("wav");
    // A picture by its type or name, or else by its first bytes.
    ZQXResPicture::Kind picture = ZQXResPicture::Declared(ZQXResPicture::ContentType(request), ext);
    if (!picture && !known) picture = ZQXResPicture::Sniffed(data);
    // Pictures, sounds and data are decoded only for a holder (or from a
    // package); scripts and packages always.
    const int mayDecode = iGCMark == GC_LOCKED || sPackage.Len() > 0;
    int made = 0;
    int refused = 0;
    if (picture) {
        iResType = KIND_IMAGE;
        // Photographs have no alpha: the smaller pixels do.
        const unsigned long format = picture == ZQXResPicture::kJPEG ? ZQXImage::RGB565 : dwPixelFormat;
        // Decoded off the engine thread; the stub is answered once it is.
        if (mayDecode) {
            StartDecode(data, ZQXImage::Create(), format);
            return 0;
        }
    } else if (ext == ZQXString("pkg")) {
        ReadPackage(data);
        made = 1;
    } else if (ext == ZQXString("js")) {
        made = RunScript(data);
        refused = !made;
    } else if (ext == ZQXString("wav")) {
        iResType = KIND_SOUND;
        if (mayDecode) {
            ZQXWavAudioItem* sound = ZQXWavAudioItem::Create();
            if (sound->LoadFmStream(data) == 0) {
                SetRes(sound);
                made = 1;
            } else {
                // Nothing would sound: the holders hear of a failed load.
                ZQX_DPF(10, "Sound %S cannot be played: %s", sName, sound->lpRefusal);
                sound->Release();
                refused = 1;
            }
        }
    } else if (mayDecode) {
        ZQXDataBuf* bytes = ReadAll(data);
        if (bytes || !data) {
            SetRes(bytes);
            made = 1;
        } else {
            refused = 1;
        }
    }
    if (refused) {
        iState = STATE_FAILED;
        OnFinish(request);
    } else if (!made) {
        // Nobody holds it: like a cancelled stub, the next request or lock
        // fetches it again.
        iState = STATE_CANCELLED;
    } else {
        iState = STATE_LOADED;
        OnFinish(request);
    }
    return 0;
}
