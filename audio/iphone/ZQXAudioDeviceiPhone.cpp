#include "ZQXAudioDeviceiPhone.h"
#include "ZQXDebug.h"

#include <vector>

ZQXAudioDeviceiPhone* ZQXAudioDeviceiPhone::Create(ZQXEngine* engine, const ZQXString& output) {
    return new ZQXAudioDeviceiPhone(engine, output);
}

ZQXAudioDeviceiPhone::ZQXAudioDeviceiPhone(ZQXEngine* engine, const ZQXString& output)
    : ZQXGenAudioDevice(engine), sOutput(output) {}

ZQXAudioDeviceiPhone::~ZQXAudioDeviceiPhone() {
    CloseOutput();
}

// The output thread uses the buffers until its sink has stopped, so the
// sink goes first.
void ZQXAudioDeviceiPhone::CloseOutput() {
    if (lpSink) {
        lpSink->Stop();
        delete lpSink;
        lpSink = nullptr;
    }
    iStarted = 0;
    iHead = 0;
    for (short*& buffer : lpBuffers) {
        ZQXMem::Free(buffer);
        buffer = nullptr;
    }
}

void ZQXAudioDeviceiPhone::Free() {
    CloseOutput();
    ZQXGenAudioDevice::Free();
}

int ZQXAudioDeviceiPhone::Reset(ZQXAUDIOFORMAT& fmt) {
    ZQXAUDIOFORMAT mono = fmt;
    mono.iStereo = 0;
    if (ZQXGenAudioDevice::Reset(mono) != 0) return -1; // frees the old output first
    for (short*& buffer : lpBuffers) {
        buffer = static_cast<short*>(ZQXMem::Alloc(iBufferBytes));
        if (!buffer) {
            CloseOutput();
            return -1;
        }
        ZQXMem::Zero(buffer, iBufferBytes);
    }

    std::vector<char> choice(static_cast<size_t>(sOutput.Len()) * 3 + 1);
    sOutput.ToText8(choice.data(), 1);
    std::string error;
    lpSink = iBufferBytes > 0 ? ZQXAudioSink::Open(choice.data(), this, &error) : nullptr;
    if (!lpSink) ZQX_DPF(10, "audio: no sound output (%s)", error.c_str());
    return 0;
}

int ZQXAudioDeviceiPhone::Start() {
    if (iStarted) return 0;
    if (!lpSink) return -1;
    // Primed before the output runs, so the ring is never touched by two
    // threads at once.
    iHead = 0;
    for (short* buffer : lpBuffers)
        RenderBlock(buffer);
    if (lpSink->Start() != 0) return -1;
    iStarted = 1;
    return 0;
}

int ZQXAudioDeviceiPhone::Stop() {
    ZQXGenAudioDevice::Stop();
    if (iStarted) {
        iStarted = 0;
        lpSink->Stop();
    }
    return 0;
}

int ZQXAudioDeviceiPhone::Update() {
    // Blocks mixed here may end plays whose callbacks the update delivers.
    if (iStarted && lpSink) lpSink->Advance();
    return ZQXGenAudioDevice::Update();
}

void ZQXAudioDeviceiPhone::PullBlock(short* out) {
    short* played = lpBuffers[iHead];
    ZQXMem::Copy(out, played, iBufferBytes);
    RenderBlock(played);
    iHead = (iHead + 1) % kBuffers;
}
