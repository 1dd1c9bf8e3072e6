/*
 * Puts the calling thread to sleep for ms milliseconds and returns 0.
 */
#include "ZQXThread.h"

#include "PlatformTime.h"

int ZQXThread::After(int ms) {
    PlatformTime::SleepMillis(ms);
    return 0;
}
