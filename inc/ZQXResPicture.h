#pragma once
#include "ZQXString.h"

class ZQXFileLoaderStub;
class ZQXStream;
struct ZQXImageDecoding;

// Telling pictures among the files the resource libraries load.
namespace ZQXResPicture {

enum Kind { kNone = 0, kPNG, kGIF, kJPEG };

// The loader's type text of an answer (its Content-Type, or the extension
// of a local file), lower-cased; empty when unknown.
ZQXString ContentType(ZQXFileLoaderStub* request);
// The picture kind a content type ("image/png", "image/gif", "image/jpeg")
// or a file extension ("png", "gif", "jpg", "jpeg", any case) names.
Kind Declared(const ZQXString& type, const ZQXString& ext);
// The picture kind the first bytes show (the PNG, GIF and JPEG
// signatures); the stream is left where it was.
Kind Sniffed(ZQXStream* data);
// Why the picture in data (read whole from its start) does not decode, for
// log lines: it is no picture, a side or its size is past the image limits,
// or its data is damaged; null when it decodes. The stream is left at its
// start.
// A picture refused for want of memory answers kNoMemory, with its size
// in width and height when they are given.
extern const char kNoMemory[];
const char* Refusal(ZQXStream* data, int* width = nullptr, int* height = nullptr);
// Logs, once, why the picture or texture (what: "Picture", "Texture") named
// name did not decode: "... is not loaded for want of memory: ..." or
// "... cannot be decoded: <reason>".
void LogRefusal(const char* what, const ZQXString& name, ZQXStream* data);
// The same line from what decoding the picture told (ZQXImage::DecodeBytes),
// without decoding it again.
void LogRefusal(const char* what, const ZQXString& name, const ZQXImageDecoding& why);
// "PNG", "GIF", "JPEG" or "unknown", for log lines.
const char* Name(Kind kind);

} // namespace ZQXResPicture
