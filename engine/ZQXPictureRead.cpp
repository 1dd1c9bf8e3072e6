/*
 * Reads a picture from memory or from a file, decodes it within size and memory limits, and hands
 * the result to a callback once. With a target thread the work runs on a shared worker and the
 * delivery is posted to that thread; without one, both happen inside the starting call. Run takes
 * the read through ReadFile, DecodeNow and, if asked for, MakeWords, and a failure is delivered
 * too, with zero size and a reason. Cancel may come from another thread, and the deliver lock
 * keeps the two apart.
 */
#include "ZQXPictureRead.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "ZQXJobWorker.h"
#include "ZQXMainThread.h"
#include "ZQXMemBudget.h"

namespace {

// At its peak a read holds the decoder's pixels and their copy.
constexpr int64_t kBytesPerPixel = 8;

// Widened to 64 bits before multiplying, so large sides cannot overflow: 1000 by 500 asks for
// 4,000,000 bytes.
bool Fits(int w, int h) {
    return w > 0 && h > 0 && ZQXMemBudget::Fits(int64_t(w) * h * kBytesPerPixel);
}
// The decoder's admission (a plain function): a page's picture refused
// stops the page; one no page asked for is refused alone.
bool AdmitForPage(int w, int h) {
    if (Fits(w, h)) return true;
    ZQXMemBudget::Refuse(int64_t(w) * h * kBytesPerPixel);
    return false;
}
bool AdmitForNoPage(int w, int h) {
    return Fits(w, h);
}

} // namespace

std::shared_ptr<ZQXPictureRead> ZQXPictureRead::Start(std::string bytes, const Limits& limits, Delivery deliver,
                                                      ZQXMainThread* on) {
    std::shared_ptr<ZQXPictureRead> read(new ZQXPictureRead(limits, std::move(deliver), on));
    read->sBytes = std::move(bytes);
    return Queue(std::move(read));
}

std::shared_ptr<ZQXPictureRead> ZQXPictureRead::StartFile(std::string path, const Limits& limits, Delivery deliver,
                                                          ZQXMainThread* on) {
    std::shared_ptr<ZQXPictureRead> read(new ZQXPictureRead(limits, std::move(deliver), on));
    read->sPath = std::move(path);
    return Queue(std::move(read));
}

// Without a target thread the callback has already run by the time the caller receives the read.
std::shared_ptr<ZQXPictureRead> ZQXPictureRead::Queue(std::shared_ptr<ZQXPictureRead> read) {
    if (read->lpOn)
        ZQXJobWorker<ZQXPictureRead>::Shared().Queue(read);
    else
        read->Run();
    return read;
}

// Waits for the shared worker, hence for all queued reads; deliveries posted to their threads may
// still be pending.
bool ZQXPictureRead::WaitIdle(int timeoutMs) {
    return ZQXJobWorker<ZQXPictureRead>::Shared().WaitIdle(timeoutMs);
}

// Width and height are set only on success. On failure, why and refusedBytes are filled if given.
bool ZQXPictureRead::DecodeNow(const unsigned char* data, size_t size, const Limits& limits, int& width, int& height,
                               std::vector<uint8_t>& rgba, PlatformImageDecoder::Failure* why,
                               int64_t* refusedBytes) {
    PlatformImageDecoder::Picture picture;
    const PlatformImageDecoder::Limits decoder{limits.maxSide, int64_t(limits.maxSide) * limits.maxSide * 4,
                                               limits.pageCaused ? AdmitForPage : AdmitForNoPage};
    if (!PlatformImageDecoder::Decode(data, size, decoder, picture, why)) {
        if (refusedBytes) *refusedBytes = int64_t(picture.refusedWidth) * picture.refusedHeight * kBytesPerPixel;
        return false;
    }
    const size_t bytes = size_t(picture.width) * picture.height * 4;
    try {
        rgba.assign(picture.pixels, picture.pixels + bytes);
    } catch (const std::bad_alloc&) {
        // Admitted, yet not to be had: a refusal all the same, never the end.
        if (limits.pageCaused) ZQXMemBudget::Refuse(int64_t(bytes));
        if (why) *why = PlatformImageDecoder::Failure::kNoMemory;
        if (refusedBytes) *refusedBytes = int64_t(bytes);
        return false;
    }
    width = picture.width;
    height = picture.height;
    // The decoder's pixels go as soon as the copy exists, ending the time when both are held.
    picture.Clear();
    if (!limits.straightAlpha) return true;
    // The decoder premultiplies; a picture file holds straight alpha.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Divides by alpha with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha
        // 0 would divide by zero and 255 changes nothing, so both are passed over; the cap holds a
        // colour above its alpha to 255.
        for (int k = 0; k < 3 && a != 0 && a != 255; ++k)
            rgba[i + k] = static_cast<uint8_t>(std::min(255u, (rgba[i + k] * 255u + a / 2) / a));
    }
    return true;
}

