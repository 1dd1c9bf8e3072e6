// The purchase record's reader on arbitrary bytes: whatever the count
// says, no more records than the bytes can hold, and nothing read past them.
#include <cstddef>
#include <cstdint>

#include "ZQXPurchase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    ZQXDataBuf buf;
    buf.PackData(data, static_cast<int>(size));
    buf.Rewind();
    PurchaseStore store(nullptr);
    store.LoadFrom(buf);
    if (store.iPaymentList.Num() > static_cast<int>(size / 12) + 1) __builtin_trap();
    return 0;
}
