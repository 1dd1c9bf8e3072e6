// Fuzzes the data channel's frame cutter: the received byte stream, arriving
// in pieces whose sizes the input also picks, is cut into length-prefixed
// frames; a bad length ends the stream, and no frame reads past its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "../network/iphone/ZQXDataChanneliPhone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQXDataChanneliPhone* channel = new ZQXDataChanneliPhone(nullptr);
    size_t at = 0;
    while (at < size) {
        // One byte picks the size of the next piece (1 to 256 bytes).
        const size_t piece = std::min<size_t>(size_t(data[at]) + 1, size - at - 1);
        ++at;
        channel->iRecvBuf.PackData(data + at, static_cast<int>(piece));
        at += piece;
        if (channel->CutFrames() != 0) break;
    }
    channel->iRecvQueue.Lock();
    int total = 0;
    for (int i = 0; i < channel->iRecvQueue.Num(); ++i)
        total += static_cast<ZQXDataBuf*>(channel->iRecvQueue[i])->iBufSize;
    channel->iRecvQueue.Unlock();
    if (total > static_cast<int>(size)) __builtin_trap();
    channel->Release();
    return 0;
}
