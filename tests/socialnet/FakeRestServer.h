#pragma once
// The social network's REST server for tests: an https ScriptedServer on
// 127.0.0.1 with a CA and certificate made at run time (trusted by the
// engine's HTTP client while it lives), answers given as XML, and the
// reading of the multipart calls it received with their signatures checked.
#include "../network/ScriptedServer.h"
#include "SNRequest.h"
#include "TempDir.h"
#include "TestCertificates.h"

#include <map>
#include <string>

class FakeRestServer {
public:
    TempDir iDir;
    TestCertificates iCerts{iDir.Path(), "rest", "IP:127.0.0.1"};
    ScriptedServer iServer{iCerts.certFile, iCerts.keyFile};

    FakeRestServer() { PlatformSocket::AddTrustFile(iCerts.caFile.c_str()); }
    ~FakeRestServer() { PlatformSocket::AddTrustFile(nullptr); }

    std::string URL() const { return iServer.URL("/restserver.php"); }

    // The next connection answers with this body (XML, status 200 unless
    // told).
    void Answer(const std::string& xml, int status = 200, const std::string& type = "text/xml") {
        iServer.Add({ScriptedServer::Send("HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Type: " + type +
                                          "\r\nContent-Length: " + std::to_string(xml.size()) + "\r\n\r\n" + xml)});
    }

    // The form fields of the i-th call (a multipart POST); empty when the
    // request was something else.
    std::map<std::string, std::string> Fields(int i) {
        std::map<std::string, std::string> fields;
        std::string request = iServer.Request(i);
        std::string marker = std::string("--") + SNRequest::kBoundary + "\r\n";
        size_t body = request.find("\r\n\r\n");
        if (body == std::string::npos || request.compare(body + 4, marker.size(), marker) != 0) return fields;
        size_t at = body + 4 + marker.size();
        const std::string head = "Content-Disposition: form-data; name=\"";
        while (request.compare(at, head.size(), head) == 0) {
            size_t nameEnd = request.find("\"\r\n\r\n", at + head.size());
            size_t valueEnd = request.find("\r\n" + marker, nameEnd);
            if (nameEnd == std::string::npos || valueEnd == std::string::npos) break;
            fields[request.substr(at + head.size(), nameEnd - at - head.size())] =
                request.substr(nameEnd + 5, valueEnd - nameEnd - 5);
            at = valueEnd + 2 + marker.size();
        }
        return fields;
    }

    // Whether the fields' "sig" is the signature of the others with secret
    // (every field counts as text, as the server sees it).
    static bool SignatureHolds(const std::map<std::string, std::string>& fields, const std::string& secret) {
        SNParams params;
        for (const auto& f : fields)
            if (f.first != "sig") params[f.first] = {f.second, true};
        auto sig = fields.find("sig");
        return sig != fields.end() && sig->second == SNRequest::GenerateSig(params, secret);
    }
};
