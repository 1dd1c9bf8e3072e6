// zqx-relay: the test relay on its own, so that several zqx can share a
// level. Prints "port N", then its log lines, until it is interrupted.
//
//   zqx-relay [--script FILE]
//
// FILE holds scripted messages, one a line: "G: v v v" sends the integers
// (decimal or 0x hex) to every connection when the G-th greeting arrives.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ChannelRelay.h"

namespace {
volatile sig_atomic_t gStop = 0;
void OnSignal(int) {
    gStop = 1;
}
} // namespace

int main(int argc, char** argv) {
    std::vector<ChannelRelay::Scripted> script;
    if (argc == 3 && std::strcmp(argv[1], "--script") == 0) {
        std::ifstream in(argv[2]);
        std::stringstream text;
        text << in.rdbuf();
        if (!in || !ChannelRelay::ParseScript(text.str(), script)) {
            std::fprintf(stderr, "zqx-relay: cannot read the script %s\n", argv[2]);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: zqx-relay [--script FILE]\n");
        return 2;
    }
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    ChannelRelay relay(std::move(script));
    if (!relay.Port()) {
        std::fprintf(stderr, "zqx-relay: cannot listen\n");
        return 1;
    }
    std::printf("port %d\n", relay.Port());
    std::fflush(stdout);
    size_t shown = 0;
    while (!gStop) {
        const std::vector<std::string> log = relay.Log();
        for (; shown < log.size(); ++shown)
            std::printf("%s\n", log[shown].c_str());
        std::fflush(stdout);
        usleep(10000);
    }
    return 0;
}
