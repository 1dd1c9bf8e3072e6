#include "PlatformFrameGrabber.h"

#include "PlatformGL.h"
#include "PlatformImageWriter.h"

#include <cstring>

namespace PlatformFrameGrabber {

int Grab(int x, int y, int w, int h, std::vector<uint8_t>& rgba, std::string* error) {
    rgba.clear();
    if (w <= 0 || h <= 0 || x < 0 || y < 0) {
        if (error) *error = "frame grab: empty or negative rectangle";
        return -1;
    }
    while (glGetError() != GL_NO_ERROR) {
        // Errors left by earlier drawing are not this read's.
    }
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (error) *error = "frame grab: glReadPixels failed with GL error " + std::to_string(err);
        return -1;
    }
    // GL's first row is the bottom of the picture; files start at the top.
    rgba.resize(bottomUp.size());
    for (int r = 0; r < h; ++r)
        std::memcpy(&rgba[static_cast<size_t>(r) * row], &bottomUp[static_cast<size_t>(h - 1 - r) * row],
                    row);
    return 0;
}

int WritePng(const std::string& path, int w, int h, std::string* error) {
    std::vector<uint8_t> rgba;
    if (Grab(0, 0, w, h, rgba, error) != 0) return -1;
    // The screen shows no alpha: what the framebuffer keeps there (blending
    // leftovers) would make the picture paler than the screen.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return PlatformImageWriter::WritePng(path, w, h, rgba, error);
}

} // namespace PlatformFrameGrabber
