/*
 * Starts a real nginx as a child process and talks to it only through its files, its port and
 * signals. Put may be called before Start, which picks a port, writes the configuration, spawns
 * the process and tries connections until one succeeds. Port and URL are meaningful only after
 * that. iPid is above 0 exactly while there is a child that still has to be stopped and reaped.
 */
#pragma once
// A private nginx on 127.0.0.1 for interoperability tests and benchmarks:
// its own configuration, document root and logs in a temporary prefix,
// started by the caller and stopped when the object goes.
#include "PlatformSocket.h"
#include "PlatformTime.h"
#include "TempDir.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

extern char** environ;

class NginxServer {
public:
    static const char* Binary() {
        static const char* const kPaths[] = {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"};
        // Takes the first path that can be executed; PATH is not searched. Null lets a test skip
        // itself.
        for (const char* p : kPaths)
            if (access(p, X_OK) == 0) return p;
        return nullptr;
    }

    NginxServer() { mkdir((iDir / "www").c_str(), 0755); }
    // Runs before iDir is destroyed, so nginx has ended when its folder goes.
    ~NginxServer() { Stop(); }

    const std::string& Root() const { return iDir.Path(); }
    // Writes a file under the document root.
    void Put(const std::string& name, const std::string& bytes) { iDir.Write("www/" + name, bytes); }
    int Port() const { return iPort; }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(iPort) + path; }
    std::string ErrorLog() const { return TempDir::Read(iDir / "error.log"); }

    // Starts nginx and waits (bounded) until it accepts connections; false
    // when the binary is missing or it did not come up.
    bool Start() {
        const char* bin = Binary();
        if (!bin) return false;
        {
            // The inner scope closes the probe before nginx starts; while it listened, nginx could
            // not bind the port.
            std::unique_ptr<PlatformListener> probe(PlatformListener::Open(0));
            if (!probe) return false;
            iPort = probe->Port(); // free now; nginx binds it next
        }
        std::string p = iDir.Path();
        // Started as root, nginx would run its worker as an unprivileged user, who may be unable
        // to read the temporary folder. With "daemon off" the spawned process stays the master, so
        // iPid remains the one to watch and signal. The temp paths lie in the prefix so that an
        // ordinary user can start it.
        std::string conf = std::string(geteuid() == 0 ? "user root;\n" : "") +
                           "daemon off;\nworker_processes 1;\npid " + p + "/nginx.pid;\nerror_log " + p +
                           "/error.log warn;\nevents { worker_connections 64; }\nhttp {\n"
                           "  access_log off;\n"
                           "  client_body_temp_path " + p + "/body;\n  proxy_temp_path " + p + "/proxy;\n"
                           "  fastcgi_temp_path " + p + "/fastcgi;\n  uwsgi_temp_path " + p + "/uwsgi;\n"
                           "  scgi_temp_path " + p + "/scgi;\n"
                           "  types { text/plain txt; text/html html; application/octet-stream bin; }\n"
                           "  default_type application/octet-stream;\n"
                           "  gzip on;\n  gzip_min_length 1;\n  gzip_types text/plain;\n"
                           "  server {\n    listen 127.0.0.1:" + std::to_string(iPort) + ";\n"
                           "    root " + p + "/www;\n"
                           "    location = /echo { return 200 \"method=$request_method\\n\"; }\n"
                           "  }\n}\n";
        iDir.Write("nginx.conf", conf);
        std::string confPath = iDir / "nginx.conf", errPath = iDir / "error.log";
        // -e names the log for messages that come before the configuration is read.
        const char* argv[] = {bin, "-p", p.c_str(), "-c", confPath.c_str(), "-e", errPath.c_str(), nullptr};
        // posix_spawn returns the error number itself. iPid is cleared so that Stop has nothing to
        // signal.
        if (posix_spawn(&iPid, bin, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            iPid = 0;
            return false;
        }
        PlatformAddresses addrs;
        addrs.AddNumeric("127.0.0.1");
        // A refused connection costs a 10 ms sleep, so 500 rounds take about 5 seconds. One that
        // stays pending adds up to 100 ms a round, about 55 seconds in all.
        for (int i = 0; i < 500; ++i) {
            std::unique_ptr<PlatformSocket> s(PlatformSocket::Open(addrs, 0, iPort));
            for (int j = 0; s && j < 100; ++j) {
                int ready = s->CanAcceptBytes();
                if (ready > 0) return true;
                if (ready < 0) break;
                PlatformTime::SleepMillis(1);
            }
            int status;
            if (waitpid(iPid, &status, WNOHANG) == iPid) { // it exited: bad configuration or port taken
                // waitpid has reaped the child, so its number may be reused; clearing it keeps
                // Stop from signalling a stranger.
                iPid = 0;
                return false;
            }
            PlatformTime::SleepMillis(10);
        }
        // iPid stays set here, so Stop or the destructor still ends the slow process.
        return false;
    }

    void Stop() {
        if (iPid <= 0) return;
        kill(iPid, SIGTERM);
        int status;
        // Waits until the process is gone, which also leaves no zombie. Start overwrites iPid, so
        // call Stop before starting again.
        waitpid(iPid, &status, 0);
        iPid = 0;
    }

private:
    TempDir iDir;
    pid_t iPid = 0;
    int iPort = 0;
};
