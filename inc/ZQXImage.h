#pragma once
#include <cstddef>
#include <cstdint>

#include "PlatformImageDecoder.h"
#include "ZQXObject.h"

class ZQXCanvas;
class ZQXStream;

// Why decoding a picture file failed, and the size memory refused.
struct ZQXImageDecoding {
    PlatformImageDecoder::Failure why = PlatformImageDecoder::Failure::kNone;
    int refusedWidth = 0;
    int refusedHeight = 0;
    bool fileTooLarge = false; // the file was past any picture's size: not read
    int64_t refusedFileBytes = 0; // the file's copy did not fit the memory budget: not read
};

// A picture: size, pixel format and flag word, with virtual access to its
// pixels. Every operation has a harmless default here; the memory image
// (ZQXRawImage) and the texture image override what they support.
class ZQXImage : public ZQXObject {
public:
    // Pixel-format code: bits per pixel << 24 | alpha kind << 16 (0 none,
    // 0x01 straight, 0x11 premultiplied) | bytes per pixel << 8 | index.
    typedef unsigned int PIXELFORMAT;
    // Distinct types, so that the image-level ConvertTo and SaveToStream are
    // separate overloads from those a subclass appends.
    enum FLAG : unsigned int { FLAG_NONE = 0 };
    enum FILEFORMAT : int { FILEFORMAT_NONE = 0 };

    static constexpr PIXELFORMAT PIXELFORMAT_AUTO = 1; // "let the decoder choose"
    static constexpr PIXELFORMAT BITMAP = 0x01000001;
    static constexpr PIXELFORMAT GRAY256 = 0x08000101;
    static constexpr PIXELFORMAT ALPHA256 = 0x08010101;
    static constexpr PIXELFORMAT RAW8 = 0x08000103;
    static constexpr PIXELFORMAT RGB555 = 0x0F000201;
    static constexpr PIXELFORMAT RGB565 = 0x10000202;
    static constexpr PIXELFORMAT XRGB4444 = 0x10000203;
    static constexpr PIXELFORMAT RAW16 = 0x10000204;
    static constexpr PIXELFORMAT ARGB1555 = 0x10010201;
    static constexpr PIXELFORMAT ARGB4444 = 0x10010202;
    static constexpr PIXELFORMAT RGBA4444 = 0x10010203;
    static constexpr PIXELFORMAT PARGB4444 = 0x10110201;
    static constexpr PIXELFORMAT XRGB8888 = 0x20000401;
    static constexpr PIXELFORMAT RAW32 = 0x20000402;
    static constexpr PIXELFORMAT ARGB8888 = 0x20010401;
    static constexpr PIXELFORMAT RGBA8888 = 0x20010402;
    static constexpr PIXELFORMAT PARGB8888 = 0x20110401;

    // Flag bit: row 0 is the last row in memory (negative pitch).
    static constexpr unsigned long FLAG_BOTTOM_UP = 0x20;

    // Sizes refused before any pixel buffer is allocated, so that sizes read
    // from files can neither overflow the byte count nor exhaust memory.
    static constexpr int kMaxImageSide = 16384;
    static constexpr int64_t kMaxImageBytes = int64_t(256) << 20;
    // What a decoded picture holds at its peak, per pixel: the decoder's
    // 4 bytes, the texture parts' copies and the textures themselves.
    static constexpr int64_t kDecodedBytesPerPixel = 12;
    // The decoder's admission (PlatformImageDecoder::Limits::admit): a
    // picture of w x h is decoded only while it fits the memory budget;
    // otherwise the refusal is counted against the page (ZQXMemBudget::Refuse)
    // and the decoder allocates nothing.
    static bool AdmitPixels(int w, int h);

    int iWidth = 0;
    int iHeight = 0;
    int iBPP = 0; // bits per pixel
    PIXELFORMAT iPixelFormat = 0;
    unsigned int dwFlag = 0;
    FILEFORMAT iFileFormat = FILEFORMAT_NONE;

    using ZQXObject::LoadFmStream;
    using ZQXObject::SaveToStream;

    // A new empty platform image (the texture image, ZQXEGLImage), reference
    // count 1: what every picture loaded from a file becomes.
    static ZQXImage* Create();

    ZQXString ToString() const override; // "Image"
    int InstanceOf(const ZQXString& name) const override;

    virtual int Width() const { return iWidth; }
    virtual int Height() const { return iHeight; }
    virtual int BPP() const { return iBPP; }
    virtual PIXELFORMAT PixelFormat() const { return iPixelFormat; }
    virtual unsigned long Flag() const { return dwFlag; }
    // Address of pixel (x, y) and the signed row pitch in bytes.
    virtual void* LockData(int x, int y, int* pitch);
    virtual int UnlockData();
    virtual int Reset(int w, int h, PIXELFORMAT fmt, unsigned long flag);
    virtual ZQXImage* ConvertTo(PIXELFORMAT fmt, FLAG flag);
    virtual ZQXImage* CreateSubImage(unsigned long, unsigned long, unsigned long);
    virtual ZQXImage* GetSubImage(unsigned long, unsigned long, unsigned long);
    virtual int SetSubImage(unsigned long, ZQXImage*);
    virtual int ExecOp(unsigned long, unsigned long, unsigned long);
    virtual int UpdateSubImages();
    virtual ZQXCanvas* GetCanvas();
    virtual void FreeCanvas(ZQXCanvas* canvas);
    virtual FILEFORMAT GetFileFormat() const { return iFileFormat; }
    virtual int LoadFmStream(ZQXStream* stream, PIXELFORMAT fmt);
    virtual int SaveToStream(ZQXStream* stream, FILEFORMAT fmt);

