#pragma once
// The zqx executable started as a child process by the shell tests that
// run it.
#include "ZQXChildRun.h"

namespace {

using Result = ZQXChildResult;

Result RunZqx(const TempDir& dir, std::vector<std::string> args,
              void (*onStarted)(pid_t, const TempDir&) = nullptr, int limitMs = 120000) {
    return RunZqxChild(ZQX_EXE, dir, std::move(args), onStarted, limitMs);
}

} // namespace
