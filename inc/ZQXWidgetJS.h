#pragma once
#include <cstdint>
#include <jsapi.h>

class ZQXString;
class ZQXStream;
class ZQXFileLoader;

// The widget scripts' utility object "WidgetUtil": a small file API over
// objects of the class "File" ("fileName", "filePath"; the open stream in
// the native slot) and the device position.
//
// Reads map their path as the file loader maps a URL. Everything that
// writes, deletes, moves or copies onto a path stays inside the engine's
// writable folders and silently does nothing elsewhere.
class ZQXWidgetJS {
public:
    static const JSClass kFileClass;
    // copyFile copies at most this many bytes (a file or a whole tree).
    static constexpr int64_t kMaxCopyBytes = int64_t(64) << 20;

    // Defines "WidgetUtil" on global. 0, or -1 (reported).
    static int InitClass(JSContext* cx, JS::HandleObject global);

    // A new file object; null (reported) on failure.
    static JSObject* NewFile(JSContext* cx, const ZQXString& name, const ZQXString& path);
    // The stream of a file object's call (`this`), null when `this` is no
    // file object or it is closed; file is set when `this` is a file object.
    static ZQXStream* ThisStream(const JS::CallArgs& args, JSObject** file = nullptr);

    // The file-system path of a file object's "filePath" (a URL of a local
    // scheme or a plain path) when the running application may read it
    // (the file loader's ReadablePath, door names the call); else empty.
    static ZQXString ReadablePath(JSContext* cx, const ZQXString& path, const char* door);

    static bool getFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool findFiles(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool deleteFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool copyFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool moveFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool openFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool readFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool readLine(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool writeFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool writeLine(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool seekFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool atEndOfFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool closeFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getPositionInfo(JSContext* cx, unsigned argc, JS::Value* vp);
};
