// The resource library's package reader on arbitrary bytes, handed in the
// way a package inside a package is: every entry becomes a resource of its
// own (pictures, sounds and data decoded, scripts kept as text, packages
// read in turn), and a malformed entry ends the package. The library has
// no engine nor file loader: nothing is fetched and no script runs.
#include <cstddef>
#include <cstdint>

#include "ZQXDebug.h"
#include "ZQXGenResLib.h"
#include "ZQXStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr); // one note per entry
        return true;
    }();
    (void)quiet;
    if (size > 1 << 20) return 0;
    ZQXDataBuf bytes;
    bytes.PackData(data, static_cast<int>(size));
    ZQXStream* stream = ZQXMemStream::Create(bytes, 0);
    if (!stream) return 0;
    {
        ZQXGenResLib lib(nullptr, nullptr);
        ZQXResStub* pkg = lib.AddSubRes(ZQXString("fuzz/in.pkg"), stream, ZQXString("fuzz/outer.pkg"));
        // However the entries went, the package itself ends loaded.
        if (!pkg || pkg->iState != ZQXResStub::STATE_LOADED) __builtin_trap();
    }
    stream->Close();
    return 0;
}
