#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// A command line run through the shell (popen): its exit status (-1 when it
// did not end normally) and what it wrote on standard output. Redirections
// such as "2>&1" go into the command.
struct ShellRun {
    int status = -1;
    std::string out;
};

inline ShellRun RunShell(const std::string& command) {
    ShellRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int rc = pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return r;
}

// The lines of a document that quote a tool's output (those that start with
// prefix, such as "    zqx-model: ship.json: "), each without the prefix.
inline std::vector<std::string> QuotedOutputLines(const std::string& doc, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(doc);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}
