// The "WidgetUtil" methods that work on a file object (`this`).
#include <algorithm>
#include <vector>

#include <js/Object.h>

#include "ZQXEngine.h"
#include "ZQXFolderGuard.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSSystem.h"
#include "ZQXStream.h"
#include "ZQXWidgetJS.h"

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
    if (!bytes.empty()) stream->Write(bytes.data(), 1, static_cast<int>(bytes.size()));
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

ZQXStream* ZQXWidgetJS::ThisStream(const JS::CallArgs& args, JSObject** file) {
    if (file) *file = nullptr;
    if (!args.thisv().isObject()) return nullptr;
    JSObject* obj = &args.thisv().toObject();
    if (JS::GetClass(obj) != &kFileClass) return nullptr;
    if (file) *file = obj;
    return zqxJSNative<ZQXStream>(obj, kFileClass);
}

bool ZQXWidgetJS::openFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    JSObject* raw = nullptr;
    ZQXStream* old = ThisStream(args, &raw);
    if (!raw) return true;
    JS::RootedObject file(cx, raw);
    JS::RootedValue filePath(cx);
    if (!JS_GetProperty(cx, file, "filePath", &filePath)) return zqxJSReportPending(cx), true;
    if (!filePath.isString()) return true;
    int mode = 0;
    if (args.length() < 1 || !zqxJSIsScriptInt(args[0], mode)) mode = 0;
    ZQXString text;
    zqxJSVAL2String(cx, filePath, text);
    ZQXEngine* engine = zqxJSEngine(cx);
    // Every mode but 1 reads, and a file made with 1 reopens in 2.
    const ZQXString path = ReadablePath(cx, text, "WidgetUtil.openFile");
    // A stream already open is closed first: nothing else would ever close it.
    if (old) {
        zqxJSSetNative(file, nullptr);
        old->Close();
    }
    ZQXStream* stream = nullptr;
    if (path.Len() > 0 && mode == 0) {
        stream = ZQXStream::Create(path, 0);
    } else if (path.Len() > 0 && engine) {
        ZQXFolderGuard guard;
        zqxWritableFolders(engine, guard);
        if (guard.CheckResolved(path) == 0) stream = ZQXStream::Create(path, mode);
    }
    zqxJSSetNative(file, stream);
    args.rval().setInt32(stream ? 1 : 0);
    return true;
}

bool ZQXWidgetJS::readFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    JSObject* file = nullptr;
    ZQXStream* stream = ThisStream(args, &file);
    if (!file || args.length() < 1) return true;
    const int n = zqxJSToInt32Or(cx, args[0], 0);
    std::vector<unsigned char> bytes;
    if (stream && n > 0) {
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
    return true;
}

bool ZQXWidgetJS::readLine(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    JSObject* file = nullptr;
    ZQXStream* stream = ThisStream(args, &file);
    if (!file) return true;
    std::vector<unsigned char> bytes;
    unsigned char b = 0;
    while (stream && stream->Read(&b, 1, 1) == 1 && b != 10)
        bytes.push_back(b);
    SetBytes(cx, args, bytes);
    return true;
}

bool ZQXWidgetJS::writeFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXStream* stream = ThisStream(args);
    if (stream && args.length() >= 1) WriteText(cx, stream, args[0], false);
    return true;
}

bool ZQXWidgetJS::writeLine(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXStream* stream = ThisStream(args);
    if (stream && args.length() >= 1) WriteText(cx, stream, args[0], true);
    return true;
}

bool ZQXWidgetJS::seekFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXStream* stream = ThisStream(args);
    if (!stream || args.length() < 2) return true;
    const int offset = zqxJSToInt32Or(cx, args[0], 0);
    const int origin = zqxJSToInt32Or(cx, args[1], -1);
    if (origin >= 0 && origin <= 2) stream->Seek(offset, origin);
    return true;
}

bool ZQXWidgetJS::atEndOfFile(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXStream* stream = ThisStream(args)) args.rval().setBoolean(Remaining(stream) == 0);
    return true;
}

bool ZQXWidgetJS::closeFile(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    JSObject* file = nullptr;
    ZQXStream* stream = ThisStream(args, &file);
    if (!stream) return true;
    zqxJSSetNative(file, nullptr);
    stream->Close();
    return true;
}