    // Opens the file and loads it with LoadFmStream(stream, 0); -1 when the
    // file cannot be opened, else LoadFmStream's result.
    int LoadFmFile(const ZQXString& path);

    // LoadFmStream in two halves, so that the decoding runs off the engine
    // thread (ZQXPictureDecoder). DecodeBytes decodes a whole file held in
    // memory and prepares everything but the GL upload; it touches no GL
    // and no state outside the image, on any thread. 0, or -1 with why.
    // This image does not decode: -1.
    virtual int DecodeBytes(const unsigned char* data, size_t size, PIXELFORMAT fmt, ZQXImageDecoding* why);
    // Engine thread: uploads what DecodeBytes prepared, within *budget
    // bytes of texels (lowered by what it sent; one part or strip may pass
    // it), so that a large picture takes several frames. 1 once all is
    // uploaded, 0 while some waits for another call.
    virtual int UploadWithin(int64_t* budget);
};

// A picture in a plain memory buffer, owned or borrowed. The software canvas
// draws into it and decoding fills it. Texture classes derive from it, so
// its operations stay virtual.
class ZQXRawImage : public ZQXImage {
public:
    unsigned char* lpBuffer = nullptr; // owned pixels; null when borrowed
    unsigned char* lpRow0 = nullptr;   // pixel (0, 0)
    int iBytesPerPixel = 0;
    int iPitch = 0;                // signed byte distance from one row to the next
    ZQXCanvas* lpCanvas = nullptr; // one reference, dropped by Free

    ZQXRawImage() { dwFlag = 3; }
    ~ZQXRawImage() override;
    ZQXRawImage(const ZQXRawImage&) = delete;
    ZQXRawImage& operator=(const ZQXRawImage&) = delete;

    // A new empty image (no pixels, flag 3), reference count 1.
    static ZQXRawImage* Create();

    using ZQXImage::ConvertTo;
    using ZQXImage::LoadFmStream;
    using ZQXImage::Reset;

    void Free() override;
    void Releasei() override;
    ZQXString ToString() const override; // "ZQXRawImage"
    int InstanceOf(const ZQXString& name) const override;

    // Null (and pitch 0) while the image holds no pixels.
    void* LockData(int x, int y, int* pitch) override;
    // Allocates zeroed rows 4-byte aligned; bit 0x20 of flag stores them
    // bottom-up. -1, leaving the image empty, for a side below 1 or above
    // kMaxImageSide, a buffer above kMaxImageBytes, a format without whole
    // bytes per pixel, or a failed allocation.
    int Reset(int w, int h, PIXELFORMAT fmt, unsigned long flag) override;
    ZQXCanvas* GetCanvas() override;
    void FreeCanvas(ZQXCanvas* canvas) override;
    // Decodes a PNG, JPEG or GIF file; fmt PIXELFORMAT_AUTO picks RGBA4444
    // for pictures with alpha, else RGB565. -1, leaving the image empty, when
    // the picture cannot be decoded or is too large.
    int LoadFmStream(ZQXStream* stream, PIXELFORMAT fmt) override;
    // The decoding LoadFmStream does, from a file in memory (fmt as there).
    int DecodeBytes(const unsigned char* data, size_t size, PIXELFORMAT fmt, ZQXImageDecoding* why) override;

    // A new empty image of the same class; size and format are not copied.
    virtual ZQXRawImage* NewCompatibleImage();
    // Wraps caller memory (never freed by the image). -1 for a null pointer
    // or a size outside 1..kMaxImageSide.
    virtual int Reset(void* data, int w, int h, int pitch, PIXELFORMAT fmt, unsigned long flag);
    // A view of a region of src, borrowing its memory without a reference:
    // src must outlive the view. -1 for a non-zero flag (nothing changes) or
    // a region not inside src.
    virtual int Reset(ZQXRawImage* src, int x, int y, int w, int h, int flag);
    // A converted copy (reference count 1, the caller releases it); null when
    // the copy cannot be reset.
    virtual ZQXRawImage* ConvertTo(PIXELFORMAT fmt, unsigned long flag);

    // Per-pixel access through the format's ARGB rules; the slow general path.
    unsigned long GetPixelColor(int x, int y);            // 0 outside or unreadable
    int SetPixelColor(int x, int y, unsigned long argb);  // -1 outside or unwritable
    unsigned long GetPixelValue(int x, int y);            // raw 1, 2 or 4 bytes
    int SetPixelValue(int x, int y, unsigned long value); // -1 outside, -2 other sizes

private:
    void Empty();
    void SetShape(int w, int h, PIXELFORMAT fmt, unsigned long flag);
};

// A 1-bit picture used as a drawing mask: pixel (x, y) is bit x % 8 (bit 0
// leftmost) of byte x / 8 of row y.
class ZQXBitImage : public ZQXImage {
public:
    unsigned char* lpBits = nullptr; // owned bit rows
    int iStride = 0;                 // bytes per row

    ~ZQXBitImage() override;
    ZQXBitImage() { dwFlag = 3; }
    ZQXBitImage(const ZQXBitImage&) = delete;
    ZQXBitImage& operator=(const ZQXBitImage&) = delete;

    static ZQXBitImage* Create();

    using ZQXImage::Reset;
    void Free() override;
    void Releasei() override;
    ZQXString ToString() const override; // "ZQXBitImage"
    int InstanceOf(const ZQXString& name) const override;
    void* LockData(int x, int y, int* pitch) override;
    // Allocates zeroed bit rows; fmt must be BITMAP. Same size limits as
    // the raw image.
    int Reset(int w, int h, PIXELFORMAT fmt, unsigned long flag) override;

    int GetBit(int x, int y) const;   // 0 outside
    int SetBit(int x, int y, int on); // -1 outside
};
