#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class UIGraphics;
class UIView;
class ZQXRawImage;

// A decoded picture (PNG, JPEG or GIF) with the name it was loaded by.
class UIImage {
public:
    // From the application bundle's folder (set by the host); null when the
    // file is missing or does not decode.
    static std::shared_ptr<UIImage> ImageNamed(const std::string& name);
    static void SetBundleFolder(const std::string& folder);
    static std::shared_ptr<UIImage> ImageWithContentsOfFile(const std::string& path, const std::string& name);
    // A picture of w x h pixels (ARGB, row after row), for drawn images.
    static std::shared_ptr<UIImage> ImageWithPixels(const std::string& name, int w, int h, const uint32_t* argb);
    // An opaque w x h picture drawn by draw (over black); null for an empty size.
    static std::shared_ptr<UIImage> ImageWithDrawing(const std::string& name, int w, int h,
                                                     const std::function<void(UIGraphics&)>& draw);
    // The view and its subviews drawn into a picture of its bounds' size.
    static std::shared_ptr<UIImage> ImageOfView(UIView& view);

    ~UIImage();
    UIImage(const UIImage&) = delete;
    UIImage& operator=(const UIImage&) = delete;

    const std::string& Name() const { return sName; }
    double Width() const;
    double Height() const;
    ZQXRawImage* Pixels() const { return lpImage; } // ARGB8888

private:
    UIImage() = default;
    std::string sName;
    ZQXRawImage* lpImage = nullptr;
};
