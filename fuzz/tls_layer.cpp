// The client side of the TLS layer against a server that answers with
// arbitrary bytes: the client's hello goes out over a loopback connection,
// the input comes back, then the server's end closes. The handshake fails
// with a reason (or, for well-formed records, keeps waiting for more), and
// never reads outside OpenSSL's buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// No state is kept from one input to the next: the per-input leak check stays.
#define ZQX_FUZZ_LEAK_CHECK
#include "support/FuzzFlags.h"
#include "PlatformSocket.h"

namespace {

PlatformListener* Listener() {
    static PlatformListener* listener = [] {
        PlatformListener* l = PlatformListener::Open(0);
        if (!l) abort();
        return l;
    }();
    return listener;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatformListener* listener = Listener();
    PlatformAddresses addrs;
    if (addrs.AddNumeric("127.0.0.1") != 0) abort();
    PlatformSocket* client = PlatformSocket::Open(addrs, 0, listener->Port());
    if (!client) abort();
    PlatformSocket* server = listener->Accept(2000);
    if (!server) abort();
    for (int i = 0; i < 200 && client->CanAcceptBytes() == 0; ++i)
        client->WaitReadable(1);
    if (client->StartClientTls("fuzz.invalid") != 0) abort();
    int state = client->TlsHandshake(); // the client's hello goes out
    // The server's answer, written whole (loopback takes it at once), then
    // the end of the stream.
    for (size_t sent = 0; sent < size;) {
        const int n = server->Write(data + sent, int(size - sent));
        if (n <= 0) break;
        sent += size_t(n);
    }
    server->Shutdown();
    for (int round = 0; round < 64 && state == 0; ++round) {
        client->WaitReadable(10);
        state = client->TlsHandshake();
    }
    if (state == 1) __builtin_trap(); // no certificate from the input can be trusted
    if (state == -1 && !*client->TlsFailure()) __builtin_trap(); // a failure names its reason
    delete server;
    delete client;
    return 0;
}

// The first session of the process loads OpenSSL's configuration and the
// system's trust store (a few hundred certificates), seconds under the
// sanitizer on a busy machine: past the fuzz runs' time-out when libFuzzer
// timed it as its first (empty) input. One empty answer here, before any
// input is timed, leaves each input only its own handshake.
extern "C" void ZQXFuzzWarmUp() {
    LLVMFuzzerTestOneInput(nullptr, 0);
}
