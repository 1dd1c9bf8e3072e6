#pragma once
#include <GLES/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PlatformGL.h"

struct SDL_Window;

// Shows the frames of a software-rendered GL context on its X11 window
// through shared memory. Mesa's software EGL swap sends the whole picture
// through the X socket on every frame, which the X server then reads and
// moves around in its request buffer: most of a 60 Hz frame went there.
// Here the picture is drawn into a framebuffer of the window's size, read
// back and handed to the server in a shared segment (MIT-SHM), which costs
// both sides one copy.
class PlatformShmPresenter {
public:
    // Null with *why set when it does not apply: not an X11 window, a GL
    // renderer that is not a software one (a GPU presents better by
    // swapping), a server without shared memory for this process (a remote
    // display), or a visual it cannot write. Needs the window's context
    // current on the calling thread.
    static std::unique_ptr<PlatformShmPresenter> Create(SDL_Window* window, std::string* why);
    ~PlatformShmPresenter();
    PlatformShmPresenter(const PlatformShmPresenter&) = delete;
    PlatformShmPresenter& operator=(const PlatformShmPresenter&) = delete;

    // The framebuffer to draw a w x h picture into, made or resized on
    // demand; 0 with *why set when it cannot be made.
    GLuint Target(int w, int h, std::string* why);
    // Puts what was drawn into the target on the window. False with *why
    // set when the server refused the segment or the frame.
    bool Show(std::string* why);

    // Whether an RGBA pixel can be written in a 32-bit pixel with these
    // channel masks (each 8 bits wide and byte-aligned), and how: the bit
    // shift of red, green and blue.
    struct Layout {
        int red = 0, green = 0, blue = 0;
    };
    static bool LayoutFor(unsigned long redMask, unsigned long greenMask, unsigned long blueMask, Layout* out);
    // Rows of w RGBA pixels, bottom row first (as GL reads them), into rows
    // of 32-bit pixels top row first, `pitch` bytes apart.
    static void Convert(const uint8_t* rgba, int w, int h, const Layout& layout, uint8_t* out, int pitch);

private:
    PlatformShmPresenter() = default;
    bool MakeImage(int w, int h, bool probe, std::string* why);
    void DropImage();
    void DropTarget();

    struct X;
    std::unique_ptr<X> x_;
    PlatformGLFramebufferOES fbo_;
    // The target is a BGRA texture where the screen's pixels are BGRA and
    // the GL can read that order; otherwise an RGBA renderbuffer, converted.
    bool bgra_ = false;
    GLuint framebuffer_ = 0, colour_ = 0, texture_ = 0;
    int targetW_ = 0, targetH_ = 0;
    Layout layout_;
    std::vector<uint8_t> pixels_;
};
