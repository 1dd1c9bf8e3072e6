/*
 * Makes pictures from files, raw pixels, drawing callbacks or views, all held as reference-counted
 * ARGB pixel buffers. Files are decoded and converted, and drawings are rendered on an opaque
 * canvas and read back; both then pass through ImageWithPixels, which copies the pixels. A
 * stretchable variant shares the buffer of its source. The bundle folder is the only global state
 * and has its own lock.
 */
#include "UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "PlatformImageDecoder.h"
#include "PlatformText.h"
#include "UIGraphics.h"
#include "UIView.h"
#include "ZQXImage.h"

namespace {
std::mutex gFolderLock;
std::string gFolder;
} // namespace

void UIImage::SetBundleFolder(const std::string& folder) {
    std::lock_guard<std::mutex> hold(gFolderLock);
    gFolder = folder;
}

std::shared_ptr<UIImage> UIImage::ImageNamed(const std::string& name) {
    // Two dots anywhere in the name refuse it, even inside a file name such as "a..b.png".
    if (name.empty() || name.find("..") != std::string::npos) return nullptr;
    std::string folder;
    {
        // The folder is copied under the lock, so reading and decoding the file don't hold up
        // other threads.
        std::lock_guard<std::mutex> hold(gFolderLock);
        folder = gFolder;
    }
    return folder.empty() ? nullptr : ImageWithContentsOfFile(folder + "/" + name, name);
}

std::shared_ptr<UIImage> UIImage::ImageWithContentsOfFile(const std::string& path, const std::string& name) {
    std::string bytes;
    if (PlatformText::ReadFile(path, bytes, nullptr) != 0) return nullptr;
    PlatformImageDecoder::Picture picture;
    const PlatformImageDecoder::Limits limits = {4096, int64_t(64) << 20};
    if (!PlatformImageDecoder::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), limits,
                                      picture))
        return nullptr;
    // Premultiplied RGBA to straight ARGB.
    std::vector<uint32_t> argb(size_t(picture.width) * size_t(picture.height));
    for (size_t i = 0; i < argb.size(); ++i) {
        const unsigned char* p = picture.pixels + 4 * i;
        const uint32_t a = p[3];
        // Undoes the multiplication, rounding to nearest: 64 at alpha 128 gives (64 * 255 + 64) /
        // 128 = 128. Alpha 0 would divide by zero and gives 0 instead; the cap holds a colour
        // above its alpha at 255.
        auto straight = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
        argb[i] = a << 24 | straight(p[0]) << 16 | straight(p[1]) << 8 | straight(p[2]);
    }
    return ImageWithPixels(name, picture.width, picture.height, argb.data());
}

std::shared_ptr<UIImage> UIImage::ImageWithPixels(const std::string& name, int w, int h, const uint32_t* argb) {
    std::shared_ptr<UIImage> image(new UIImage());
    image->sName = name;
    image->lpImage = ZQXRawImage::Create();
    // On failure the returning shared pointer destroys the image, and its destructor releases the
    // buffer. argb must hold w * h words.
    if (image->lpImage->Reset(w, h, ZQXImage::ARGB8888, 0) != 0) return nullptr;
    // ARGB8888 stores each ARGB word as it is: whole rows are copied.
    for (int y = 0; y < h; ++y)
        std::memcpy(image->lpImage->lpRow0 + ptrdiff_t(y) * image->lpImage->iPitch,
                    argb + size_t(y) * size_t(w), size_t(w) * 4);
    return image;
}

std::shared_ptr<UIImage> UIImage::StretchableImage(int leftCapWidth, int topCapHeight) const {
    if (!lpImage || leftCapWidth < 0 || topCapHeight < 0) return nullptr;
    std::shared_ptr<UIImage> image(new UIImage());
    image->sName = sName;
    image->lpImage = lpImage;
    // Both images now hold the same pixels, and each destructor releases one reference.
    ++lpImage->iRefCount;
    image->iLeftCap = leftCapWidth;
    image->iTopCap = topCapHeight;
    return image;
}

std::shared_ptr<UIImage> UIImage::ImageWithDrawing(const std::string& name, int w, int h,
                                                   const std::function<void(UIGraphics&)>& draw) {
    if (w <= 0 || h <= 0) return nullptr;
    ZQXRawImage* canvas = ZQXRawImage::Create();
    if (canvas->Reset(w, h, ZQXImage::XRGB8888, 0) != 0) {
        canvas->Release();
        return nullptr;
    }
    {
        // The inner scope ends the drawing object, and with it its hold on the canvas, before the
        // pixels are read back.
        UIGraphics g(canvas);
        g.Clear(0xFF000000u);
        draw(g);
    }
    std::vector<uint32_t> argb(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            argb[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(canvas->GetPixelColor(x, y));
    canvas->Release();
    return ImageWithPixels(name, w, h, argb.data());
}

std::shared_ptr<UIImage> UIImage::ImageOfView(UIView& view) {
    const CGSize size = view.Bounds().size;
    return ImageWithDrawing(
        "view", int(std::lround(size.width)), int(std::lround(size.height)), [&](UIGraphics& g) {
            // Render places the view by its frame; this takes its bounds' origin
            // back to the picture's.
            g.Concat(CGAffineTransform::Translation(-view.Bounds().origin.x, -view.Bounds().origin.y));
            // Concat puts the newest transform first, so the inverse cancels the view's own
            // placement before the translation moves the bounds' origin to (0, 0). Swapping the
            // two calls would change the result.
            g.Concat(view.ToSuperviewWith(view.PresentationTransform()).Inverted());
            view.Render(g);
        });
}

UIImage::~UIImage() {
    if (lpImage) lpImage->Release();
}

double UIImage::Width() const {
    return lpImage ? lpImage->iWidth : 0;
}

double UIImage::Height() const {
    return lpImage ? lpImage->iHeight : 0;
}
