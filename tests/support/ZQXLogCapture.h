/*
 * Routes debug-log lines into a list for as long as one object lives. Construction registers a
 * static callback with the object's address, the callback appends under a mutex, and destruction
 * unregisters it. Joined and Count work on the copy that Lines takes under that mutex, so the lock
 * is not held while they search.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "ZQXDebug.h"

// Collects the debug-log lines written while it lives (from any thread).
class LogCapture {
public:
    LogCapture() { ZQXDebug::SetCapture(&LogCapture::Take, this); }
    ~LogCapture() { ZQXDebug::SetCapture(nullptr, nullptr); }
    // A copy's destructor would clear the hook that the original still relies on.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(iMutex);
        return iLines;
    }
    size_t Size() {
        std::lock_guard<std::mutex> lock(iMutex);
        return iLines.size();
    }
    // Every line, each followed by a line break.
    std::string Joined() {
        std::string all;
        for (const std::string& l : Lines())
            all += l + "\n";
        return all;
    }
    // How many lines contain part.
    size_t Count(const std::string& part) {
        size_t n = 0;
        for (const std::string& l : Lines())
            n += l.find(part) != std::string::npos;
        return n;
    }
    bool Has(const std::string& part) { return Count(part) > 0; }

private:
    std::mutex iMutex;
    std::vector<std::string> iLines;
    static void Take(void* self, int, const char* text, size_t length) {
        auto* c = static_cast<LogCapture*>(self);
        std::lock_guard<std::mutex> lock(c->iMutex);
        c->iLines.emplace_back(text, length);
    }
};
