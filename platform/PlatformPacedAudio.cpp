#include "PlatformPacedAudio.h"

#include <algorithm>
#include <chrono>

namespace {

// Bringing the header up to date costs two seeks; once a second of sound
// keeps a killed run's file readable without slowing a fast one.
constexpr int kHeaderEverySeconds = 1;

} // namespace

PlatformPacedAudio::PlatformPacedAudio(const PlatformAudioFormat& format, PlatformAudioCallback callback,
                                       double speed, std::unique_ptr<PlatformWavWriter> writer)
    : format_(format), callback_(std::move(callback)), speed_(speed), writer_(std::move(writer)) {}

PlatformPacedAudio::~PlatformPacedAudio() {
    Stop();
}

int PlatformPacedAudio::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) return 0;
    stopping_ = false;
    thread_ = std::thread(&PlatformPacedAudio::Run, this);
    return 0;
}

void PlatformPacedAudio::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    thread_ = std::thread();
    if (writer_ && writing_) {
        std::string error;
        if (writer_->UpdateHeader(&error) != 0) {
            writing_ = false;
            lastError_ = error;
        }
    }
}

std::string PlatformPacedAudio::LastError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastError_;
}

void PlatformPacedAudio::Run() {
    using Clock = std::chrono::steady_clock;
    const size_t samples = static_cast<size_t>(format_.blockFrames) * static_cast<size_t>(format_.channels);
    const int64_t headerEvery =
        std::max<int64_t>(1, int64_t{format_.sampleRate} * kHeaderEverySeconds / format_.blockFrames);
    std::vector<int16_t> block(samples);
    const Clock::time_point start = Clock::now();

    for (int64_t n = 1;; ++n) {
        callback_(block.data(), format_.blockFrames);

        std::unique_lock<std::mutex> lock(mutex_);
        if (writer_ && writing_) {
            std::string error;
            if (writer_->Append(block.data(), samples, &error) != 0 ||
                (n % headerEvery == 0 && writer_->UpdateHeader(&error) != 0)) {
                // The mixer must go on even when its file cannot: later
                // sounds still end and report, they are just not kept.
                writing_ = false;
                lastError_ = error;
            }
        }
        if (speed_ > 0) {
            // Due times count from the start, so waiting late on one block
            // does not delay every block after it.
            std::chrono::duration<double> ahead(double(n) * format_.blockFrames / format_.sampleRate /
                                                speed_);
            Clock::time_point due = start + std::chrono::duration_cast<Clock::duration>(ahead);
            wake_.wait_until(lock, due, [this] { return stopping_; });
        }
        if (stopping_) return;
    }
}
