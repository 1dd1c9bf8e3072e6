// The "WidgetUtil" methods that work on a file object (`this`).
#include <algorithm>
#include <utility>
#include <vector>

#include <js/Object.h>

#include "ZQXAppRights.h"
#include "ZQXCallDoor.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXFolderGuard.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSSystem.h"
#include "ZQXScriptPlace.h"
#include "ZQXStream.h"
#include "ZQXWidgetJS.h"

namespace {

// No hold: the file object is `this` for the whole call and owns its
// native. Its stream may be closed by script a conversion runs, so each
// method reads the stream only after its arguments are converted. Called
// on anything else (WidgetUtil.openFile(mode) itself) a method answers
// undefined; the log says how it is meant, once a run.
struct WidgetFileTraits
    : ZQXJSSlotTraits<ZQXWidgetFile, ZQXWidgetJS::kFileClass,
                      ZQXJS_NO_HOLD(ZQXWidgetFile, "owned by its script object, which the call keeps alive")> {
protected:
    friend class ::ZQXJSTraitsFrom;
    static ZQXWidgetFile* From(JSObject& obj) {
        ZQXWidgetFile* file = ZQXJSSlotTraits::From(obj);
        static thread_local bool told = false;
        if (!file && !told) {
            told = true;
            ZQX_DPF(6,
                    "WidgetUtil: the file methods work on a file object from WidgetUtil.getFile or findFiles "
                    "(file.openFile(mode)); called on another object they answer undefined%s",
                    ZQXScriptPlace::Suffix("").c_str());
        }
        return file;
    }
};

} // namespace

ZQXJS_TRAITS(ZQXWidgetFile, WidgetFileTraits);

namespace {

// Reads are done in pieces of this size, so a script's count never sizes a
// buffer by itself.
const int kChunk = 65536;

// Bytes as the characters U+0000 to U+00FF, so binary data round-trips
// through writeFile.
void SetBytes(JSContext* cx, const JS::CallArgs& args, const std::vector<unsigned char>& bytes) {
    std::vector<unsigned short> units(bytes.begin(), bytes.end());
    if (JSString* s = zqxJSNewString(cx, units.data(), static_cast<int>(units.size()))) args.rval().setString(s);
}

// Writes the low byte of each unit of a string argument.
int WriteText(JSContext* cx, ZQXStream* stream, JS::HandleValue v, bool newLine) {
    if (!v.isString()) return -1;
    ZQXString text;
    if (zqxJSStringToText(cx, v.toString(), text) != 0) return -1;
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(text.Len()) + 2);
    for (int i = 0; i < text.Len(); ++i)
        bytes.push_back(static_cast<unsigned char>(*text(i) & 0xFF));
    if (newLine) {
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    // A guest's writes count against its folder's quota.
    if (bytes.empty() || !ZQXAppRights::MayFill(zqxJSEngine(cx), static_cast<int64_t>(bytes.size()),
                                                newLine ? "WidgetUtil.writeLine" : "WidgetUtil.writeFile"))
        return -1;
    stream->Write(bytes.data(), 1, static_cast<int>(bytes.size()));
    return 0;
}

int Remaining(ZQXStream* stream) {
    const int at = stream->Tell();
    stream->Seek(0, 2);
    const int end = stream->Tell();
    stream->Seek(at, 0);
    return end > at ? end - at : 0;
}

} // namespace

void ZQXWidgetFile::Close() {
    if (ZQXStream* stream = std::exchange(lpStream, nullptr)) stream->Close();
}

