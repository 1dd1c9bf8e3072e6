// zqx-relay: the test relay on its own, so that several zqx can share a
// level. Prints "port N", then its log lines, until it is interrupted.
//
//   zqx-relay [--script FILE] [--ai ID,ID...]
//
// FILE holds scripted messages, one a line: "G: v v v" sends the integers
// (decimal or 0x hex) to every connection when the G-th greeting arrives.
// --ai names the unit ids the devices hold as AI units: their moves go on
// in the AI layout.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    std::vector<int> aiUnits;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "usage: zqx-relay [--script FILE] [--ai ID,ID...]\n");
            return 2;
        }
        if (std::strcmp(argv[i], "--script") == 0) {
            std::ifstream in(argv[i + 1]);
            std::stringstream text;
            text << in.rdbuf();
            if (!in || !ChannelRelay::ParseScript(text.str(), script)) {
                std::fprintf(stderr, "zqx-relay: cannot read the script %s\n", argv[i + 1]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--ai") == 0) {
            std::stringstream ids(argv[i + 1]);
            std::string id;
            while (std::getline(ids, id, ','))
                aiUnits.push_back(std::atoi(id.c_str()));
        } else {
            std::fprintf(stderr, "usage: zqx-relay [--script FILE] [--ai ID,ID...]\n");
            return 2;
        }
    }
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    ChannelRelay relay(std::move(script));
    relay.SetAIUnits(aiUnits);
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
