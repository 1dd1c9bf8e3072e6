#pragma once
// The ad network's servers for tests: a ScriptedServer on 127.0.0.1 (an
// ephemeral port), https with a CA made at run time and trusted while the
// server lives, or plain http; answers are routed by path, a path without a
// route answers 404. The requests it received can be taken apart by
// method, path, header and body.
#include "../network/ScriptedServer.h"
#include "TempDir.h"
#include "TestCertificates.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeAdServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string headers; // extra header lines, each ending "\r\n"
        bool hold = false;   // send nothing and keep the connection open
        int gate = 0;        // answer only once the server's gate of this number opens
    };

    explicit FakeAdServer(bool tls = true) {
        if (tls) {
            iCerts.reset(new TestCertificates(iDir.Path(), "adnet", "IP:127.0.0.1"));
            PlatformSocket::AddTrustFile(iCerts->caFile.c_str());
            iServer.reset(new ScriptedServer(iCerts->certFile, iCerts->keyFile));
        } else {
            iServer.reset(new ScriptedServer());
        }
        iServer->SetResponder([this](const std::string& request) { return Respond(request); });
    }
    ~FakeAdServer() {
        iServer.reset();
        if (iCerts) PlatformSocket::AddTrustFile(nullptr);
    }

    // "https://127.0.0.1:port" (or http), without a path.
    std::string Host() const { return iServer->URL(""); }
    std::string URL(const std::string& path) const { return iServer->URL(path); }
    ScriptedServer& Server() { return *iServer; }
    // The CA that signed the https server's certificate ("" for http).
    std::string CAFile() const { return iCerts ? iCerts->caFile : ""; }
    // The trusted CA itself (https only), to issue other certificates.
    TestCertificates& Certs() { return *iCerts; }

    void Route(const std::string& path, const Answer& answer) {
        std::lock_guard<std::mutex> g(iMutex);
        iRoutes[path] = answer;
    }
    // A search ad: its banner (/banner.png, served apart) opens the search
    // screen, whose suggestions are none; the click goes to /click/search.
    void RouteSearchAd() {
        Route("/ad_source.php",
              {200,
               "{\"jsonp_url\":\"" + URL("/click/search") + "\",\"banner\":\"" + URL("/banner.png") +
                   "\",\"text\":\"Hi\",\"6\":\"url\",\"18\":\"search\",\"20\":1,\"21\":\"Find it\","
                   "\"suggestion_url\":\"" + URL("/suggest?src=ad") + "\"}",
               "", false});
        Route("/suggest", {200, "{\"data\":[]}", "", false});
    }
    // A path answered by a script of its own (a hostile answer).
    void RouteScript(const std::string& path, const ScriptedServer::Script& script) {
        std::lock_guard<std::mutex> g(iMutex);
        iScripts[path] = script;
    }
    // The five browser icons a landing page asks for, all with one answer.
    void RouteIcons(const Answer& icon) {
        for (const char* name : {"back", "back_disable", "forward", "forward_disable"})
            Route(std::string("/static/iphone/browser/") + name + ".png", icon);
        Route("/static/iphone/img/close.png", icon);
    }

    int Requests() { return iServer->Requests(); }
    std::string Request(int i) { return iServer->Request(i); }
    // The requests whose path (without the query) is path, in arrival order.
    std::vector<std::string> RequestsTo(const std::string& path) {
        std::vector<std::string> out;
        for (int i = 0; i < iServer->Requests(); ++i)
            if (Path(iServer->Request(i)) == path) out.push_back(iServer->Request(i));
        return out;
    }

    static std::string Method(const std::string& request) { return request.substr(0, request.find(' ')); }
    static std::string Target(const std::string& request) {
        size_t a = request.find(' ') + 1;
        return request.substr(a, request.find(' ', a) - a);
    }
    static std::string Path(const std::string& request) {
        std::string t = Target(request);
        return t.substr(0, t.find('?'));
    }
    // The value of the header written exactly as name; "<absent>" when none.
    static std::string Header(const std::string& request, const std::string& name) {
        const std::string key = "\r\n" + name + ": ";
        size_t at = request.find(key);
        size_t head = request.find("\r\n\r\n");
        if (at == std::string::npos || at >= head) return "<absent>";
        at += key.size();
        return request.substr(at, request.find("\r\n", at) - at);
    }
    static std::string Body(const std::string& request) {
        size_t head = request.find("\r\n\r\n");
        return head == std::string::npos ? "" : request.substr(head + 4);
    }

private:
    TempDir iDir;
    std::unique_ptr<TestCertificates> iCerts;
    std::unique_ptr<ScriptedServer> iServer;
    std::mutex iMutex;
    std::map<std::string, Answer> iRoutes;
    std::map<std::string, ScriptedServer::Script> iScripts;

    ScriptedServer::Script Respond(const std::string& request) {
        Answer answer;
        {
            std::lock_guard<std::mutex> g(iMutex);
            auto script = iScripts.find(Path(request));
            if (script != iScripts.end()) return script->second;
            auto route = iRoutes.find(Path(request));
            if (route == iRoutes.end())
                answer.status = 404;
            else
                answer = route->second;
        }
        if (answer.hold) return {ScriptedServer::Hold()};
        ScriptedServer::Script script;
        if (answer.gate) script.push_back(ScriptedServer::Gate(answer.gate));
        script.push_back(ScriptedServer::Send("HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\nContent-Length: " +
                                     std::to_string(answer.body.size()) + "\r\n" + answer.headers + "\r\n" +
                                     answer.body));
        return script;
    }
};
