// The social client's defaults file on arbitrary bytes: the reader keeps
// the well-formed lines and skips the rest, and what it kept survives a
// write and a second read unchanged (values are escaped on the way out).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SNDefaults.h"
#include "support/FuzzFolder.h"
#include "ZQXDebug.h"

namespace {

const char* const kKeys[] = {"SNUserId", "SNSessionKey", "SNSessionSecret", "SNSessionExpires", ""};

struct Values {
    bool has[3] = {};
    int64_t i = 0, d = 0;
    std::string s;
};

Values Of(const SNDefaults& d, const char* key) {
    Values v;
    v.has[0] = d.GetInt64(key, v.i);
    v.has[1] = d.GetString(key, v.s);
    v.has[2] = d.GetDate(key, v.d);
    return v;
}

bool Same(const Values& a, const Values& b) {
    return a.has[0] == b.has[0] && a.has[1] == b.has[1] && a.has[2] == b.has[2] && (!a.has[0] || a.i == b.i) &&
           (!a.has[1] || a.s == b.s) && (!a.has[2] || a.d == b.d);
}

std::string Folder() {
    ZQXDebug::SetCapture([](void*, int, const char*, size_t) {}, nullptr);
    // Every input renames a file over the last.
    return FuzzFolder("defaults");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = Folder() + "/defaults";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
    SNDefaults read(path);
    Values before[5];
    for (int k = 0; k < 5; ++k)
        before[k] = Of(read, kKeys[k]);
    if (read.Synchronize() != 0) abort();
    SNDefaults again(path);
    for (int k = 0; k < 5; ++k)
        if (!Same(before[k], Of(again, kKeys[k]))) __builtin_trap();
    return 0;
}
