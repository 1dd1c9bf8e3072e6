#include "ZQXAudioDeviceiPhone.h"

#include "PlatformWavWriter.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"

#include <algorithm>
#include <vector>

namespace {

// A clock that jumps (a long stall, a script changing the frame speed) is
// caught up over several frames rather than in one long mix.
constexpr int64_t kMostMsPerAdvance = 10000;

} // namespace

ZQXAudioClockedSink* ZQXAudioClockedSink::Open(const std::string& path, ZQXAudioDeviceiPhone* device,
                                               std::string* error) {
    std::unique_ptr<PlatformWavWriter> writer =
        PlatformWavWriter::Create(path, device->iFormat.iSampleRate, 1, error);
    return writer ? new ZQXAudioClockedSink(device, std::move(writer)) : nullptr;
}

ZQXAudioClockedSink::ZQXAudioClockedSink(ZQXAudioDeviceiPhone* device, std::unique_ptr<PlatformWavWriter> writer)
    : lpDevice(device), lpWriter(std::move(writer)) {}

ZQXAudioClockedSink::~ZQXAudioClockedSink() = default; // the writer completes its header

int ZQXAudioClockedSink::Start() {
    if (iStarted) return 0;
    iStarted = 1;
    iStartMs = ZQXDate::NowTime();
    iPulled = 0;
    return 0;
}

void ZQXAudioClockedSink::Stop() {
    if (!iStarted) return;
    iStarted = 0;
    std::string error;
    if (iWriting && lpWriter->UpdateHeader(&error) != 0) {
        iWriting = 0;
        ZQX_DPF(10, "audio: the WAV file stopped taking sound (%s)", error.c_str());
    }
}

void ZQXAudioClockedSink::Advance() {
    if (!iStarted) return;
    const int64_t rate = lpDevice->iFormat.iSampleRate;
    const int64_t block = lpDevice->BlockSamples();
    if (rate <= 0 || block <= 0) return;
    const int64_t elapsed = ZQXDate::NowTime() - iStartMs;
    if (elapsed <= 0) return;
    const int64_t due = std::min(elapsed * rate / 1000, iPulled + kMostMsPerAdvance * rate / 1000);
    std::vector<short> samples(static_cast<size_t>(block));
    for (; iPulled + block <= due; iPulled += block) {
        lpDevice->PullBlock(samples.data());
        std::string error;
        // The mix goes on without its file: sounds still end and report.
        if (iWriting && lpWriter->Append(samples.data(), samples.size(), &error) != 0) {
            iWriting = 0;
            ZQX_DPF(10, "audio: the WAV file stopped taking sound (%s)", error.c_str());
        }
    }
}
