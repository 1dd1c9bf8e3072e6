/*
 * Draws frames into an offscreen framebuffer and moves them to an X11 window through a shared
 * memory image on a second X connection. Create chooses the pixel path and proves that the server
 * can attach a segment. For each frame the caller then gets a framebuffer from Target, draws into
 * it and calls Show, which reads the pixels back, turns them top row first and puts them on the
 * window. The GL target and the X image are sized apart: Target remakes the first, and Show
 * remakes the second when the two differ. All three calls need the GL context current.
 */
#include "PlatformShmPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The segment's attach is answered asynchronously: an error for the probing
// connection marks the probe failed; errors of other connections go on to
// the handler that was there.
std::atomic<Display*> gProbed{nullptr};
std::atomic<bool> gProbeFailed{false};
XErrorHandler gBeforeProbe = nullptr;

// Xlib ignores the result. What matters is that the handler returns, where Xlib's default one
// would end the process.
int OnProbeError(Display* display, XErrorEvent* error) {
    if (display == gProbed.load()) {
        gProbeFailed.store(true);
        return 0;
    }
    return gBeforeProbe ? gBeforeProbe(display, error) : 0;
}

// A null name, which glGetString gives without a current context, counts as not software, so
// Create refuses.
bool IsSoftware(const char* renderer) {
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

// Counts the zero bits below the mask, then wants exactly eight ones left: 0xff0000 gives 16,
// while 0xf800 ends as 0x1f and gives -1. A zero mask must be turned away first, since the loop
// would never end on it.
int ShiftOf(unsigned long mask) {
    if (mask == 0) return -1;
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, ++shift;
    return mask == 0xff && shift % 8 == 0 && shift <= 24 ? shift : -1;
}

} // namespace

struct PlatformShmPresenter::X {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    // A put the server may still be reading: the segment is not written
    // again before it has answered.
    bool pending = false;
};

std::unique_ptr<PlatformShmPresenter> PlatformShmPresenter::Create(SDL_Window* window, std::string* why) {
    auto refuse = [why](const std::string& reason) {
        if (why) *why = reason;
        return std::unique_ptr<PlatformShmPresenter>();
    };
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!IsSoftware(renderer)) return refuse(std::string("the GL renderer (") + (renderer ? renderer : "?") +
                                             ") is not a software one");
    SDL_SysWMinfo info;
    // SDL reads the version to know which layout of info the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return refuse("the window is not an X11 window");

    // From here on a refusal destroys self, and the destructor releases whatever was made so far.
    std::unique_ptr<PlatformShmPresenter> self(new PlatformShmPresenter());
    self->x_.reset(new X());
    X& x = *self->x_;
    // A connection of its own: the engine thread presents while the main
    // thread reads events on SDL's.
    x.display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!x.display) return refuse("cannot open a second connection to the X display");
    if (!XShmQueryExtension(x.display)) return refuse("the X server offers no shared memory (MIT-SHM)");
    x.window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes)) return refuse("cannot read the window's visual");
    x.visual = attributes.visual;
    x.depth = attributes.depth;
    if (x.visual->c_class != TrueColor || (x.depth != 24 && x.depth != 32) ||
        !LayoutFor(x.visual->red_mask, x.visual->green_mask, x.visual->blue_mask, &self->layout_))
        return refuse("the window's visual is not 8-bit-per-channel true colour");
    x.gc = XCreateGC(x.display, x.window, 0, nullptr);
    if (self->fbo_.Load() != 0) return refuse("the context has no framebuffer objects");
    // Blue in the low byte, red above green: the GL's BGRA order.
    self->bgra_ = self->layout_.red == 16 && self->layout_.green == 8 && self->layout_.blue == 0 &&
                  PlatformGL::HasExtension("GL_EXT_texture_format_BGRA8888") &&
                  PlatformGL::HasExtension("GL_EXT_read_format_bgra");
    // The first segment proves the server can map this process's memory.
    std::string failed;
    // One pixel is enough for the probe; Show makes an image of the real size when the target's
    // differs.
    if (!self->MakeImage(1, 1, true, &failed)) return refuse(failed);
    return self;
}

