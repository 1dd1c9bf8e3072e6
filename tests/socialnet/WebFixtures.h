/*
 * Set stores a page under its path, and the responder handed to the server looks up each request's
 * path in the same map. One lock guards the map on both sides, so a page can be changed while the
 * server is answering.
 */
#pragma once
// Web pages for the dialog tests: a loopback site that answers each path
// with its page (or raw answer bytes).
#include "../network/ScriptedServer.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

// Title and script go in as they are, without escaping; an empty script leaves out the script
// element.
inline std::string Html(const std::string& title, const std::string& script) {
    return "<html><head><title>" + title + "</title></head><body><input id=\"email\" name=\"email\">" +
           (script.empty() ? "" : "<script>" + script + "</script>") + "</body></html>";
}

class FakeWebSite {
public:
    ScriptedServer server;

    FakeWebSite() {
        server.SetResponder([this](const std::string& request) {
            // The path runs from the first space to a question mark or the next space: "GET
            // /login?x=1 HTTP/1.1" gives "/login", so pages are set without a query.
            const size_t start = request.find(' ') + 1, end = request.find_first_of("? ", start);
            const std::string path = request.substr(start, end - start);
            std::lock_guard<std::mutex> hold(iLock);
            auto it = iPages.find(path);
            // An unknown path still gets a 200 answer, with a page titled "none".
            std::string answer = it == iPages.end() ? Html("none", "") : it->second;
            // A bare page gets a header with its length in bytes; an answer starting with "HTTP/"
            // is sent untouched.
            if (answer.rfind("HTTP/", 0) != 0)
                answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(answer.size()) +
                         "\r\nConnection: close\r\n\r\n" + answer;
            return ScriptedServer::Script{ScriptedServer::Send(answer)};
        });
    }
    std::string URL(const std::string& path = "/") const { return server.URL(path); }
    // The page (or, starting "HTTP/", the whole answer) at path.
    void Set(const std::string& path, const std::string& page) {
        std::lock_guard<std::mutex> hold(iLock);
        iPages[path] = page;
    }

private:
    std::mutex iLock;
    std::map<std::string, std::string> iPages;
};
