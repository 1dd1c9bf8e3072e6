#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads what GL drew back into memory: the framebuffer bound for reading
// (the back buffer, or the engine's own framebuffer object while it is bound)
// with glReadPixels. Needs a context current on the calling thread; grab
// before Present, since the back buffer is undefined afterwards.
namespace PlatformFrameGrabber {

// The rectangle (x, y, w, h) in GL window coordinates (origin bottom-left)
// as RGBA bytes, rows top-down as image files store them. 0 on success; -1
// with *error set on a bad size or a GL error (rgba is then emptied).
int Grab(int x, int y, int w, int h, std::vector<uint8_t>& rgba, std::string* error);

// Grabs (0, 0, w, h) and writes it as an opaque PNG file: as the screen
// shows it, whatever the framebuffer's alpha holds.
int WritePng(const std::string& path, int w, int h, std::string* error);

} // namespace PlatformFrameGrabber
