#pragma once
// The zqx executable started as a child process by the shell tests that
// run it.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ZQXChildRun.h"

namespace {

using Result = ZQXChildResult;

Result RunZqx(const TempDir& dir, std::vector<std::string> args,
              void (*onStarted)(pid_t, const TempDir&) = nullptr, int limitMs = 120000) {
    return RunZqxChild(ZQX_EXE, dir, std::move(args), onStarted, limitMs);
}

// The lines of text (a run's output) that hold part.
inline std::vector<std::string> LogLinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

// Where a sweep run ended or stalled, for a failure's message: its log
// from the last step it began (the last line holding mark), then the log's
// last lines, then the head of a sanitizer's report (its stacks: last, so
// that a log cut short still shows them).
inline std::string SweepEnd(const std::string& log, const std::string& mark) {
    const size_t last = log.rfind(mark);
    std::string end = (last == std::string::npos ? "" : log.substr(last, 8000) + "\n...\n") +
                      log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
    size_t report = std::string::npos;
    for (const char* head : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        report = std::min(report, log.find(head));
    if (report != std::string::npos) {
        const size_t line = log.rfind('\n', report);
        end += "\n... the sanitizer's report:\n" + log.substr(line == std::string::npos ? 0 : line + 1, 8000);
    }
    return end;
}

// How often what occurs in text (a run's output).
inline size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace
