#pragma once
// A picture file decoded to RGBA pixels off the main thread, for the
// clients that keep pixels rather than textures (the ad client's pictures,
// the photo the player picks). The bytes come from outside (an ad server,
// any file), so decoding one of the largest sizes took the main thread
// for hundreds of milliseconds: a worker decodes them one at a time, in
// the order they came, and the result is handed back on the main thread
// (ZQXMainThread) to whoever asked, unless that one let go first (Cancel).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PlatformImageDecoder.h"
#include "ZQXMainThread.h"

template <class Job>
class ZQXJobWorker;

class ZQXPictureRead : public std::enable_shared_from_this<ZQXPictureRead> {
public:
    struct Limits {
        int maxSide;          // largest width or height
        bool straightAlpha;   // colours not premultiplied (what a picture file holds)
        // Whether a page caused the picture: a picture refused for want of
        // memory then stops the page as any page-sized block does
        // (ZQXMemBudget::Refuse); one no page asked for (the ad client's)
        // is refused alone.
        bool pageCaused;
        // Also hand the pixels as ARGB words (what a UI image holds), made
        // on the worker so that the main thread only copies them.
        bool argbWords = false;
    };
    // Runs on the main thread with the finished read. What it captures is
    // let go on the main thread too, or on the worker when the queue is
    // closed at exit: hold the asker weakly or by a pointer it cancels.
    using Delivery = std::function<void(ZQXPictureRead&)>;

    // Main thread: queues the decoding of bytes (taken over), or of the
    // file at path (read on the worker, at most twice the largest
    // picture's pixel bytes). The result is delivered on the main thread
    // whose queue `on` is; with none (tools and tests without a main loop)
    // the read runs here and delivers before Start returns.
    static std::shared_ptr<ZQXPictureRead> Start(std::string bytes, const Limits& limits, Delivery deliver,
                                                 ZQXMainThread* on = ZQXMainThread::Static());
    static std::shared_ptr<ZQXPictureRead> StartFile(std::string path, const Limits& limits, Delivery deliver,
                                                     ZQXMainThread* on = ZQXMainThread::Static());

    // The same decoding here and now, for what is already small and local
    // (a picture the client cached itself). False with why (and the bytes
    // memory refused) when refused.
    static bool DecodeNow(const unsigned char* data, size_t size, const Limits& limits, int& width, int& height,
                          std::vector<uint8_t>& rgba, PlatformImageDecoder::Failure* why = nullptr,
                          int64_t* refusedBytes = nullptr);

    // Waits up to timeoutMs until the worker has nothing queued and decodes
    // nothing; true when so (the deliveries may still wait on the main
    // thread's queue).
    static bool WaitIdle(int timeoutMs);

    // Any thread: the asker no longer wants the picture. Once it returns
    // nothing is delivered (a delivery under way on the main thread is
    // waited for); a read not yet begun is skipped. Safe more than once.
    void Cancel();

    // Once delivered: whether it decoded, and else why.
    bool Decoded() const { return iWidth > 0; }
    int Width() const { return iWidth; }
    int Height() const { return iHeight; }
    std::vector<uint8_t>& Pixels() { return iRGBA; } // 4 bytes a pixel, rows top down
    std::vector<uint32_t>& ARGB() { return iARGB; }  // the same pixels, with argbWords
    PlatformImageDecoder::Failure Why() const { return iWhy; }
    bool ForWantOfMemory() const { return iWhy == PlatformImageDecoder::Failure::kNoMemory; }
    // The bytes memory refused (pixels, or the file's copy); 0 when none.
    int64_t RefusedBytes() const { return iRefusedBytes; }
    // For a log line after the picture's name, once refused for want of
    // memory: "is not loaded for want of memory (N MiB do not fit the
    // limit of M MiB)".
    std::string MemoryRefusal() const;

    ZQXPictureRead(const ZQXPictureRead&) = delete;
    ZQXPictureRead& operator=(const ZQXPictureRead&) = delete;

private:
    friend class ZQXJobWorker<ZQXPictureRead>;
    ZQXPictureRead(const Limits& limits, Delivery deliver, ZQXMainThread* on)
        : iLimits(limits), lpOn(on), iDeliver(std::move(deliver)) {}
    static std::shared_ptr<ZQXPictureRead> Queue(std::shared_ptr<ZQXPictureRead> read);
    void Run();     // worker
    void Deliver(); // main thread
    bool ReadFile(); // worker
    bool MakeWords(); // worker

    const Limits iLimits;
    ZQXMainThread* const lpOn;
    std::recursive_mutex iDeliverLock; // held while delivering
    Delivery iDeliver;
    std::string sBytes, sPath; // the worker's until done
    int iWidth = 0, iHeight = 0;
    std::vector<uint8_t> iRGBA;
    std::vector<uint32_t> iARGB;
    PlatformImageDecoder::Failure iWhy = PlatformImageDecoder::Failure::kNone;
    int64_t iRefusedBytes = 0;
    std::atomic<bool> bCancelled{false};
};
