#include <vector>

#include "ZQXDebug.h"
#include "ZQXGenResLib.h"
#include "ZQXStream.h"

namespace {

// Packages may hold packages; deeper nesting than this is refused, so a
// crafted file cannot run the stack out.
const int kMaxPackageDepth = 8;
int gPackageDepth = 0;

// A count field of the package: 1 when read and no larger than the bytes
// that follow it.
int ReadCount(ZQXStream* data, int& value) {
    if (data->ReadInt(value) != 1) return 0;
    return value >= 0 && value <= data->Remaining() ? 1 : 0;
}

} // namespace

void ZQXGenResStub::ReadPackage(ZQXStream* data) {
    ZQX_DPF(1, "Reading pkg: %s", sName);
    const int slash = sName.LastIndexOf(ZQX_T("/"));
    const ZQXString prefix = slash > 0 ? sName.Left(slash + 1) : ZQXString("/");
    if (gPackageDepth >= kMaxPackageDepth) {
        ZQX_DPF(1, "Pkg nested too deeply: %s", sName);
    } else if (data) {
        ++gPackageDepth;
        data->Seek(0, 0);
        for (;;) {
            int n = 0;
            if (!ReadCount(data, n)) {
                ZQX_DPF(1, "Malformed pkg entry name in %s", sName);
                break;
            }
            if (n == 0) break; // the end mark
            std::vector<char> bytes(static_cast<size_t>(n));
            if (data->Read(bytes.data(), 1, n) != n) {
                ZQX_DPF(1, "Malformed pkg entry name in %s", sName);
                break;
            }
            ZQXString name;
            name.FromText8(bytes.data(), n);
            int size = 0;
            if (!ReadCount(data, size)) {
                ZQX_DPF(1, "Malformed pkg entry size: %s", name);
                break;
            }
            const int pos = data->Tell();
            const ZQXString full = prefix + name;
            ZQX_DPF(1, "Pkg sub file: %s", full);
            if (ZQXStream* window = ZQXSubStream::Create(data, pos, size, 0)) {
                if (lpResLib) lpResLib->AddSubRes(full, window, sName);
                window->Close();
            }
            data->Seek(pos + size, 0);
        }
        --gPackageDepth;
    }
    SetRes(ZQXString::Create(sName));
}