PlatformShmPresenter::~PlatformShmPresenter() {
    // Dropped while drawing (a failed frame): the context is current and
    // the target goes now. Otherwise it goes with the context.
    if (SDL_GL_GetCurrentContext()) DropTarget();
    // The image must go before the connection, since detaching its segment is a request on that
    // display.
    DropImage();
    if (x_ && x_->display) {
        if (x_->gc) XFreeGC(x_->display, x_->gc);
        XCloseDisplay(x_->display);
    }
}

// Leaves *out untouched when a mask does not fit.
bool PlatformShmPresenter::LayoutFor(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                                     Layout* out) {
    const Layout layout{ShiftOf(redMask), ShiftOf(greenMask), ShiftOf(blueMask)};
    if (layout.red < 0 || layout.green < 0 || layout.blue < 0) return false;
    *out = layout;
    return true;
}

void PlatformShmPresenter::Convert(const uint8_t* rgba, int w, int h, const Layout& layout, uint8_t* out,
                                   int pitch) {
    for (int y = 0; y < h; ++y) {
        // GL's first row is the bottom one: with w = 2 and h = 3, output row 0 starts at byte 16,
        // the last input row.
        const uint8_t* from = rgba + size_t(h - 1 - y) * size_t(w) * 4;
        uint32_t* to = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(pitch));
        // Alpha is dropped. With shifts 16, 8 and 0, the bytes 11 22 33 (hex) become the word
        // 0x00112233.
        for (int i = 0; i < w; ++i, from += 4)
            to[i] = uint32_t(from[0]) << layout.red | uint32_t(from[1]) << layout.green |
                    uint32_t(from[2]) << layout.blue;
    }
}

// Replaces the current image with one of w x h. A failure after the image is created goes through
// DropImage, so nothing half made stays behind; why must not be null.
bool PlatformShmPresenter::MakeImage(int w, int h, bool probe, std::string* why) {
    DropImage();
    X& x = *x_;
    x.image = XShmCreateImage(x.display, x.visual, unsigned(x.depth), ZPixmap, nullptr, &x.segment, unsigned(w),
                              unsigned(h));
    if (!x.image) {
        *why = "cannot make a shared image";
        return false;
    }
    // Pixels are written as host-order 32-bit words.
    const uint32_t one = 1;
    uint8_t first = 0;
    // The byte at the lowest address is 1 only where the low byte is stored first.
    std::memcpy(&first, &one, 1);
    const int hostOrder = first == 1 ? LSBFirst : MSBFirst;
    if (x.image->bits_per_pixel != 32 || x.image->byte_order != hostOrder) {
        *why = "the server's 32-bit pixels are not in this machine's byte order";
        DropImage();
        return false;
    }
    // Sized by the image's own row length, the same one Show steps by when it writes the rows.
    x.segment.shmid = shmget(IPC_PRIVATE, size_t(x.image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (x.segment.shmid < 0) {
        *why = std::string("cannot make a shared segment: ") + std::strerror(errno);
        DropImage();
        return false;
    }
    x.segment.shmaddr = x.image->data = static_cast<char*>(shmat(x.segment.shmid, nullptr, 0));
    // Marked for removal now: it goes when both sides have let it go, even
    // if this process dies.
    shmctl(x.segment.shmid, IPC_RMID, nullptr);
    if (x.segment.shmaddr == reinterpret_cast<char*>(-1)) {
        // shmat reports failure as -1, but DropImage takes any address that is not null as mapped,
        // so the -1 must not stay.
        x.segment.shmaddr = x.image->data = nullptr;
        *why = std::string("cannot map the shared segment: ") + std::strerror(errno);
        DropImage();
        return false;
    }
    x.segment.readOnly = False;
    bool attached = false;
    if (probe) {
        // Only the first segment is probed, on the thread that makes the
        // window: the handler is the whole process's.
        XSync(x.display, False);
        // The sync above has settled all earlier requests, so an error seen from here on belongs
        // to the attach.
        gProbed.store(x.display);
        gProbeFailed.store(false);
        gBeforeProbe = XSetErrorHandler(OnProbeError);
        // XShmAttach only queues the request. The sync waits for the server's answer, so the flag
        // must be read after it.
        attached = XShmAttach(x.display, &x.segment) && (XSync(x.display, False), !gProbeFailed.load());
        XSetErrorHandler(gBeforeProbe);
        gProbed.store(nullptr);
    } else {
        attached = XShmAttach(x.display, &x.segment);
    }
    if (!attached) {
        x.segment.shmid = -1; // the server holds nothing to detach
        *why = "the X server cannot map this process's shared memory (a remote display?)";
        DropImage();
        return false;
    }
    return true;
}

void PlatformShmPresenter::DropImage() {
    if (!x_ || !x_->image) return;
    X& x = *x_;
    // Both tests are needed: a cleared segment has id 0, which can be a real id, so only the null
    // address tells that nothing was mapped; id -1 tells that the attach failed.
    if (x.segment.shmid >= 0 && x.segment.shmaddr) {
        XShmDetach(x.display, &x.segment);
        // Once this returns, the server has finished any earlier put and let the segment go, so
        // the memory can be unmapped and pending cleared.
        XSync(x.display, False);
    }
    x.pending = false;
    if (x.segment.shmaddr) shmdt(x.segment.shmaddr);
    x.image->data = nullptr;
    XDestroyImage(x.image);
    x.image = nullptr;
    x.segment = XShmSegmentInfo{};
}

// Needs the context current. Zeroing the names makes a second call harmless and the next Target
// build afresh.
void PlatformShmPresenter::DropTarget() {
    if (framebuffer_) fbo_.DeleteFramebuffers(1, &framebuffer_);
    if (colour_) fbo_.DeleteRenderbuffers(1, &colour_);
    if (texture_) glDeleteTextures(1, &texture_);
    framebuffer_ = colour_ = texture_ = 0;
    targetW_ = targetH_ = 0;
}

GLuint PlatformShmPresenter::Target(int w, int h, std::string* why) {
    if (w <= 0 || h <= 0) {
        *why = "the window has no size";
        return 0;
    }
    // A reused framebuffer is returned without being bound, while a new one is left bound, so a
    // caller must not count on either.
    if (framebuffer_ && w == targetW_ && h == targetH_) return framebuffer_;
    DropTarget();
    fbo_.GenFramebuffers(1, &framebuffer_);
    fbo_.BindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
    if (bgra_) {
        // Stored in the order the screen wants: reading it back is a copy.
        GLint bound = 0;
        // The caller's texture binding is saved here and put back below; the framebuffer and
        // renderbuffer bindings are not.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // GL ES wants the internal format and the pixel format to match, so both are BGRA.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        fbo_.FramebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture_, 0);
    } else {
        fbo_.GenRenderbuffers(1, &colour_);
        fbo_.BindRenderbuffer(GL_RENDERBUFFER_OES, colour_);
        fbo_.RenderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, w, h);
        fbo_.FramebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colour_);
    }
    if (fbo_.CheckFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        *why = "the window-sized framebuffer is incomplete";
        DropTarget();
        return 0;
    }
    targetW_ = w;
    targetH_ = h;
    return framebuffer_;
}

