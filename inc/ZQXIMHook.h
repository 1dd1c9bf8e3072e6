#pragma once
#include <vector>

#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXIMObserver;
class ZQXMutex;

// The application's side of the input method where the platform has none:
// the four input-method calls stay without effect (they answer -1), but the
// hook remembers what they were given and which edit is open, so that tests
// (and a desktop text feed) can deliver changed texts to the open edit on
// the engine thread.
class ZQXIMHook {
public:
    struct Start {
        ZQXIMObserver* observer;
        ZQXPoint pos;
        ZQXPoint size;
        ZQXString text;
        int rows;
        unsigned long a;
        unsigned long b;
    };

    std::vector<Start> iStarts;
    int iStops = 0;
    std::vector<ZQXString> iSetTexts;
    std::vector<Start> iPosSizes; // text, a and b unused

    ZQXIMHook();
    ~ZQXIMHook();
    ZQXIMHook(const ZQXIMHook&) = delete;
    ZQXIMHook& operator=(const ZQXIMHook&) = delete;

    // The application's four calls (engine thread); each answers -1.
    int StartIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, const ZQXString& text,
                int rows, unsigned long a, unsigned long b);
    int StopIM(ZQXIMObserver* observer);
    int SetTextIM(ZQXIMObserver* observer, const ZQXString& text);
    int SetPosSizeIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, int rows);

    // The open edit's client, or null.
    ZQXIMObserver* Observer() const { return lpObserver; }
    // Any thread: a new text for the open edit, delivered by the next Deliver.
    void PostChange(const ZQXString& text);
    // Engine thread: hands the posted texts, in order, to the edit open at
    // that moment; without an open edit they are dropped. The number handed.
    int Deliver();

private:
    ZQXIMObserver* lpObserver = nullptr; // no reference: the client closes its edit before it goes
    ZQXMutex* lpLock = nullptr;
    std::vector<ZQXString> iPosted;
};
