#include "AdNetImageCache.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "AdNetProfile.h"
#include "PlatformFS.h"
#include "PlatformImageDecoder.h"
#include "PlatformImageWriter.h"
#include "ZQXDate.h"

bool AdNetReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::optional<AdNetImage> AdNetImage::FromData(const std::string& bytes) {
    PlatformImageDecoder::Picture picture;
    const PlatformImageDecoder::Limits limits{4096, int64_t(4096) * 4096 * 4};
    if (!PlatformImageDecoder::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), limits,
                                      picture))
        return std::nullopt;
    AdNetImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgba.assign(picture.pixels, picture.pixels + size_t(picture.width) * picture.height * 4);
    // The decoder premultiplies; a picture file holds straight alpha.
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        for (int k = 0; k < 3 && a != 0 && a != 255; ++k)
            image.rgba[i + k] = static_cast<uint8_t>(std::min(255u, (image.rgba[i + k] * 255u + a / 2) / a));
    }
    return image;
}

AdNetImageCache& AdNetImageCache::SharedCache() {
    static AdNetImageCache cache(AdNetProfile::Shared().cachesFolder + "/adnet/image_cache");
    return cache;
}

AdNetImageCache::AdNetImageCache(const std::string& folder) : sFolder(folder) {
    PlatformFS::MakeDirs(folder);
}

bool AdNetImageCache::IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool AdNetImageCache::ImageIsInCache(const std::string& name) const {
    if (!IsSafeName(name)) return false;
    int64_t modified = 0;
    if (!PlatformFS::ModifiedMillis(sFolder + "/" + name, modified)) return false;
    return ZQXDate::NowTime() - modified <= kFreshSeconds * 1000;
}

std::optional<AdNetImage> AdNetImageCache::FetchImageNamed(const std::string& name) const {
    if (!IsSafeName(name)) return std::nullopt;
    std::string bytes;
    if (!AdNetReadFile(sFolder + "/" + name, bytes)) return std::nullopt;
    return AdNetImage::FromData(bytes);
}

int AdNetImageCache::StoreImage(const AdNetImage& image, const std::string& name) const {
    if (!IsSafeName(name) || image.width <= 0 || image.height <= 0) return -1;
    return PlatformImageWriter::WritePng(sFolder + "/" + name, image.width, image.height, image.rgba, nullptr);
}
