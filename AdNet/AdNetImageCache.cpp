/*
 * Turns encoded picture bytes into pixels and keeps pictures as PNG files in one folder. Decoding
 * runs at once in FromData or off the main thread through ZQXPictureRead, whose delivered read
 * From makes into an image; both ways use the same limits. The cache takes a file's modification
 * time as its age and so needs no index.
 */
#include "AdNetImageCache.h"

#include <fstream>
#include <iterator>

#include "AdNetProfile.h"
#include "PlatformFS.h"
#include "PlatformImageWriter.h"
#include "ZQXDate.h"

// After a read error out may hold part of the file, so callers must go by the result.
bool AdNetReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

const ZQXPictureRead::Limits AdNetImage::kLimits{4096, true, false, true};

std::optional<AdNetImage> AdNetImage::FromData(const std::string& bytes) {
    AdNetImage image;
    if (!ZQXPictureRead::DecodeNow(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), kLimits,
                                   image.width, image.height, image.rgba))
        return std::nullopt;
    return image;
}

std::shared_ptr<ZQXPictureRead> AdNetImage::Read(std::string bytes, ZQXPictureRead::Delivery deliver) {
    return ZQXPictureRead::Start(std::move(bytes), kLimits, std::move(deliver));
}

std::optional<AdNetImage> AdNetImage::From(ZQXPictureRead& read) {
    // The pixels are moved out, so a read yields its picture only once.
    if (!read.Decoded()) return std::nullopt;
    AdNetImage image;
    image.width = read.Width();
    image.height = read.Height();
    image.rgba = std::move(read.Pixels());
    image.argb = std::move(read.ARGB());
    return image;
}

std::string AdNetImage::Refusal(const ZQXPictureRead& read) {
    return read.ForWantOfMemory() ? read.MemoryRefusal() : "is no picture";
}

AdNetImageCache& AdNetImageCache::SharedCache() {
    // Built on the first call, so the profile's caches folder must be set before it.
    static AdNetImageCache cache(AdNetProfile::Shared().cachesFolder + "/adnet/image_cache");
    return cache;
}

AdNetImageCache::AdNetImageCache(const std::string& folder) : sFolder(folder) {
    PlatformFS::MakeDirs(folder);
}

bool AdNetImageCache::IsSafeName(const std::string& name) {
    // The length 3 is given because the set holds a NUL byte, at which a plain literal would end.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool AdNetImageCache::ImageIsInCache(const std::string& name) const {
    if (!IsSafeName(name)) return false;
    int64_t modified = 0;
    if (!PlatformFS::ModifiedMillis(sFolder + "/" + name, modified)) return false;
    // A file dated ahead of the clock has a negative age and counts as fresh.
    return ZQXDate::NowTime() - modified <= kFreshSeconds * 1000;
}

std::shared_ptr<ZQXPictureRead> AdNetImageCache::FetchImageNamed(const std::string& name, Fetched fetched,
                                                                 ZQXMainThread* on) const {
    // Age is not checked here: a stale file is still fetched unless the caller asks ImageIsInCache
    // first.
    if (!IsSafeName(name)) return nullptr;
    return ZQXPictureRead::StartFile(
        sFolder + "/" + name, AdNetImage::kLimits,
        [fetched = std::move(fetched)](ZQXPictureRead& read) { fetched(AdNetImage::From(read)); }, on);
}

int AdNetImageCache::StoreImage(const AdNetImage& image, const std::string& name) const {
    if (!IsSafeName(name) || image.width <= 0 || image.height <= 0) return -1;
    return PlatformImageWriter::WritePng(sFolder + "/" + name, image.width, image.height, image.rgba, nullptr);
}
