#pragma once
#include <cstdint>
#include <jsapi.h>

class ZQXString;
class ZQXStream;
class ZQXFileLoader;

// The widget scripts' utility object "WidgetUtil": a small file API over
// objects of the class "File" ("fileName", "filePath"; the open stream
// behind the native slot) and the device position. WidgetUtil itself is a
// plain object: its own functions need no native.
//
// Reads map their path as the file loader maps a URL. Everything that
// writes, deletes, moves or copies onto a path stays inside the engine's
// writable folders and silently does nothing elsewhere.
// The native of a file object: its open stream, or null while closed. The
// object owns it; collected (or left when the runtime ends) before
// "closeFile", it closes the stream, file descriptor and all.
class ZQXWidgetFile {
public:
    ZQXWidgetFile() = default;
    ~ZQXWidgetFile() { Close(); }
    ZQXWidgetFile(const ZQXWidgetFile&) = delete;
    ZQXWidgetFile& operator=(const ZQXWidgetFile&) = delete;
    // Closes (and so frees) the stream, if open.
    void Close();

    ZQXStream* lpStream = nullptr;
};

class ZQXWidgetJS {
public:
    static const JSClass kFileClass;
    // copyFile copies at most this many bytes (a file or a whole tree).
    static constexpr int64_t kMaxCopyBytes = int64_t(64) << 20;
    // WidgetUtil and each of its functions: read-only, enumerable, permanent.
    static constexpr unsigned kAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;
    // The methods that work on a file object (`this`), written with the
    // binding layer over the "File" class; WidgetUtil carries them.
    static const JSFunctionSpec kFileFS[];

    // Defines "WidgetUtil" on global. 0, or -1 (reported).
    static int InitClass(JSContext* cx, JS::HandleObject global);
    // The same, answering WidgetUtil (the holder of the file methods), or
    // null (reported): how the binding layer's class list registers "File".
    static JSObject* InitFileClass(JSContext* cx, JS::HandleObject global);

    // A new file object, closed; null (reported) on failure.
    static JSObject* NewFile(JSContext* cx, const ZQXString& name, const ZQXString& path);

    // A script's path as the file calls take it: a plain relative path
    // ("scores.txt", "levels/3.dat") names a file of the save folder, as a
    // download's target does; URLs and absolute paths stay as given.
    static ZQXString ScriptPath(JSContext* cx, const ZQXString& path);

    // The file-system path of a file object's "filePath" (a URL of a local
    // scheme or a plain path) when the running application may read it
    // (the file loader's ReadablePath, door names the call); else empty.
    static ZQXString ReadablePath(JSContext* cx, const ZQXString& path, const char* door);
    // Where a copy or move may go, as a page names it: a guest's in its
    // partition (empty, with a line, when it names none of it), else
    // ScriptPath's.
    static ZQXString TargetPath(JSContext* cx, const ZQXString& path, const char* door);

    // 0 when a script may write, delete or move what stands at path (the
    // save, cache and temp folders, no link leading out of them); else -1,
    // reported with door, the path and the reason.
    static int Writable(JSContext* cx, const ZQXString& path, const char* door);
};
