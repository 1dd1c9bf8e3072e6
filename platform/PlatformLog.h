#pragma once

// The platform's diagnostic log: one line to standard error, written whole
// even when several threads log at once.
namespace PlatformLog {

void WriteLine(const char* utf8);

} // namespace PlatformLog
