#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PlatformOpenFile.h"
#include "ZQXImage.h"

class ZQXStream;

// One picture file to decode off the engine thread: its bytes, the image
// that decodes them (ZQXImage::DecodeBytes) and what the decoding gave.
// The engine thread makes it, hands it to the decoder and polls Done; the
// worker touches nothing but the job's own data, so a job whose holder
// went away (its application ended) is decoded or skipped harmlessly.
class ZQXPictureJob {
public:
    // Takes over image (one reference); the file is read whole from its
    // start: a local file (ZQXLocalFile) by the worker, any other stream
    // here on the engine thread. A file past any picture's size is not
    // read (iWhy.fileTooLarge) and the image stays empty.
    ZQXPictureJob(ZQXImage* image, ZQXStream* file, ZQXImage::PIXELFORMAT fmt);
    ~ZQXPictureJob();
    ZQXPictureJob(const ZQXPictureJob&) = delete;
    ZQXPictureJob& operator=(const ZQXPictureJob&) = delete;

    // The worker finished (or skipped) it: its image and result are the
    // engine thread's from then on.
    bool Done() const { return bDone.load(std::memory_order_acquire); }
    // Engine thread: the job's holder no longer wants it; a job not yet
    // begun is skipped.
    void Cancel() { bCancelled.store(true, std::memory_order_relaxed); }
    // Engine thread, once Done: the image (one reference, the caller's),
    // null when taken already. The holder keeps the job until the picture
    // is uploaded: until then it counts against the worker's lead.
    ZQXImage* TakeImage();

    // Once Done: 0 when decoded, else -1 with why.
    int iResult = -1;
    ZQXImageDecoding iWhy;

private:
    friend class ZQXPictureDecoder;
    void Run();
    // The copy the decoding reads from, admitted as a page-sized block;
    // false (iWhy says why) when the budget refuses it.
    bool Admit(int64_t size);

    ZQXImage* lpImage;
    std::vector<unsigned char> iBytes;
    std::shared_ptr<PlatformOpenFile> lpFile; // a local file the worker reads
    ZQXImage::PIXELFORMAT iFormat;
    std::atomic<bool> bDone{false};
    std::atomic<bool> bCancelled{false};
};

// The worker that decodes the pictures pages name, one at a time in the
// order given, so that no frame waits for a decoding (seconds for a large
// picture). One thread for the whole process: a page naming thousands of
// pictures makes thousands of jobs, never threads; and one decoding at a
// time keeps the memory admission (ZQXImage::AdmitPixels, asked on the
// worker) true, as no other decoding's pixels are being allocated beside
// it. The worker runs at most kMaxReady pictures ahead of their uploads
// (a job counts until its holder lets go of it, once uploaded or dropped),
// so decoded pixels waiting for the engine thread stay bounded too.
class ZQXPictureDecoder {
public:
    static constexpr int kMaxReady = 2;
    // Texel bytes a resource library uploads a frame (one part or strip
    // may pass it): a large picture's upload is spread over frames.
    static constexpr int64_t kUploadBytesPerFrame = int64_t(16) << 20;

    // The process's decoder; its thread starts with the first job and is
    // left running at exit (it holds nothing of anyone's).
    static ZQXPictureDecoder* Static();

    // Queues job for the worker.
    void Add(const std::shared_ptr<ZQXPictureJob>& job);
    // Waits up to timeoutMs until the worker is settled: decoding nothing,
    // and with nothing queued or held back by kMaxReady pictures not yet
    // uploaded; true when it is. For runs that want the same frames every
    // time (a stepped clock, tests) whatever the worker's pace.
    bool WaitIdle(int timeoutMs);

private:
    ZQXPictureDecoder() = default;
    void Work();
    // Whether kMaxReady decoded jobs are still held (their pictures not yet
    // uploaded whole); drops the others from the list. Caller holds iLock.
    bool TooManyReady();
    bool Settled(); // caller holds iLock

    std::mutex iLock;
    std::condition_variable iWake;
    std::condition_variable iIdle;
    bool bDecoding = false;
    std::deque<std::shared_ptr<ZQXPictureJob>> iQueue;
    std::vector<std::weak_ptr<ZQXPictureJob>> iReady;
    bool bStarted = false;
};
