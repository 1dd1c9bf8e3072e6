#pragma once
// Where each thread of a running process stands: gdb's backtraces, their
// top frames, for a run that did not end in its time. Empty where gdb is
// not installed or cannot attach.
#include <sys/types.h>

#include <cstdio>
#include <string>

inline std::string ThreadStacks(pid_t pid) {
    if (pid <= 0) return "";
    const std::string command = "timeout 120 gdb -p " + std::to_string(pid) +
                                " -batch -nx -ex 'thread apply all bt 8' 2>/dev/null | grep -E '^(Thread|#)'";
    std::string out;
    if (FILE* gdb = popen(command.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, gdb))
            out += line;
        pclose(gdb);
    }
    return out;
}
