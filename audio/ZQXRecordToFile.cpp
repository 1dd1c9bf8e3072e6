/*
 * Records sound into an AMR file. Samples are encoded into memory as they arrive, and the file is
 * written only in the destructor, so the object must be destroyed before the file is read back.
 */
#include "ZQXRecorder.h"

namespace {

const int kEncoderType = 1; // AMR narrow band
const int kEncoderMode = 2;
const char kMagic[] = "#!AMR\n";

} // namespace

ZQXRecordToFile::ZQXRecordToFile(const ZQXString& path, ZQXAudioRecorder* recorder)
    : lpRecorder(dynamic_cast<ZQXGenAudioRecorder*>(recorder)),
      lpCodec(ZQXAudioCodec::CreateCodec(kEncoderType)), sPath(path) {
    if (lpCodec) lpCodec->Setup(kEncoderMode, this);
}

ZQXRecordToFile::~ZQXRecordToFile() {
    // Stopping comes before the codec is released, because a recorder may hand over its last
    // samples through Data while it stops.
    StopRecord();
    if (lpCodec) lpCodec->Release();
    lpCodec = nullptr;
    // Callers read the file back: it is written even when nothing was
    // recorded.
    if (ZQXStream* file = ZQXStream::Create(sPath, 1)) {
        // Six bytes: the magic text without its terminating null.
        file->Write(kMagic, 1, 6);
        iData.Rewind();
        if (iData.iBufSize > 0) file->Write(iData.lpBuf, 1, iData.iBufSize);
        file->Close();
    }
}

void ZQXRecordToFile::StartRecord() {
    if (lpRecorder) lpRecorder->Start(this);
}

void ZQXRecordToFile::StopRecord() {
    if (lpRecorder) lpRecorder->Stop();
}

void ZQXRecordToFile::Data(const void* samples, int bytes) {
    if (lpCodec) lpCodec->Encode(samples, bytes, &iData);
}