bool PlatformShmPresenter::Show(std::string* why) {
    if (!framebuffer_) {
        *why = "nothing was drawn for the window";
        return false;
    }
    X& x = *x_;
    const int w = targetW_, h = targetH_;
    // A resize shows up here as a difference in size. MakeImage drops the old image first, which
    // also waits for its last put.
    if (x.image->width != w || x.image->height != h) {
        if (!MakeImage(w, h, false, why)) return false;
    }
    pixels_.resize(size_t(w) * size_t(h) * 4);
    fbo_.BindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
    // Rows of w * 4 bytes already fit this alignment, so GL adds no padding and the row offsets
    // below hold.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, bgra_ ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    // The wait stands just before the segment is written, not after the put, so the server can
    // read the last frame while this one is drawn and read back.
    if (x.pending) XSync(x.display, False);
    uint8_t* out = reinterpret_cast<uint8_t*>(x.image->data);
    if (bgra_) {
        // Copied row by row because the order is reversed (for h = 600, row 0 comes from row 599)
        // and the image's rows may be longer than w * 4.
        for (int y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * size_t(x.image->bytes_per_line),
                        pixels_.data() + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4);
    } else {
        Convert(pixels_.data(), w, h, layout_, out, x.image->bytes_per_line);
    }
    // The last argument asks for no completion event, so the sync in a later Show or DropImage is
    // what tells that the server is done reading.
    if (!XShmPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, unsigned(w), unsigned(h), False)) {
        *why = "the X server refused the frame";
        return false;
    }
    // Without the flush the put could wait in Xlib's buffer until the next request that needs an
    // answer, and the frame would appear late.
    XFlush(x.display);
    x.pending = true;
    return true;
}
