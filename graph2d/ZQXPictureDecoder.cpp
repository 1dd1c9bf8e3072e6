#include "ZQXPictureDecoder.h"

#include <chrono>

#include "ZQXLocalFile.h"
#include "ZQXMemBudget.h"
#include "ZQXStream.h"

ZQXPictureJob::ZQXPictureJob(ZQXImage* image, ZQXStream* file, ZQXImage::PIXELFORMAT fmt)
    : lpImage(image), iFormat(fmt) {
    if (!file) return;
    file->Seek(0, 2);
    const int size = file->Tell();
    file->Seek(0, 0);
    // No picture within the image limits comes near this size.
    if (size > 2 * ZQXImage::kMaxImageBytes) {
        iWhy.fileTooLarge = true;
        return;
    }
    if (size <= 0) return;
    // A local file is read where it is decoded, off the engine thread.
    if (auto* local = dynamic_cast<ZQXLocalFile*>(file)) {
        lpFile = local->Hand();
        if (lpFile) return;
    }
    if (!Admit(size)) return;
    const int got = file->Read(iBytes.data(), 1, size);
    iBytes.resize(size_t(got > 0 ? got : 0));
    file->Seek(0, 0);
}

bool ZQXPictureJob::Admit(int64_t size) {
    // The copy the worker decodes from is a page-sized block too.
    if (!ZQXMemBudget::Fits(size)) {
        ZQXMemBudget::Refuse(size);
        iWhy.why = PlatformImageDecoder::Failure::kNoMemory;
        iWhy.refusedFileBytes = size;
        return false;
    }
    iBytes.resize(size_t(size));
    return true;
}

ZQXPictureJob::~ZQXPictureJob() {
    // Never uploaded when not taken: no GL is touched, whichever thread
    // lets go last.
    if (lpImage) lpImage->Release();
}

ZQXImage* ZQXPictureJob::TakeImage() {
    ZQXImage* image = lpImage;
    lpImage = nullptr;
    return image;
}

void ZQXPictureJob::Run() {
    if (lpFile && !bCancelled.load(std::memory_order_relaxed) && Admit(lpFile->Size())) {
        const int64_t got = lpFile->ReadAt(iBytes.data(), iBytes.size(), 0);
        iBytes.resize(size_t(got > 0 ? got : 0));
    }
    lpFile.reset();
    if (!bCancelled.load(std::memory_order_relaxed) && lpImage && !iWhy.fileTooLarge && !iWhy.refusedFileBytes)
        iResult = lpImage->DecodeBytes(iBytes.data(), iBytes.size(), iFormat, &iWhy);
    std::vector<unsigned char>().swap(iBytes);
    bDone.store(true, std::memory_order_release);
}

ZQXPictureDecoder* ZQXPictureDecoder::Static() {
    // Never destroyed: the worker may still be decoding at exit.
    static ZQXPictureDecoder* decoder = new ZQXPictureDecoder();
    return decoder;
}

void ZQXPictureDecoder::Add(const std::shared_ptr<ZQXPictureJob>& job) {
    std::lock_guard<std::mutex> hold(iLock);
    iQueue.push_back(job);
    if (!bStarted) {
        bStarted = true;
        std::thread(&ZQXPictureDecoder::Work, this).detach();
    }
    iWake.notify_one();
}

bool ZQXPictureDecoder::WaitIdle(int timeoutMs) {
    std::unique_lock<std::mutex> hold(iLock);
    iWake.notify_one(); // a worker held back looks again now
    return iIdle.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return Settled(); });
}

bool ZQXPictureDecoder::Settled() {
    return !bDecoding && (iQueue.empty() || TooManyReady());
}

bool ZQXPictureDecoder::TooManyReady() {
    size_t kept = 0;
    for (const std::weak_ptr<ZQXPictureJob>& ready : iReady)
        if (!ready.expired()) iReady[kept++] = ready;
    iReady.resize(kept);
    return kept >= size_t(kMaxReady);
}

void ZQXPictureDecoder::Work() {
    std::unique_lock<std::mutex> hold(iLock);
    for (;;) {
        if (iQueue.empty() || TooManyReady()) {
            iIdle.notify_all();
            // The engine thread lets go of uploaded jobs without a word: a
            // worker held back looks again after a short wait.
            if (iQueue.empty())
                iWake.wait(hold);
            else
                iWake.wait_for(hold, std::chrono::milliseconds(10));
            continue;
        }
        std::shared_ptr<ZQXPictureJob> job = std::move(iQueue.front());
        iQueue.pop_front();
        const bool wanted = !job->bCancelled.load(std::memory_order_relaxed);
        bDecoding = true;
        hold.unlock();
        job->Run();
        hold.lock();
        if (wanted) iReady.push_back(job);
        // A job its holder dropped meanwhile ends here, its image unuploaded.
        hold.unlock();
        job.reset();
        hold.lock();
        bDecoding = false;
    }
}