namespace {

// Every mode but 1 reads, and a file made with 1 reopens in 2. A stream
// already open is closed first: nothing else would ever close it.
ZQXJS_METHOD(ZQXWidgetFile, openFile) {
    JS::RootedObject file(cx, &args.thisv().toObject());
    JS::RootedValue filePath(cx);
    if (!JS_GetProperty(cx, file, "filePath", &filePath)) return (void)zqxJSReportPending(cx);
    if (!filePath.isString()) return;
    const int mode = zqxJSArgScriptInt(cx, args, 0, 0);
    ZQXString text;
    zqxJSVAL2String(cx, filePath, text);
    const ZQXString path =
        ZQXWidgetJS::ReadablePath(cx, ZQXWidgetJS::ScriptPath(cx, text), "WidgetUtil.openFile");
    self->Close();
    if (path.Len() > 0 && mode == 0) {
        self->lpStream = ZQXStream::Create(path, 0);
    } else if (path.Len() > 0 && ZQXWidgetJS::Writable(cx, path, "WidgetUtil.openFile") == 0) {
        self->lpStream = ZQXStream::Create(path, mode);
    }
    args.rval().setInt32(self->lpStream ? 1 : 0);
}

ZQXJS_METHOD(ZQXWidgetFile, readFile) {
    if (args.length() < 1) return;
    const int n = zqxJSArgIntOr(cx, args, 0, 0);
    std::vector<unsigned char> bytes;
    if (ZQXStream* stream = self->lpStream; stream && n > 0) {
        int want = std::min(n, Remaining(stream));
        while (want > 0) {
            const size_t at = bytes.size();
            const int piece = std::min(want, kChunk);
            bytes.resize(at + static_cast<size_t>(piece));
            const int got = stream->Read(bytes.data() + at, 1, piece);
            bytes.resize(at + static_cast<size_t>(got > 0 ? got : 0));
            if (got <= 0) break;
            want -= got;
        }
    }
    SetBytes(cx, args, bytes);
}

ZQXJS_METHOD(ZQXWidgetFile, readLine) {
    std::vector<unsigned char> bytes;
    unsigned char b = 0;
    while (self->lpStream && self->lpStream->Read(&b, 1, 1) == 1 && b != 10)
        bytes.push_back(b);
    SetBytes(cx, args, bytes);
}

// A string argument is never converted, so writing runs no script.
ZQXJS_METHOD(ZQXWidgetFile, writeFile) {
    if (self->lpStream && args.length() >= 1) WriteText(cx, self->lpStream, zqxJSArgValue(args, 0), false);
}

ZQXJS_METHOD(ZQXWidgetFile, writeLine) {
    if (self->lpStream && args.length() >= 1) WriteText(cx, self->lpStream, zqxJSArgValue(args, 0), true);
}

ZQXJS_METHOD(ZQXWidgetFile, seekFile) {
    if (!self->lpStream || args.length() < 2) return;
    const int offset = zqxJSArgIntOr(cx, args, 0, 0);
    const int origin = zqxJSArgIntOr(cx, args, 1, -1);
    if (self->lpStream && origin >= 0 && origin <= 2) self->lpStream->Seek(offset, origin);
}

ZQXJS_METHOD(ZQXWidgetFile, atEndOfFile) {
    if (self->lpStream) args.rval().setBoolean(Remaining(self->lpStream) == 0);
}

ZQXJS_METHOD(ZQXWidgetFile, closeFile) { self->Close(); }

} // namespace

constexpr char kOpenFile[] = "WidgetUtil.openFile";

const JSFunctionSpec ZQXWidgetJS::kFileFS[] = {ZQXJS_FN_DOOR("openFile", kOpenFile, openFile, kAttrs),
                                               ZQXJS_FN_ATTRS("readFile", readFile, kAttrs),
                                               ZQXJS_FN_ATTRS("readLine", readLine, kAttrs),
                                               ZQXJS_FN_ATTRS("writeFile", writeFile, kAttrs),
                                               ZQXJS_FN_ATTRS("writeLine", writeLine, kAttrs),
                                               ZQXJS_FN_ATTRS("seekFile", seekFile, kAttrs),
                                               ZQXJS_FN_ATTRS("atEndOfFile", atEndOfFile, kAttrs),
                                               ZQXJS_FN_ATTRS("closeFile", closeFile, kAttrs),
                                               JS_FS_END};

ZQXJS_BOUND_ROW(File, ZQXWidgetFile, ZQXWidgetJS::kFileClass, &ZQXWidgetJS::InitFileClass);
