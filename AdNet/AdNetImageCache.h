#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZQXPictureRead.h"

// Reads a whole file; false when it cannot be read.
bool AdNetReadFile(const std::string& path, std::string& out);

// A picture the ad client shows: RGBA bytes with straight alpha, rows top
// to bottom.
struct AdNetImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // The same pixels as the ARGB words a UI image holds, made with the
    // decoding off the main thread (Read, FetchImageNamed); empty for a
    // picture made otherwise.
    std::vector<uint32_t> argb;

    // What the ad client decodes: up to 4096 x 4096, straight alpha. The
    // pictures come from the ad server, not from a page: their pixels are
    // admitted against the memory budget on their own (a refusal stops no
    // page) within this fixed cap of 64 MiB a picture.
    static const ZQXPictureRead::Limits kLimits;

    // A PNG, JPEG or GIF file's picture; empty when the bytes are none.
    // Decodes here, without the ARGB words.
    static std::optional<AdNetImage> FromData(const std::string& bytes);
    // Decodes bytes off the main thread (ZQXPictureRead); deliver gets the
    // read on the main thread, unless the returned read is cancelled first.
    static std::shared_ptr<ZQXPictureRead> Read(std::string bytes, ZQXPictureRead::Delivery deliver);
    // A delivered read's picture (its pixels taken over), empty when it did
    // not decode.
    static std::optional<AdNetImage> From(ZQXPictureRead& read);
    // Why a read gave no picture, for a log line after the picture's name:
    // "is not loaded for want of memory (…)" or "is no picture".
    static std::string Refusal(const ZQXPictureRead& read);
};

// Images of the ad client kept as PNG files in "adnet/image_cache" under
// the caches folder, fresh for kFreshSeconds after they were written. Names
// come from ad servers: one that is empty, ".", "..", or holds "/", "\" or
// a NUL byte names no file (never stored, never found), so a name cannot
// lead out of the folder.
class AdNetImageCache {
public:
    static const int64_t kFreshSeconds = 3141592;

    // The process's cache, under the shared profile's caches folder.
    static AdNetImageCache& SharedCache();
    // A cache in folder (made when missing).
    explicit AdNetImageCache(const std::string& folder);

    const std::string& Folder() const { return sFolder; }
    // The file exists and was written at most kFreshSeconds ago (engine clock).
    bool ImageIsInCache(const std::string& name) const;
    // Reads and decodes the named file off the main thread: fetched gets
    // its picture (empty when there is none) on the main thread whose queue
    // `on` is, unless the returned read is cancelled first. Null, and
    // nothing delivered, for a name that names no file.
    using Fetched = std::function<void(std::optional<AdNetImage>)>;
    std::shared_ptr<ZQXPictureRead> FetchImageNamed(const std::string& name, Fetched fetched,
                                                    ZQXMainThread* on = ZQXMainThread::Static()) const;
    // Writes the image as the named PNG file (created or replaced); 0, or
    // -1 for a bad name or image or when the file cannot be written.
    int StoreImage(const AdNetImage& image, const std::string& name) const;

    static bool IsSafeName(const std::string& name);

private:
    std::string sFolder;
};
