/*
 * Owns the mixer's channels, mix buffer and group switches, and shares them with the thread that
 * renders blocks. Reset builds the channels for a format and FreeDevice tears them down; both swap
 * the channel array and buffer under lpMixLock, the lock RenderBlock holds while it mixes. The
 * started state and group switches are written to the app context as well, and UseAppContext
 * copies them from there into the device.
 */
#include "ZQXGenAudioDevice.h"
#include "ZQXMutex.h"

ZQXGenAudioDevice::ZQXGenAudioDevice(ZQXEngine* engine) : lpEngine(engine), lpMixLock(ZQXMutex::Create()) {}

ZQXGenAudioDevice::~ZQXGenAudioDevice() {
    // FreeDevice drops callback handles through lpCallbacks and takes the mix lock, so both must
    // outlive it.
    FreeDevice();
    delete lpCallbacks;
    lpMixLock->Close();
}

void ZQXGenAudioDevice::Free() {
    FreeDevice();
}

void ZQXGenAudioDevice::FreeDevice() {
    ZQXGenAudioDevice::Stop();
    ZQXGenAudioDevice::Clear();
    lpMixLock->Enter();
    ZQXAudioChannel** channels = lpChannels;
    const int count = iChannelNum;
    lpChannels = nullptr;
    iChannelNum = 0;
    ZQXMem::Free(lpMixBuf);
    lpMixBuf = nullptr;
    iBufferBytes = 0;
    for (int i = 0; i < count; ++i)
        channels[i]->Release();
    lpMixLock->Leave();
    // The fields were cleared under the lock, so no block can reach the old array by now.
    ZQXMem::Free(channels);
}

int ZQXGenAudioDevice::Reset(ZQXAUDIOFORMAT& fmt) {
    Free();
    iFormat = fmt;
    const int stereo = fmt.iStereo ? 1 : 0;
    const int count = fmt.iChannels > 0 ? fmt.iChannels : 0;
    // Output samples are 16-bit and mix samples 32-bit: 1024 stereo frames give 4096 bytes here
    // and an 8192-byte mix buffer. The 64-bit arithmetic lets the next line refuse sizes an int
    // can't hold.
    const int64_t bytes = int64_t{fmt.iSamples > 0 ? fmt.iSamples : 0} * 2 * (stereo + 1);
    if (bytes * 2 > INT32_MAX || int64_t{count} * int64_t{sizeof(void*)} > INT32_MAX) return -1;

    auto** channels = static_cast<ZQXAudioChannel**>(ZQXMem::Alloc(count * static_cast<int>(sizeof(void*))));
    auto* mix = static_cast<int32_t*>(ZQXMem::Alloc(static_cast<int>(bytes * 2)));
    if (!channels || !mix) {
        ZQXMem::Free(channels);
        ZQXMem::Free(mix);
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        channels[i] = ZQXAudioChannel::Create(*this);
        channels[i]->Reset(iFormat);
    }
    // The channels are complete before the mixer can see them, and the count and buffer change
    // together with them.
    lpMixLock->Enter();
    lpChannels = channels;
    iChannelNum = count;
    lpMixBuf = mix;
    iBufferBytes = static_cast<int>(bytes);
    lpMixLock->Leave();
    return 0;
}

int ZQXGenAudioDevice::Stop() {
    lpMixLock->Enter();
    for (int i = 0; i < iChannelNum; ++i)
        lpChannels[i]->Stop();
    lpMixLock->Leave();
    return 0;
}

ZQXAppContext& ZQXGenAudioDevice::Settings() {
    return ZQXAppContext::Of(lpEngine, lpOwnSettings);
}

void ZQXGenAudioDevice::SetStarted(int on) {
    Settings().SetAudioStarted(on);
    iStarted = on ? 1 : 0;
    if (on)
        Start();
    else
        Stop();
}

void ZQXGenAudioDevice::UseAppContext() {
    const ZQXAppContext& context = Settings();
    lpMixLock->Enter();
    for (int g = 0; g < ZQXAppContext::kAudioGroups; ++g)
        iGroupEnable[g] = context.IsGroupEnable(g);
    lpMixLock->Leave();
    if (context.GetAudioStarted() != iStarted) SetStarted(context.GetAudioStarted());
}

int ZQXGenAudioDevice::PauseDevice() {
    lpMixLock->Enter();
    iPaused = 1;
    lpMixLock->Leave();
    return 0;
}

int ZQXGenAudioDevice::ResumeDevice() {
    lpMixLock->Enter();
    iPaused = 0;
    lpMixLock->Leave();
    return 0;
}

// Groups are compared unsigned, so negative ones are outside 0..7 too.
int ZQXGenAudioDevice::SetGroup(int group) {
    if (static_cast<unsigned>(group) > 7) return -1;
    Settings().SetAudioGroup(group);
    return 0;
}

int ZQXGenAudioDevice::IsGroupEnable(int group) {
    return static_cast<unsigned>(group) > 7 ? 0 : iGroupEnable[group];
}

int ZQXGenAudioDevice::SetGroupEnable(int group, int enable) {
    if (static_cast<unsigned>(group) > 7) return 0;
    Settings().SetGroupEnable(group, enable);
    lpMixLock->Enter();
    iGroupEnable[group] = enable;
    lpMixLock->Leave();
    return 0;
}

void ZQXGenAudioDevice::DropCallback(int handle) {
    if (handle && lpCallbacks) lpCallbacks->Drop(handle);
}

void ZQXGenAudioDevice::SetCallbacks(ZQXAudioCallbacks* table) {
    // The device owns its table, so being handed the current one must change nothing, or it would
    // be deleted while in use.
    if (table == lpCallbacks) return;
    delete lpCallbacks;
    lpCallbacks = table;
}
