// zqx-relay: the test relay on its own, so that several zqx can share a
// level. Prints "port N", then its log lines, until it is interrupted.
//
//   zqx-relay [--script FILE] [--ai ID,ID...]
//
// FILE holds scripted messages, one a line: "G: v v v" sends the integers
// (decimal or 0x hex) to every connection when the G-th greeting arrives.
// --ai names the unit ids the devices hold as AI units (single ids or
// ranges FIRST-LAST): their moves go on in the AI layout. The sample
// level's two-player game runs on `zqx-relay --ai 320-339`.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ChannelRelay.h"

namespace {
volatile sig_atomic_t gStop = 0;
const char kUsage[] = "usage: zqx-relay [--script FILE] [--ai ID,FIRST-LAST,...]\n";

// A whole number from 0 to 2^31 - 1, all of text.
bool ReadId(const std::string& text, int& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
    const long long v = std::atoll(text.c_str());
    if (v > INT32_MAX) return false;
    out = int(v);
    return true;
}

// "ID,FIRST-LAST,..." appended to ids; false on anything else (or a range
// of more than 10000 ids).
bool ReadIds(const std::string& text, std::vector<int>& ids) {
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        const size_t dash = item.find('-');
        int first = 0, last = 0;
        if (!ReadId(item.substr(0, dash), first)) return false;
        last = first;
        if (dash != std::string::npos && (!ReadId(item.substr(dash + 1), last) || last < first || last - first >= 10000))
            return false;
        for (int id = first;; ++id) {
            ids.push_back(id);
            if (id == last) break;
        }
    }
    return !text.empty() && text.back() != ',';
}
void OnSignal(int) {
    gStop = 1;
}
} // namespace

int main(int argc, char** argv) {
    std::vector<ChannelRelay::Scripted> script;
    std::vector<int> aiUnits;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) {
            std::fputs(kUsage, stderr);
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
            if (!ReadIds(argv[i + 1], aiUnits)) {
                std::fprintf(stderr, "zqx-relay: --ai wants unit ids or ranges, as 320,321 or 320-339, not '%s'\n",
                             argv[i + 1]);
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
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
