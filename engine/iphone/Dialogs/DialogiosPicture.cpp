#include <vector>

#include "Dialogios.h"
#include "PlatformDialogs.h"
#include "PlatformJpegWriter.h"
#include "ZQXDebug.h"
#include "ZQXPictureRead.h"

namespace {

const int kPhotoW = 640;
const int kPhotoH = 480;
const int kPhotoQuality = 60;

// Pictures larger than this are refused before decoding. The pixels are
// kept premultiplied: the photo is saved over black. The page that opened
// the chooser is the one the picture is for.
const ZQXPictureRead::Limits kPickLimits = {8192, false, true, false};

} // namespace

// The photo library of this platform is the file system: the chooser asks
// for the path of a picture (typed, or given by the answer file).
void Dialogios::cameradlg() {
    PlatformDialogRequest request;
    request.kind = PlatformDialogRequest::TextInput;
    request.title = "Choose a picture";
    request.message = "Path of a PNG, JPEG or GIF picture";
    request.buttons = {"Cancel", "Choose"};
    Present(request, [this](const PlatformDialogAnswer& answer) { Picked(answer); });
}

void Dialogios::Picked(const PlatformDialogAnswer& answer) {
    if (answer.button != 1) {
        imagePickerDidCancel();
        return;
    }
    // Read and decoded off the main thread; the gate stays open (the page
    // waits for its photo) until the picture is back. Free cancels it.
    const std::string path = answer.text;
    lpPick = ZQXPictureRead::StartFile(path, kPickLimits, [this, path](ZQXPictureRead& read) {
        if (!read.Decoded()) {
            if (read.ForWantOfMemory())
                ZQX_DPF(2, "picture chooser: \"%s\" %s", path.c_str(), read.MemoryRefusal().c_str());
            else
                ZQX_DPF(2, "picture chooser: \"%s\" is no picture this platform reads", path.c_str());
            imagePickerDidCancel();
            return;
        }
        imagePickerDidFinish(read.Pixels().data(), read.Width(), read.Height());
    }, MainThread());
}

void Dialogios::imagePickerDidFinish(const unsigned char* rgbaPremultiplied, int w, int h) {
    iExitCode = 1;
    savePicture(rgbaPremultiplied, w, h);
    iState = kNone;
    _closeDialog();
}

void Dialogios::imagePickerDidCancel() {
    iExitCode = 0;
    iState = kNone;
    _closeDialog();
}

int Dialogios::savePicture(const unsigned char* rgbaPremultiplied, int w, int h) {
    if (!rgbaPremultiplied || w <= 0 || h <= 0) return -1;
    // Stretched to fill the frame whatever its aspect; colours over black,
    // which is what premultiplied values already are.
    std::vector<uint8_t> rgb(size_t(kPhotoW) * kPhotoH * 3);
    for (int y = 0; y < kPhotoH; ++y) {
        int sy = int(int64_t(y) * h / kPhotoH);
        for (int x = 0; x < kPhotoW; ++x) {
            int sx = int(int64_t(x) * w / kPhotoW);
            const unsigned char* src = rgbaPremultiplied + (size_t(sy) * size_t(w) + size_t(sx)) * 4;
            uint8_t* dst = &rgb[(size_t(y) * kPhotoW + size_t(x)) * 3];
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    std::string error;
    if (PlatformJpegWriter::Write(lpSavePath, kPhotoW, kPhotoH, rgb, kPhotoQuality, &error) != 0) {
        ZQX_DPF(2, "photo not saved: %s", error.c_str());
        return -1;
    }
    return 0;
}
