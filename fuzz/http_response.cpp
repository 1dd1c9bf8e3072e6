// Answers of any shape, cut into pieces at the places the input picks, fed
// to a request stub the way its worker hands them over: parsing must end in
// done, failed or still waiting, never crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>

#include "ZQXDebug.h"
#include "ZQXGenHttpHub.h"

namespace {
void Quiet(void*, int, const char*, size_t) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQXDebug::SetCapture(&Quiet, nullptr);
    if (size < 1) return 0;
    // The first byte picks the piece size (1 to 256) and whether the
    // connection closes at the end.
    int piece = (data[0] & 0x7F) + 1;
    bool close = (data[0] & 0x80) != 0;
    ++data;
    --size;

    ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
    stub->sURL = ZQXString("http://h/");
    stub->BuildHeader();
    stub->SetState(ZQXGenHttpHubStub::STATE_RECEIVING_HEAD);
    for (size_t at = 0; at < size; at += piece) {
        int n = static_cast<int>(size - at < static_cast<size_t>(piece) ? size - at : piece);
        int state = stub->GetState();
        if (state == ZQXGenHttpHubStub::STATE_RECEIVING_HEAD)
            stub->ParseResponseHead(data + at, n);
        else if (state == ZQXGenHttpHubStub::STATE_RECEIVING_BODY)
            stub->ParseResponseContent(data + at, n);
        else
            break;
    }
    if (close) {
        if (stub->GetState() == ZQXGenHttpHubStub::STATE_RECEIVING_HEAD) stub->ParseResponseHead("", 0);
        if (stub->GetState() == ZQXGenHttpHubStub::STATE_RECEIVING_BODY) stub->ParseResponseContent("", 0);
    }
    ZQXString text;
    stub->GetAllResponseHeader();
    stub->ReadAllAsText(text);
    stub->Release();
    return 0;
}
