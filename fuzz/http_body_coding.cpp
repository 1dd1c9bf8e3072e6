// Compressed answer bodies: any bytes as a gzip or deflate body (with the
// zlib wrapper or bare), framed by a length, as one chunk or up to the
// close, through the request stub's parser. The head is made here so that
// every input reaches the inflater. Parsing must end in done or failed,
// never crash or hang, and a body is never kept past the stub's limit,
// however far it would inflate.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ZQXDebug.h"
#include "ZQXGenHttpHub.h"

namespace {

void Quiet(void*, int, const char*, size_t) {}

// Small enough that a few hundred bytes of input can inflate past it.
const int kLimit = 256 << 10;

const char* const kCodings[] = {"gzip", "deflate", "GZip", "identity", "x-gzip", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQXDebug::SetCapture(&Quiet, nullptr);
    if (size < 1 || size > kLimit) return 0;
    // The first byte picks the coding (low bits) and the framing (bits 4-5:
    // a length, one chunk, the close, or a length with the answer arriving
    // in pieces of 7 bytes).
    const char* coding = kCodings[(data[0] & 0x0F) % (sizeof kCodings / sizeof *kCodings)];
    const int framing = (data[0] >> 4) & 3;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string answer = "HTTP/1.1 200 OK\r\nContent-Encoding: " + std::string(coding) + "\r\n";
    if (framing == 0 || framing == 3) {
        answer += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    } else if (framing == 1) {
        char size16[16];
        snprintf(size16, sizeof size16, "%zx", body.size());
        answer += "Transfer-Encoding: chunked\r\n\r\n";
        if (!body.empty()) answer += std::string(size16) + "\r\n" + body + "\r\n";
        answer += "0\r\n\r\n";
    } else {
        answer += "\r\n" + body;
    }

    ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
    stub->iMaxBody = kLimit;
    stub->sURL = ZQXString("http://h/");
    stub->BuildHeader();
    stub->SetState(ZQXGenHttpHubStub::STATE_RECEIVING_HEAD);
    const size_t piece = framing == 3 ? 7 : answer.size();
    for (size_t at = 0; at < answer.size(); at += piece) {
        const int n = static_cast<int>(answer.size() - at < piece ? answer.size() - at : piece);
        const int before = stub->GetState();
        if (before == ZQXGenHttpHubStub::STATE_RECEIVING_HEAD)
            stub->ParseResponseHead(answer.data() + at, n);
        else if (before == ZQXGenHttpHubStub::STATE_RECEIVING_BODY)
            stub->ParseResponseContent(answer.data() + at, n);
        else
            break;
    }
    // The connection closes: an answer without a length ends here.
    if (stub->GetState() == ZQXGenHttpHubStub::STATE_RECEIVING_BODY) stub->ParseResponseContent("", 0);
    const int state = stub->GetState();
    if (state != ZQXGenHttpHubStub::STATE_DONE && state != ZQXGenHttpHubStub::STATE_FAILED) __builtin_trap();
    if (stub->iContent.iBufSize > kLimit) __builtin_trap();
    stub->Release();
    return 0;
}
