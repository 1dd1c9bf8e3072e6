#pragma once
// A headless OpenGL ES 1.1 window with a screen canvas of its size, picture
// fixtures as texture images, and read-backs in the canvas's logical
// coordinates (x right, y down; landscape turned as the canvas turns it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "PlatformGL.h"
#include "HeadlessWindow.h"
#include "PlatformWindow.h"
#include "Rgba.h"
#include "ZQXEGLCanvas.h"
#include "ZQXEGLImage.h"
#include "ZQXStream.h"

template <class T> struct GLReleaser {
    void operator()(T* o) const {
        if (o) o->Release();
    }
};
template <class T> using Ref = std::unique_ptr<T, GLReleaser<T>>;

// Straight RGBA bytes of a w x h picture from a function of the pixel.
template <class F> std::vector<unsigned char> MakeRgba(int w, int h, F colourAt) {
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = colourAt(x, y);
            unsigned char* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = (unsigned char)c.r, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.b,
            p[3] = (unsigned char)c.a;
        }
    return rgba;
}

// A texture image loaded from the bytes of a picture file; the load must
// give result.
inline Ref<ZQXEGLImage> LoadImage(const std::string& file, int result = 0) {
    Ref<ZQXEGLImage> image(ZQXEGLImage::Create());
    ZQXDataBuf bytes;
    bytes.PackData(file.data(), int(file.size()));
    ZQXMemStream* stream = ZQXMemStream::Create(bytes, 0);
    EXPECT_EQ(image->LoadFmStream(stream, 0), result);
    stream->Close();
    return image;
}

template <class F> Ref<ZQXEGLImage> LoadPicture(int w, int h, F colourAt) {
    return LoadImage(fixtures::EncodeRgbaPng(w, h, MakeRgba(w, h, colourAt)));
}

// The asymmetric fixture: each quadrant its own colour, so flips, mirrors
// and quarter turns all show. Top-left red, top-right green, bottom-left
// blue, bottom-right white.
inline Rgba Quadrant(int x, int y, int w, int h) {
    const bool right = x >= w / 2, bottom = y >= h / 2;
    if (!right && !bottom) return {255, 0, 0, 255};
    if (right && !bottom) return {0, 255, 0, 255};
    if (!right) return {0, 0, 255, 255};
    return {255, 255, 255, 255};
}

class GLCanvasTest : public ::testing::Test {
protected:
    // A device of w x h pixels; the canvas is reset to it in the given
    // orientation and its frame begun.
    void Open(int w, int h, int orientation = 1) {
        std::string error;
        window_ = OpenHeadlessWindow(w, h, &error);
        ASSERT_TRUE(window_) << error;
        deviceW_ = w;
        deviceH_ = h;
        canvas_.reset(ZQXEGLCanvas::Create());
        canvas_->Reset(w, h);
        canvas_->SetOrientationMode(orientation);
        canvas_->BeginDraw();
        canvas_->Clear(0xFF000000, 0);
    }

    void TearDown() override {
        canvas_.reset();
        window_.reset();
    }

    // Reads the whole frame back.
    void Grab() {
        glFinish();
        pixels_.assign(size_t(deviceW_) * deviceH_ * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, deviceW_, deviceH_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // The pixel at logical (x, y) of the last Grab.
    Rgba At(int x, int y) const {
        int wx = x, wy = deviceH_ - 1 - y;
        if (canvas_->iOrientation == ZQXEGLCanvas::ORIENTATION_LANDSCAPE) wx = y, wy = x;
        if (wx < 0 || wy < 0 || wx >= deviceW_ || wy >= deviceH_) return {-1, -1, -1, -1};
        const uint8_t* p = &pixels_[(size_t(wy) * deviceW_ + wx) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    // An expected alpha below 0 matches any alpha (blending leaves the
    // frame's alpha as GL computes it).
    static bool Near(Rgba a, Rgba b, int tolerance = 1) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance && (b.a < 0 || std::abs(a.a - b.a) <= tolerance);
    }

    // Every logical pixel of the rectangle has the colour (±tolerance).
    ::testing::AssertionResult AllAre(int x, int y, int w, int h, Rgba want, int tolerance = 1) const {
        int bad = 0;
        std::ostringstream first;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (!Near(At(i, j), want, tolerance) && bad++ == 0)
                    first << "(" << i << ", " << j << ") is " << At(i, j) << ", expected " << want;
        if (!bad) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << bad << " pixels differ; first " << first.str();
    }

    // The box of logical pixels whose colour is not `background`; w = 0
    // when there are none.
    ZQXRect Box(Rgba background, int tolerance = 8) const {
        const int lw = canvas_->Width(), lh = canvas_->Height();
        int x0 = lw, y0 = lh, x1 = -1, y1 = -1;
        for (int y = 0; y < lh; ++y)
            for (int x = 0; x < lw; ++x)
                if (!Near(At(x, y), background, tolerance)) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) return ZQXRect(0, 0, 0, 0);
        return ZQXRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    std::unique_ptr<PlatformWindow> window_;
    Ref<ZQXEGLCanvas> canvas_;
    std::vector<uint8_t> pixels_;
    int deviceW_ = 0, deviceH_ = 0;
};

inline std::string Describe(const ZQXRect& r) {
    std::ostringstream os;
    os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
    return os.str();
}