std::string ZQXPictureRead::MemoryRefusal() const {
    char text[120];
    // The need is rounded up and the limit down, so 1,500,000 refused bytes read as 2 MiB.
    std::snprintf(text, sizeof text, "is not loaded for want of memory (%lld MiB do not fit the limit of %lld MiB)",
                  static_cast<long long>((iRefusedBytes + (1 << 20) - 1) >> 20),
                  static_cast<long long>(ZQXMemBudget::Limit() >> 20));
    return text;
}

void ZQXPictureRead::Cancel() {
    // Set before the lock is taken, so a read still at work can see it without waiting. The lock
    // is recursive, so a delivery may cancel its own read.
    bCancelled.store(true, std::memory_order_relaxed);
    std::lock_guard<std::recursive_mutex> hold(iDeliverLock);
    iDeliver = nullptr;
}

bool ZQXPictureRead::ReadFile() {
    FILE* file = std::fopen(sPath.c_str(), "rb");
    if (!file) {
        iWhy = PlatformImageDecoder::Failure::kNotAPicture;
        return false;
    }
    // No picture within the limits comes near twice its pixels' bytes.
    const int64_t most = int64_t(iLimits.maxSide) * iLimits.maxSide * 8;
    // Stays -1 if the seek fails, which ends as a damaged file below.
    int64_t size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    bool ok = size > 0;
    if (size > most) {
        iWhy = PlatformImageDecoder::Failure::kTooLarge;
        ok = false;
    } else if (ok && !ZQXMemBudget::Fits(size)) {
        if (iLimits.pageCaused) ZQXMemBudget::Refuse(size);
        iWhy = PlatformImageDecoder::Failure::kNoMemory;
        iRefusedBytes = size;
        ok = false;
    } else if (ok) {
        sBytes.resize(size_t(size));
        // Cut to what was really read; a short read goes on to the decoder, and an empty one
        // fails.
        sBytes.resize(std::fread(&sBytes[0], 1, sBytes.size(), file));
        ok = !sBytes.empty();
    }
    if (!ok && iWhy == PlatformImageDecoder::Failure::kNone) iWhy = PlatformImageDecoder::Failure::kDamaged;
    std::fclose(file);
    return ok;
}

bool ZQXPictureRead::MakeWords() {
    // The pixels and their words stay within the 8 bytes a pixel admitted.
    const size_t count = size_t(iWidth) * iHeight;
    try {
        iARGB.resize(count);
    } catch (const std::bad_alloc&) {
        if (iLimits.pageCaused) ZQXMemBudget::Refuse(int64_t(count) * 4);
        iWhy = PlatformImageDecoder::Failure::kNoMemory;
        iRefusedBytes = int64_t(count) * 4;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &iRGBA[i * 4];
        // Alpha takes the top byte, then red, green and blue: bytes 10 20 30 FF (hex) become
        // FF102030. The shifts give the same word on either byte order.
        iARGB[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

void ZQXPictureRead::Run() {
    if (!bCancelled.load(std::memory_order_relaxed) && (sPath.empty() || ReadFile())) {
        PlatformImageDecoder::Failure why = PlatformImageDecoder::Failure::kNone;
        if (!DecodeNow(reinterpret_cast<const unsigned char*>(sBytes.data()), sBytes.size(), iLimits, iWidth,
                       iHeight, iRGBA, &why, &iRefusedBytes)) {
            iWidth = iHeight = 0;
            iWhy = why;
        } else if (iLimits.argbWords && !MakeWords()) {
            iWidth = iHeight = 0;
            // Swapping with an empty vector gives the memory back, which clear() need not do.
            std::vector<uint8_t>().swap(iRGBA);
        }
    }
    std::string().swap(sBytes);
    if (!lpOn) return Deliver();
    // The posted task shares ownership, so the read lives until its delivery even if the asker has
    // let go.
    std::shared_ptr<ZQXPictureRead> self = shared_from_this();
    lpOn->Post([self] { self->Deliver(); });
}

void ZQXPictureRead::Deliver() {
    // Held through the delivery: a Cancel on another thread (the asker
    // going) waits for it to end, and none starts after.
    std::lock_guard<std::recursive_mutex> hold(iDeliverLock);
    if (bCancelled.load(std::memory_order_relaxed) || !iDeliver) return;
    // Moved out first, so it can run only once and stays intact if it calls Cancel, which clears
    // iDeliver. What it captured is let go here, still under the lock.
    Delivery deliver = std::move(iDeliver);
    iDeliver = nullptr;
    deliver(*this);
}
