/*
 * Passes each debug message to the installed capture hook or, without one, formats it as a stamped
 * line for standard error. WriteLine holds one lock from the watch test to the end of the output,
 * so messages are handled one at a time and the hook cannot be swapped during a call. SetCapture,
 * Watch and Seen take the same lock, which is not recursive, so a hook must not call them either.
 */
#include "PlatformDebugLog.h"

#include "PlatformTime.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string_view>
#include <unistd.h>

namespace PlatformDebugLog {

namespace {

std::mutex gLock;
Capture gCapture = nullptr;
void* gContext = nullptr;
std::string gWatched;
bool gSeen = false;

void WriteAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        // write may accept only part of the bytes, and the loop then goes on from there. EINTR
        // means nothing was written, so the same bytes are tried again.
        ssize_t done = write(fd, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return; // a line that cannot be written is lost
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
}

} // namespace

void SetCapture(Capture fn, void* context) {
    std::lock_guard<std::mutex> hold(gLock);
    gCapture = fn;
    gContext = context;
}

void Watch(const std::string& text) {
    std::lock_guard<std::mutex> hold(gLock);
    gWatched = text;
    gSeen = false;
}

bool Seen() {
    std::lock_guard<std::mutex> hold(gLock);
    return gSeen;
}

std::string FormatLine(int64_t millis, const char* name, int pid, int channel, const char* text,
                       size_t length) {
    time_t seconds = static_cast<time_t>(millis / 1000);
    int ms = static_cast<int>(millis % 1000);
    // Division rounds toward zero, so a time before 1970 can leave a negative remainder: -1 gives
    // 0 s and -1 ms, which becomes -1 s and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    tm local{};
    localtime_r(&seconds, &local);
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
    std::string line = stamp;
    line += name;
    char tag[48];
    std::snprintf(tag, sizeof tag, "[%d] ch%d: ", pid, channel);
    line += tag;
    const size_t whole = length;
    if (length > kMostBytes) {
        length = kMostBytes;
        // Bytes of the form 10xxxxxx continue a character. If a three-byte one starts at 8190,
        // text[8192] is its last byte, so length steps back to 8190 and the character is dropped
        // whole.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length; // not inside a UTF-8 sequence
    }
    // The limit applies to the bytes of text; each escaped line break then adds one more to the
    // line.
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            line += "\\n";
        else if (text[i] == '\r')
            line += "\\r";
        else
            line += text[i];
    }
    if (length < whole) line += "... (" + std::to_string(whole) + " bytes)";
    line += '\n';
    return line;
}

void WriteLine(int channel, const char* text, size_t length) {
    std::lock_guard<std::mutex> hold(gLock);
    // The test comes before the capture branch, so a watch works with either sink. Once the text
    // is found, the search is skipped until the next Watch.
    if (!gWatched.empty() && !gSeen)
        gSeen = std::string_view(text, length).find(gWatched) != std::string_view::npos;
    if (gCapture) {
        gCapture(gContext, channel, text, length);
        return;
    }
    std::string line = FormatLine(PlatformTime::NowMillis(), program_invocation_short_name,
                                  static_cast<int>(getpid()), channel, text, length);
    WriteAll(STDERR_FILENO, line.data(), line.size());
}

} // namespace PlatformDebugLog
