#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

// Switches the process time zone (TZ) for one scope and puts the previous
// value back afterwards. POSIX forms such as "UTC0", "XST-9" or
// "EST5EDT,M3.2.0,M11.1.0" need no time-zone database.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};
