#pragma once
// A memory stream over the given bytes, for the stream tests.
#include <string>

#include "ZQXStream.h"

inline ZQXMemStream* StreamOf(const std::string& bytes) {
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), static_cast<int>(bytes.size()));
    return ZQXMemStream::Create(buf, 0);
}
