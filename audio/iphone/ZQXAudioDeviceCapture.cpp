/*
 * Queues samples that a platform capture delivers by callback until a reader takes them. Fill and
 * Read share iQueue under iLock, and what finds no room is counted in iDropped for Stop to log.
 */
#include "ZQXAudioCapture.h"

#include <algorithm>

#include "PlatformAudio.h"
#include "ZQXDebug.h"

ZQXAudioDeviceCapture::ZQXAudioDeviceCapture() = default;

ZQXAudioDeviceCapture::~ZQXAudioDeviceCapture() {
    Stop();
}

int ZQXAudioDeviceCapture::Start() {
    if (lpInput) return 0;
    std::string error;
    lpInput = PlatformAudio::OpenSdlCapture(
        kRate, [this](const int16_t* samples, int count) { Fill(samples, count); }, &error);
    if (!lpInput) {
        ZQX_DPF(10, "audio: %s", error.c_str());
        return -1;
    }
    return 0;
}

void ZQXAudioDeviceCapture::Stop() {
    // Done before taking iLock: Fill needs that lock, so waiting for the callback while holding it
    // would deadlock.
    lpInput.reset(); // waits for the callback to end
    std::lock_guard<std::mutex> hold(iLock);
    if (iDropped) ZQX_DPF(10, "audio: %zu captured samples were lost (nobody read them)", iDropped);
    iDropped = 0;
}

void ZQXAudioDeviceCapture::Fill(const int16_t* samples, int count) {
    const size_t n = static_cast<size_t>(std::max(0, count));
    std::lock_guard<std::mutex> hold(iLock);
    // A full queue keeps its older samples: with room for 100, a delivery of 160 queues the first
    // 100 and counts 60 as lost.
    const size_t room = kMostQueued - std::min(kMostQueued, iQueue.size());
    const size_t take = std::min(room, n);
    iQueue.insert(iQueue.end(), samples, samples + take);
    iDropped += n - take;
}

int ZQXAudioDeviceCapture::Read(short* out, int max) {
    std::lock_guard<std::mutex> hold(iLock);
    const size_t n = std::min(iQueue.size(), static_cast<size_t>(std::max(0, max)));
    std::copy(iQueue.begin(), iQueue.begin() + static_cast<std::ptrdiff_t>(n), out);
    iQueue.erase(iQueue.begin(), iQueue.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
}
