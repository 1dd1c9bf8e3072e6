#pragma once
// Hostile social-network servers for headless zqx runs: answers a server
// may send the social client (wide XML, gzip bombs, session values out of
// range) and a page that measures the frame loop while the answers come.
#include <zlib.h>

#include <cstdint>
#include <regex>
#include <string>

#include "../network/HttpTestCodec.h"
#include "../network/ScriptedServer.h"

namespace hostile_social {

// A dictionary answer of n distinct elements: <r><k0>v</k0>...</r>.
inline std::string WideAnswer(int n) {
    std::string xml = "<?xml version=\"1.0\"?><r>";
    for (int i = 0; i < n; ++i) {
        const std::string k = "k" + std::to_string(i);
        xml += "<" + k + ">v</" + k + ">";
    }
    return xml + "</r>";
}

// A gzip member of `mebibytes` MiB of zeros, about a thousandth of that in
// size: one MiB compressed once with a full flush (which makes the piece
// stand alone) and repeated, then the trailer.
inline std::string GzipBomb(int mebibytes) {
    const std::string zeros(1 << 20, '\0');
    const std::string piece = HttpTestCodec::Deflate(zeros, -15, Z_FULL_FLUSH);
    std::string out("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    uLong crc = crc32(0, Z_NULL, 0);
    const uLong pieceCrc =
        crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    for (int i = 0; i < mebibytes; ++i) {
        out += piece;
        crc = crc32_combine(crc, pieceCrc, static_cast<z_off_t>(zeros.size()));
    }
    out += std::string("\x03\0", 2); // an empty final block
    const uint32_t size = static_cast<uint32_t>(static_cast<uint64_t>(mebibytes) << 20);
    for (uint32_t v : {static_cast<uint32_t>(crc), size})
        for (int b = 0; b < 4; ++b)
            out += static_cast<char>((v >> (8 * b)) & 0xFF);
    return out;
}

// A whole HTTP answer of body, with extra header lines ("Name: value\r\n").
inline std::string HttpAnswer(const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n" + extra +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A plain-http server on a loopback address (the social client allows
// plain http to 127.0.0.1) that answers every request with the same bytes.
class RestServer {
public:
    ScriptedServer iServer;
    explicit RestServer(const std::string& answer, const std::string& address = "127.0.0.1")
        : iServer(address) {
        iServer.SetResponder(
            [answer](const std::string&) { return ScriptedServer::Script{ScriptedServer::Send(answer)}; });
    }
    std::string URL() const { return iServer.URL("/restserver.php"); }
};

// Page script that ends the run: once the page calls finish() the run goes
// ten more frames and ends.
inline std::string FinishScript() {
    return "var finishIn = -1;\n"
           "function finish() { finishIn = 10; }\n"
           "function finishTick() {\n"
           "  if (finishIn >= 0 && finishIn-- == 0) { exitApp(); return; }\n"
           "  setFrameout(1, finishTick);\n"
           "}\n"
           "setFrameout(1, finishTick);\n";
}

} // namespace hostile_social
