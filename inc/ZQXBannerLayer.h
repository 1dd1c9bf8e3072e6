#pragma once
#include <GLES/gl.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "ZQXObject.h"

// The ad banner over the game's frame. The main thread publishes the
// banner's picture and where it stands on the screen; the engine thread
// blends it over the page's frame as one textured quad through ZQXGL,
// uploading the picture again only when it changed. While nothing is
// published the engine thread makes no GL call at all.
class ZQXBannerLayer {
public:
    ZQXBannerLayer() = default;
    ZQXBannerLayer(const ZQXBannerLayer&) = delete;
    ZQXBannerLayer& operator=(const ZQXBannerLayer&) = delete;

    // Main thread. place is in screen pixels (the touches' coordinates);
    // rgba holds w x h pixels premultiplied by their alpha, top row first,
    // blended over the frame. An identical picture keeps the uploaded
    // texture.
    void Publish(const ZQXRect& place, int w, int h, std::vector<uint8_t> rgba);
    // Main thread: nothing is drawn until the next Publish.
    void Hide();

    // Engine thread, with the frame's framebuffer bound: draws the banner
    // over a backing of bw x bh pixels shown in orientation mode (2
    // landscape: the screen's x runs up the backing, else portrait). True
    // when it drew.
    bool Draw(int mode, int bw, int bh);
    // Engine thread, before its GL context goes: lets go of the texture.
    void ReleaseTexture();
    // How many times the picture went to GL.
    int Uploads() const { return iUploads; }

    // A screen point as a GL window position of the backing.
    static void ToBacking(int mode, int bh, int sx, int sy, GLfixed& gx, GLfixed& gy);

private:
    void Upload(); // the published picture into the texture, when it changed

    mutable std::mutex iLock; // the published fields
    bool bShown = false;
    ZQXRect iPlace;
    int iWidth = 0, iHeight = 0;
    std::vector<uint8_t> iPixels;
    uint64_t iVersion = 0; // counts changes of the picture

    // Engine thread.
    GLuint iTexture = 0;
    uint64_t iUploaded = 0;
    int iTexW = 0, iTexH = 0; // powers of two holding the picture
    int iPicW = 0, iPicH = 0;
    int iUploads = 0;
};
