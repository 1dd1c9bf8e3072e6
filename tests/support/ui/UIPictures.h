#pragma once
// Picture fixtures for UI pixel tests: straight RGBA pictures written as
// PNG files and loaded as the screen canvas's texture images.
#include <functional>
#include <string>
#include <vector>

class ZQXEGLImage;

struct PictureRgba {
    int r, g, b, a;
};

// Writes a w x h PNG whose pixel (x, y) is colour(x, y). false on failure.
bool WritePicture(const std::string& path, int w, int h, const std::function<PictureRgba(int, int)>& colour);
// A texture image of the file (needs the GL context), one reference.
ZQXEGLImage* LoadGLPicture(const std::string& path);
